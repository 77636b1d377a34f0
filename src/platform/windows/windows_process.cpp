// The start and the end of the console: everything StartConsole changes is
// put back by every way the process can end. A crash ends it with a code of
// its own.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <csignal>
#include <cstdlib>

#include "platform/end_reports.h"
#include "platform/platform.h"
#include "platform/test_seams.h"
#include "platform/windows/system_error.h"
#include "platform/windows/windows_internal.h"

namespace platform {
namespace {

bool console_started = false;

bool StdoutIsConsole() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != FALSE;
}

// After the picture, so that a log of both shows the line last. Once.
void WriteRunMessage() {
  const RunMessageLine line = TakeRunMessageLine();
  if (line.length != 0 && !StdoutIsConsole()) {
    windows::WriteAll(STD_ERROR_HANDLE, line.bytes, line.length);
  }
}

void EndConsole() {
  windows::FinishScreen();
  if (console_started) WriteRunMessage();
  windows::StopKeyboard();
}

// Should anything call exit() directly, the console is still put back.
void EndConsoleAtExit() { EndConsole(); }

bool HandleIsOpen(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  SetLastError(NO_ERROR);
  return GetFileType(handle) != FILE_TYPE_UNKNOWN || windows::LastSystemError() == NO_ERROR;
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

void OpenMissingStandardStreams() {
  // A standard handle the process was started without is null, or a value
  // that names nothing open, which a file the run opens could be handed
  // next: it is given the null device, so that the picture and the reports
  // written to it go nowhere and no file ever receives them.
  constexpr DWORD kStandardHandles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (const DWORD which : kStandardHandles) {
    if (HandleIsOpen(GetStdHandle(which))) continue;
    const DWORD access = which == STD_INPUT_HANDLE ? GENERIC_READ : GENERIC_WRITE;
    const HANDLE null_device = CreateFileA("NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (null_device != INVALID_HANDLE_VALUE) SetStdHandle(which, null_device);
  }
}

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
  char report[kMaxRuntimeReportLength];
  const std::size_t length = FormatRuntimeErrorReport(code, place, report);
  windows::WriteAll(STD_ERROR_HANDLE, report, length);
  std::exit(code);
}

const UsageWords& HostUsageWords() {
  static const UsageWords words = {
      "The installed template is UL_BLANK.DBF beside tallyvane.exe.\n",
      "interrupted by Ctrl-Break\n",
      "A read-only archive, converted into another folder:\n"
      "  tallyvane.exe -o D:\\tables E:\\BBS1\n",
      "More in tallyvane.txt beside tallyvane.exe.\n",
  };
  return words;
}

namespace test_seams {

void SkipConsoleStart() { console_started = true; }

}  // namespace test_seams
}  // namespace platform
