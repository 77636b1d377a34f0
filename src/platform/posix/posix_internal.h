// What the POSIX files of the platform layer tell one another: the keyboard,
// the screen presenter, the signal handling and the end of the process are
// separate files that meet here. Nothing outside platform/posix/ includes it.
#ifndef TALLYVANE_PLATFORM_POSIX_POSIX_INTERNAL_H_
#define TALLYVANE_PLATFORM_POSIX_POSIX_INTERNAL_H_

#include <cstddef>
#include <cstdint>

namespace platform::posix {

// The keyboard: the controlling terminal in raw mode for the whole run. A
// job started in the background first waits until it is in front. Without a
// controlling terminal, or with stdout a pipe (another program shares the
// terminal), no key is ever waiting and the terminal is left alone.
void StartKeyboard();
// Puts the terminal back in the mode it was found in. Async-signal-safe.
void RestoreKeyboardMode();
// Puts the terminal in the run's raw mode again after a stop, if the run
// took it. Async-signal-safe; in the background it waits until in front.
void RetakeKeyboardMode();
// RestoreKeyboardMode, then lets go of the terminal. Idempotent.
void StopKeyboard();

// The screen presenter: decides once whether stdout is a live terminal, then
// shows the text page on it.
void StartScreen();
// Async-signal-safe.
bool ScreenIsLive();
// Async-signal-safe: the window's size changed, or the terminal was someone
// else's for a while; the next frame repaints the whole page.
void NoteWindowChanged();
// Async-signal-safe: stdout was a terminal when the screen started.
bool StdoutIsTerminal();
// The monotonic clock, read when first asked for and then kept: the frame
// check and the ask check of one key check share a reading, which costs
// more than either check itself.
struct ClockReading {
  bool taken = false;
  std::int64_t nanoseconds = 0;
};
std::int64_t Now(ClockReading& clock);

// Reading the clock itself costs about as much again as a good part of a
// record's conversion, and the record loop checks the keyboard twice a
// record. While the checks come quickly (less than kQuickCheck apart on
// average), one reading also serves the kChecksPerReading - 1 checks behind
// it, which so see the time a few microseconds late; checks further apart
// read the clock each time.
struct ClockReuse {
  static constexpr int kChecksPerReading = 16;
  static constexpr std::int64_t kQuickCheck = 5'000;  // nanoseconds
  std::int64_t last_reading = 0;                      // 0 until the first
  int checks_left = 0;                                // the checks the last reading still serves
  int checks_since_reading = 0;
};
// The time for a check: the last reading while it serves checks, else the
// clock's reading, which `read()` gives.
template <typename Read>
std::int64_t TimeForCheck(ClockReuse& reuse, Read read) {
  ++reuse.checks_since_reading;
  if (reuse.checks_left > 0) {
    --reuse.checks_left;
    return reuse.last_reading;
  }
  const std::int64_t reading = read();
  const bool quick =
      reuse.last_reading != 0 &&
      reading - reuse.last_reading < ClockReuse::kQuickCheck * reuse.checks_since_reading;
  reuse.checks_left = quick ? ClockReuse::kChecksPerReading - 1 : 0;
  reuse.checks_since_reading = 0;
  reuse.last_reading = reading;
  return reading;
}
// Draws a frame when one is due, by the clock's reading.
void PresentIfDue(ClockReading& clock);
// The screen's part of the end of the process: the last frame with the
// colours reset and the cursor shown, or, when stdout is not a live
// terminal, the final picture as plain text. Idempotent.
void FinishScreen();

// Whether the locale environment names UTF-8 as its code set: the first of
// LC_ALL, LC_CTYPE and LANG that is set and not empty decides. Each may be
// null.
bool LocaleNamesUtf8(const char* lc_all, const char* lc_ctype, const char* lang);

// Writes all of `count` bytes to `descriptor`, through interruptions and
// partial writes; gives up quietly when the descriptor fails.
void WriteAll(int descriptor, const char* bytes, std::size_t count);

// Signal handling for the run: SIGINT as the break, SIGTERM, SIGHUP and SIGQUIT
// restoring the terminal before they end the process (each naming itself and
// the table on standard error when stdout is not a terminal), SIGTSTP
// restoring it before the process stops, SIGCONT taking it again and
// repainting, SIGWINCH noted.
void StartSignals();
// SIGPIPE and SIGXFSZ ignored, so that a closed pipe or a file-size limit
// shows as a failed write instead of a killed process. Idempotent.
void IgnoreWriteSignals();
// Keeps the ending signals away while the process ends by itself.
void BlockEndingSignals();

}  // namespace platform::posix

#endif  // TALLYVANE_PLATFORM_POSIX_POSIX_INTERNAL_H_
