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
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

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

// Appends the bytes of UserRecord from `from` to `to` inclusive to `text`,
// NULs and all; none when from > to. REQUIRES: both inside the record.
template <std::size_t N>
void AppendByteRange(BoundedText<N>& text, std::int16_t from, std::int16_t to) {
  if (from <= to) text.Append(UserRecord + from, static_cast<std::size_t>(to - from + 1));
}

namespace field_internal {

// The length of WorkText's text in front of its first NUL; all of it when
// there is none.
inline std::size_t NextTokenLength() {
  const void* separator = std::memchr(WorkText.data(), kTokenSeparator, WorkText.size());
  return separator == nullptr
             ? WorkText.size()
             : static_cast<std::size_t>(static_cast<const char*>(separator) - WorkText.data());
}

// A text's characters and the blanks behind them, 16 bytes at a time and
// without a branch on the text's length: row kMaxFieldWidth + length -
// offset is for the 16 characters at `offset` of a text of `length`; it
// keeps those in front of the text's end (`keep`) and puts blanks in the
// others (`blanks`).
inline constexpr std::size_t kChunkBytes = 16;
struct alignas(kChunkBytes) ChunkFill {
  std::array<unsigned char, kChunkBytes> keep;
  std::array<unsigned char, kChunkBytes> blanks;
};
constexpr std::array<ChunkFill, 2 * kMaxFieldWidth + 1> MakeChunkFills() {
  std::array<ChunkFill, 2 * kMaxFieldWidth + 1> rows = {};
  for (std::size_t row = 0; row < rows.size(); ++row) {
    for (std::size_t i = 0; i < kChunkBytes; ++i) {
      const bool kept = row >= kMaxFieldWidth && i < row - kMaxFieldWidth;
      rows[row].keep[i] = kept ? 0xFF : 0x00;
      rows[row].blanks[i] = kept ? 0x00 : static_cast<unsigned char>(kFieldFill);
    }
  }
  return rows;
}
inline constexpr std::array<ChunkFill, 2 * kMaxFieldWidth + 1> kChunkFills = MakeChunkFills();

// 16 characters as one value, for the compilers' vector operations (GCC's
// and Clang's alike): element i is the byte at i in memory on every host,
// whatever its byte order, and a host without such registers gets the same
// operations on smaller pieces.
using Chunk [[gnu::vector_size(kChunkBytes)]] = unsigned char;

// Writes at `to` the first `length` of the kCount characters at `from`,
// then blanks up to kCount (16 or more): in chunks of 16, the last one
// ending at kCount and so perhaps writing again what the one before wrote.
// Every one of the kCount characters at `from` is read.
// REQUIRES: length <= kCount.
template <std::size_t kCount>
[[gnu::always_inline]] inline void CopyBlankFilled(char* to, const char* from, std::size_t length) {
  static_assert(kCount >= kChunkBytes && kCount <= kMaxFieldWidth, "16 to 64 characters");
  const ChunkFill* const fills = kChunkFills.data() + kMaxFieldWidth + length;
  const auto chunk = [&](std::size_t offset) {
    const ChunkFill& fill = fills[-static_cast<std::ptrdiff_t>(offset)];
    Chunk chars;
    Chunk keep;
    Chunk blanks;
    std::memcpy(&chars, from + offset, kChunkBytes);
    std::memcpy(&keep, fill.keep.data(), kChunkBytes);
    std::memcpy(&blanks, fill.blanks.data(), kChunkBytes);
    chars = (chars & keep) | blanks;
    std::memcpy(to + offset, &chars, kChunkBytes);
  };
  const auto whole_chunks = [&]<std::size_t... C>(std::index_sequence<C...>) {
    (chunk(C * kChunkBytes), ...);
  };
  whole_chunks(std::make_index_sequence<kCount / kChunkBytes>());
  if constexpr (kCount % kChunkBytes != 0) chunk(kCount - kChunkBytes);
}

}  // namespace field_internal

// Puts into `token` the text of WorkText in front of its first NUL (all of
// it when there is none), cut to kLength characters, 1 to 64, and keeps
// blanks behind it in the token's storage up to kLength: the token's first
// kLength characters stored are its field, for PutFullTextField. WorkText
// loses the token and the NUL; once it is empty every call gives the empty
// text. Inline, for the field map's ten tokens a record, each with the
// length of its field.
template <std::size_t kLength, std::size_t N>
[[gnu::always_inline]] inline void NextTokenOfLength(BoundedText<N>& token) {
  static_assert(kLength >= 1 && kLength <= kMaxFieldWidth, "a token holds up to 64 characters");
  static_assert(kLength <= N, "the token's text holds its length");
  const std::size_t length = field_internal::NextTokenLength();
  const std::size_t kept = length < kLength ? length : kLength;
  char* const stored = token.template OverwriteFront<kLength>(kept);
  // WorkText is of static storage, so the characters its storage holds
  // behind its text are set, if stale: where kLength of them lie behind
  // the text's start (always, in the field map) the token is made from them
  // with no branch on its length, which varies from record to record.
  const auto blanks_then_text = [&] {
    std::memset(stored, kFieldFill, kLength);
    std::memcpy(stored, WorkText.data(), kept);
  };
  if constexpr (kLength >= field_internal::kChunkBytes) {
    if (WorkText.StoredFromFront() >= kLength) {
      field_internal::CopyBlankFilled<kLength>(stored, WorkText.data(), kept);
    } else {
      blanks_then_text();
    }
  } else {
    blanks_then_text();
  }
  // The token's tail beyond its length is dropped along with the rest of
  // it, so the next call starts behind the separator in every case (a last
  // token without one empties WorkText).
  WorkText.DropFront(length + 1);
}
// The same, cut to 64 characters.
inline void NextToken(TokenText& token) { NextTokenOfLength<kMaxFieldWidth>(token); }
// Drops from WorkText what NextToken would take, without copying it.
inline void SkipToken() { WorkText.DropFront(field_internal::NextTokenLength() + 1); }

// "X" or ".".
constexpr char BitChar(bool flag) { return flag ? 'X' : '.'; }
// "T" or "F". Read from a pair rather than chosen, which is a load where a
// choice was four instructions, twenty times a record.
constexpr char LogicalChar(bool flag) {
  constexpr char kChars[] = {'F', 'T'};
  return kChars[flag];
}

namespace field_internal {

// The bit picture of every byte value, made once by the compiler.
using BitPicture = std::array<char, kBitPatternLength>;
constexpr std::array<BitPicture, 256> MakeBitPictures() {
  std::array<BitPicture, 256> pictures = {};
  for (std::size_t value = 0; value < pictures.size(); ++value) {
    for (std::size_t i = 0; i < kBitPatternLength; ++i) {
      pictures[value][i] = BitChar(((value >> (kBitPatternLength - 1 - i)) & 1) != 0);
    }
  }
  return pictures;
}
inline constexpr std::array<BitPicture, 256> kBitPictures = MakeBitPictures();

}  // namespace field_internal

// Writes the 8 characters of the bits of the byte at `offset`, bit 7 first,
// each as BitChar, at `out`.
inline void WriteBitPattern(char* out, std::size_t offset) {
  std::copy_n(field_internal::kBitPictures[UserRecord[offset]].data(), kBitPatternLength, out);
}

namespace field_internal {

// The `sizeof(T)` bytes at `offset`, least significant first: on a host
// that keeps its integers so (every one but s390x among ours) in one load,
// on the others byte by byte.
template <typename T>
T LeastSignificantFirst(std::size_t offset) {
  T value = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, UserRecord + offset, sizeof value);
  } else {
    for (std::size_t i = sizeof value; i-- > 0;) {
      value = static_cast<T>(value << 8 | UserRecord[offset + i]);
    }
  }
  return value;
}

}  // namespace field_internal

// Least significant byte first, unsigned.
inline std::uint16_t Word16(std::size_t offset) {
  return field_internal::LeastSignificantFirst<std::uint16_t>(offset);
}
// The user record's one big-endian pair: most significant byte first.
inline std::uint16_t Word16MsbFirst(std::size_t offset) {
  return static_cast<std::uint16_t>((UserRecord[offset] << 8) | UserRecord[offset + 1]);
}
// Four bytes, least significant first, two's complement.
inline std::int32_t Long32(std::size_t offset) {
  // Two's complement by definition since C++20, so the cast keeps the sign.
  return static_cast<std::int32_t>(field_internal::LeastSignificantFirst<std::uint32_t>(offset));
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

// The century and the two-digit text of every byte value: a date's first
// four characters, from its year byte, in one load.
inline constexpr std::size_t kCenturyAndYearLength = 4;
using CenturyAndYear = std::array<char, kCenturyAndYearLength>;
constexpr std::array<CenturyAndYear, 256> MakeCenturyAndYearTexts() {
  std::array<CenturyAndYear, 256> texts = {};
  for (std::size_t value = 0; value < texts.size(); ++value) {
    std::copy_n(kCentury, kTwoDigitLength, texts[value].data());
    std::copy_n(kTwoDigitTexts[value].data(), kTwoDigitLength, texts[value].data() + 2);
  }
  return texts;
}
inline constexpr std::array<CenturyAndYear, 256> kCenturyAndYearTexts = MakeCenturyAndYearTexts();

}  // namespace field_internal

// The date and time texts are written straight where they are kept, piece
// by piece, rather than put together in a buffer and copied: a copy that
// reads back several small stores at once has to wait for them.
//
// Writes the 4 characters of the two-digit texts of the bytes at offset and
// offset + 1 at `out`.
inline void WriteTimeText(char* out, std::size_t offset) {
  using field_internal::kTwoDigitTexts;
  std::copy_n(kTwoDigitTexts[UserRecord[offset]].data(), kTwoDigitLength, out);
  std::copy_n(kTwoDigitTexts[UserRecord[offset + 1]].data(), kTwoDigitLength, out + 2);
}

// Writes the 8 characters of "19", then the two-digit texts of offset + 2
// (year), offset (month) and offset + 1 (day) at `out`. Never validated:
// three zero bytes give 19000000.
inline void WriteDateText(char* out, std::size_t offset) {
  using namespace field_internal;
  std::copy_n(kCenturyAndYearTexts[UserRecord[offset + kDateYearByte]].data(),
              kCenturyAndYearLength, out);
  std::copy_n(kTwoDigitTexts[UserRecord[offset + kDateMonthByte]].data(), kTwoDigitLength, out + 4);
  std::copy_n(kTwoDigitTexts[UserRecord[offset + kDateDayByte]].data(), kTwoDigitLength, out + 6);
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
// Text: left-aligned and space-filled; a longer text gives its first
// characters. The field map writes every text with the quick form below,
// what PutField writes for the texts it takes.
//
// Text, for a text whose first kWidth characters stored are its field: a
// text at least as long as the field, or a token that
// NextTokenOfLength<kWidth> took, with the blanks it keeps behind it. One
// copy of a size known at compile time, from the start of the text's
// storage. REQUIRES: the text was never cut at its front (DropFront), as
// no value the field map decodes is.
template <std::uint8_t kWidth, std::size_t N>
void PutFullTextField(std::size_t start, const BoundedText<N>& text) {
  static_assert(kWidth <= N, "the text can fill the field");
  std::memcpy(DbfRecord + start, text.storage(), kWidth);
}

// Number: decimal, right-aligned with spaces; a longer text gives its first
// characters (255 in width 2 gives 25). The field map writes every number
// with one of the forms below, made quick for a width known at compile
// time; their tests hold them to the formatter and the justifier.
//
// Number, any 32-bit value in a field of kWidth, 1 to 10. One copy per width
// is shared by all the fields of that width, which keeps the record loop's
// code small.
template <std::uint8_t kWidth>
void PutNumberFieldOfWidth(std::size_t start, std::int32_t value);

namespace field_internal {

// The Number rule's text of every byte value in a field of kWidth, made by
// the compiler with the formatter and the justifier's rule. A row takes a
// power of two of bytes (four for a width of 3), so that its place in the
// table is the value shifted.
template <std::size_t kWidth>
using ByteNumberText = std::array<char, std::bit_ceil(kWidth)>;
template <std::size_t kWidth>
constexpr std::array<ByteNumberText<kWidth>, 256> MakeByteNumberTexts() {
  std::array<ByteNumberText<kWidth>, 256> texts = {};
  for (std::size_t value = 0; value < texts.size(); ++value) {
    IntToText(static_cast<std::int64_t>(value))
        .WriteRightAligned(texts[value].data(), kWidth, kFieldFill);
  }
  return texts;
}
template <std::size_t kWidth>
inline constexpr std::array<ByteNumberText<kWidth>, 256> kByteNumberTexts =
    MakeByteNumberTexts<kWidth>();

}  // namespace field_internal

namespace field_internal {

using platform::decimal_internal::kGroupSize;
using platform::decimal_internal::kZeroBitInEveryPlace;
using platform::decimal_internal::kZeroBitInLastPlace;
static_assert(platform::decimal_internal::kBlank == kFieldFill,
              "the formatter's blank is the fill");

// value / 10,000 for a 16-bit value: a multiply by 2^30 / 10,000, rounded
// up, and a shift, where the compilers' own form of the division takes a
// step more. Exact for every such value, which the compiler checks.
constexpr std::uint32_t WordOverTenThousand(std::uint16_t value) {
  constexpr std::uint64_t kTenThousandthIn30Bits = 107'375;
  return static_cast<std::uint32_t>((value * kTenThousandthIn30Bits) >> 30);
}
constexpr bool WordOverTenThousandIsExact() {
  for (std::uint32_t value = 0; value <= 0xFFFF; ++value) {
    if (WordOverTenThousand(static_cast<std::uint16_t>(value)) != value / kGroupSize) return false;
  }
  return true;
}
static_assert(WordOverTenThousandIsExact(), "the multiply divides every 16-bit value");

// What the top digit of a 16-bit value, 0 to 6, puts in its place and sets
// in the group of four behind it: a blank and the last place's zero bit
// for 0, the digit and every place's zero bit for the others.
struct WordTop {
  std::uint32_t zero_bits;
  char place;
};
inline constexpr WordTop kWordTops[] = {
    {kZeroBitInLastPlace, kFieldFill}, {kZeroBitInEveryPlace, '1'}, {kZeroBitInEveryPlace, '2'},
    {kZeroBitInEveryPlace, '3'},       {kZeroBitInEveryPlace, '4'}, {kZeroBitInEveryPlace, '5'},
    {kZeroBitInEveryPlace, '6'},
};
static_assert(sizeof kWordTops / sizeof kWordTops[0] == 65535 / kGroupSize + 1,
              "one row for each top digit of a 16-bit value");

}  // namespace field_internal

// Number, a value of 16 bits in a field of kWidth, 5 or more: every such
// value fits, with no sign. Inline, as the field map writes some thirty of
// them a record and, with the range of the value known, each comes down to
// a load and two stores for a value below 10,000 (most of them), and a
// division by 10,000 and three loads for the others.
template <std::uint8_t kWidth>
void PutWordNumberField(std::size_t start, std::uint16_t value) {
  static_assert(kWidth >= 5, "every 16-bit value fits");
  using namespace platform::decimal_internal;
  char* const field = reinterpret_cast<char*>(DbfRecord) + start;
  // Blanks in front of the last four places, the top digit's place too.
  std::memset(field, kFieldFill, kWidth - kGroupPlaces);
  std::uint32_t places;
  if (value < kGroupSize) {
    std::memcpy(&places, kGroupPlacesOf[value].data(), kGroupPlaces);
    places |= kZeroBitInLastPlace;
  } else {
    const std::uint64_t top = field_internal::WordOverTenThousand(value);
    std::memcpy(&places, kGroupPlacesOf[value - top * kGroupSize].data(), kGroupPlaces);
    places |= field_internal::kWordTops[top].zero_bits;
    field[kWidth - kGroupPlaces - 1] = field_internal::kWordTops[top].place;
  }
  std::memcpy(field + (kWidth - kGroupPlaces), &places, kGroupPlaces);
}

// Number, any 32-bit value in a field of kWidth: quick for a value
// without a sign that fits, the field map's five 32-bit fields' usual
// case, and through PutNumberFieldOfWidth for the others. Never inline:
// the five fields share one copy of its code, a few lines the record loop
// runs for each of them rather than some two lines for each.
template <std::uint8_t kWidth>
[[gnu::noinline]] void PutLongNumberField(std::size_t start, std::int32_t value) {
  if (value >= 0 &&
      static_cast<std::uint64_t>(value) < platform::decimal_internal::kPowersOfTen[kWidth]) {
    platform::WriteBlankPaddedDigits<kWidth>(static_cast<std::uint32_t>(value),
                                             reinterpret_cast<char*>(DbfRecord) + start + kWidth);
  } else {
    PutNumberFieldOfWidth<kWidth>(start, value);
  }
}

// Number, a value of one byte in a field of kWidth, from a table: the field
// map uses it for the fields whose source is a byte, a third of the numbers
// of a record.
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
