// The start and the end of the console: everything StartConsole changes is
// put back by every way the process can end.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix/posix_internal.h"

namespace platform {
namespace {

constexpr std::size_t kMaxReportLength = 160;

bool console_started = false;

void EndConsole() {
  posix::FinishScreen();
  posix::StopKeyboard();
}

// Should anything call exit() directly, the terminal is still put back.
void EndConsoleAtExit() { EndConsole(); }

void AppendText(char* buffer, std::size_t& length, const char* text) {
  for (; *text != '\0' && length < kMaxReportLength; ++text) buffer[length++] = *text;
}

}  // namespace

void StartConsole() {
  if (console_started) return;
  console_started = true;
  // The handlers first: from the moment the terminal is raw, every ending
  // signal must find a handler that puts it back.
  posix::StartSignals();
  posix::StartScreen();
  posix::StartKeyboard();
  std::atexit(EndConsoleAtExit);
}

void ExitProcess(std::uint8_t code) {
  posix::BlockEndingSignals();
  EndConsole();
  std::exit(code);
}

void RuntimeError(std::uint8_t code, const char* place) {
  posix::BlockEndingSignals();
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
  posix::WriteAll(STDERR_FILENO, report, length);
  std::exit(code);
}

}  // namespace platform
