// The decimal text of an integer, the one formatter of the whole system: the
// record's number fields, the texts of the status screen and the failure
// messages, the terminal's cursor sequences and the run-time error report.
//
// Plain arithmetic on a caller's buffer: no allocation, no locale, and safe
// inside a signal handler.
#ifndef TALLYVANE_PLATFORM_DECIMAL_H_
#define TALLYVANE_PLATFORM_DECIMAL_H_

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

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
