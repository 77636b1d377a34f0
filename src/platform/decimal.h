// The decimal text of an integer, the one formatter of the whole system: the
// record's number fields, the texts of the status screen and the failure
// messages, the terminal's cursor sequences and the run-time error report.
//
// Plain arithmetic and constant tables on a caller's buffer: no
// allocation, no locale, and safe inside a signal handler.
#ifndef TALLYVANE_PLATFORM_DECIMAL_H_
#define TALLYVANE_PLATFORM_DECIMAL_H_

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform {

// The longest decimal text of a 64-bit value: the minus sign and 19 digits.
inline constexpr std::size_t kMaxDecimalLength = 20;

namespace decimal_internal {

// The two digits of every value 0 to 99, so that each step of the formatter
// gives two digits for one division.
constexpr std::array<char, 200> MakeDigitPairs() {
  std::array<char, 200> pairs = {};
  for (int value = 0; value < 100; ++value) {
    pairs[2 * value] = static_cast<char>('0' + value / 10);
    pairs[2 * value + 1] = static_cast<char>('0' + value % 10);
  }
  return pairs;
}
inline constexpr std::array<char, 200> kDigitPairs = MakeDigitPairs();

// 10^0 to 10^19: a magnitude at or above the n-th has more than n digits.
constexpr std::array<std::uint64_t, 20> MakePowersOfTen() {
  std::array<std::uint64_t, 20> powers = {};
  std::uint64_t power = 1;
  for (std::uint64_t& p : powers) {
    p = power;
    power *= 10;  // wraps past the last entry, which is never used
  }
  return powers;
}
inline constexpr std::array<std::uint64_t, 20> kPowersOfTen = MakePowersOfTen();

// The magnitude as unsigned, so that the most negative value has one too.
constexpr std::uint64_t Magnitude(std::int64_t value) {
  return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

}  // namespace decimal_internal

// The length of the shortest decimal text of `value` (1 to 20). Counted
// without a branch on the value, as the record's numbers vary in length:
// the bit width times log10(2) (1233 / 4096) is the number of digits less
// one, or one too many, which the power of ten settles.
constexpr std::size_t DecimalLength(std::int64_t value) {
  const std::uint64_t magnitude = decimal_internal::Magnitude(value) | 1;  // 0 has a digit too
  const auto guess = static_cast<std::size_t>((std::bit_width(magnitude) * 1233) >> 12);
  const std::size_t digits = guess + 1 - (magnitude < decimal_internal::kPowersOfTen[guess]);
  return value < 0 ? digits + 1 : digits;
}

// Writes the last `count` decimal digits of `magnitude`, leading zeros
// included, so that they end just before `end`. The steps depend on the
// count only, so a fixed-width field costs the same for every value.
template <typename Unsigned>
constexpr void WriteDigits(Unsigned magnitude, std::size_t count, char* end) {
  for (; count >= 2; count -= 2) {
    const std::size_t pair = 2 * static_cast<std::size_t>(magnitude % 100);
    magnitude /= 100;
    *--end = decimal_internal::kDigitPairs[pair + 1];
    *--end = decimal_internal::kDigitPairs[pair];
  }
  if (count == 1) *--end = static_cast<char>('0' + magnitude % 10);
}

namespace decimal_internal {

// Four places at a time. Each group of four places holds the digits of its
// share of the value, 0 to 9999, from a table; the table puts blanks where
// a zero leads (four blanks for 0), and a group with digits to its left
// sets bit 4 of each place, which turns a blank (20h) into a zero (30h) and
// leaves a digit as it is. Bytes are copied as bytes and the bit goes into
// all four alike, so the text is the same on a host of either byte order.
inline constexpr char kBlank = ' ';
inline constexpr std::size_t kGroupPlaces = 4;
inline constexpr std::uint32_t kGroupSize = 10'000;  // values of one group
inline constexpr char kZeroBit = '0' - kBlank;       // 10h
inline constexpr std::uint32_t kZeroBitInEveryPlace = 0x1010'1010;
static_assert(('0' & ~kZeroBit) == kBlank, "a zero without bit 4 is a blank");
// Bit 4 of the last of a group's four places alone, in the integer read
// from them: its high byte on a little-endian host, its low byte on a
// big-endian one.
static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "a host of one byte order or the other");
inline constexpr std::uint32_t kZeroBitInLastPlace =
    std::endian::native == std::endian::little ? 0x1000'0000 : 0x0000'0010;

using GroupPlaces = std::array<char, kGroupPlaces>;
constexpr std::array<GroupPlaces, kGroupSize> MakeGroupPlaces() {
  std::array<GroupPlaces, kGroupSize> groups = {};
  for (std::uint32_t value = 0; value < kGroupSize; ++value) {
    std::uint32_t rest = value;
    for (std::size_t place = kGroupPlaces; place-- > 0; rest /= 10) {
      groups[value][place] = rest == 0 ? kBlank : static_cast<char>('0' + rest % 10);
    }
  }
  return groups;
}
inline constexpr std::array<GroupPlaces, kGroupSize> kGroupPlacesOf = MakeGroupPlaces();

// Writes the last kPlaces places of `magnitude`'s text so that they end just
// before `end`, group by group from the right; kAlwaysSet is set in the
// group's places even with no digits to its left. REQUIRES: magnitude below
// 10^kPlaces, so that the leftmost group is all that is left of it.
template <std::size_t kPlaces, std::uint32_t kAlwaysSet>
inline void PutGroups(char* end, std::uint32_t magnitude) {
  constexpr bool kLeftmost = kPlaces <= kGroupPlaces;
  constexpr std::size_t kCount = kLeftmost ? kPlaces : kGroupPlaces;
  const std::uint32_t left = kLeftmost ? 0 : magnitude / kGroupSize;
  std::uint32_t places;
  std::memcpy(&places, kGroupPlacesOf[magnitude - left * kGroupSize].data(), kGroupPlaces);
  places |= left != 0 ? kZeroBitInEveryPlace : kAlwaysSet;
  std::memcpy(end - kCount, reinterpret_cast<const char*>(&places) + (kGroupPlaces - kCount),
              kCount);
  if constexpr (!kLeftmost) PutGroups<kPlaces - kGroupPlaces, 0>(end - kGroupPlaces, left);
}

}  // namespace decimal_internal

// Writes the decimal digits of `magnitude` right-aligned in the kPlaces
// places just before `end`, blanks in front, no leading zeros but the last
// place's (0 is "0"): fixed-width fields, four places at a time from a
// table. REQUIRES: magnitude below 10^kPlaces.
template <std::size_t kPlaces>
inline void WriteBlankPaddedDigits(std::uint32_t magnitude, char* end) {
  decimal_internal::PutGroups<kPlaces, decimal_internal::kZeroBitInLastPlace>(end, magnitude);
}

// Writes the shortest decimal text of `value` so that it ends just before
// `end`, and gives its length (1 to 20): the digits with no leading zeros, a
// minus sign in front of a negative value, no plus sign, no blanks, no
// separators. REQUIRES: kMaxDecimalLength characters of room before `end`.
constexpr std::size_t FormatDecimal(std::int64_t value, char* end) {
  const std::uint64_t magnitude = decimal_internal::Magnitude(value);
  const std::size_t length = DecimalLength(value);
  const std::size_t digits = value < 0 ? length - 1 : length;
  if (magnitude <= UINT32_MAX) {  // 32-bit division where the value allows
    WriteDigits(static_cast<std::uint32_t>(magnitude), digits, end);
  } else {
    WriteDigits(magnitude, digits, end);
  }
  if (value < 0) *(end - length) = '-';
  return length;
}

}  // namespace platform

#endif  // TALLYVANE_PLATFORM_DECIMAL_H_
