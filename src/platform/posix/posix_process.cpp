// The start and the end of the process: the standard descriptors made safe
// first, then the console; everything StartConsole changes is put back by
// every way the process can end.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/decimal.h"
#include "platform/platform.h"
#include "platform/posix/posix_internal.h"

namespace platform {
namespace {

constexpr std::size_t kMaxReportLength = 160;
constexpr char kMessagePrefix[] = "tallyvane: ";
constexpr std::size_t kMaxMessageLength = 255;
constexpr int kLastStandardDescriptor = STDERR_FILENO;
// Should not even the null device open, a start-up that cannot keep the
// data files off the standard descriptors ends as a failed file operation.
constexpr int kNoSafeStandardStreams = 4;

bool console_started = false;
char run_message[sizeof(kMessagePrefix) - 1 + kMaxMessageLength + 1];
std::size_t run_message_length = 0;  // the prefix, the message and '\n'; 0 when none

// After the picture, so that a log of both shows the line last. Once.
void WriteRunMessage() {
  if (run_message_length == 0) return;
  if (isatty(STDOUT_FILENO) != 1) posix::WriteAll(STDERR_FILENO, run_message, run_message_length);
  run_message_length = 0;
}

void EndConsole() {
  posix::FinishScreen();
  if (console_started) WriteRunMessage();
  posix::StopKeyboard();
}

// Should anything call exit() directly, the terminal is still put back.
void EndConsoleAtExit() { EndConsole(); }

void AppendText(char* buffer, std::size_t& length, const char* text) {
  for (; *text != '\0' && length < kMaxReportLength; ++text) buffer[length++] = *text;
}

}  // namespace

void OpenMissingStandardStreams() {
  // Going up from 0, every lower descriptor is open by the time one is
  // opened here, so the system hands out exactly the missing number.
  for (int descriptor = STDIN_FILENO; descriptor <= kLastStandardDescriptor; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    // Without a null device the root directory holds the place: reading
    // or writing it fails, and nothing lands anywhere.
    if (opened < 0) opened = open("/", O_RDONLY | O_DIRECTORY);
    if (opened < 0) _exit(kNoSafeStandardStreams);
    if (opened != descriptor) {
      if (dup2(opened, descriptor) < 0) _exit(kNoSafeStandardStreams);
      close(opened);
    }
  }
}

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

void NoteRunMessage(const char* message) {
  std::size_t length = sizeof(kMessagePrefix) - 1;
  std::memcpy(run_message, kMessagePrefix, length);
  for (std::size_t i = 0; message[i] != '\0' && i < kMaxMessageLength; ++i) {
    run_message[length++] = message[i];
  }
  run_message[length++] = '\n';
  run_message_length = length;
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
  char digits[kMaxDecimalLength + 1];
  char* const end = digits + kMaxDecimalLength;
  *end = '\0';
  const std::size_t digit_count = FormatDecimal(code, end);
  AppendText(report, length, "Runtime error ");
  AppendText(report, length, end - digit_count);
  AppendText(report, length, " at ");
  AppendText(report, length, place);
  AppendText(report, length, ".\n");
  posix::WriteAll(STDERR_FILENO, report, length);
  std::exit(code);
}

}  // namespace platform
