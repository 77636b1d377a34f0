// The small operations every output field is built from: readers that take
// characters, bit pictures, integers, dates and times out of UserRecord, the
// NUL tokenizer over WorkText, PutField (the only writer of the field area of
// DbfRecord) and the four formatting rules on top of it.
//
// Nothing here validates, fails or reports: every byte value gives a result.
// Offsets inside the user record, widths of 1 to 64 and fields inside
// positions 1 to 837 are the caller's obligations (the field map keeps them).
#ifndef TALLYVANE_CONVERSION_FIELD_PRIMITIVES_H_
#define TALLYVANE_CONVERSION_FIELD_PRIMITIVES_H_

#include <cstddef>
#include <cstdint>

#include "conversion/run_state.h"
#include "textui/bounded_text.h"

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

// The text of WorkText in front of its first NUL (all of it when there is
// none), cut to 64 characters. WorkText loses the token and the NUL; once it
// is empty every call gives the empty text.
TokenText NextToken();

char BitChar(bool flag);      // "X" or "."
char LogicalChar(bool flag);  // "T" or "F"

// The bits of the byte at `offset`, bit 7 first, each as BitChar.
BoundedText<kBitPatternLength> BitPattern(std::size_t offset);

// Least significant byte first, unsigned.
std::uint16_t Word16(std::size_t offset);
// The user record's one big-endian pair: most significant byte first.
std::uint16_t Word16MsbFirst(std::size_t offset);
// Four bytes, least significant first, two's complement.
std::int32_t Long32(std::size_t offset);

// The value 0 to 9 as "0" and the digit, 10 to 99 as their digits, 100 to 255
// as their first two digits (the justifier keeps the leading characters).
BoundedText<kTwoDigitLength> TwoDigitText(std::uint8_t value);

// The two-digit texts of the bytes at offset and offset + 1.
BoundedText<kTimeTextLength> TimeText(std::size_t offset);
// "19", then the two-digit texts of offset + 2 (year), offset (month) and
// offset + 1 (day). Never validated: three zero bytes give 19000000.
BoundedText<kDateTextLength> DateText(std::size_t offset);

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
void PutNumberField(std::size_t start, std::uint8_t width, std::int32_t value);
// Logical: "T" or "F" in a field of width 1.
void PutLogicalField(std::size_t start, bool flag);
// Raw: the byte itself as the field's one character, NUL included.
void PutRawField(std::size_t start, std::uint8_t byte);

}  // namespace tallyvane

#endif  // TALLYVANE_CONVERSION_FIELD_PRIMITIVES_H_
