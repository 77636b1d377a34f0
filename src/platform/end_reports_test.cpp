#include "platform/end_reports.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace platform {
namespace {

std::string TakeLine() {
  const RunMessageLine line = TakeRunMessageLine();
  return std::string(line.bytes, line.length);
}

TEST(RunMessageLine, IsTheLastMessageWholeOnOneLineAndHandedOutOnce) {
  EXPECT_EQ(TakeLine(), "");
  NoteRunMessage("Unable to find file \"UL_BLANK.DBF\"");
  NoteRunMessage("No Errors: a total of 3 records were output");
  EXPECT_EQ(TakeLine(), "tallyvane: No Errors: a total of 3 records were output\n");
  EXPECT_EQ(TakeLine(), "");
}

TEST(RunMessageLine, KeepsAtMost255CharactersOfTheMessage) {
  const std::string message(300, 'x');
  NoteRunMessage(message.c_str());
  EXPECT_EQ(TakeLine(), "tallyvane: " + std::string(255, 'x') + "\n");
}

TEST(RuntimeErrorReport, NamesTheCodeAndThePlace) {
  const struct {
    std::uint8_t code;
    const char* place;
    const char* report;
  } cases[] = {
      {103, "AtEndOfFile", "Runtime error 103 at AtEndOfFile.\n"},
      {0, "FileSizeInRecords", "Runtime error 0 at FileSizeInRecords.\n"},
      {255, "", "Runtime error 255 at .\n"},
  };
  for (const auto& c : cases) {
    char report[kMaxRuntimeReportLength];
    const std::size_t length = FormatRuntimeErrorReport(c.code, c.place, report);
    EXPECT_EQ(std::string(report, length), c.report) << c.place;
  }
}

TEST(RuntimeErrorReport, IsCutAtItsLongestLength) {
  const std::string place(400, 'p');
  char report[kMaxRuntimeReportLength];
  const std::size_t length = FormatRuntimeErrorReport(5, place.c_str(), report);
  EXPECT_EQ(length, kMaxRuntimeReportLength);
  EXPECT_EQ(std::string(report, 18), "Runtime error 5 at");
}

}  // namespace
}  // namespace platform
