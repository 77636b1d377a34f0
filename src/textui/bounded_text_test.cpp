#include "textui/bounded_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tallyvane {
namespace {

template <std::size_t N>
std::string Str(const BoundedText<N>& t) {
  return std::string(t.data(), t.size());
}

TEST(BoundedText, StoringALongerTextKeepsItsLeadingCharacters) {
  const BoundedText<5> from_literal("ABCDEFG");
  EXPECT_EQ(Str(from_literal), "ABCDE");

  const BoundedText<60> wide("0123456789");
  const BoundedText<4> narrow(wide);
  EXPECT_EQ(Str(narrow), "0123");

  BoundedText<6> appended("ABC");
  appended.Append("DEFGH");
  appended.Append('Z');
  EXPECT_EQ(Str(appended), "ABCDEF");
}

TEST(BoundedText, HoldsNulAndHighBytesAsCharacters) {
  const unsigned char bytes[] = {0x00, 'A', 0x00, 0xFF, 0x80};
  const auto text = BoundedText<255>::FromBytes(bytes, sizeof bytes);
  ASSERT_EQ(text.size(), 5u);
  EXPECT_EQ(text.CodeAt(0), 0x00);
  EXPECT_EQ(text.CodeAt(3), 0xFF);
  EXPECT_EQ(text.CodeAt(4), 0x80);
}

TEST(BoundedText, DropFrontAndKeepFront) {
  BoundedText<20> t("HELLO WORLD");
  t.DropFront(6);
  EXPECT_EQ(Str(t), "WORLD");
  t.KeepFront(3);
  EXPECT_EQ(Str(t), "WOR");
  t.KeepFront(10);
  EXPECT_EQ(Str(t), "WOR");
  t.DropFront(99);
  EXPECT_TRUE(t.empty());
}

TEST(BoundedText, AsCStringEndsEvenAFullTextWithNul) {
  const BoundedText<12> full("UL_BLANK.DBF");
  ASSERT_EQ(full.size(), 12u);
  EXPECT_STREQ(AsCString(full).chars, "UL_BLANK.DBF");
  EXPECT_STREQ(AsCString(BoundedText<12>()).chars, "");
}

TEST(BoundedText, FullCapacityOf255) {
  Text255 t;
  for (int i = 0; i < 300; ++i) t.Append('x');
  EXPECT_EQ(t.size(), 255u);
}

}  // namespace
}  // namespace tallyvane
