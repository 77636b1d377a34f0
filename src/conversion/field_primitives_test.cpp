#include "conversion/field_primitives.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "status/run_state.h"
#include "textui/text_helpers.h"

namespace tallyvane {
namespace {

template <std::size_t N>
std::string Str(const BoundedText<N>& t) {
  return std::string(t.data(), t.size());
}

// Places `bytes` at `offset` in an otherwise zero user record.
void SetRecord(std::size_t offset, std::vector<std::uint8_t> bytes) {
  std::memset(UserRecord, 0, sizeof UserRecord);
  std::memcpy(UserRecord + offset, bytes.data(), bytes.size());
}

std::string RecordSlice(std::size_t start, std::size_t width) {
  return std::string(reinterpret_cast<const char*>(DbfRecord) + start, width);
}

TEST(ByteRangeText, CopiesEveryByteOfTheRangeNulsIncluded) {
  std::memset(UserRecord, 0, sizeof UserRecord);
  for (std::size_t i = 256; i < 384; ++i) UserRecord[i] = static_cast<std::uint8_t>(i);
  UserRecord[4] = 'A';
  UserRecord[5] = 'B';

  EXPECT_TRUE(ByteRangeText(5, 4).empty());
  EXPECT_EQ(Str(ByteRangeText(4, 5)), "AB");
  EXPECT_EQ(Str(ByteRangeText(50, 57)), std::string(8, '\0'));
  const Text255 area = ByteRangeText(256, 383);
  ASSERT_EQ(area.size(), 128u);
  EXPECT_EQ(area.CodeAt(0), 0x00);    // 256 in 8 bits
  EXPECT_EQ(area.CodeAt(127), 0x7F);  // 383 in 8 bits
  EXPECT_EQ(Str(ByteRangeText(511, 511)), std::string(1, '\0'));
}

struct TokenCase {
  const char* name;
  std::string work_text;
  std::vector<std::string> tokens;  // what successive calls return
  std::string left_after_first;     // WorkText behind the first token
};

TEST(NextToken, SplitsAtNulFromTheLeft) {
  const std::string hundred(100, 'h');
  const std::string seventy(70, 's');
  const TokenCase cases[] = {
      {"two terminated texts",
       std::string("ALPHA\0BETA\0", 11),
       {"ALPHA", "BETA", ""},
       std::string("BETA\0", 5)},
      {"NUL at the start", std::string("\0REST", 5), {"", "REST", ""}, "REST"},
      {"two NULs in a row", std::string("A\0\0B", 4), {"A", "", "B", ""}, std::string("\0B", 2)},
      {"no NUL at all", "WHOLE TEXT", {"WHOLE TEXT", "", ""}, ""},
      {"empty", "", {"", ""}, ""},
      {"100 characters before the NUL",
       hundred + std::string("\0NEXT", 5),
       {hundred.substr(0, 64), "NEXT", ""},
       "NEXT"},
      {"70 characters and no NUL", seventy, {seventy.substr(0, 64), ""}, ""},
      {"64 characters exactly",
       std::string(64, 'x') + std::string("\0y", 2),
       {std::string(64, 'x'), "y"},
       "y"},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    WorkText = BoundedText<kWorkTextLength>::FromBytes(c.work_text.data(), c.work_text.size());
    for (std::size_t i = 0; i < c.tokens.size(); ++i) {
      EXPECT_EQ(Str(NextToken()), c.tokens[i]) << "call " << i + 1;
      if (i == 0) {
        EXPECT_EQ(Str(WorkText), c.left_after_first);
      }
    }
  }
}

TEST(NextToken, WorkTextIsEmptyAfterTheLastTerminatedText) {
  const std::string text("A\0B\0", 4);
  WorkText = BoundedText<kWorkTextLength>::FromBytes(text.data(), text.size());
  NextToken();
  NextToken();
  EXPECT_TRUE(WorkText.empty());
}

TEST(BitPattern, ShowsBit7First) {
  const struct {
    std::uint8_t byte;
    const char* pattern;
  } cases[] = {
      {0x81, "X......X"}, {0x0C, "....XX.."}, {0x00, "........"},
      {0xFF, "XXXXXXXX"}, {0x80, "X......."}, {0x01, ".......X"},
  };
  for (const auto& c : cases) {
    SetRecord(59, {c.byte});
    EXPECT_EQ(Str(BitPattern(59)), c.pattern) << "byte " << int(c.byte);
  }
}

TEST(Integers, LittleEndianExceptTheOneBigEndianPair) {
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::uint16_t word, word_msb_first;
    std::int32_t long32;
  } cases[] = {
      {"01 02 00 00", {0x01, 0x02, 0x00, 0x00}, 513, 258, 513},
      {"FF FF FF FF", {0xFF, 0xFF, 0xFF, 0xFF}, 65535, 65535, -1},
      {"01 00 00 00", {0x01, 0x00, 0x00, 0x00}, 1, 256, 1},
      {"00 00 00 80", {0x00, 0x00, 0x00, 0x80}, 0, 0, -2147483647 - 1},
      {"FF FF FF 7F", {0xFF, 0xFF, 0xFF, 0x7F}, 65535, 65535, 2147483647},
      {"00 01 00 00", {0x00, 0x01, 0x00, 0x00}, 256, 1, 256},
      {"FE FF FF FF", {0xFE, 0xFF, 0xFF, 0xFF}, 65534, 65279, -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetRecord(135, c.bytes);
    EXPECT_EQ(Word16(135), c.word);
    EXPECT_EQ(Word16MsbFirst(135), c.word_msb_first);
    EXPECT_EQ(Long32(135), c.long32);
  }
}

TEST(Integers, ReadOnlyTheirOwnBytes) {
  SetRecord(99, {0xAA, 0x01, 0x00, 0x00, 0x00, 0xBB});
  EXPECT_EQ(Long32(100), 1);
  EXPECT_EQ(Word16(100), 1);
}

TEST(TwoDigitText, KeepsTheLeadingDigitsOfThreeDigitValues) {
  const struct {
    std::uint8_t value;
    const char* text;
  } cases[] = {{0, "00"},   {5, "05"},   {9, "09"},   {10, "10"}, {99, "99"},
               {100, "10"}, {123, "12"}, {199, "19"}, {255, "25"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Str(TwoDigitText(c.value)), c.text) << "value " << int(c.value);
  }
}

TEST(DateAndTimeText, YearFromTheThirdByteAndNoValidation) {
  const struct {
    std::vector<std::uint8_t> bytes;  // month, day, year (date); hour, minute (time)
    const char* date;
    const char* time;
  } cases[] = {
      {{12, 31, 95}, "19951231", "1231"}, {{1, 2, 100}, "19100102", "0102"},
      {{0, 0, 0}, "19000000", "0000"},    {{255, 255, 255}, "19252525", "2525"},
      {{9, 5, 88}, "19880905", "0905"},   {{255, 0, 7}, "19072500", "2500"},
  };
  for (const auto& c : cases) {
    SetRecord(74, c.bytes);
    EXPECT_EQ(Str(DateText(74)), c.date);
    EXPECT_EQ(Str(TimeText(74)), c.time);
  }
}

TEST(PutField, LeftAlignsSpaceFillsAndTouchesOnlyItsField) {
  const struct {
    const char* name;
    std::uint8_t width;
    std::string text;
    std::string field;
  } cases[] = {
      {"shorter text", 5, "ABC", "ABC  "},
      {"longer text keeps its first characters", 30, std::string(40, 'L'), std::string(30, 'L')},
      {"empty text", 4, "", "    "},
      {"NUL and FFh pass through", 3, std::string("\0\xFF", 2), std::string("\0\xFF ", 3)},
      {"widest field", 64, std::string(70, 'W'), std::string(64, 'W')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(DbfRecord, '#', sizeof DbfRecord);
    PutField(100, c.width, Text255::FromBytes(c.text.data(), c.text.size()));
    EXPECT_EQ(RecordSlice(100, c.width), c.field);
    EXPECT_EQ(DbfRecord[99], '#');
    EXPECT_EQ(DbfRecord[100 + c.width], '#');
  }
}

TEST(NumberRule, RightAlignsAndKeepsLeadingCharacters) {
  const struct {
    std::int32_t value;
    std::uint8_t width;
    const char* field;
  } cases[] = {
      {7, 3, "  7"},
      {-1, 10, "        -1"},
      {65535, 5, "65535"},
      {0, 3, "  0"},
      {16, 1, "1"},
      {255, 2, "25"},
      {25, 1, "2"},
      {-2147483647 - 1, 10, "-214748364"},
      {2147483647, 10, "2147483647"},
  };
  for (const auto& c : cases) {
    std::memset(DbfRecord, '#', sizeof DbfRecord);
    PutNumberField(50, c.width, c.value);
    EXPECT_EQ(RecordSlice(50, c.width), c.field) << c.value << " in width " << int(c.width);
    EXPECT_EQ(DbfRecord[50 + c.width], '#');
  }
}

// The field map's quick forms of the Number rule (per width, and from the
// byte table) write what the rule itself gives: IntToText, RightJustify.
std::string RuleText(std::int32_t value, std::uint8_t width) {
  return Str(RightJustify(IntToText(value), width, ' '));
}

template <std::uint8_t kWidth>
void ExpectEveryFormAgrees(const std::vector<std::int32_t>& values) {
  for (const std::int32_t value : values) {
    std::memset(DbfRecord, '#', sizeof DbfRecord);
    PutNumberField(50, kWidth, value);
    PutNumberFieldOfWidth<kWidth>(100, value);
    EXPECT_EQ(RecordSlice(50, kWidth), RuleText(value, kWidth)) << value << " in " << int(kWidth);
    EXPECT_EQ(RecordSlice(100, kWidth), RuleText(value, kWidth)) << value << " in " << int(kWidth);
    EXPECT_EQ(DbfRecord[50 + kWidth], '#');
    EXPECT_EQ(DbfRecord[100 + kWidth], '#');
  }
  if constexpr (kWidth <= 3) {
    for (int byte = 0; byte < 256; ++byte) {
      PutByteNumberField<kWidth>(200, static_cast<std::uint8_t>(byte));
      EXPECT_EQ(RecordSlice(200, kWidth), RuleText(byte, kWidth)) << byte << " in " << int(kWidth);
    }
  }
}

TEST(NumberRule, QuickFormsWriteWhatTheRuleGives) {
  std::vector<std::int32_t> values = {0, -2147483647 - 1, 2147483647};
  for (std::int32_t power = 1; power <= 100'000'000; power *= 10) {
    for (const std::int32_t v : {power - 1, power, power + 1, 10 * power - 1}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  ExpectEveryFormAgrees<1>(values);
  ExpectEveryFormAgrees<2>(values);
  ExpectEveryFormAgrees<3>(values);
  ExpectEveryFormAgrees<5>(values);
  ExpectEveryFormAgrees<10>(values);
}

TEST(LogicalAndRawRules, WriteOneCharacter) {
  std::memset(DbfRecord, '#', sizeof DbfRecord);
  PutLogicalField(121, true);
  PutLogicalField(122, false);
  PutRawField(478, 0x00);
  PutRawField(479, 0xFF);
  EXPECT_EQ(RecordSlice(120, 4), "#TF#");
  EXPECT_EQ(RecordSlice(477, 4), std::string("#\0\xFF#", 4));
  EXPECT_EQ(BitChar(true), 'X');
  EXPECT_EQ(BitChar(false), '.');
}

}  // namespace
}  // namespace tallyvane
