// The signal handling on POSIX hosts: no signal ends the process with the
// terminal left raw. SIGINT is the platform's break: the terminal put back,
// then exit 255 at once, the files as they are. SIGTERM, SIGHUP and SIGQUIT
// put the terminal back and then end the process as the signal would. With
// stdout no terminal, each of them first writes one line on standard error
// naming itself and the records the table holds. SIGTSTP puts the terminal
// back before the process stops; SIGCONT takes it again and has the whole
// page repainted. SIGWINCH only notes that the next frame must fit a new
// window. SIGPIPE and SIGXFSZ are ignored, so that a closed pipe or a
// file-size limit shows as a failed write instead of a killed process. The
// handlers call only async-signal-safe functions.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/end_reports.h"
#include "platform/platform.h"
#include "platform/posix/posix_internal.h"
#include "platform/screen_renderer.h"

namespace platform::posix {
namespace {

// Sent before the reset: CAN cancels an escape sequence the interrupted
// frame may have left half written, so the reset is read as such.
constexpr char kCancel[] = "\x18";

struct EndingSignal {
  int number;
  const char* name;  // as the stop report names it
};
constexpr EndingSignal kEndingSignals[] = {
    {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}};

// Only async-signal-safe calls from here on down to the handlers.
void RestoreTerminalFromSignal() {
  if (ScreenIsLive()) {
    ssize_t ignored = write(STDOUT_FILENO, kCancel, sizeof(kCancel) - 1);
    ignored = write(STDOUT_FILENO, kTerminalReset, sizeof(kTerminalReset) - 1);
    static_cast<void>(ignored);
  }
  RestoreKeyboardMode();
}

// With stdout a file or a pipe nobody watches the picture: a log gets one
// line saying what ended the run and what the table holds.
void ReportStop(int signal_number) {
  if (StdoutIsTerminal()) return;
  for (const EndingSignal& s : kEndingSignals) {
    if (s.number != signal_number) continue;
    // Measured now: the record being written as the signal came may be
    // on disk already, or only part of it.
    const StopReportTable& table = TableForStopReport();
    std::int64_t records = -1;
    struct stat status;
    if (table.file != nullptr && table.file->handle >= 0 &&
        fstat(table.file->handle, &status) == 0) {
      records = RecordsInTable(table, static_cast<std::int64_t>(status.st_size));
    }
    char report[kMaxStopReportLength];
    const std::size_t length = FormatStopReport(s.name, records, report);
    WriteAll(STDERR_FILENO, report, length);
  }
}

void OnBreak(int signal_number) {
  RestoreTerminalFromSignal();
  ReportStop(signal_number);
  _exit(kExitBreak);
}

void OnTermination(int signal_number) {
  RestoreTerminalFromSignal();
  ReportStop(signal_number);
  signal(signal_number, SIG_DFL);
  raise(signal_number);  // delivered, and fatal, as the handler returns
}

void Install(int signal_number, void (*handler)(int), int flags);

// Ctrl-Z or `kill -TSTP`: the shell gets its terminal back as it was, then
// the process stops as it would without a handler.
void OnStop(int signal_number) {
  const int saved_errno = errno;
  RestoreTerminalFromSignal();
  signal(signal_number, SIG_DFL);
  raise(signal_number);  // pending: the handler blocks it
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signal_number);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // stops here until continued
  Install(signal_number, OnStop, SA_RESTART);
  // Continued, or never stopped: the system does not stop an orphaned job
  // (no shell is there to continue it), and the run goes on as before.
  RetakeKeyboardMode();
  NoteWindowChanged();
  errno = saved_errno;
}

// Continued (`fg`, `bg`, `kill -CONT`), whether it stopped itself or was
// stopped: the shell or another program had the terminal meanwhile and
// may have drawn over the picture.
void OnContinue(int) {
  const int saved_errno = errno;
  RetakeKeyboardMode();
  NoteWindowChanged();
  errno = saved_errno;
}

void OnWindowChange(int) { NoteWindowChanged(); }

void EndingSignalSet(sigset_t& set) {
  sigemptyset(&set);
  for (const EndingSignal& s : kEndingSignals) sigaddset(&set, s.number);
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
  Install(SIGTSTP, OnStop, SA_RESTART);
  Install(SIGCONT, OnContinue, SA_RESTART);
  Install(SIGWINCH, OnWindowChange, SA_RESTART);
}

void BlockEndingSignals() {
  sigset_t set;
  EndingSignalSet(set);
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

}  // namespace platform::posix
