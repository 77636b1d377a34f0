#include "platform/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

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

}  // namespace
}  // namespace platform
