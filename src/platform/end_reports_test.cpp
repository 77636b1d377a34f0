/*
 * Checks the texts of end_reports through its public functions, comparing whole lines. The module
 * keeps its message and table in static storage, so state carries over from one test to the next.
 * The message tests therefore take the line they noted, and the stop report is tried without a
 * table before one is noted. Small helpers turn the counted, unterminated texts into strings.
 */
#include "platform/end_reports.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace platform {
namespace {

// Taking the line uses it up, so a second call with no new message gives an empty string.
std::string TakeLine() {
  const RunMessageLine line = TakeRunMessageLine();
  return std::string(line.bytes, line.length);
}

// The second message replaces the first, which was never taken, and its row outlives the taking of
// the line.
TEST(RunMessageLine, IsTheLastMessageWholeOnOneLineAndHandedOutOnce) {
  EXPECT_EQ(TakeLine(), "");
  NoteRunMessage("Unable to find file \"UL_BLANK.DBF\"", 20);
  NoteRunMessage("No Errors: a total of 3 records were output", 21);
  EXPECT_EQ(TakeLine(), "tallyvane: No Errors: a total of 3 records were output\n");
  EXPECT_EQ(TakeLine(), "");
  EXPECT_EQ(RunMessageRow(), 21);
}

TEST(RunMessageLine, KeepsAtMost255CharactersOfTheMessage) {
  const std::string message(300, 'x');
  NoteRunMessage(message.c_str(), 20);
  EXPECT_EQ(TakeLine(), "tallyvane: " + std::string(255, 'x') + "\n");
}

// Covers both ends of the code's range, and an empty place, which leaves the fixed words around
// it.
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

// "Runtime error 5 at " takes 19 characters, so 141 of the 400 letters fill the report to 160.
TEST(RuntimeErrorReport, IsCutAtItsLongestLength) {
  const std::string place(400, 'p');
  char report[kMaxRuntimeReportLength];
  const std::size_t length = FormatRuntimeErrorReport(5, place.c_str(), report);
  EXPECT_EQ(length, kMaxRuntimeReportLength);
  EXPECT_EQ(std::string(report, 18), "Runtime error 5 at");
}

std::string StopReport(const char* cause, std::int64_t records) {
  char report[kMaxStopReportLength];
  const std::size_t length = FormatStopReport(cause, records, report);
  return std::string(report, length);
}

// One test, as the table once noted stays for the whole process.
TEST(StopReport, NamesTheCauseAndTheRecordsTheTableHolds) {
  // The count passed here does not show, because without a noted table the report ends before it
  // looks at the records.
  EXPECT_EQ(StopReport("SIGTERM", 0),
            "tallyvane: stopped by SIGTERM before the table was written\n");

  BlockFile table;
  NoteTableForSignals("USERLOG.DBF", table, 4033, 838);
  // Equal member addresses show that the caller's BlockFile itself is referred to, not a copy.
  EXPECT_EQ(&TableForStopReport().file->handle, &table.handle);
  // Only a count of 1 takes the singular, and a negative count drops the table's name along with
  // the number.
  const struct {
    const char* cause;
    std::int64_t records;
    const char* line;
  } lines[] = {
      {"SIGINT", 0, "tallyvane: stopped by SIGINT; USERLOG.DBF holds 0 records\n"},
      {"SIGHUP", 1, "tallyvane: stopped by SIGHUP; USERLOG.DBF holds 1 record\n"},
      {"Ctrl-C", 4294967295,
       "tallyvane: stopped by Ctrl-C; USERLOG.DBF holds 4294967295 records\n"},
      {"SIGTERM", -1, "tallyvane: stopped by SIGTERM\n"},  // the size could not be had
  };
  for (const auto& c : lines) EXPECT_EQ(StopReport(c.cause, c.records), c.line);

  // With 838-byte records from byte 4033, 4870 bytes leave 837 and give 0; 8224 bytes leave 4191
  // and give 5.
  const struct {
    std::int64_t bytes;
    std::int64_t records;
  } sizes[] = {
      {0, 0},          {4032, 0},
      {4033, 0},       {4033 + 837, 0},          // a record only partly written is not one
      {4033 + 838, 1}, {4033 + 5 * 838 + 1, 5},  // ... nor the end-of-file byte
  };
  for (const auto& c : sizes) {
    EXPECT_EQ(RecordsInTable(TableForStopReport(), c.bytes), c.records) << c.bytes;
  }
}

}  // namespace
}  // namespace platform
