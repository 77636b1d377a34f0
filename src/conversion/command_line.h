// The command line:
//   tallyvane [-o TABLE] [-t TEMPLATE] [LOG]
// LOG is the user log, or a folder that holds USERLOG.BBS; -o (--output)
// names the table or the folder it is written in, -t (--template) the
// template. Options and LOG come in any order, a value may follow its option
// as the next argument or joined to it (-oFILE, --output=FILE), and "--"
// ends the options. Without arguments the run is the one the program always
// made, in the current folder.
//
// A question is answered instead, without touching a file, the terminal
// modes or the screen:
//   --help, -h, /?   the usage text on standard output
//   --version        "tallyvane 1.10" on standard output
// A command line that cannot be read gets one line on standard error and
// "Try 'tallyvane --help'.", and exit code 64, before anything is opened.
#ifndef TALLYVANE_CONVERSION_COMMAND_LINE_H_
#define TALLYVANE_CONVERSION_COMMAND_LINE_H_

#include <cstddef>

#include "conversion/run.h"

namespace tallyvane {

enum class CommandLineRequest {
  kConvert,
  kUsage,
  kVersion,
  kUsageError,  // CommandLine::problem says what is wrong
};

// What a command line asks for.
struct CommandLine {
  CommandLineRequest request = CommandLineRequest::kConvert;
  NamedFiles files;  // each nullptr unless named; they point into argv
  // For kUsageError: what is wrong, without the program's name or a newline
  // ("unknown option '-x'"); a very long argument is cut.
  char problem[160] = {};
};

// Reads the arguments from left to right: the first question met is the
// request, and so is the first argument that cannot be read.
CommandLine ReadCommandLine(int argc, const char* const* argv);

// What --help and --version print, each ending in a newline.
const char* UsageText();
const char* VersionText();

// First opens any missing standard stream on the null device; then answers
// the question and returns the exit code 0, reports a command line that
// cannot be read and returns 64, or runs the conversion, which ends the
// process itself.
int RunCommandLine(int argc, const char* const* argv);

}  // namespace tallyvane

#endif  // TALLYVANE_CONVERSION_COMMAND_LINE_H_
