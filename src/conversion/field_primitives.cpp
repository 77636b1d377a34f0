#include "conversion/field_primitives.h"

#include <array>
#include <cstring>

#include "conversion/run_state.h"
#include "platform/decimal.h"
#include "textui/text_helpers.h"

namespace tallyvane {

namespace {

constexpr char kBitSet = 'X';
constexpr char kBitClear = '.';
constexpr char kTrue = 'T';
constexpr char kFalse = 'F';
constexpr char kDigitFill = '0';
constexpr char kCentury[] = "19";  // the user log stores years without their century
constexpr int kBitsPerByte = 8;

// Offsets of a date group's three bytes, in the order the text shows them.
constexpr std::size_t kDateYearByte = 2;
constexpr std::size_t kDateMonthByte = 0;
constexpr std::size_t kDateDayByte = 1;

// The two-digit text of every byte value, made once by the compiler with
// the formatter and the justifier's own rule, so that a date or a time costs
// a few table reads.
using TwoDigits = std::array<char, kTwoDigitLength>;
constexpr std::array<TwoDigits, 256> MakeTwoDigitTexts() {
  std::array<TwoDigits, 256> texts = {};
  for (std::size_t value = 0; value < texts.size(); ++value) {
    IntToText(static_cast<std::int64_t>(value))
        .WriteRightAligned(texts[value].data(), kTwoDigitLength, kDigitFill);
  }
  return texts;
}
constexpr std::array<TwoDigits, 256> kTwoDigitTexts = MakeTwoDigitTexts();

template <std::size_t N>
void AppendTwoDigits(BoundedText<N>& text, std::uint8_t value) {
  text.Append(kTwoDigitTexts[value].data(), kTwoDigitLength);
}

}  // namespace

Text255 ByteRangeText(std::int16_t from, std::int16_t to) {
  if (from > to) return Text255();
  return Text255::FromBytes(UserRecord + from, static_cast<std::size_t>(to - from + 1));
}

TokenText NextToken() {
  const void* separator = std::memchr(WorkText.data(), kTokenSeparator, WorkText.size());
  const std::size_t length =
      separator == nullptr
          ? WorkText.size()
          : static_cast<std::size_t>(static_cast<const char*>(separator) - WorkText.data());
  // The token's tail beyond 64 characters is dropped along with the rest of
  // the token, so the next call starts behind the separator in every case.
  const TokenText token = TokenText::FromBytes(WorkText.data(), length);
  WorkText.DropFront(separator == nullptr ? length : length + 1);
  return token;
}

char BitChar(bool flag) { return flag ? kBitSet : kBitClear; }

char LogicalChar(bool flag) { return flag ? kTrue : kFalse; }

BoundedText<kBitPatternLength> BitPattern(std::size_t offset) {
  BoundedText<kBitPatternLength> pattern;
  for (int bit = kBitsPerByte - 1; bit >= 0; --bit) {
    pattern.Append(BitChar(((UserRecord[offset] >> bit) & 1) != 0));
  }
  return pattern;
}

std::uint16_t Word16(std::size_t offset) {
  return static_cast<std::uint16_t>(UserRecord[offset] | (UserRecord[offset + 1] << 8));
}

std::uint16_t Word16MsbFirst(std::size_t offset) {
  return static_cast<std::uint16_t>((UserRecord[offset] << 8) | UserRecord[offset + 1]);
}

std::int32_t Long32(std::size_t offset) {
  const std::uint32_t bits = static_cast<std::uint32_t>(UserRecord[offset]) |
                             static_cast<std::uint32_t>(UserRecord[offset + 1]) << 8 |
                             static_cast<std::uint32_t>(UserRecord[offset + 2]) << 16 |
                             static_cast<std::uint32_t>(UserRecord[offset + 3]) << 24;
  // Two's complement by definition since C++20, so the cast keeps the sign.
  return static_cast<std::int32_t>(bits);
}

BoundedText<kTwoDigitLength> TwoDigitText(std::uint8_t value) {
  return BoundedText<kTwoDigitLength>::FromBytes(kTwoDigitTexts[value].data(), kTwoDigitLength);
}

BoundedText<kTimeTextLength> TimeText(std::size_t offset) {
  BoundedText<kTimeTextLength> text;
  AppendTwoDigits(text, UserRecord[offset]);
  AppendTwoDigits(text, UserRecord[offset + 1]);
  return text;
}

BoundedText<kDateTextLength> DateText(std::size_t offset) {
  BoundedText<kDateTextLength> text(kCentury);
  AppendTwoDigits(text, UserRecord[offset + kDateYearByte]);
  AppendTwoDigits(text, UserRecord[offset + kDateMonthByte]);
  AppendTwoDigits(text, UserRecord[offset + kDateDayByte]);
  return text;
}

void PutNumberField(std::size_t start, std::uint8_t width, std::int32_t value) {
  char* const field = reinterpret_cast<char*>(DbfRecord) + start;
  const std::size_t length = platform::DecimalLength(value);
  if (length > width) {
    // The text keeps its leading digits, by the justifier's rule.
    IntToText(value).WriteRightAligned(field, width, kFieldFill);
    return;
  }
  // A text that fits is the fill and then the digits, formatted in place.
  platform::FormatDecimal(value, field + width);
  for (std::size_t i = 0; i < width - length; ++i) field[i] = kFieldFill;
}

void PutLogicalField(std::size_t start, bool flag) {
  BoundedText<1> text;
  text.Append(LogicalChar(flag));
  PutField(start, 1, text);
}

void PutRawField(std::size_t start, std::uint8_t byte) {
  BoundedText<1> text;
  text.Append(static_cast<char>(byte));
  PutField(start, 1, text);
}

}  // namespace tallyvane
