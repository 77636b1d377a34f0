// The exit codes a calling batch file can test.
#ifndef TALLYVANE_STATUS_EXIT_CODES_H_
#define TALLYVANE_STATUS_EXIT_CODES_H_

#include <cstdint>

#include "platform/platform.h"

namespace tallyvane {

enum class ExitCode : std::uint8_t {
  kSuccess = 0,                           // every record converted, summary shown
  kMissingFile = 1,                       // the template or the user log does not exist
  kBadTemplate = 2,                       // the template has the wrong length or checksum
  kFileError = platform::kExitFileError,  // a file operation failed
  kAborted = 9,                           // the operator pressed Esc or Ctrl-C
  kUsage = 64,                            // the command line cannot be read; nothing was opened
  kBreak = platform::kExitBreak,          // the platform's own break (SIGINT); never from FatalStop
};

}  // namespace tallyvane

#endif  // TALLYVANE_STATUS_EXIT_CODES_H_
