// The signal handling on POSIX hosts: no signal ends the process with the
// terminal left raw. SIGINT is the platform's break: the terminal put back,
// then exit 255 at once, the files as they are. SIGTERM, SIGHUP and SIGQUIT
// put the terminal back and then end the process as the signal would.
// SIGWINCH only notes that the next frame must fit a new window. SIGPIPE and
// SIGXFSZ are ignored, so that a closed pipe or a file-size limit shows as a
// failed write instead of a killed process. The handlers call only
// async-signal-safe functions.
#include <signal.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix/posix_internal.h"
#include "platform/screen_renderer.h"

namespace platform::posix {
namespace {

// Sent before the reset: CAN cancels an escape sequence the interrupted
// frame may have left half written, so the reset is read as such.
constexpr char kCancel[] = "\x18";

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Only async-signal-safe calls from here on down to the handlers.
void RestoreTerminalFromSignal() {
  if (ScreenIsLive()) {
    ssize_t ignored = write(STDOUT_FILENO, kCancel, sizeof(kCancel) - 1);
    ignored = write(STDOUT_FILENO, kTerminalReset, sizeof(kTerminalReset) - 1);
    static_cast<void>(ignored);
  }
  RestoreKeyboardMode();
}

void OnBreak(int) {
  RestoreTerminalFromSignal();
  _exit(kExitBreak);
}

void OnTermination(int signal_number) {
  RestoreTerminalFromSignal();
  signal(signal_number, SIG_DFL);
  raise(signal_number);  // delivered, and fatal, as the handler returns
}

void OnWindowChange(int) { NoteWindowChanged(); }

void EndingSignalSet(sigset_t& set) {
  sigemptyset(&set);
  for (int s : kEndingSignals) sigaddset(&set, s);
}

void Install(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  // One ending handler at a time: a second signal waits for the first to finish.
  EndingSignalSet(action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal_number, &action, nullptr);
}

bool write_signals_ignored = false;

}  // namespace

void IgnoreWriteSignals() {
  if (write_signals_ignored) return;
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  write_signals_ignored = true;
}

void StartSignals() {
  IgnoreWriteSignals();
  Install(SIGINT, OnBreak, 0);
  Install(SIGTERM, OnTermination, 0);
  Install(SIGHUP, OnTermination, 0);
  // With signal keys off, Ctrl-\ no longer sends it, but `kill -QUIT` still
  // can: the terminal must not be left raw with its cursor hidden.
  Install(SIGQUIT, OnTermination, 0);
  Install(SIGWINCH, OnWindowChange, SA_RESTART);
}

void BlockEndingSignals() {
  sigset_t set;
  EndingSignalSet(set);
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace platform::posix
