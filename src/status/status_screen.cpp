#include "status/status_screen.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/decimal.h"
#include "platform/platform.h"
#include "status/run_state.h"
#include "textui/bounded_text.h"
#include "textui/screen.h"
#include "textui/text_helpers.h"

namespace tallyvane {

namespace {

constexpr const char* kProgramName = "Tallyvane";
constexpr const char* kVersion = "1.10";
constexpr const char* kVersionDate = "18/03/95";

using platform::kBlack;
using platform::kLightGreen;
using platform::kLightRed;
using platform::kWhite;
using platform::kYellow;

constexpr BoxStyle kSingleLine = 1;

// Box titles sit in the top line between these two joints (code page 437).
constexpr char kTitleOpen = '\xB6';   // 182: double bar joined from the left
constexpr char kTitleClose = '\xC7';  // 199: double bar joined from the right

// The title box.
constexpr std::int16_t kTitleBoxLeft = 1, kTitleBoxTop = 1, kTitleBoxRight = 80,
                       kTitleBoxBottom = 10;
constexpr std::uint8_t kVersionRow = 3;
constexpr std::uint8_t kPurposeRow = 6;
constexpr std::uint8_t kPurposeRow2 = 7;

// The " Progress " box.
constexpr std::int16_t kProgressBoxLeft = 11, kProgressBoxTop = 11, kProgressBoxRight = 71,
                       kProgressBoxBottom = 17;
// The " Errors / Status " box; failure messages land on its row 20.
constexpr std::int16_t kErrorsBoxLeft = 11, kErrorsBoxTop = 18, kErrorsBoxRight = 71,
                       kErrorsBoxBottom = 22;

// Box titles and every line written later start here.
constexpr std::uint8_t kTextColumn = 13;
constexpr std::uint8_t kUserCountRow = 12;
constexpr std::uint8_t kConvertingRow = 15;
constexpr std::uint8_t kCounterLabelRow = 16;
constexpr std::uint8_t kSummaryRow = 20;

// The record counter: behind "Currently converting record #" (columns 13 to
// 41) and one blank.
constexpr std::uint8_t kCounterColumn = 43;
constexpr std::uint8_t kCounterRow = 16;
constexpr std::uint8_t kCounterWidth = 8;

// Where the cursor waits: below the " Errors / Status " box.
constexpr std::uint8_t kParkColumn = 1;
constexpr std::uint8_t kParkRow = 23;

void WriteBoxTitle(std::int16_t top, std::uint8_t color, const char* title) {
  Text255 line;
  line.Append(kTitleOpen);
  line.Append(title);
  line.Append(kTitleClose);
  WriteAt(kTextColumn, static_cast<std::uint8_t>(top), color, kBlack, line);
}

// The counter as ShowProgress drew it last: a count one higher changes
// only its last cells. ShowConverting starts it afresh for each run.
struct ShownCounter {
  std::int64_t count = -1;  // below 0: nothing kept, draw it whole
  std::size_t length = 0;   // its digits, at the front of the cells
  char cells[kCounterWidth];
};
ShownCounter shown_counter;

}  // namespace

void PaintStatusScreen() {
  platform::SetTextBackground(kBlack);
  platform::ClearScreen();

  DrawBox(kTitleBoxLeft, kTitleBoxTop, kTitleBoxRight, kTitleBoxBottom, kWhite, kBlack,
          kSingleLine);
  Text255 version;
  version.Append(kProgramName);
  version.Append(", Version ");
  version.Append(kVersion);
  version.Append(", ");
  version.Append(kVersionDate);
  WriteCentered(kVersionRow, kYellow, kBlack, version);
  WriteCentered(kPurposeRow, kYellow, kBlack,
                "This program will export your TBBS userlog (USERLOG.BBS) to a dBase");
  WriteCentered(kPurposeRow2, kYellow, kBlack, "file (USERLOG.DBF).");

  DrawBox(kProgressBoxLeft, kProgressBoxTop, kProgressBoxRight, kProgressBoxBottom, kLightGreen,
          kBlack, kSingleLine);
  WriteBoxTitle(kProgressBoxTop, kLightGreen, " Progress ");

  DrawBox(kErrorsBoxLeft, kErrorsBoxTop, kErrorsBoxRight, kErrorsBoxBottom, kLightRed, kBlack,
          kSingleLine);
  WriteBoxTitle(kErrorsBoxTop, kLightRed, " Errors / Status ");
}

void ShowUserCount() {
  Text255 line("There are ");
  line.Append(IntToText(UserCount));
  line.Append(" users in the TBBS userlog file");
  WriteAt(kTextColumn, kUserCountRow, kWhite, kBlack, line);
}

void ShowConverting() {
  WriteAt(kTextColumn, kConvertingRow, kWhite, kBlack,
          "Converting TBBS user data to xBase format....");
  WriteAt(kTextColumn, kCounterLabelRow, kWhite, kBlack, "Currently converting record #");
  shown_counter.count = -1;
}

// The one write of the record loop: eight cells, always at least eight, so
// that a shorter number never leaves digits of an earlier one behind. A
// longer number (a log of 100 million users and more) takes the cells it
// needs: the count only grows, and the box has room for every count the
// header can state. As this runs once a record, the count one above the
// one drawn last is counted up in the digits kept from it, and only the
// cells that change are written (the blanks behind stay as they were);
// any other count is drawn whole.
void ShowProgress() {
  constexpr std::int64_t kEightDigitCounts = 100'000'000;
  const std::uint8_t attribute = TextAttr(kWhite, kBlack);
  char* const kept = shown_counter.cells;
  if (shown_counter.count >= 0 && RecordsWritten == shown_counter.count + 1 &&
      RecordsWritten < kEightDigitCounts) {
    // Each 9 at the end carries into the digit before it; when every digit
    // was a 9, the count has one digit more, a 1 and zeros.
    std::size_t first = shown_counter.length;
    while (first > 0 && kept[first - 1] == '9') kept[--first] = '0';
    if (first == 0) {
      kept[shown_counter.length++] = '0';
      kept[0] = '1';
    } else {
      --first;
      ++kept[first];
    }
    shown_counter.count = RecordsWritten;
    WriteCells(static_cast<std::uint8_t>(kCounterColumn + first), kCounterRow, attribute,
               kept + first, shown_counter.length - first);
    return;
  }
  // The formatter asks for the room of its longest text in front of where
  // its text ends; the counter's quick form puts its blanks there.
  char room_and_cells[2 * platform::kMaxDecimalLength];
  char* const cells = room_and_cells + platform::kMaxDecimalLength;
  std::fill_n(cells, kCounterWidth, ' ');
  const std::size_t length = platform::DecimalLength(RecordsWritten);
  if (RecordsWritten >= 0 && RecordsWritten < kEightDigitCounts) {
    platform::WriteBlankPaddedDigits<kCounterWidth>(static_cast<std::uint32_t>(RecordsWritten),
                                                    cells + length);
    std::copy_n(cells, kCounterWidth, kept);
    shown_counter.count = RecordsWritten;
    shown_counter.length = length;
  } else {
    platform::FormatDecimal(RecordsWritten, cells + length);
    shown_counter.count = -1;
  }
  WriteCells(kCounterColumn, kCounterRow, attribute, cells,
             std::max<std::size_t>(length, kCounterWidth));
}

void ShowSummary() {
  Text255 line("No Errors: a total of ");
  line.Append(IntToText(RecordsWritten));
  line.Append(" records were output");
  WriteAt(kTextColumn, kSummaryRow, kWhite, kBlack, line);
  platform::NoteRunMessage(AsCString(line).chars, kSummaryRow);
}

void ParkCursor() { MoveCursor(kParkColumn, kParkRow); }

}  // namespace tallyvane
