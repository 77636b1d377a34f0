// The start and the end of the process: the standard descriptors made safe
// first, then the console; everything StartConsole changes is put back by
// every way the process can end.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/end_reports.h"
#include "platform/platform.h"
#include "platform/posix/posix_internal.h"
#include "platform/posix/system_error.h"
#include "platform/test_seams.h"

namespace platform {
namespace {

constexpr int kLastStandardDescriptor = STDERR_FILENO;

bool console_started = false;

// After the picture, so that a log of both shows the line last. Once.
void WriteRunMessage() {
  const RunMessageLine line = TakeRunMessageLine();
  if (line.length != 0 && isatty(STDOUT_FILENO) != 1) {
    posix::WriteAll(STDERR_FILENO, line.bytes, line.length);
  }
}

void EndConsole() {
  posix::FinishScreen();
  if (console_started) WriteRunMessage();
  posix::StopKeyboard();
}

// Should anything call exit() directly, the terminal is still put back.
void EndConsoleAtExit() { EndConsole(); }

}  // namespace

void OpenMissingStandardStreams() {
  // Going up from 0, every lower descriptor is open by the time one is
  // opened here, so the system hands out exactly the missing number.
  for (int descriptor = STDIN_FILENO; descriptor <= kLastStandardDescriptor; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1 || posix::LastSystemError() != EBADF) continue;
    int opened = open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    // Without a null device the root directory holds the place: reading
    // or writing it fails, and nothing lands anywhere. Should not even that
    // open, a start-up that cannot keep the data files off the standard
    // descriptors ends as a failed file operation.
    if (opened < 0) opened = open("/", O_RDONLY | O_DIRECTORY);
    if (opened < 0) _exit(kExitFileError);
    if (opened != descriptor) {
      if (dup2(opened, descriptor) < 0) _exit(kExitFileError);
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

void ExitProcess(std::uint8_t code) {
  posix::BlockEndingSignals();
  EndConsole();
  std::exit(code);
}

void RuntimeError(std::uint8_t code, const char* place) {
  posix::BlockEndingSignals();
  EndConsole();
  char report[kMaxRuntimeReportLength];
  const std::size_t length = FormatRuntimeErrorReport(code, place, report);
  posix::WriteAll(STDERR_FILENO, report, length);
  std::exit(code);
}

const UsageWords& HostUsageWords() {
  static const UsageWords words = {
      "The installed template is share/tallyvane/UL_BLANK.DBF under the prefix the\n"
      "program is installed in (/usr/share/tallyvane/ from the package); in the\n"
      "source tree it is data/UL_BLANK.DBF.\n",
      "interrupted by SIGINT\n",
      "A read-only archive, converted into the current folder:\n"
      "  cd ~/tables && tallyvane /media/cdrom/BBS1\n",
      "More in man tallyvane.\n",
  };
  return words;
}

namespace test_seams {

void SkipConsoleStart() { console_started = true; }

}  // namespace test_seams
}  // namespace platform
