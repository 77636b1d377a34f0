// The platform's break: Ctrl-Break, or a Ctrl-C event sent to the console
// from outside (with processed input off, the Ctrl-C key itself is the key
// 3). The handler runs on a thread of its own that the system starts.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/platform.h"
#include "platform/windows/windows_internal.h"

namespace platform::windows {
namespace {

volatile LONG breaks_held = 0;

void RestoreConsole() {
  RestoreScreenState(true);
  RestoreKeyboardMode();
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      // The process is ending by itself already.
      if (InterlockedCompareExchange(&breaks_held, 0, 0) != 0) return TRUE;
      RestoreConsole();
      // At once, as DOS ends a program on Ctrl-Break: no last picture, and
      // the open files as they are.
      TerminateProcess(GetCurrentProcess(), kExitBreak);
      return TRUE;
    default:
      // The window closing, a logoff, a shutdown: the default handling
      // ends the process once the console is put back.
      RestoreConsole();
      return FALSE;
  }
}

}  // namespace

void StartBreakHandling() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

void HoldBreaks() { InterlockedExchange(&breaks_held, 1); }

}  // namespace platform::windows
