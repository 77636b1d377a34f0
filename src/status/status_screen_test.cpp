#include "status/status_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "fake_video.h"
#include "platform/end_reports.h"
#include "platform/platform.h"
#include "status/run_state.h"
#include "textui/screen.h"

namespace tallyvane {
namespace {

using test_support::kBlankAttr;
constexpr std::uint8_t kWhite = 0x0F, kYellow = 0x0E, kGreen = 0x0A, kRed = 0x0C;

class StatusScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_users_ = UserCount;
    saved_written_ = RecordsWritten;
  }
  void TearDown() override {
    UserCount = saved_users_;
    RecordsWritten = saved_written_;
  }

  std::string Row(int row) const { return fake_.Row(row); }
  // The attributes of columns first..last of a row, all expected to be `attr`.
  void ExpectAttr(int row, int first, int last, std::uint8_t attr) const {
    for (int c = first; c <= last; ++c) {
      EXPECT_EQ(fake_.Attr(c, row), attr) << "column " << c << ", row " << row;
    }
  }

  test_support::FakeVideo fake_;

 private:
  std::int64_t saved_users_ = 0;
  std::int64_t saved_written_ = 0;
};

// A row of the picture: blanks with `text` placed from `column` on.
std::string Place(std::string row, int column, const std::string& text) {
  return row.replace(column - 1, text.size(), text);
}
const std::string kBlankRow(80, ' ');

TEST_F(StatusScreenTest, PaintStatusScreenDrawsTheFixedLayout) {
  PaintStatusScreen();

  // Title box, columns 1 to 80, rows 1 to 10, single lines.
  // Each row is built from its left end on: GCC 12 takes a string put in
  // front of a temporary one for an overlapping copy (-Wrestrict).
  const std::string title_side = std::string("\xB3") + std::string(78, ' ') + "\xB3";
  const std::string progress_side = Place(Place(kBlankRow, 11, "\xB3"), 71, "\xB3");
  const std::string inner_edge = std::string(59, '\xC4');
  const std::string rows[26] = {
      "",
      std::string("\xDA") + std::string(78, '\xC4') + "\xBF",
      title_side,
      Place(title_side, 24, "Tallyvane, Version 1.10, 18/03/95"),
      title_side,
      title_side,
      Place(title_side, 7, "This program will export your TBBS userlog (USERLOG.BBS) to a dBase"),
      Place(title_side, 31, "file (USERLOG.DBF)."),
      title_side,
      title_side,
      std::string("\xC0") + std::string(78, '\xC4') + "\xD9",
      Place(Place(kBlankRow, 11, "\xDA" + inner_edge + "\xBF"), 13, "\xB6 Progress \xC7"),
      progress_side,
      progress_side,
      progress_side,
      progress_side,
      progress_side,
      Place(kBlankRow, 11, "\xC0" + inner_edge + "\xD9"),
      Place(Place(kBlankRow, 11, "\xDA" + inner_edge + "\xBF"), 13, "\xB6 Errors / Status \xC7"),
      progress_side,
      progress_side,
      progress_side,
      Place(kBlankRow, 11, "\xC0" + inner_edge + "\xD9"),
      kBlankRow,
      kBlankRow,
      kBlankRow,
  };
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(Row(row), rows[row]) << "row " << row;

  ExpectAttr(1, 1, 80, kWhite);
  ExpectAttr(5, 1, 1, kWhite);
  ExpectAttr(10, 1, 80, kWhite);
  ExpectAttr(3, 24, 56, kYellow);
  ExpectAttr(3, 23, 23, kBlankAttr);
  ExpectAttr(3, 57, 57, kBlankAttr);
  ExpectAttr(6, 7, 73, kYellow);
  ExpectAttr(7, 31, 49, kYellow);
  ExpectAttr(11, 11, 71, kGreen);  // frame and title alike
  ExpectAttr(14, 71, 71, kGreen);
  ExpectAttr(17, 11, 71, kGreen);
  ExpectAttr(18, 11, 71, kRed);
  ExpectAttr(20, 11, 11, kRed);
  ExpectAttr(22, 11, 71, kRed);
  ExpectAttr(20, 12, 70, kBlankAttr);  // the inside of a box is never written
}

TEST_F(StatusScreenTest, LinesOfTheRunStandInTheirBoxes) {
  PaintStatusScreen();
  const std::string row16_before = Row(16);

  UserCount = 1234;
  ShowUserCount();
  EXPECT_EQ(Row(12).substr(12, 45), "There are 1234 users in the TBBS userlog file");
  ExpectAttr(12, 13, 57, kWhite);
  EXPECT_EQ(Row(12)[57], ' ');

  ShowConverting();
  EXPECT_EQ(Row(15).substr(12, 46), "Converting TBBS user data to xBase format.... ");
  EXPECT_EQ(Row(16), Place(row16_before, 13, "Currently converting record #"));
  ExpectAttr(15, 13, 57, kWhite);
  ExpectAttr(16, 13, 41, kWhite);

  UserCount = 0;
  RecordsWritten = 0;
  ShowSummary();
  EXPECT_EQ(Row(20).substr(10, 50), "\xB3 No Errors: a total of 0 records were output     ");
  ExpectAttr(20, 13, 55, kWhite);
}

TEST_F(StatusScreenTest, ProgressCounterIsAtLeastEightCellsAtColumn43) {
  PaintStatusScreen();
  ShowConverting();
  struct Case {
    std::int64_t written;
    const char* cells;  // columns 42 to 53
    int last_column;    // the last cell written
  };
  const Case cases[] = {
      {1, " 1          ", 50},
      {12, " 12         ", 50},
      {32767, " 32767      ", 50},
      {32768, " 32768      ", 50},
      {2, " 2          ", 50},  // a shorter number leaves nothing behind
      {-1, " -1         ", 50},
      {12345678, " 12345678   ", 50},
      // Past eight digits the number takes the cells it needs, whole; the
      // count of a run only grows, so nothing shorter follows.
      {123456789, " 123456789  ", 51},
      {2147483648, " 2147483648 ", 52},
      {4294967295, " 4294967295 ", 52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    RecordsWritten = c.written;
    fake_.stored_calls = 0;
    ShowProgress();
    EXPECT_EQ(Row(16).substr(41, 12), c.cells);
    EXPECT_EQ(Row(16).substr(12, 29), "Currently converting record #");
    EXPECT_EQ(fake_.stored_calls, 1);
    ExpectAttr(16, 43, c.last_column, kWhite);
    ExpectAttr(16, 42, 42, kBlankAttr);
    ExpectAttr(16, c.last_column + 1, c.last_column + 1, kBlankAttr);
  }
}

// The record loop counts up one at a time, and the counter is drawn from
// the digits it showed last: each step must show what a whole drawing of
// the count shows, through every carry and past eight digits.
TEST_F(StatusScreenTest, ProgressCounterCountingUpShowsEachCountWhole) {
  const std::int64_t starts[] = {0, 8, 98, 1999, 9999999, 99999997};
  for (const std::int64_t start : starts) {
    PaintStatusScreen();
    ShowConverting();
    for (std::int64_t count = start; count <= start + 3; ++count) {
      SCOPED_TRACE(count);
      RecordsWritten = count;
      fake_.stored_calls = 0;
      ShowProgress();
      std::string cells = std::to_string(count);
      const int last_column = 42 + static_cast<int>(std::max<std::size_t>(cells.size(), 8));
      cells.resize(11, ' ');
      EXPECT_EQ(Row(16).substr(41, 12), " " + cells);
      EXPECT_EQ(fake_.stored_calls, 1);
      ExpectAttr(16, 43, 43 + static_cast<int>(std::to_string(count).size()) - 1, kWhite);
      ExpectAttr(16, last_column + 1, last_column + 1, kBlankAttr);
    }
  }
}

// A new run's screen holds none of the last run's digits: its first count
// is drawn whole, even when it is one above the count drawn last.
TEST_F(StatusScreenTest, ProgressCounterStartsAfreshWithEachRun) {
  PaintStatusScreen();
  ShowConverting();
  RecordsWritten = 11;
  ShowProgress();
  fake_.Reset();
  PaintStatusScreen();
  ShowConverting();
  RecordsWritten = 12;
  ShowProgress();
  EXPECT_EQ(Row(16).substr(41, 12), " 12         ");
  ExpectAttr(16, 43, 44, kWhite);
}

TEST_F(StatusScreenTest, CountsPast32BitsAreShownWhole) {
  PaintStatusScreen();
  UserCount = 4294967295;
  ShowUserCount();
  EXPECT_EQ(Row(12).substr(12, 51), "There are 4294967295 users in the TBBS userlog file");
  RecordsWritten = 3000000000;
  ShowSummary();
  EXPECT_EQ(Row(20).substr(12, 52), "No Errors: a total of 3000000000 records were output");
  const platform::RunMessageLine line = platform::TakeRunMessageLine();
  EXPECT_EQ(std::string(line.bytes, line.length),
            "tallyvane: No Errors: a total of 3000000000 records were output\n");
}

}  // namespace
}  // namespace tallyvane
