#include "conversion/field_primitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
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

// The bytes of UserRecord from `from` to `to`, as AppendByteRange gives them.
Text255 ByteRange(std::int16_t from, std::int16_t to) {
  Text255 text;
  AppendByteRange(text, from, to);
  return text;
}

TEST(AppendByteRange, CopiesEveryByteOfTheRangeNulsIncluded) {
  std::memset(UserRecord, 0, sizeof UserRecord);
  for (std::size_t i = 256; i < 384; ++i) UserRecord[i] = static_cast<std::uint8_t>(i);
  UserRecord[4] = 'A';
  UserRecord[5] = 'B';

  EXPECT_TRUE(ByteRange(5, 4).empty());
  EXPECT_EQ(Str(ByteRange(4, 5)), "AB");
  EXPECT_EQ(Str(ByteRange(50, 57)), std::string(8, '\0'));
  const Text255 area = ByteRange(256, 383);
  ASSERT_EQ(area.size(), 128u);
  EXPECT_EQ(area.CodeAt(0), 0x00);    // 256 in 8 bits
  EXPECT_EQ(area.CodeAt(127), 0x7F);  // 383 in 8 bits
  EXPECT_EQ(Str(ByteRange(511, 511)), std::string(1, '\0'));
}

// Loads WorkText as the field map does, into the storage it had: cleared,
// then appended to.
void LoadWorkText(const std::string& bytes) {
  WorkText.Clear();
  WorkText.Append(bytes.data(), bytes.size());
}

// The next token, as NextToken leaves it in the caller's text.
TokenText Next() {
  TokenText token;
  NextToken(token);
  return token;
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
    LoadWorkText(c.work_text);
    for (std::size_t i = 0; i < c.tokens.size(); ++i) {
      EXPECT_EQ(Str(Next()), c.tokens[i]) << "call " << i + 1;
      if (i == 0) {
        EXPECT_EQ(Str(WorkText), c.left_after_first);
      }
    }
  }
}

TEST(NextToken, CutToAFieldsLengthLeavesWorkTextAsTheWholeTokenDoes) {
  // Tokens shorter and longer than 30, with more and with fewer than 30
  // characters left in WorkText: the token is cut, what follows is not.
  const std::string forty(40, 'f');
  const std::string thirty(30, 't');
  const struct {
    const char* name;
    std::string work_text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"short tokens, much text behind",
       std::string("AB\0CD\0", 6) + std::string(60, 'z'),
       {"AB", "CD", std::string(30, 'z'), ""}},
      {"a longer token, then a short one",
       forty + std::string("\0END", 4),
       {forty.substr(0, 30), "END", ""}},
      {"30 characters exactly and no NUL", thirty, {thirty, ""}},
      {"29 characters and a NUL", std::string(29, 'n') + '\0', {std::string(29, 'n'), ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadWorkText(c.work_text);
    for (std::size_t i = 0; i < c.tokens.size(); ++i) {
      TokenText token;
      NextTokenOfLength<30>(token);
      EXPECT_EQ(Str(token), c.tokens[i]) << "call " << i + 1;
    }
  }
}

TEST(NextToken, WorkTextIsEmptyAfterTheLastTerminatedText) {
  const std::string text("A\0B\0", 4);
  LoadWorkText(text);
  Next();
  Next();
  EXPECT_TRUE(WorkText.empty());
}

// What one of the fixed-length writers puts at its pointer, as a string.
template <std::size_t kLength>
std::string Written(void (*write)(char*, std::size_t), std::size_t offset) {
  char text[kLength];
  write(text, offset);
  return std::string(text, kLength);
}

TEST(WriteBitPattern, ShowsBit7First) {
  const struct {
    std::uint8_t byte;
    const char* pattern;
  } cases[] = {
      {0x81, "X......X"}, {0x0C, "....XX.."}, {0x00, "........"},
      {0xFF, "XXXXXXXX"}, {0x80, "X......."}, {0x01, ".......X"},
  };
  for (const auto& c : cases) {
    SetRecord(59, {c.byte});
    EXPECT_EQ(Written<kBitPatternLength>(WriteBitPattern, 59), c.pattern) << "byte " << int(c.byte);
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

TEST(TwoDigitTexts, KeepTheLeadingDigitsOfThreeDigitValues) {
  const struct {
    std::uint8_t value;
    const char* text;
  } cases[] = {{0, "00"},   {5, "05"},   {9, "09"},   {10, "10"}, {99, "99"},
               {100, "10"}, {123, "12"}, {199, "19"}, {255, "25"}};
  for (const auto& c : cases) {
    // The hour of a time is the first two-digit text of the two.
    SetRecord(77, {c.value, 0});
    EXPECT_EQ(Written<kTimeTextLength>(WriteTimeText, 77).substr(0, 2), c.text)
        << "value " << int(c.value);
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
    EXPECT_EQ(Written<kDateTextLength>(WriteDateText, 74), c.date);
    EXPECT_EQ(Written<kTimeTextLength>(WriteTimeText, 74), c.time);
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

// The Number rule in a width chosen at run time, through the field map's
// form of that width for any 32-bit value, or (`inline_form`) through the
// inline form of its 32-bit fields.
template <std::uint8_t... kWidths>
void PutNumberInWidth(std::size_t start, std::uint8_t width, std::int32_t value, bool inline_form,
                      std::integer_sequence<std::uint8_t, kWidths...>) {
  ((width == kWidths + 1 ? (inline_form ? PutLongNumberField<kWidths + 1>(start, value)
                                        : PutNumberFieldOfWidth<kWidths + 1>(start, value))
                         : void()),
   ...);
}
void PutNumber(std::size_t start, std::uint8_t width, std::int32_t value,
               bool inline_form = false) {
  PutNumberInWidth(start, width, value, inline_form,
                   std::make_integer_sequence<std::uint8_t, 10>());
}

// A token of every length up to past kWidth, taken from WorkText with the
// text of the next token behind its NUL and then written by the quick form
// of the Text rule, against PutField of the token's text; each character
// differs from its neighbours, so a piece copied to the wrong place shows,
// and the characters behind the token must not reach the field. `dropped`
// characters in front of the token first: enough of them leave fewer than
// kWidth characters of WorkText's storage behind the token's start.
template <std::uint8_t kWidth>
void ExpectTokenFieldsAgree(std::size_t dropped) {
  std::string chars;
  for (int i = 0; i < 70; ++i) chars += static_cast<char>('!' + i);
  for (std::size_t length = 0; length <= chars.size(); ++length) {
    SCOPED_TRACE(testing::Message() << length << " characters in width " << int(kWidth) << ", "
                                    << dropped << " dropped in front");
    std::string work = std::string(dropped, '<') + chars.substr(0, length);
    if (work.size() < kWorkTextLength) work += '\0';
    work += chars.substr(0, kWorkTextLength - std::min(work.size(), kWorkTextLength));
    LoadWorkText(work);
    WorkText.DropFront(dropped);
    BoundedText<kWidth> token;
    NextTokenOfLength<kWidth>(token);
    // WorkText holds what fits of the token, at most its field's width of it.
    EXPECT_EQ(Str(token),
              chars.substr(0, std::min({length, kWorkTextLength - dropped, std::size_t{kWidth}})));
    std::memset(DbfRecord, '#', sizeof DbfRecord);
    PutField(100, kWidth, token);
    PutFullTextField<kWidth>(300, token);
    EXPECT_EQ(RecordSlice(299, kWidth + 2), RecordSlice(99, kWidth + 2));
  }
}

TEST(TextRule, TokensWrittenInOneCopyAreWhatPutFieldWrites) {
  for (const std::size_t dropped : {0, 100, 200, 230}) {
    ExpectTokenFieldsAgree<30>(dropped);
    ExpectTokenFieldsAgree<64>(dropped);
    ExpectTokenFieldsAgree<16>(dropped);
    ExpectTokenFieldsAgree<8>(dropped);
    ExpectTokenFieldsAgree<3>(dropped);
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
    PutNumber(50, c.width, c.value);
    EXPECT_EQ(RecordSlice(50, c.width), c.field) << c.value << " in width " << int(c.width);
    EXPECT_EQ(DbfRecord[49], '#');
    EXPECT_EQ(DbfRecord[50 + c.width], '#');
  }
}

// The quick forms of the Number rule (per width, in groups of four digits
// from a table, and from the byte table) write what the rule itself gives:
// IntToText, right-aligned by the justifier.
std::string RuleText(std::int32_t value, std::uint8_t width) {
  char field[kMaxFieldWidth];
  IntToText(value).WriteRightAligned(field, width, ' ');
  return std::string(field, width);
}

// Every value of `values` in every width from 1 to 10, by both forms, each
// field between two bytes that must stay as they were; one failure
// reported per width and form.
void ExpectEveryWidthAgrees(const std::vector<std::int32_t>& values, bool inline_form) {
  for (std::uint8_t width = 1; width <= 10; ++width) {
    for (const std::int32_t value : values) {
      std::memset(DbfRecord + 99, '#', width + 2);
      PutNumber(100, width, value, inline_form);
      const std::string rule = RuleText(value, width);
      if (RecordSlice(100, width) != rule || DbfRecord[99] != '#' ||
          DbfRecord[100 + width] != '#') {
        ADD_FAILURE() << value << " in width " << int(width) << (inline_form ? ", inline" : "")
                      << ": \"" << RecordSlice(99, width + 2) << "\", the rule gives \"" << rule
                      << '"';
        break;
      }
    }
  }
}

TEST(NumberRule, QuickFormsWriteWhatTheRuleGives) {
  // Every 16-bit value (the sources of the width-5 fields), and so every
  // value of a group of four digits in every place of a narrower field.
  std::vector<std::int32_t> values;
  for (std::int32_t v = 0; v <= 65535; ++v) values.push_back(v);
  // Each length of text and its edges, with and without a sign; the most
  // negative value, whose magnitude has no positive twin.
  values.push_back(-2147483647 - 1);
  values.push_back(2147483647);
  for (std::int64_t power = 1; power <= 1'000'000'000; power *= 10) {
    for (const std::int64_t v :
         {power - 1, power, power + 1, 2 * power, power + power / 2, 10 * power - 1}) {
      if (v > 2147483647) continue;
      values.push_back(static_cast<std::int32_t>(v));
      values.push_back(static_cast<std::int32_t>(-v));
    }
  }
  // Groups of four digits that are zero between digits, or end in zeros,
  // in the middle and in the top group of a wide field.
  for (const std::int32_t v : {10'000, 10'001, 100'000'000, 100'000'001, 100'010'000, 1'000'000'009,
                               2'000'000'000, 2'147'480'000, 19'990'000, 123'405'678}) {
    values.push_back(v);
    values.push_back(-v);
  }
  ExpectEveryWidthAgrees(values, false);
  ExpectEveryWidthAgrees(values, true);
  // The byte table, in the widths the field map gives byte values.
  for (std::uint8_t width = 1; width <= 3; ++width) {
    for (int byte = 0; byte < 256; ++byte) {
      if (width == 1) PutByteNumberField<1>(200, static_cast<std::uint8_t>(byte));
      if (width == 2) PutByteNumberField<2>(200, static_cast<std::uint8_t>(byte));
      if (width == 3) PutByteNumberField<3>(200, static_cast<std::uint8_t>(byte));
      EXPECT_EQ(RecordSlice(200, width), RuleText(byte, width)) << byte << " in " << int(width);
    }
  }
  // The 16-bit form, for every value, in the field map's width and a wider
  // one; one failure reported for each.
  for (std::int32_t word = 0; word <= 65535; ++word) {
    std::memset(DbfRecord + 299, '#', 16);
    PutWordNumberField<5>(300, static_cast<std::uint16_t>(word));
    PutWordNumberField<8>(306, static_cast<std::uint16_t>(word));
    std::string expected(1, '#');
    expected.append(RuleText(word, 5)).append(1, '#').append(RuleText(word, 8)).append(1, '#');
    if (RecordSlice(299, 16) != expected) {
      ADD_FAILURE() << word << " in widths 5 and 8: \"" << RecordSlice(299, 16) << '"';
      break;
    }
  }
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
