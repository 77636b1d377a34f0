// The small operations every output field is built from: readers that take
// characters, bit pictures, integers, dates and times out of UserRecord, the
// NUL tokenizer over WorkText, PutField (the only writer of the field area of
// DbfRecord) and the four formatting rules on top of it.
//
// Nothing here validates, fails or reports: every byte value gives a result.
// Offsets inside the user record, widths of 1 to 64 and fields inside
// positions 1 to 837 are the caller's obligations (the field map keeps them).
//
// The readers and the rules are inline: the field map runs them some two
// hundred times per record, and with the field's offset and width known
// where it is called each of them comes down to a few instructions.
#ifndef TALLYVANE_CONVERSION_FIELD_PRIMITIVES_H_
#define TALLYVANE_CONVERSION_FIELD_PRIMITIVES_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/decimal.h"
#include "status/run_state.h"
#include "textui/bounded_text.h"
#include "textui/text_helpers.h"

namespace tallyvane {

inline constexpr std::size_t kMaxFieldWidth = 64;    // widest field; longest token
inline constexpr std::size_t kBitPatternLength = 8;  // one character per bit
inline constexpr std::size_t kDateTextLength = 8;    // CCYYMMDD
inline constexpr std::size_t kTimeTextLength = 4;    // HHMM
inline constexpr std::size_t kTwoDigitLength = 2;
inline constexpr char kTokenSeparator = '\0';
inline constexpr char kFieldFill = ' ';

using TokenText = BoundedText<kMaxFieldWidth>;

// The bytes of UserRecord from `from` to `to` inclusive, NULs and all; empty
// when from > to. REQUIRES: both inside the record, to - from < 255.
Text255 ByteRangeText(std::int16_t from, std::int16_t to);

// Appends the bytes of UserRecord from `from` to `to` inclusive to `text`,
// as ByteRangeText gives them.
template <std::size_t N>
void AppendByteRange(BoundedText<N>& text, std::int16_t from, std::int16_t to) {
  if (from <= to) text.Append(UserRecord + from, static_cast<std::size_t>(to - from + 1));
}

// Puts into `token` the text of WorkText in front of its first NUL (all of
// it when there is none), cut to 64 characters. WorkText loses the token and
// the NUL; once it is empty every call gives the empty text.
void NextToken(TokenText& token);
// The same token, given back.
inline TokenText NextToken() {
  TokenText token;
  NextToken(token);
  return token;
}
// Drops from WorkText what NextToken would take, without copying it.
void SkipToken();

// "X" or ".".
constexpr char BitChar(bool flag) { return flag ? 'X' : '.'; }
// "T" or "F".
constexpr char LogicalChar(bool flag) { return flag ? 'T' : 'F'; }

// The bits of the byte at `offset`, bit 7 first, each as BitChar.
inline BoundedText<kBitPatternLength> BitPattern(std::size_t offset) {
  char pattern[kBitPatternLength];
  for (std::size_t i = 0; i < kBitPatternLength; ++i) {
    pattern[i] = BitChar(((UserRecord[offset] >> (kBitPatternLength - 1 - i)) & 1) != 0);
  }
  return BoundedText<kBitPatternLength>::FromBytes(pattern, kBitPatternLength);
}

// Least significant byte first, unsigned.
inline std::uint16_t Word16(std::size_t offset) {
  return static_cast<std::uint16_t>(UserRecord[offset] | (UserRecord[offset + 1] << 8));
}
// The user record's one big-endian pair: most significant byte first.
inline std::uint16_t Word16MsbFirst(std::size_t offset) {
  return static_cast<std::uint16_t>((UserRecord[offset] << 8) | UserRecord[offset + 1]);
}
// Four bytes, least significant first, two's complement.
inline std::int32_t Long32(std::size_t offset) {
  const std::uint32_t bits = static_cast<std::uint32_t>(UserRecord[offset]) |
                             static_cast<std::uint32_t>(UserRecord[offset + 1]) << 8 |
                             static_cast<std::uint32_t>(UserRecord[offset + 2]) << 16 |
                             static_cast<std::uint32_t>(UserRecord[offset + 3]) << 24;
  // Two's complement by definition since C++20, so the cast keeps the sign.
  return static_cast<std::int32_t>(bits);
}

namespace field_internal {

// The two-digit text of every byte value, made once by the compiler with the
// formatter and the justifier's own rule (fill "0", leading digits kept).
using TwoDigits = std::array<char, kTwoDigitLength>;
constexpr std::array<TwoDigits, 256> MakeTwoDigitTexts() {
  std::array<TwoDigits, 256> texts = {};
  for (std::size_t value = 0; value < texts.size(); ++value) {
    IntToText(static_cast<std::int64_t>(value))
        .WriteRightAligned(texts[value].data(), kTwoDigitLength, '0');
  }
  return texts;
}
inline constexpr std::array<TwoDigits, 256> kTwoDigitTexts = MakeTwoDigitTexts();

// Offsets of a date group's three bytes, in the order the text shows them.
inline constexpr std::size_t kDateYearByte = 2;
inline constexpr std::size_t kDateMonthByte = 0;
inline constexpr std::size_t kDateDayByte = 1;
inline constexpr char kCentury[] = "19";  // the user log stores years without their century

}  // namespace field_internal

// The value 0 to 9 as "0" and the digit, 10 to 99 as their digits, 100 to 255
// as their first two digits (the justifier keeps the leading characters).
inline BoundedText<kTwoDigitLength> TwoDigitText(std::uint8_t value) {
  return BoundedText<kTwoDigitLength>::FromBytes(field_internal::kTwoDigitTexts[value].data(),
                                                 kTwoDigitLength);
}

// The two-digit texts of the bytes at offset and offset + 1.
inline BoundedText<kTimeTextLength> TimeText(std::size_t offset) {
  using field_internal::kTwoDigitTexts;
  char text[kTimeTextLength];
  std::copy_n(kTwoDigitTexts[UserRecord[offset]].data(), kTwoDigitLength, text);
  std::copy_n(kTwoDigitTexts[UserRecord[offset + 1]].data(), kTwoDigitLength, text + 2);
  return BoundedText<kTimeTextLength>::FromBytes(text, kTimeTextLength);
}

// "19", then the two-digit texts of offset + 2 (year), offset (month) and
// offset + 1 (day). Never validated: three zero bytes give 19000000.
inline BoundedText<kDateTextLength> DateText(std::size_t offset) {
  using namespace field_internal;
  char text[kDateTextLength];
  std::copy_n(kCentury, kTwoDigitLength, text);
  std::copy_n(kTwoDigitTexts[UserRecord[offset + kDateYearByte]].data(), kTwoDigitLength, text + 2);
  std::copy_n(kTwoDigitTexts[UserRecord[offset + kDateMonthByte]].data(), kTwoDigitLength,
              text + 4);
  std::copy_n(kTwoDigitTexts[UserRecord[offset + kDateDayByte]].data(), kTwoDigitLength, text + 6);
  return BoundedText<kDateTextLength>::FromBytes(text, kDateTextLength);
}

// Writes the first `width` characters of `text` (cut to 64 first) at
// DbfRecord positions start .. start + width - 1, spaces behind a shorter
// text: straight into place, as the width never passes 64.
// REQUIRES: 1 <= width <= 64, start + width <= 838.
template <std::size_t N>
void PutField(std::size_t start, std::uint8_t width, const BoundedText<N>& text) {
  text.WriteLeftAligned(DbfRecord + start, width, kFieldFill);
}

// The four field formatting rules.
// Text: left-aligned and space-filled; a longer text gives its first characters.
template <std::size_t N>
void PutTextField(std::size_t start, std::uint8_t width, const BoundedText<N>& text) {
  PutField(start, width, text);
}

// Number: decimal, right-aligned with spaces; a longer text gives its first
// characters (255 in width 2 gives 25).
void PutSignedOrTooWideNumber(char* field, std::uint8_t width, std::int32_t value);
inline void PutNumberField(std::size_t start, std::uint8_t width, std::int32_t value) {
  char* const field = reinterpret_cast<char*>(DbfRecord) + start;
  // The common case, a number without a sign that fits: its digits across
  // the whole width, then the leading zeros but the last as the fill. The
  // steps depend on the width alone, never on the value or its length.
  constexpr std::size_t kLongestNumber = 10;  // digits of a 32-bit magnitude
  const bool fits = width >= kLongestNumber || static_cast<std::uint64_t>(value) <
                                                   platform::decimal_internal::kPowersOfTen[width];
  if (value < 0 || !fits) {
    PutSignedOrTooWideNumber(field, width, value);
    return;
  }
  platform::WriteDigits(static_cast<std::uint32_t>(value), width, field + width);
  // Place i is in front of the text when the value has fewer digits than
  // the places from i on; its zero becomes the fill, in arithmetic rather
  // than in a branch that would follow the value.
  for (std::size_t i = 0; i + 1 < width; ++i) {
    const int in_front = static_cast<int>(static_cast<std::uint64_t>(value) <
                                          platform::decimal_internal::kPowersOfTen[width - 1 - i]);
    field[i] = static_cast<char>(field[i] + in_front * (kFieldFill - '0'));
  }
}

// Number, for a width fixed at compile time: what PutNumberField writes,
// with the steps of that width laid out in line, negative values that fit
// included. Made for the widths 1 to 10.
template <std::uint8_t kWidth>
inline void PutNumberFieldOfWidth(std::size_t start, std::int32_t value) {
  static_assert(kWidth >= 1 && kWidth <= 10, "a 32-bit value needs at most 10 places");
  using platform::decimal_internal::kPowersOfTen;
  const bool negative = value < 0;
  const std::uint32_t magnitude =
      negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  // The digits fit when they leave a place for the sign of a negative value
  // (10^10 is above every 32-bit magnitude, so a width of 10 takes them all).
  if (magnitude >= kPowersOfTen[kWidth - negative]) {
    PutSignedOrTooWideNumber(reinterpret_cast<char*>(DbfRecord) + start, kWidth, value);
    return;
  }
  char text[kWidth];
  platform::WriteDigits(magnitude, kWidth, text + kWidth);
  // Place i is in front of the number when the magnitude has fewer digits
  // than the places from i on: its zero becomes the fill, in arithmetic
  // rather than in a branch that would follow the value. The last place
  // always holds a digit.
  std::size_t places_in_front = 0;
#pragma GCC unroll 10
  for (std::size_t i = 0; i + 1 < kWidth; ++i) {
    const int in_front = static_cast<int>(magnitude < kPowersOfTen[kWidth - 1 - i]);
    text[i] = static_cast<char>(text[i] + in_front * (kFieldFill - '0'));
    places_in_front += static_cast<std::size_t>(in_front);
  }
  // A negative value that fits has at least one place in front: the sign
  // takes the one next to the digits.
  if constexpr (kWidth > 1) {
    if (negative) text[places_in_front - 1] = '-';
  }
  std::copy_n(text, kWidth, reinterpret_cast<char*>(DbfRecord) + start);
}

namespace field_internal {

// The Number rule's text of every byte value in a field of kWidth, made by
// the compiler with the formatter and the justifier's rule.
template <std::size_t kWidth>
constexpr std::array<std::array<char, kWidth>, 256> MakeByteNumberTexts() {
  std::array<std::array<char, kWidth>, 256> texts = {};
  for (std::size_t value = 0; value < texts.size(); ++value) {
    IntToText(static_cast<std::int64_t>(value))
        .WriteRightAligned(texts[value].data(), kWidth, kFieldFill);
  }
  return texts;
}
template <std::size_t kWidth>
inline constexpr std::array<std::array<char, kWidth>, 256> kByteNumberTexts =
    MakeByteNumberTexts<kWidth>();

}  // namespace field_internal

// Number, for a value of one byte in a field of kWidth: what PutNumberField
// writes, taken from a table. The field map uses it for the fields whose
// source is a byte, a third of the numbers of a record.
template <std::uint8_t kWidth>
void PutByteNumberField(std::size_t start, std::uint8_t value) {
  const auto& text = field_internal::kByteNumberTexts<kWidth>[value];
  std::copy_n(text.data(), kWidth, reinterpret_cast<char*>(DbfRecord) + start);
}

// Logical: "T" or "F" in a field of width 1.
inline void PutLogicalField(std::size_t start, bool flag) {
  BoundedText<1> text;
  text.Append(LogicalChar(flag));
  PutField(start, 1, text);
}

// Raw: the byte itself as the field's one character, NUL included.
inline void PutRawField(std::size_t start, std::uint8_t byte) {
  BoundedText<1> text;
  text.Append(static_cast<char>(byte));
  PutField(start, 1, text);
}

}  // namespace tallyvane

#endif  // TALLYVANE_CONVERSION_FIELD_PRIMITIVES_H_
