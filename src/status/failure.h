// The single failure path: every failure of a run, and the operator's abort,
// ends in FatalStop, which shows one line in the " Errors / Status " box,
// closes the three files, restores the cursor and ends the process with the
// failure's exit code.
#ifndef TALLYVANE_STATUS_FAILURE_H_
#define TALLYVANE_STATUS_FAILURE_H_

#include <cstdint>

#include "platform/platform.h"
#include "status/exit_codes.h"
#include "textui/bounded_text.h"

namespace tallyvane {

// Selects the wording of the failure message.
enum class FailureKind : std::uint8_t {
  kMissingFile,       // "Unable to find file \"<text>\""
  kTemplateLength,    // "UL_BLANK.DBF is incorrect length, ... but is <text>"
  kTemplateChecksum,  // "UL_BLANK.DBF checksum is invalid, ... but is <text>"
  kProgramError,      // "Program Error: <text>"
  kIoError,           // <text> alone
  kAbort,             // <text> alone, without the error prefix
};

// Shows the message at column 13, row 20, closes the template, the output and
// the input (ignoring their results), parks the cursor at column 1, row 23
// with its normal shape, sets the text colour to light grey and ends the
// process with `exit_code`. Keeps the first 60 characters of `text`.
[[noreturn]] void FatalStop(FailureKind kind, ExitCode exit_code, const BoundedText<60>& text);

// As above, for a failure about the file at `path`, of kind kMissingFile or
// kIoError: the text is the path's last component followed by `after`, and
// the line on standard error names the whole path in its place.
[[noreturn]] void FatalStop(FailureKind kind, ExitCode exit_code, const platform::Path& path,
                            const BoundedText<60>& after = "");

// Words a non-zero file result code for the file `name` (first 20
// characters kept) and stops with exit code 4.
[[noreturn]] void IoFailure(std::uint8_t code, const BoundedText<20>& name);

// As above for the file at `path`, named on the screen by the path's last
// component and on standard error by the whole path.
[[noreturn]] void IoFailure(std::uint8_t code, const platform::Path& path);

// Reads one waiting key, if any; Esc or Ctrl-C stops the run with exit code 9,
// any other key is consumed and ignored. Never blocks.
void AbortCheck();

}  // namespace tallyvane

#endif  // TALLYVANE_STATUS_FAILURE_H_
