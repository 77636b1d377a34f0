// The keyboard on POSIX hosts: the controlling terminal (/dev/tty), not
// standard input, in raw mode for the whole run, its bytes decoded into PC
// key codes. KeyPressed never blocks, beyond the few tens of milliseconds
// that tell a lone Esc from the start of a key's escape sequence; keys typed
// ahead of the run stay queued; a process without a controlling terminal,
// or in a background job, sees no key and leaves the terminal alone; and the
// terminal's mode is put back exactly as it was found, from a signal
// handler too.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/key_decoder.h"
#include "platform/platform.h"
#include "platform/posix/posix_internal.h"
#include "platform/posix/system_error.h"
#include "platform/test_seams.h"

namespace platform {
namespace {

// The keyboard is the controlling terminal, not standard input: the run's
// stdin may be anything, as a PC's keyboard has nothing to do with it.
constexpr const char kControllingTerminal[] = "/dev/tty";
// How long a lone ESC waits for the rest of a key's escape sequence. Long
// enough for a terminal across a slow link, short enough not to be felt.
constexpr int kEscapeWaitMilliseconds = 40;
constexpr int kWaitForever = -1;
constexpr std::size_t kReadChunk = 32;
constexpr int kRestoreAttempts = 3;
// How long KeyPressed leaves the terminal unasked while no key is queued.
// The record loop checks the keyboard twice per record, some million times
// a second; asking the system each time would cost as much as the record's
// own reads and writes. A key is still seen within about a millisecond, and
// the first check asks at once, so keys typed ahead are there from the start.
constexpr std::int64_t kAskIntervalNanoseconds = 1'000'000;

int tty = -1;
struct termios saved_mode;
struct termios raw_mode;
volatile sig_atomic_t mode_changed = 0;  // read by the signal handlers
KeyDecoder keys;
bool asked_yet = false;
std::int64_t last_asked = 0;  // CLOCK_MONOTONIC, nanoseconds

void ReadWaitingBytes() {
  // No more than the decoder can take, whatever the bytes decode to: a byte
  // read and not taken would be lost, one left in the terminal is not.
  std::size_t room = ByteRoom(keys);
  if (room > kReadChunk) room = kReadChunk;
  if (tty < 0 || room == 0) return;
  std::uint8_t bytes[kReadChunk];
  for (;;) {
    // The descriptor does not block: nothing waiting is EAGAIN, or 0, in
    // whatever mode another program has put the terminal.
    const ssize_t n = read(tty, bytes, room);
    if (n < 0 && posix::LastSystemError() == EINTR) continue;
    if (n > 0) FeedKeyBytes(keys, bytes, static_cast<std::size_t>(n));
    return;
  }
}

bool WaitForBytes(int timeout_milliseconds) {
  struct pollfd watch = {tty, POLLIN, 0};
  for (;;) {
    const int ready = poll(&watch, 1, timeout_milliseconds);
    if (ready < 0 && posix::LastSystemError() == EINTR) continue;
    return ready > 0 && (watch.revents & POLLIN) != 0;
  }
}

// Asks the terminal for what is waiting, unless a key is queued already.
// A lone ESC waits a moment for the rest of a key's sequence.
bool KeyWaitingNow() {
  if (KeyWaiting(keys)) return true;
  if (tty < 0) return false;
  ReadWaitingBytes();
  if (!KeyWaiting(keys) && EscapeIsPending(keys)) {
    if (WaitForBytes(kEscapeWaitMilliseconds)) ReadWaitingBytes();
    ResolveLoneEscape(keys);  // does nothing when the sequence went on
  }
  return KeyWaiting(keys);
}

bool StdoutIsPipe() {
  struct stat status;
  return fstat(STDOUT_FILENO, &status) == 0 &&
         (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
}

// A job started in the background waits, as background jobs do, until it is
// brought to the front: setting the terminal's modes from behind stops it
// with SIGTTOU, and `fg` lets the call go through. False when it cannot wait
// that way (SIGTTOU ignored or blocked, so the call would take the terminal
// from the job in front; an orphaned job, which the system does not stop)
// or the terminal fails: the run then goes on without a keyboard.
bool WaitUntilInFront(int fd) {
  while (tcgetpgrp(fd) != getpgrp()) {
    struct sigaction action;
    sigset_t blocked;
    if (sigaction(SIGTTOU, nullptr, &action) != 0 || action.sa_handler != SIG_DFL ||
        sigprocmask(SIG_BLOCK, nullptr, &blocked) != 0 || sigismember(&blocked, SIGTTOU) == 1) {
      return false;
    }
    struct termios now;
    if (tcgetattr(fd, &now) != 0) return false;
    if (tcsetattr(fd, TCSANOW, &now) != 0 && posix::LastSystemError() != EINTR) return false;
  }
  return true;
}

// True on the first call and then once the ask interval has passed since
// the last true answer.
bool AskingIsDue(posix::ClockReading& clock) {
  const std::int64_t now = posix::Now(clock);
  if (asked_yet && now - last_asked < kAskIntervalNanoseconds) return false;
  asked_yet = true;
  last_asked = now;
  return true;
}

}  // namespace

namespace posix {

void StartKeyboard() {
  if (tty >= 0) return;
  // With stdout a pipe (`tallyvane | less`, `| tee`) another program shares
  // the terminal and may set its modes itself: the terminal is left alone
  // and no key is read, so Ctrl-C there is SIGINT, the platform's break.
  if (StdoutIsPipe()) return;
  // Its own open file description, not blocking: a read never waits, whatever
  // the terminal's VMIN and VTIME, and nobody else's descriptor changes.
  const int fd = open(kControllingTerminal, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return;
  if (!WaitUntilInFront(fd) || tcgetattr(fd, &saved_mode) != 0) {
    close(fd);
    return;
  }
  raw_mode = saved_mode;
  raw_mode.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw_mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw_mode.c_cc[VMIN] = 0;
  raw_mode.c_cc[VTIME] = 0;
  tty = fd;
  mode_changed = 1;
  // TCSANOW, not TCSAFLUSH: keys typed ahead of the run must stay queued.
  for (int attempt = 0; attempt < kRestoreAttempts; ++attempt) {
    if (tcsetattr(tty, TCSANOW, &raw_mode) == 0) return;
    if (LastSystemError() != EINTR) break;
  }
  mode_changed = 0;
  close(tty);
  tty = -1;
}

void RetakeKeyboardMode() {
  if (!mode_changed || tty < 0) return;
  // In the background this stops the process (SIGTTOU) until it is in front.
  for (int attempt = 0; attempt < kRestoreAttempts; ++attempt) {
    if (tcsetattr(tty, TCSANOW, &raw_mode) == 0) break;
  }
}

void RestoreKeyboardMode() {
  if (!mode_changed || tty < 0) return;
  for (int attempt = 0; attempt < kRestoreAttempts; ++attempt) {
    if (tcsetattr(tty, TCSANOW, &saved_mode) == 0) break;
  }
}

void StopKeyboard() {
  RestoreKeyboardMode();
  mode_changed = 0;
  if (tty >= 0) close(tty);
  tty = -1;
}

}  // namespace posix

bool KeyPressed() {
  // The record loop checks twice a record: the frame and the ask interval
  // go by one reading of the clock.
  posix::ClockReading clock;
  posix::PresentIfDue(clock);
  // Queued keys are handed out one per call without asking the terminal;
  // an empty queue is refilled at most once per ask interval. An ESC read
  // with the keys before it is not handed out yet: it is settled at once.
  if (KeyWaiting(keys)) return true;
  if (tty < 0) return false;
  if (!EscapeIsPending(keys) && !AskingIsDue(clock)) return false;
  return KeyWaitingNow();
}

std::uint8_t ReadKey() {
  for (;;) {
    posix::ClockReading clock;
    posix::PresentIfDue(clock);
    if (KeyWaitingNow()) return TakeKey(keys);
    if (tty < 0 || !WaitForBytes(kWaitForever)) return 0;
  }
}

namespace test_seams {

void TypeKeys(const char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) FeedKeyByte(keys, static_cast<std::uint8_t>(bytes[i]));
  if (EscapeIsPending(keys)) ResolveLoneEscape(keys);
}

}  // namespace test_seams

}  // namespace platform
