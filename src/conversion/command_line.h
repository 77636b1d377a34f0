// The command line. The program takes no arguments and every run converts,
// so no script that calls it changes behaviour; only a question asked as
// one single argument of its own is answered instead, without touching a
// file, the terminal modes or the screen:
//   --help, -h, /?   the usage text on standard output
//   --version        "tallyvane 1.10" on standard output
#ifndef TALLYVANE_CONVERSION_COMMAND_LINE_H_
#define TALLYVANE_CONVERSION_COMMAND_LINE_H_

namespace tallyvane {

enum class CommandLineRequest {
  kConvert,  // every command line but the four below
  kUsage,
  kVersion,
};

CommandLineRequest ReadCommandLine(int argc, const char* const* argv);

// What --help and --version print, each ending in a newline.
const char* UsageText();
const char* VersionText();

// First opens any missing standard stream on the null device; then answers
// the question and returns the exit code 0, or runs the conversion, which
// ends the process itself.
int RunCommandLine(int argc, const char* const* argv);

}  // namespace tallyvane

#endif  // TALLYVANE_CONVERSION_COMMAND_LINE_H_
