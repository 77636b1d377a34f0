/*
 * Checks the command-line parser and the usage text with GoogleTest, without running a conversion.
 * Tables of argument lists go through one helper that puts a program name in front and calls
 * ReadCommandLine; the request, the three file names or the problem text that come back are
 * compared with the table. Further tests cover names too long for a path and the width and
 * exit-code rows of the usage text. The results hold pointers into the argument strings, so those
 * strings must outlive any check of the file names.
 */
#include "conversion/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "status/exit_codes.h"

namespace tallyvane {
namespace {

// ReadCommandLine starts at index 1, so a name has to fill index 0 or the first real argument
// would be skipped. The vector dies on return, but the parsed names are copies of its pointers and
// stay good as long as the caller's strings do.
CommandLine Read(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "tallyvane");
  return ReadCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

// Brackets keep an empty argument visible in a failure message: "-o" followed by "" becomes
// "[-o][]".
std::string Label(const std::vector<const char*>& arguments) {
  std::string label;
  for (const char* a : arguments) label += std::string("[") + a + "]";
  return label;
}

// Turns a name into a string so that the checks compare characters, not addresses, and a null
// pointer is never handed to std::string.
std::string Or(const char* text) { return text == nullptr ? "(none)" : text; }

TEST(CommandLine, NamesTheFilesInAnyOrderAndForm) {
  struct Case {
    std::vector<const char*> arguments;
    const char* log;
    const char* table;
    const char* template_file;
  } const cases[] = {
      {{}, nullptr, nullptr, nullptr},
      {{"USERLOG.BBS"}, "USERLOG.BBS", nullptr, nullptr},
      {{"/media/cdrom/BBS1"}, "/media/cdrom/BBS1", nullptr, nullptr},
      {{"-o", "out.dbf", "log"}, "log", "out.dbf", nullptr},
      {{"log", "-o", "out.dbf"}, "log", "out.dbf", nullptr},
      {{"-oout.dbf", "log"}, "log", "out.dbf", nullptr},
      {{"--output", "out.dbf", "log"}, "log", "out.dbf", nullptr},
      {{"--output=out.dbf", "log"}, "log", "out.dbf", nullptr},
      {{"-t", "blank.dbf"}, nullptr, nullptr, "blank.dbf"},
      {{"-tblank.dbf"}, nullptr, nullptr, "blank.dbf"},
      {{"--template", "blank.dbf"}, nullptr, nullptr, "blank.dbf"},
      {{"--template=blank.dbf"}, nullptr, nullptr, "blank.dbf"},
      {{"-t", "t", "-o", "o", "l"}, "l", "o", "t"},
      // A value is taken whole, whatever it looks like.
      {{"-o", "-x"}, nullptr, "-x", nullptr},
      {{"-o", "--help"}, nullptr, "--help", nullptr},
      {{"--output=-o"}, nullptr, "-o", nullptr},
      {{"-o="}, nullptr, "=", nullptr},
      // "--" ends the options; "-" alone is a name.
      {{"--", "-x"}, "-x", nullptr, nullptr},
      {{"--", "--help"}, "--help", nullptr, nullptr},
      {{"--", "/?"}, "/?", nullptr, nullptr},
      {{"-o", "t", "--", "-o"}, "-o", "t", nullptr},
      {{"-"}, "-", nullptr, nullptr},
      {{"E:\\BBS1", "-o", "D:\\tables"}, "E:\\BBS1", "D:\\tables", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Label(c.arguments));
    const CommandLine line = Read(c.arguments);
    EXPECT_EQ(line.request, CommandLineRequest::kConvert) << line.problem;
    EXPECT_EQ(Or(line.files.log), Or(c.log));
    EXPECT_EQ(Or(line.files.table), Or(c.table));
    EXPECT_EQ(Or(line.files.template_file), Or(c.template_file));
  }
  // With argc 0 the loop's first test, 1 < 0, already fails, so the null argv is not read.
  EXPECT_EQ(ReadCommandLine(0, nullptr).request, CommandLineRequest::kConvert);  // no name at all
}

// A question or a fault makes its step return false, which ends the loop. So "--help -x" is a
// question although "-x" is unknown, and "-x --help" is a fault.
TEST(CommandLine, TheFirstQuestionOrFaultFromTheLeftDecides) {
  using R = CommandLineRequest;
  struct Case {
    std::vector<const char*> arguments;
    R request;
    // Empty for questions: only a fault writes the problem text, which starts out zeroed.
    const char* problem;
  } const cases[] = {
      {{"--help"}, R::kUsage, ""},
      {{"-h"}, R::kUsage, ""},
      {{"/?"}, R::kUsage, ""},
      {{"--version"}, R::kVersion, ""},
      {{"--help", "--version"}, R::kUsage, ""},
      {{"--version", "--help"}, R::kVersion, ""},
      {{"log", "-o", "t", "--help"}, R::kUsage, ""},
      {{"--help", "-x"}, R::kUsage, ""},
      {{"-x", "--help"}, R::kUsageError, "unknown option '-x'"},
      {{"--helpx"}, R::kUsageError, "unknown option '--helpx'"},
      {{"--HELP"}, R::kUsageError, "unknown option '--HELP'"},
      {{"-H"}, R::kUsageError, "unknown option '-H'"},
      {{"-?"}, R::kUsageError, "unknown option '-?'"},
      {{"-v"}, R::kUsageError, "unknown option '-v'"},
      {{"-xyz"}, R::kUsageError, "unknown option '-x'"},
      {{"--vers"}, R::kUsageError, "unknown option '--vers'"},
      {{"--out=x"}, R::kUsageError, "unknown option '--out=x'"},
      {{"--help="}, R::kUsageError, "option '--help' takes no value"},
      {{"--version=2"}, R::kUsageError, "option '--version' takes no value"},
      {{"-o"}, R::kUsageError, "option '-o' needs a value"},
      {{"log", "-t"}, R::kUsageError, "option '-t' needs a value"},
      {{"--output"}, R::kUsageError, "option '--output' needs a value"},
      {{"--template"}, R::kUsageError, "option '--template' needs a value"},
      {{"a", "b"}, R::kUsageError, "one user log only, but 'b' follows 'a'"},
      {{"a", "--", "b"}, R::kUsageError, "one user log only, but 'b' follows 'a'"},
      {{"-o", "a", "--output=b"}, R::kUsageError, "the table is named twice: 'b'"},
      {{"-t", "a", "-tb"}, R::kUsageError, "the template is named twice: 'b'"},
      {{""}, R::kUsageError, "the user log is named by an empty argument"},
      {{"-o", ""}, R::kUsageError, "the table is named by an empty argument"},
      {{"--template="}, R::kUsageError, "the template is named by an empty argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Label(c.arguments));
    const CommandLine line = Read(c.arguments);
    EXPECT_EQ(line.request, c.request);
    EXPECT_EQ(std::string(line.problem), c.problem);
  }
}

TEST(CommandLine, NamesThatCannotFitAPathAreRefused) {
  // The limit for a name is kMaxPathLength - 16, so this one is 16 characters over it.
  const std::string long_name(platform::kMaxPathLength, 'x');
  const CommandLine line = Read({"-o", long_name.c_str()});
  EXPECT_EQ(line.request, CommandLineRequest::kUsageError);
  EXPECT_EQ(std::string(line.problem), "the table has too long a name");
  // A fault's argument is cut to the line's room, not beyond it.
  const CommandLine unknown = Read({("--" + long_name).c_str()});
  // The joined argument is already destroyed here; problem is an array inside the result, so it
  // can still be read.
  EXPECT_EQ(unknown.request, CommandLineRequest::kUsageError);
  // Only the front is compared, as the array keeps at most 159 characters: 16 up to the quote,
  // then "--xx" makes 20.
  EXPECT_EQ(std::string(unknown.problem).substr(0, 20), "unknown option '--xx");
}

TEST(CommandLine, UsageFitsAnEightyColumnTerminalAndNamesEveryExitCode) {
  const std::string usage = UsageText();
  ASSERT_FALSE(usage.empty());
  // The loop below depends on this newline: with it, every search from inside the text finds a
  // line end.
  EXPECT_EQ(usage.back(), '\n');
  std::size_t start = 0;
  while (start < usage.size()) {
    const std::size_t end = usage.find('\n', start);
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
    start = end + 1;
  }
  // The codes are listed by hand, so a new ExitCode value has to be added here to be checked.
  for (ExitCode code :
       {ExitCode::kSuccess, ExitCode::kMissingFile, ExitCode::kBadTemplate, ExitCode::kFileError,
        ExitCode::kAborted, ExitCode::kUsage, ExitCode::kBreak}) {
    // The newline, two spaces and closing space pin the whole number, so looking for 2 does not
    // match the row of 255.
    const std::string row = "\n  " + std::to_string(static_cast<int>(code)) + " ";
    EXPECT_NE(usage.find(row), std::string::npos) << "exit code " << static_cast<int>(code);
  }
}

}  // namespace
}  // namespace tallyvane
