#include "conversion/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "status/exit_codes.h"

namespace tallyvane {
namespace {

CommandLineRequest Read(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "tallyvane");
  return ReadCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

TEST(CommandLine, OnlyASingleQuestionIsAnswered) {
  using R = CommandLineRequest;
  struct Case {
    std::vector<const char*> arguments;
    R request;
  } const cases[] = {
      {{}, R::kConvert},
      {{"--help"}, R::kUsage},
      {{"-h"}, R::kUsage},
      {{"/?"}, R::kUsage},
      {{"--version"}, R::kVersion},
      // Everything else converts, as the program always did.
      {{"--help", "--version"}, R::kConvert},
      {{"--version", "x"}, R::kConvert},
      {{"-h", "-h"}, R::kConvert},
      {{"--HELP"}, R::kConvert},
      {{"-H"}, R::kConvert},
      {{"-?"}, R::kConvert},
      {{"/h"}, R::kConvert},
      {{"--help="}, R::kConvert},
      {{"-v"}, R::kConvert},
      {{"-V"}, R::kConvert},
      {{"--vers"}, R::kConvert},
      {{""}, R::kConvert},
      {{"USERLOG.BBS"}, R::kConvert},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const char* a : c.arguments) label += std::string("[") + a + "]";
    EXPECT_EQ(Read(c.arguments), c.request) << label;
  }
  EXPECT_EQ(ReadCommandLine(0, nullptr), R::kConvert);  // no program name at all
}

TEST(CommandLine, UsageFitsAnEightyColumnTerminalAndNamesEveryExitCode) {
  const std::string usage = UsageText();
  ASSERT_FALSE(usage.empty());
  EXPECT_EQ(usage.back(), '\n');
  std::size_t start = 0;
  while (start < usage.size()) {
    const std::size_t end = usage.find('\n', start);
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
    start = end + 1;
  }
  for (ExitCode code : {ExitCode::kSuccess, ExitCode::kMissingFile, ExitCode::kBadTemplate,
                        ExitCode::kFileError, ExitCode::kAborted, ExitCode::kBreak}) {
    const std::string row = "\n  " + std::to_string(static_cast<int>(code)) + " ";
    EXPECT_NE(usage.find(row), std::string::npos) << "exit code " << static_cast<int>(code);
  }
}

}  // namespace
}  // namespace tallyvane
