// The platform's break: Ctrl-Break, or a Ctrl-C event sent to the console
// from outside (with processed input off, the Ctrl-C key itself is the key
// 3). The handler runs on a thread of its own that the system starts.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/end_reports.h"
#include "platform/platform.h"
#include "platform/windows/windows_internal.h"

namespace platform::windows {
namespace {

volatile LONG breaks_held = 0;
HANDLE run_thread = nullptr;  // the thread of the run, which the handler's is not

void RestoreConsole() {
  RestoreScreenState(true);
  RestoreKeyboardMode();
}

const char* EventName(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      return "Ctrl-C";
    case CTRL_BREAK_EVENT:
      return "Ctrl-Break";
    case CTRL_CLOSE_EVENT:
      return "the console closing";
    case CTRL_LOGOFF_EVENT:
      return "a logoff";
    case CTRL_SHUTDOWN_EVENT:
      return "a shutdown";
    default:
      return "a console event";
  }
}

// With stdout a file or a pipe nobody watches the picture: a log gets one
// line saying what ended the run and what the table holds, measured now.
void ReportStop(DWORD event) {
  DWORD mode = 0;
  if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) return;
  // The run goes on writing records meanwhile: it is held first, so that
  // the table holds what the line says when the process ends. Asking for
  // its registers waits until it is really held.
  if (run_thread != nullptr && SuspendThread(run_thread) != static_cast<DWORD>(-1)) {
    CONTEXT registers = {};
    registers.ContextFlags = CONTEXT_CONTROL;
    GetThreadContext(run_thread, &registers);
  }
  const StopReportTable& table = TableForStopReport();
  std::int64_t records = -1;
  if (table.file != nullptr) {
    const std::int64_t bytes = OpenFileBytes(*table.file);
    if (bytes >= 0) records = RecordsInTable(table, bytes);
  }
  char report[kMaxStopReportLength];
  const std::size_t length = FormatStopReport(EventName(event), records, report);
  WriteAll(STD_ERROR_HANDLE, report, length);
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      // The process is ending by itself already.
      if (InterlockedCompareExchange(&breaks_held, 0, 0) != 0) return TRUE;
      RestoreConsole();
      ReportStop(event);
      // At once, as DOS ends a program on Ctrl-Break: no last picture, and
      // the open files as they are.
      TerminateProcess(GetCurrentProcess(), kExitBreak);
      return TRUE;
    default:
      // The window closing, a logoff, a shutdown: the default handling
      // ends the process once the console is put back.
      RestoreConsole();
      ReportStop(event);
      return FALSE;
  }
}

}  // namespace

void StartBreakHandling() {
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &run_thread, 0,
                  FALSE, DUPLICATE_SAME_ACCESS);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void HoldBreaks() { InterlockedExchange(&breaks_held, 1); }

}  // namespace platform::windows
