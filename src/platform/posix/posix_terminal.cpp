// The screen presenter: the toolkit stores into the emulated page
// (pc_video.cpp), and this file shows the page on the terminal that stdout
// is, if it is one, or writes it out as plain text at the end.
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "platform/end_reports.h"
#include "platform/pc_video.h"
#include "platform/platform.h"
#include "platform/posix/posix_internal.h"
#include "platform/posix/system_error.h"
#include "platform/screen_renderer.h"
#include "platform/test_seams.h"

namespace platform {
namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr std::int64_t kFrameInterval = kNanosecondsPerSecond / 30;  // at most ~30 frames a second
constexpr int kOutputWaitMilliseconds = 100;

DrawnScreen drawn;
RenderBuffer frame;
ScreenView view;
volatile sig_atomic_t started = 0;  // read by the signal handlers
volatile sig_atomic_t live = 0;     // read by the signal handlers
volatile sig_atomic_t window_changed = 0;
volatile sig_atomic_t stdout_is_terminal = 0;  // read by the signal handlers
bool forced = false;  // a test set the terminal; nothing is asked of the system
bool frames_on_request_only = false;
bool drew_a_frame = false;
std::int64_t last_frame_time = 0;
void (*output_sink)(const char*, std::size_t) = nullptr;
posix::ClockReuse clock_reuse;

std::int64_t MonotonicNow() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

void Emit(const char* bytes, std::size_t count) {
  if (count == 0) return;
  if (output_sink != nullptr) {
    output_sink(bytes, count);
  } else {
    posix::WriteAll(STDOUT_FILENO, bytes, count);
  }
}

bool StdoutIsSmartTerminal() {
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) == 1 && term != nullptr && std::strcmp(term, "dumb") != 0;
}

bool LocaleSpeaksUtf8() {
  return posix::LocaleNamesUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"),
                                std::getenv("LANG"));
}

void ReadWindowSize() {
  view.first_row = 0;
  if (forced) return;
  struct winsize size = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    view.columns = size.ws_col;
    view.rows = size.ws_row;
  } else {
    view.columns = kScreenColumns;
    view.rows = kScreenRows;
  }
}

void DrawFrame(const CursorState& cursor) {
  frame.size = 0;
  RenderFrame(ScreenPage, cursor, view, drawn, frame);
  Emit(frame.bytes, frame.size);
  last_frame_time = MonotonicNow();
  drew_a_frame = true;
}

void Present(bool now, posix::ClockReading& clock) {
  if (!started || !live) return;
  if (window_changed) {
    window_changed = 0;
    ReadWindowSize();
    // Terminals reflow or crop what they show on a resize: paint it all anew.
    drawn.valid = false;
    now = true;
  }
  if (!now && (frames_on_request_only ||
               (drew_a_frame && posix::Now(clock) - last_frame_time < kFrameInterval))) {
    return;
  }
  DrawFrame(ScreenCursor);
  // The frame took time to write: later checks go by the clock after it.
  clock.nanoseconds = last_frame_time;
  clock.taken = true;
}

void ResetPresenter() {
  ResetPcVideo();
  drawn = DrawnScreen();
  view = ScreenView();
  drew_a_frame = false;
  window_changed = 0;
  clock_reuse = posix::ClockReuse();
}

}  // namespace

namespace posix {

// The terminal's character set comes from the locale's name alone, as
// terminal programs commonly decide it: a program linked statically, or run
// on a host whose locale files it cannot read, would otherwise fall back to
// ASCII look-alikes on a terminal that shows UTF-8 perfectly well. Nothing
// here calls setlocale, so nothing else in the system can depend on the
// user's locale either.
bool LocaleNamesUtf8(const char* lc_all, const char* lc_ctype, const char* lang) {
  const char* name = nullptr;
  for (const char* candidate : {lc_all, lc_ctype, lang}) {
    if (candidate != nullptr && candidate[0] != '\0') {
      name = candidate;
      break;
    }
  }
  if (name == nullptr) return false;
  // language_TERRITORY.codeset@modifier, where only the code set matters;
  // a bare code set (LC_CTYPE=UTF-8, as macOS sets it) names it too.
  const char* codeset = std::strchr(name, '.');
  codeset = codeset != nullptr ? codeset + 1 : name;
  const char* end = std::strchr(codeset, '@');
  const std::size_t length =
      end != nullptr ? static_cast<std::size_t>(end - codeset) : std::strlen(codeset);
  for (const char* utf8 : {"utf-8", "utf8"}) {
    if (length == std::strlen(utf8) && strncasecmp(codeset, utf8, length) == 0) return true;
  }
  return false;
}

void WriteAll(int descriptor, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t n = write(descriptor, bytes, count);
    if (n > 0) {
      bytes += n;
      count -= static_cast<std::size_t>(n);
      continue;
    }
    const int error = n < 0 ? LastSystemError() : 0;
    if (error == EINTR) continue;
    if (error == EAGAIN || error == EWOULDBLOCK) {
      struct pollfd watch = {descriptor, POLLOUT, 0};
      if (poll(&watch, 1, kOutputWaitMilliseconds) >= 0) continue;
    }
    return;
  }
}

void StartScreen() {
  ResetPresenter();
  live = StdoutIsSmartTerminal() ? 1 : 0;
  stdout_is_terminal = isatty(STDOUT_FILENO) == 1 ? 1 : 0;
  view.utf8 = LocaleSpeaksUtf8();
  ReadWindowSize();
  frames_on_request_only = false;
  started = 1;
}

bool ScreenIsLive() { return started && live; }

void NoteWindowChanged() { window_changed = 1; }

bool StdoutIsTerminal() { return stdout_is_terminal != 0; }

std::int64_t Now(ClockReading& clock) {
  if (!clock.taken) {
    clock.nanoseconds = TimeForCheck(clock_reuse, MonotonicNow);
    clock.taken = true;
  }
  return clock.nanoseconds;
}

void PresentIfDue(ClockReading& clock) { Present(false, clock); }

void FinishScreen() {
  if (!started) return;
  if (live) {
    view.first_row = EndOfRunFirstRow(view.rows, ScreenCursor.row, RunMessageRow());
    DrawFrame(EndOfRunCursor(ScreenCursor, view.rows, view.first_row));
    Emit(kTerminalReset, sizeof(kTerminalReset) - 1);
  } else {
    frame.size = 0;
    RenderPlainPicture(ScreenPage, view.utf8, frame);
    Emit(frame.bytes, frame.size);
  }
  started = 0;
}

}  // namespace posix

void PresentStoredCells() {
  posix::ClockReading clock;
  Present(false, clock);
}

void PresentClearedScreen() {
  drawn.valid = false;  // the terminal is cleared as a whole, not cell by cell
  posix::ClockReading clock;
  Present(false, clock);
}

namespace test_seams {

void StartScreenUnderTest(const ScreenUnderTest& setup) {
  ResetPresenter();
  forced = true;
  live = setup.live ? 1 : 0;
  view.columns = setup.columns;
  view.rows = setup.rows;
  view.utf8 = setup.utf8;
  output_sink = setup.sink;
  frames_on_request_only = true;
  started = 1;
}

void DrawFrameNow() {
  if (started && live) DrawFrame(ScreenCursor);
}

void FinishScreenNow() { posix::FinishScreen(); }

void StopScreenUnderTest() {
  started = 0;
  forced = false;
  live = 0;
  output_sink = nullptr;
  frames_on_request_only = false;
}

}  // namespace test_seams
}  // namespace platform
