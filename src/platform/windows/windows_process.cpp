// The start and the end of the console: everything StartConsole changes is
// put back by every way the process can end. A crash ends it with a code of
// its own.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <csignal>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/windows/windows_internal.h"

namespace platform {
namespace {

constexpr std::size_t kMaxReportLength = 160;

bool console_started = false;

void EndConsole() {
  windows::FinishScreen();
  windows::StopKeyboard();
}

// Should anything call exit() directly, the console is still put back.
void EndConsoleAtExit() { EndConsole(); }

void AppendText(char* buffer, std::size_t& length, const char* text) {
  for (; *text != '\0' && length < kMaxReportLength; ++text) buffer[length++] = *text;
}

[[noreturn]] void EndCrashed() {
  windows::RestoreScreenState(false);
  windows::RestoreKeyboardMode();
  TerminateProcess(GetCurrentProcess(), windows::kCrashExitCode);
  for (;;) {
  }
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS*) { EndCrashed(); }

void OnAbort(int) { EndCrashed(); }

// Before main: a crash anywhere in the run, its start included, ends with
// the crash code. The program references this file, so it is always linked.
struct CrashCodeAtStart {
  CrashCodeAtStart() { windows::EndCrashesWithFixedCode(); }
} crash_code_at_start;

}  // namespace

namespace windows {

void EndCrashesWithFixedCode() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // No dialog for a crash or a missing drive: nobody may be there to close it.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(OnUnhandledException);
  std::signal(SIGABRT, OnAbort);
}

}  // namespace windows

void StartConsole() {
  if (console_started) return;
  console_started = true;
  windows::EndCrashesWithFixedCode();
  // The handler first: from the moment the console is changed, a break must
  // find a handler that puts it back.
  windows::StartBreakHandling();
  windows::StartScreen();
  windows::StartKeyboard();
  std::atexit(EndConsoleAtExit);
}

void ExitProcess(std::uint8_t code) {
  windows::HoldBreaks();
  EndConsole();
  std::exit(code);
}

void RuntimeError(std::uint8_t code, const char* place) {
  windows::HoldBreaks();
  EndConsole();
  char report[kMaxReportLength + 1];
  std::size_t length = 0;
  char digits[4];
  int n = 0;
  std::uint8_t value = code;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value = static_cast<std::uint8_t>(value / 10);
  } while (value > 0);
  AppendText(report, length, "Runtime error ");
  while (n > 0 && length < kMaxReportLength) report[length++] = digits[--n];
  AppendText(report, length, " at ");
  AppendText(report, length, place);
  AppendText(report, length, ".\n");
  windows::WriteAll(STD_ERROR_HANDLE, report, length);
  std::exit(code);
}

}  // namespace platform
