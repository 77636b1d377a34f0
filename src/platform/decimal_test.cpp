#include "platform/decimal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace platform {
namespace {

std::string Decimal(std::int64_t value) {
  char digits[kMaxDecimalLength];
  char* const end = digits + kMaxDecimalLength;
  const std::size_t length = FormatDecimal(value, end);
  return std::string(end - length, length);
}

TEST(Decimal, ShortestTextOfEveryMagnitude) {
  struct Case {
    std::int64_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {-1, "-1"},
      {65535, "65535"},
      {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
      {4294967296, "4294967296"},  // past the 32-bit path
      {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decimal(c.value), c.text);
    EXPECT_EQ(DecimalLength(c.value), std::string(c.text).size()) << c.text;
  }
}

// The length is estimated from the bit width: every step between a number
// of digits and the next is where it could be off by one.
TEST(Decimal, LengthAtEveryPowerOfTen) {
  std::int64_t power = 1;
  for (std::size_t digits = 1; digits <= 18; ++digits, power *= 10) {
    for (const std::int64_t value : {power - 1, power, power + 1, -power, -(power - 1)}) {
      EXPECT_EQ(DecimalLength(value), Decimal(value).size()) << value;
      EXPECT_EQ(Decimal(value), std::to_string(value));
    }
  }
}

TEST(Decimal, WriteDigitsKeepsLeadingZerosOfAFixedCount) {
  char field[6] = "-----";
  WriteDigits(std::uint32_t{42}, 5, field + 5);
  EXPECT_STREQ(field, "00042");
  WriteDigits(std::uint32_t{123456}, 3, field + 3);
  EXPECT_STREQ(field, "45642");  // the last three digits, nothing before them
}

// The quick fixed-width form against the plain one: the shortest text with
// blanks in front, in every width it takes, for every group of four digits
// in the low places and each length and edge of the others. Its table is
// copied as bytes and its zero bits set in an integer read from them, so a
// host of the other byte order runs the same checks.
template <std::size_t kPlaces>
void ExpectBlankPaddedDigitsAgree(const std::vector<std::uint32_t>& values) {
  for (const std::uint32_t value : values) {
    const std::string digits = Decimal(value);
    if (digits.size() > kPlaces) continue;  // the form takes only values that fit
    char field[kPlaces + 2];
    std::fill_n(field, sizeof field, '#');
    WriteBlankPaddedDigits<kPlaces>(value, field + 1 + kPlaces);
    std::string expected(1, '#');
    expected.append(kPlaces - digits.size(), ' ').append(digits).append(1, '#');
    if (std::string(field, sizeof field) != expected) {
      ADD_FAILURE() << value << " in " << kPlaces << " places: \""
                    << std::string(field, sizeof field) << "\"";
      return;
    }
  }
}

TEST(Decimal, BlankPaddedDigitsAreTheShortestTextRightAligned) {
  std::vector<std::uint32_t> values;
  for (std::uint32_t v = 0; v < 20'000; ++v) values.push_back(v);
  for (std::uint64_t power = 10; power <= 1'000'000'000; power *= 10) {
    for (const std::uint64_t v : {power - 1, power, power + 1, 10 * power - 1, power + 10'000}) {
      if (v <= std::numeric_limits<std::uint32_t>::max())
        values.push_back(static_cast<std::uint32_t>(v));
    }
  }
  for (const std::uint32_t v : {100'000'000u, 100'010'000u, 1'000'000'009u, 4'294'967'295u}) {
    values.push_back(v);
  }
  ExpectBlankPaddedDigitsAgree<1>(values);
  ExpectBlankPaddedDigitsAgree<2>(values);
  ExpectBlankPaddedDigitsAgree<3>(values);
  ExpectBlankPaddedDigitsAgree<4>(values);
  ExpectBlankPaddedDigitsAgree<5>(values);
  ExpectBlankPaddedDigitsAgree<6>(values);
  ExpectBlankPaddedDigitsAgree<7>(values);
  ExpectBlankPaddedDigitsAgree<8>(values);
  ExpectBlankPaddedDigitsAgree<9>(values);
  ExpectBlankPaddedDigitsAgree<10>(values);
}

}  // namespace
}  // namespace platform
