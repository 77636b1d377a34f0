// The screen presenter, the console's colours and cursor, and the video
// hardware table: the toolkit stores into the page, and this file shows the
// page on the terminal that stdout is, if it is one.
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>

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
constexpr const char kEndOfRun[] = "\x1b[0m\x1b[?7h\x1b[?25h";

// Video BIOS services and the answers of a VGA in mode 3.
constexpr std::uint8_t kBiosSetCursorPosition = 0x02;
constexpr std::uint8_t kColourTextMode = 3;
constexpr std::uint8_t kTextColumns = 80;
constexpr std::uint16_t kEgaInformation = 0x0003;  // colour, 256 KiB
constexpr std::uint16_t kEgaSwitches = 0x0009;
constexpr std::uint8_t kStatusRetraceAndDisabled = 0x09;  // bits 0 and 3: never wait
constexpr std::uint8_t kCursorDisabledBit = 0x20;
constexpr std::uint8_t kCursorLineMask = 0x1F;

constexpr std::uint8_t kBlank = ' ';
constexpr std::uint8_t kLightGrey = 7;
constexpr int kBackgroundShift = 4;

std::uint8_t page[kScreenPageBytes];
DrawnScreen drawn;
RenderBuffer frame;
CursorState cursor;
ScreenView view;
volatile sig_atomic_t started = 0;  // read by the signal handlers
volatile sig_atomic_t live = 0;     // read by the signal handlers
volatile sig_atomic_t window_changed = 0;
bool forced = false;  // a test set the terminal; nothing is asked of the system
bool frames_on_request_only = false;
bool drew_a_frame = false;
std::int64_t last_frame_time = 0;
void (*output_sink)(const char*, std::size_t) = nullptr;
std::uint8_t text_color = kLightGrey;
std::uint8_t text_background = 0;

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

// The locale is asked once and put back to "C": nothing else in the system
// may depend on the user's locale.
bool LocaleSpeaksUtf8() {
  if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
  const char* codeset = nl_langinfo(CODESET);
  const bool utf8 = codeset != nullptr &&
                    (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf-8") == 0 ||
                     std::strcmp(codeset, "utf8") == 0 || std::strcmp(codeset, "UTF8") == 0);
  std::setlocale(LC_CTYPE, "C");
  return utf8;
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

void DrawFrame() {
  frame.size = 0;
  RenderFrame(page, cursor, view, drawn, frame);
  Emit(frame.bytes, frame.size);
  last_frame_time = MonotonicNow();
  drew_a_frame = true;
}

void Present(bool now) {
  if (!started || !live) return;
  if (window_changed) {
    window_changed = 0;
    ReadWindowSize();
    // Terminals reflow or crop what they show on a resize: paint it all anew.
    drawn.valid = false;
    now = true;
  }
  if (!now && (frames_on_request_only ||
               (drew_a_frame && MonotonicNow() - last_frame_time < kFrameInterval))) {
    return;
  }
  DrawFrame();
}

void SetCursorShape(std::uint8_t start_line, std::uint8_t end_line) {
  const std::uint8_t start = start_line & kCursorLineMask;
  // Shown with the next frame: a frame of its own could flash the cursor
  // between a move and the hiding that follows it.
  cursor.visible = (start_line & kCursorDisabledBit) == 0 && start <= end_line;
}

void VideoBios(Registers& r) {
  switch (r.ah()) {
    case kBiosReadMode:
      r.set_al(kColourTextMode);
      r.set_ah(kTextColumns);
      r.set_bh(0);
      break;
    case kBiosSetCursorShape:
      SetCursorShape(r.ch(), r.cl());
      break;
    case kBiosSetCursorPosition:
      GotoXY(static_cast<std::uint8_t>((r.dx & 0xFF) + 1),
             static_cast<std::uint8_t>((r.dx >> 8) + 1));
      break;
    case kBiosDisplayCombination:
      if (r.al() == 0) r.set_al(kBiosDisplayCombination);
      break;
    case kBiosAlternateSelect:
      if (r.bl() == kAlternateVgaQuestion) {
        r.set_al(kBiosAlternateSelect);
      } else if (r.bl() == kAlternateEgaInformation) {
        r.bx = kEgaInformation;
        r.cx = kEgaSwitches;
      }
      break;
    default:
      break;
  }
}

std::uint8_t ReadStatusPort() { return kStatusRetraceAndDisabled; }
void NoInterruptControl() {}
std::uint16_t NoMouseVector() { return 0; }
void NoMouseDriver(Registers&) {}
// Both text segments show the same page: there is one screen.
std::uint8_t* ScreenPage(std::uint16_t) { return page; }
void ScreenStored() { Present(false); }

constexpr VideoHardware kPlatformVideo = {VideoBios,          ReadStatusPort, NoInterruptControl,
                                          NoInterruptControl, NoMouseVector,  NoMouseDriver,
                                          ScreenPage,         ScreenStored};
VideoHardware video = kPlatformVideo;

void ResetPresenter() {
  std::memset(page, 0, sizeof(page));
  drawn = DrawnScreen();
  cursor = CursorState();
  view = ScreenView();
  drew_a_frame = false;
  window_changed = 0;
}

}  // namespace

namespace posix {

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
  view.utf8 = LocaleSpeaksUtf8();
  ReadWindowSize();
  frames_on_request_only = false;
  started = 1;
}

bool ScreenIsLive() { return started && live; }

void NoteWindowChanged() { window_changed = 1; }

void PresentIfDue() { Present(false); }

void FinishScreen() {
  if (!started) return;
  if (live) {
    view.first_row = EndOfRunFirstRow(view.rows, cursor.row);
    DrawFrame();
    Emit(kEndOfRun, sizeof(kEndOfRun) - 1);
  } else {
    frame.size = 0;
    RenderPlainPicture(page, view.utf8, frame);
    Emit(frame.bytes, frame.size);
  }
  started = 0;
}

}  // namespace posix

VideoHardware& Video() { return video; }

void SetTextColor(std::uint8_t color) { text_color = color; }
void SetTextBackground(std::uint8_t color) { text_background = color; }

void ClearScreen() {
  const std::uint8_t attribute =
      static_cast<std::uint8_t>((text_background << kBackgroundShift) | text_color);
  for (int cell = 0; cell < kScreenPageBytes; cell += kBytesPerCell) {
    page[cell] = kBlank;
    page[cell + 1] = attribute;
  }
  drawn.valid = false;  // the terminal is cleared as a whole, not cell by cell
  Present(false);
}

void GotoXY(std::uint8_t column, std::uint8_t row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  cursor.column = column;
  cursor.row = row;  // shown with the next frame, as the cursor shape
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
  if (started && live) DrawFrame();
}

void FinishScreenNow() { posix::FinishScreen(); }

const VideoHardware& PlatformVideo() { return kPlatformVideo; }

void StopScreenUnderTest() {
  started = 0;
  forced = false;
  live = 0;
  output_sink = nullptr;
  frames_on_request_only = false;
}

}  // namespace test_seams
}  // namespace platform
