// The decimal text of an integer, the one formatter of the whole system: the
// record's number fields, the texts of the status screen and the failure
// messages, the terminal's cursor sequences and the run-time error report.
//
// Plain arithmetic on a caller's buffer: no allocation, no locale, and safe
// inside a signal handler.
#ifndef TALLYVANE_PLATFORM_DECIMAL_H_
#define TALLYVANE_PLATFORM_DECIMAL_H_

#include <array>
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

}  // namespace decimal_internal

// The length of the shortest decimal text of `value` (1 to 20).
constexpr std::size_t DecimalLength(std::int64_t value) {
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::size_t length = value < 0 ? 2 : 1;
  for (; magnitude >= 10; magnitude /= 10) ++length;
  return length;
}

// Writes the shortest decimal text of `value` so that it ends just before
// `end`, and gives its length (1 to 20): the digits with no leading zeros, a
// minus sign in front of a negative value, no plus sign, no blanks, no
// separators. REQUIRES: kMaxDecimalLength characters of room before `end`.
constexpr std::size_t FormatDecimal(std::int64_t value, char* end) {
  // The magnitude as unsigned, so that the most negative value has one too.
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  char* first = end;
  while (magnitude >= 100) {
    const std::size_t pair = 2 * static_cast<std::size_t>(magnitude % 100);
    magnitude /= 100;
    *--first = decimal_internal::kDigitPairs[pair + 1];
    *--first = decimal_internal::kDigitPairs[pair];
  }
  if (magnitude >= 10) {
    const std::size_t pair = 2 * static_cast<std::size_t>(magnitude);
    *--first = decimal_internal::kDigitPairs[pair + 1];
    *--first = decimal_internal::kDigitPairs[pair];
  } else {
    *--first = static_cast<char>('0' + magnitude);
  }
  if (value < 0) *--first = '-';
  return static_cast<std::size_t>(end - first);
}

}  // namespace platform

#endif  // TALLYVANE_PLATFORM_DECIMAL_H_
