/*
 * Checks the field mapping from two sides. The table tests compare kFields and kFieldPositions
 * with separately listed positions and rules, and count which user record bytes the sources read.
 * The WholeRecord tests fill the global UserRecord, run DecodeUserRecord and then
 * EncodeUserRecord, and compare slices of DbfRecord with expected text. The encoder also writes
 * each record to OutputFile, so the fixture opens that file before a test body runs and closes it
 * afterwards. UserRecord, DbfRecord and RecordsWritten outlive a single test, which is why Convert
 * refills the whole input and the tests that rely on the count set it themselves.
 */
#include "conversion/field_map.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "conversion/run.h"
#include "file_contents.h"
#include "platform/platform.h"
#include "scratch_directory.h"
#include "status/run_state.h"

namespace tallyvane {

namespace {

namespace fs = std::filesystem;

// The field positions as the record layout lists them, one per field.
constexpr std::size_t kListedPositions[kFieldCount] = {
    1,   31,  61,  91,  99,  102, 110, 118, 121, 122, 123, 124, 125, 128, 134, 139, 140, 145,
    146, 147, 148, 149, 150, 151, 152, 155, 163, 167, 175, 179, 187, 191, 199, 203, 211, 215,
    223, 227, 235, 239, 247, 251, 259, 263, 271, 275, 283, 291, 299, 304, 314, 324, 334, 337,
    340, 345, 350, 355, 357, 362, 364, 369, 371, 381, 384, 448, 453, 458, 459, 460, 462, 464,
    465, 466, 467, 468, 476, 477, 478, 479, 484, 494, 524, 554, 584, 614, 644, 674, 704, 709,
    711, 716, 718, 723, 725, 730, 732, 737, 739, 744, 746, 751, 753, 758, 760, 765, 767, 772,
    774, 779, 781, 786, 788, 793, 795, 800, 802, 807, 809, 814, 816, 821, 823, 828, 830};

// The formatting rule of each field as the record layout lists it: Text,
// Number, Logical or Raw.
constexpr char kListedRules[kFieldCount + 1] =
    "TTTTNTTNLLLLNTNNNLLLLLLLNTTTTTTTTTTTTTTTTTTTTTTTNNNNNNNNNNNNNNNNTNNLLNNNNNLTLLRNNTTTTTTTNN"
    "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNT";

// The user record bytes a source reads.
std::vector<std::size_t> BytesRead(const FieldSource& s) {
  // For a token source the result is the whole text area, not the bytes of that one token: field 3
  // gives 0 to 49. Field 46 gives 124 to 127, 159 to 161 and 241, and field 50, four bytes from
  // 135, gives 135 to 138.
  std::vector<std::size_t> bytes;
  const std::size_t count = TraitsOf(s.kind).byte_count;
  // A byte_count of 0 means that the pieces say what is read. The loop over `count` further down
  // then adds nothing, so the two ways never mix.
  if (count == 0) {
    for (std::size_t p = 0; p < s.piece_count; ++p) {
      // Both ends of a piece are inclusive, so {241, 241} is one byte.
      for (int b = s.pieces[p].first; b <= s.pieces[p].last; ++b) bytes.push_back(b);
    }
  }
  for (std::size_t i = 0; i < count; ++i) bytes.push_back(s.offset + i);
  return bytes;
}

TEST(FieldTable, PositionsAreTheRunningSumOfWidthsAndTileTheRecord) {
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    SCOPED_TRACE("field " + std::to_string(i + 1));
    EXPECT_EQ(kFields[i].number, i + 1);
    EXPECT_GE(kFields[i].width, 1);
    EXPECT_LE(kFields[i].width, kMaxFieldWidth);
    EXPECT_EQ(kFieldPositions[i], kListedPositions[i]);
    // Index i + 1 is valid for the last field too, because kFieldPositions has one entry more than
    // there are fields.
    EXPECT_EQ(kFieldPositions[i + 1], kFieldPositions[i] + kFields[i].width);
  }
  EXPECT_EQ(kFieldPositions[0], 1u);
  // The last field starts at 830 and is 8 wide, so the entry behind it is 838, the record length
  // with the deletion flag counted in.
  EXPECT_EQ(kFieldPositions[kFieldCount], 838u);
}

TEST(FieldTable, RulesAreTheListedOnes) {
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    SCOPED_TRACE("field " + std::to_string(i + 1));
    const char listed = kListedRules[i];
    const FieldRule rule = kFields[i].rule;
    EXPECT_EQ(rule == FieldRule::kText      ? 'T'
              : rule == FieldRule::kNumber  ? 'N'
              : rule == FieldRule::kLogical ? 'L'
                                            : 'R',
              listed);
    // T, F and a raw byte are each one character, so a wider field would have columns that its
    // value does not fill.
    if (rule == FieldRule::kLogical || rule == FieldRule::kRaw) {
      EXPECT_EQ(kFields[i].width, 1);
    }
  }
}

// A wrong offset in the table shows up as a byte read twice or one missed.
TEST(FieldTable, ReadsEveryByteUpTo442ExceptTheUnusedOnes) {
  // A multiset keeps duplicates, so count(b) tells how many fields read byte b, not just whether
  // one does.
  std::multiset<std::size_t> read;
  std::set<int> areas_loaded;  // a text area counts once, however many tokens it gives
  for (const FieldEntry& f : kFields) {
    // Fields that share a text area are recognised by its first byte; insert().second is false
    // from the second such field on. Without the skip, bytes 0 to 49 would count three times and
    // bytes 256 to 383 seven times.
    if (f.source.kind == SourceKind::kToken &&
        !areas_loaded.insert(f.source.pieces[0].first).second) {
      continue;
    }
    for (std::size_t b : BytesRead(f.source)) {
      ASSERT_LT(b, kUserRecordSize) << "field " << int(f.number);
      read.insert(b);
    }
  }
  const std::set<std::size_t> unused = {248, 249, 384, 385};
  for (std::size_t b = 0; b < kUserRecordSize; ++b) {
    // Byte 442 is the last one read: field 125 is a three-byte date at 440. The lines below
    // override this default for bytes that several fields share.
    std::size_t expected = (b > 442 || unused.count(b)) ? 0 : 1;
    if (b == 62) expected = 4;               // four flags
    if (b == 72) expected = 7;               // seven flags
    if (b == 238 || b == 246) expected = 2;  // two flags each
    if (b == 242) expected = 4;              // the packed byte
    EXPECT_EQ(read.count(b), expected) << "byte " << b;
  }
}

// Runs the encoder against a real output file in a scratch directory.
class WholeRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::CreateOrTruncate(OutputFile, "OUT.DBF", 1);
    // A fatal failure in SetUp keeps the test body from running, so no record is encoded without
    // an open output file.
    ASSERT_EQ(platform::TakeFileResult(), 0);
  }
  void TearDown() override {
    platform::Close(OutputFile);
    // The result is dropped, since a test may have closed OutputFile itself, which makes this a
    // second Close.
    platform::TakeFileResult();
  }

  // Lays the patches over a record filled with `fill`, then converts it. The fill has to come
  // first or it would wipe out the patches. Each call also adds a record to the output file and 1
  // to RecordsWritten.
  static void Convert(std::uint8_t fill,
                      std::vector<std::pair<std::size_t, std::string>> patches = {}) {
    std::memset(UserRecord, fill, sizeof UserRecord);
    for (const auto& [offset, bytes] : patches) {
      // The patch's own length is used, so NUL bytes inside it are copied too. Offset plus length
      // must stay within UserRecord.
      std::memcpy(UserRecord + offset, bytes.data(), bytes.size());
    }
    DecodeUserRecord();
    EncodeUserRecord();
  }
  // `number` counts from 1 as in the table, while the arrays count from 0: Field(4) is the 8 bytes
  // from position 91. The explicit length keeps NUL bytes in the result. Being static, it can be
  // passed to ExpectFields as a plain function pointer.
  static std::string Field(int number) {
    const std::size_t i = number - 1;
    return std::string(reinterpret_cast<const char*>(DbfRecord) + kFieldPositions[i],
                       kFields[i].width);
  }
  std::string OutputBytes() const { return test_support::ReadAll(dir_ / "OUT.DBF"); }

  test_support::ScratchDirectory scratch_{"field_map"};
  // Bound to scratch_.path(), so scratch_ must stay declared above it: members are initialised in
  // declaration order.
  const fs::path& dir_ = scratch_.path();
};

// A step of 2 covers alternating fields: {26, 44, 2} stands for the ten dates and {27, 45, 2} for
// the ten times between them.
struct FieldExpectation {
  int first, last, step;  // the fields first, first + step, ... up to last
  std::string text;
};

// Compares the fields and also checks the expectation table itself: no number may appear twice and
// kFieldCount numbers must appear, so a forgotten field fails the test.
void ExpectFields(const std::vector<FieldExpectation>& table, std::string (*field)(int)) {
  std::set<int> seen;
  for (const FieldExpectation& e : table) {
    // `step` must be at least 1, or this loop would not end.
    for (int n = e.first; n <= e.last; n += e.step) {
      EXPECT_EQ(field(n), e.text) << "field " << n;
      EXPECT_TRUE(seen.insert(n).second) << "field " << n << " listed twice";
    }
  }
  EXPECT_EQ(seen.size(), kFieldCount) << "every field has an expected value";
}

const std::string k30Spaces(30, ' ');

TEST_F(WholeRecord, AllZeroBytes) {
  // Shows how empty input differs by source: an empty token becomes spaces, but kChars and raw
  // bytes come through as NULs. A zero date still gets its leading "19", hence 19000000.
  Convert(0x00);
  EXPECT_EQ(DbfRecord[0], ' ');
  // Built by count because a string literal would end at its first NUL.
  const std::string nul(8, '\0');
  ExpectFields(
      {
          {1, 3, 1, k30Spaces},
          {4, 4, 1, nul},
          {5, 5, 1, "  0"},
          {6, 7, 1, "........"},
          {8, 8, 1, "  0"},
          {9, 12, 1, "F"},
          {13, 13, 1, "  0"},
          {14, 14, 1, std::string(6, '\0')},
          {15, 15, 1, "    0"},
          {16, 16, 1, "0"},
          {17, 17, 1, "    0"},
          {18, 24, 1, "F"},
          {25, 25, 1, "  0"},
          {26, 44, 2, "19000000"},
          {27, 45, 2, "0000"},
          {46, 46, 1, nul},
          {47, 48, 1, "........"},
          {49, 49, 1, "    0"},
          {50, 52, 1, "         0"},
          {53, 54, 1, "  0"},
          {55, 57, 1, "    0"},
          {58, 58, 1, " 0"},
          {59, 59, 1, "    0"},
          {60, 60, 1, " 0"},
          {61, 61, 1, "    0"},
          {62, 62, 1, " 0"},
          {63, 63, 1, "         0"},
          {64, 64, 1, "  0"},
          {65, 65, 1, std::string(64, ' ')},
          {66, 67, 1, "    0"},
          {68, 69, 1, "F"},
          {70, 71, 1, " 0"},
          {72, 74, 1, "0"},
          {75, 75, 1, "F"},
          {76, 76, 1, "19000000"},
          {77, 78, 1, "F"},
          {79, 79, 1, std::string(1, '\0')},
          {80, 80, 1, "    0"},
          {81, 81, 1, "         0"},
          {82, 88, 1, k30Spaces},
          {89, 123, 2, "    0"},
          {90, 124, 2, " 0"},
          {125, 125, 1, "19000000"},
      },
      Field);
}

TEST_F(WholeRecord, AllFFhBytes) {
  // Values too wide for their field lose digits on the right: 255 is "25" in two columns and "2"
  // in one. With no NUL in a text area, token 1 is the whole area cut to the field width and later
  // tokens are empty. The counter byte wraps, 255 + 1 becoming 0, and field 73 holds 16, of which
  // "1" fits.
  Convert(0xFF);
  EXPECT_EQ(DbfRecord[0], ' ');
  const std::string ff8(8, '\xFF');
  ExpectFields(
      {
          {1, 2, 1, std::string(30, '\xFF')},
          {3, 3, 1, k30Spaces},
          {4, 4, 1, ff8},
          {5, 5, 1, "255"},
          {6, 7, 1, "XXXXXXXX"},
          {8, 8, 1, "255"},
          {9, 12, 1, "T"},
          {13, 13, 1, "255"},
          {14, 14, 1, std::string(6, '\xFF')},
          {15, 15, 1, "65535"},
          {16, 16, 1, "2"},
          {17, 17, 1, "65535"},
          {18, 24, 1, "T"},
          {25, 25, 1, "255"},
          {26, 44, 2, "19252525"},
          {27, 45, 2, "2525"},
          {46, 46, 1, ff8},
          {47, 48, 1, "XXXXXXXX"},
          {49, 49, 1, "65535"},
          {50, 52, 1, "        -1"},
          {53, 54, 1, "255"},
          {55, 57, 1, "65535"},
          {58, 58, 1, "25"},
          {59, 59, 1, "65535"},
          {60, 60, 1, "25"},
          {61, 61, 1, "65535"},
          {62, 62, 1, "25"},
          {63, 63, 1, "        -1"},
          {64, 64, 1, "  0"},
          {65, 65, 1, std::string(64, '\xFF')},
          {66, 67, 1, "65535"},
          {68, 69, 1, "T"},
          {70, 71, 1, "25"},
          {72, 72, 1, "3"},
          {73, 73, 1, "1"},
          {74, 74, 1, "3"},
          {75, 75, 1, "T"},
          {76, 76, 1, "19252525"},
          {77, 78, 1, "T"},
          {79, 79, 1, "\xFF"},
          {80, 80, 1, "65535"},
          {81, 81, 1, "        -1"},
          {82, 82, 1, std::string(30, '\xFF')},
          {83, 88, 1, k30Spaces},
          {89, 123, 2, "65535"},
          {90, 124, 2, "25"},
          {125, 125, 1, "19252525"},
      },
      Field);
}

struct PatchCase {
  const char* name;
  std::vector<std::pair<std::size_t, std::string>> patches;  // on a zero record
  // Just the fields listed here are compared; the rest of the record goes unchecked in that case.
  std::vector<std::pair<int, std::string>> fields;
};

// `text` must not be longer than `width`: the subtraction is unsigned and would wrap to a huge
// count.
std::string Padded(const std::string& text, std::size_t width) {
  return text + std::string(width - text.size(), ' ');
}

TEST_F(WholeRecord, SingleSources) {
  const std::string fifty(50, 'F');
  const std::string long_text(35, 'Q');
  std::string seven_texts;
  // Builds eight NUL-ended texts. The third has 35 characters for a 30-wide field, and the eighth
  // has no field to go to, so field 88 must still show T7.
  for (int i = 1; i <= 8; ++i) {
    if (i == 3) {
      seven_texts += long_text;
    } else {
      seven_texts += 'T';
      seven_texts += std::to_string(i);
    }
    seven_texts += '\0';
  }
  // The six NULs are six empty tokens, so the seventh starts at 262 and its 122 characters run up
  // to byte 383, where the area ends without a NUL.
  std::string ends_at_383 =
      std::string(6, '\0') + std::string(122, 'E');  // 128 bytes, no NUL at the end
  // Some of the values traced: 61h is 0110 0001, so its low two bits give 1, the 10h bit gives 0
  // and a shift by 5 gives 3. Bytes 01 02 are 258 with the most significant first and 513 the
  // other way round. Year 100 keeps its first two digits, giving 19100102, and -2147483648 needs
  // 11 columns, so its last digit is lost. Literals with a NUL inside carry an explicit length,
  // without which they would stop there.
  const PatchCase cases[] = {
      {"two names",
       {{0, std::string("ALICE\0BOB\0", 10)}},
       {{1, Padded("ALICE", 30)}, {2, Padded("ALICE", 30)}, {3, Padded("BOB", 30)}}},
      {"no NUL in the name area",
       {{0, std::string(50, 'N')}},
       {{1, std::string(30, 'N')}, {2, std::string(30, 'N')}, {3, k30Spaces}}},
      {"seven texts, the third too long, an eighth dropped",
       {{256, seven_texts}},
       {{82, Padded("T1", 30)},
        {83, Padded("T2", 30)},
        {84, std::string(30, 'Q')},
        {85, Padded("T4", 30)},
        {88, Padded("T7", 30)}}},
      {"fewer than seven texts",
       {{256, std::string("ONE\0TWO\0", 8)}},
       {{82, Padded("ONE", 30)}, {83, Padded("TWO", 30)}, {84, k30Spaces}, {88, k30Spaces}}},
      {"a text ending at byte 383 counts",
       {{256, ends_at_383}},
       {{82, k30Spaces}, {87, k30Spaces}, {88, std::string(30, 'E')}}},
      {"comment of 50 characters",
       {{170, fifty + std::string("\0HIDDEN", 7)}},
       {{65, Padded(fifty, 64)}}},
      {"counter byte 9", {{169, "\x09"}}, {{64, "  9"}}},
      {"counter byte 10", {{169, "\x0A"}}, {{64, " 11"}}},
      {"counter byte 254", {{169, "\xFE"}}, {{64, "255"}}},
      {"counter byte 255", {{169, "\xFF"}}, {{64, "  0"}}},
      {"packed byte 10h", {{242, "\x10"}}, {{72, "0"}, {73, "1"}, {74, "0"}, {75, "F"}}},
      {"packed byte 61h", {{242, "\x61"}}, {{72, "1"}, {73, "0"}, {74, "3"}, {75, "F"}}},
      {"packed byte 8Ch (unread bits 2, 3)",
       {{242, "\x8C"}},
       {{72, "0"}, {73, "0"}, {74, "0"}, {75, "T"}}},
      {"byte 69 is 25", {{69, "\x19"}}, {{16, "2"}}},
      {"Long32 at 252 most negative", {{252, std::string("\0\0\0\x80", 4)}}, {{81, "-214748364"}}},
      {"big-endian pair 01 02", {{133, "\x01\x02"}}, {{49, "  258"}}},
      {"Word16 at 67 is 01 02", {{67, "\x01\x02"}}, {{15, "  513"}}},
      {"date group 12 31 95", {{74, "\x0C\x1F\x5F"}}, {{26, "19951231"}}},
      {"year byte 100", {{440, "\x01\x02\x64"}}, {{125, "19100102"}}},
      {"time 9:05 in the last group", {{122, "\x09\x05"}}, {{45, "0905"}}},
      {"field 14 from two ranges", {{64, "ABC"}, {130, "DEF"}}, {{14, "ABCDEF"}}},
      {"field 46 from three ranges", {{124, "ABCD"}, {159, "EFG"}, {241, "H"}}, {{46, "ABCDEFGH"}}},
      {"raw byte", {{247, "A"}}, {{79, "A"}}},
      {"flags of byte 62", {{62, "\x40"}}, {{9, "F"}, {10, "F"}, {11, "F"}, {12, "T"}}},
      {"unread bit 7 of byte 72", {{72, "\x80"}}, {{18, "F"}, {24, "F"}}},
      {"flags of byte 238", {{238, "\x80"}}, {{68, "T"}, {69, "F"}}},
      {"flags of byte 246", {{246, "\x02"}}, {{77, "F"}, {78, "T"}}},
      {"last group of 18", {{437, "\xFF\xFF\x7B"}}, {{123, "65535"}, {124, "12"}}},
      {"bit picture of byte 129", {{129, "\x81"}}, {{48, "X......X"}}},
  };
  for (const PatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    Convert(0x00, c.patches);
    for (const auto& [number, text] : c.fields)
      EXPECT_EQ(Field(number), text) << "field " << number;
  }
}

TEST_F(WholeRecord, RecordsAreIndependent) {
  Convert(0x00);
  // A copy is needed because the next Convert overwrites DbfRecord. A value left behind by the FFh
  // record in between would make the last comparison fail.
  const std::string zero_alone(reinterpret_cast<const char*>(DbfRecord), kDbfRecordSize);
  Convert(0xFF);
  Convert(0x00);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(DbfRecord), kDbfRecordSize), zero_alone);
}

TEST_F(WholeRecord, TheRecordLoopAllocatesNothing) {
  std::string log;
  for (int record = 0; record < 64; ++record) {
    for (std::size_t i = 0; i < kUserRecordSize; ++i) {
      // 7 is odd, so each run of 256 bytes takes every byte value once, and the 131 makes each of
      // the 64 records start at a different value.
      log += static_cast<char>((record * 131 + i * 7) % 256);
    }
  }
  test_support::WriteAll(dir_ / "IN.BBS", log);
  platform::OpenExisting(InputFile, "IN.BBS", kUserRecordSize);
  ASSERT_EQ(platform::TakeFileResult(), 0);
  InputName = "IN.BBS";

  long allocations = 0;
  {
    // The braces limit the counter to the loop, so the strings built above and the assertions
    // below are not counted.
    const test_support::AllocationCounter counter;
    while (!platform::AtEndOfFile(InputFile)) {
      ReadUserRecord();
      DecodeUserRecord();
      EncodeUserRecord();
    }
    allocations = counter.count();
  }

  EXPECT_EQ(allocations, 0);
  // The output file is still open here, so the records must have reached it without waiting for a
  // Close.
  EXPECT_EQ(OutputBytes().size(), 64 * kDbfRecordSize);
  platform::Close(InputFile);
  platform::TakeFileResult();
  RecordsWritten = 0;
}

TEST_F(WholeRecord, EachRecordIsOneWriteAndCountedPast32767) {
  // 32767 is the largest signed 16-bit value; two more records must give 32769 rather than wrap to
  // a negative count.
  RecordsWritten = 32767;
  Convert(0x00);
  const std::string first(reinterpret_cast<const char*>(DbfRecord), kDbfRecordSize);
  Convert(0xFF);
  const std::string second(reinterpret_cast<const char*>(DbfRecord), kDbfRecordSize);
  EXPECT_EQ(RecordsWritten, 32769);
  platform::Close(OutputFile);
  ASSERT_EQ(platform::TakeFileResult(), 0);
  const std::string written = OutputBytes();
  EXPECT_EQ(written.size(), 2 * kDbfRecordSize);
  // Comparing inside EXPECT_TRUE makes a failure print the message instead of two 1676-byte binary
  // strings.
  EXPECT_TRUE(written == first + second) << "the file holds the two records as built";
  RecordsWritten = 0;
}

}  // namespace
}  // namespace tallyvane
