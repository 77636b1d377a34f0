/*
 * Checks BoundedText by building small texts, changing them and comparing the result with plain
 * strings. Most checks read the characters back by data() and size(), so they see the text from
 * wherever it starts in its storage and compare NULs like other bytes. Others compare the data()
 * and storage() pointers themselves, to follow when the start moves. The cases gather at the
 * edges: empty and full texts, widths of 0 and 255, and changes made after a cut at the front.
 */
#include "textui/bounded_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace tallyvane {
namespace {

template <std::size_t N>
std::string Str(const BoundedText<N>& t) {
  // Built from a pointer and a length, since the storage has no NUL behind the text and a NUL
  // inside it must not end the string.
  return std::string(t.data(), t.size());
}

// Goes by the string's size, so embedded NULs are kept; anything past 255 characters would be cut.
Text255 T(const std::string& s) { return Text255::FromBytes(s.data(), s.size()); }

// The text brought to exactly `size` characters by one of the justifiers,
// written into a field of that width.
std::string Justified(const Text255& text, std::uint8_t size, char fill, bool left) {
  // A size of type uint8_t is at most 255, so the field fits every width. Only its first `size`
  // characters are set, and only those are read back.
  char field[kMaxTextLength];
  if (left) {
    text.WriteLeftAligned(field, size, fill);
  } else {
    text.WriteRightAligned(field, size, fill);
  }
  return std::string(field, size);
}

TEST(BoundedText, JustifiersBringTextToExactWidthAndKeepLeadingCharacters) {
  struct Case {
    const char* name;
    std::string text;
    std::uint8_t size;
    char fill;
    std::string left;
    std::string right;
  };
  const Case cases[] = {
      {"width 0", "ABC", 0, ' ', "", ""},
      {"width 0 empty", "", 0, ' ', "", ""},
      {"empty text", "", 4, '*', "****", "****"},
      {"exact length", "ABCD", 4, ' ', "ABCD", "ABCD"},
      {"shorter, blank", "12", 8, ' ', "12      ", "      12"},
      {"digit zero fill", "7", 2, '0', "70", "07"},
      {"longer keeps leading (number)", "255", 2, ' ', "25", "25"},
      {"longer keeps leading (text)", "HELLO WORLD", 5, '.', "HELLO", "HELLO"},
      {"one short", "ABC", 4, '-', "ABC-", "-ABC"},
      {"full 255", std::string(255, 'x'), 255, ' ', std::string(255, 'x'), std::string(255, 'x')},
      {"widest fill", "A", 255, '0', "A" + std::string(254, '0'), std::string(254, '0') + "A"},
      {"NUL and high bytes kept", std::string("\0\xFF", 2), 3, ' ', std::string("\0\xFF ", 3),
       std::string(" \0\xFF", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Text255 text = T(c.text);
    EXPECT_EQ(Justified(text, c.size, c.fill, true), c.left);
    EXPECT_EQ(Justified(text, c.size, c.fill, false), c.right);
    // The field is written from a const text, so neither alignment may cut or pad the text itself.
    EXPECT_EQ(Str(text), c.text) << "the argument must not change";
  }
}

TEST(BoundedText, StoringALongerTextKeepsItsLeadingCharacters) {
  const BoundedText<5> from_literal("ABCDEFG");
  EXPECT_EQ(Str(from_literal), "ABCDE");

  const BoundedText<60> wide("0123456789");
  const BoundedText<4> narrow(wide);
  EXPECT_EQ(Str(narrow), "0123");

  BoundedText<6> appended("ABC");
  // Three places are left, so DEF is stored and GH dropped; the 'Z' then finds no room and changes
  // nothing.
  appended.Append("DEFGH");
  appended.Append('Z');
  EXPECT_EQ(Str(appended), "ABCDEF");
}

TEST(BoundedText, HoldsNulAndHighBytesAsCharacters) {
  // Unsigned bytes select the FromBytes overload that takes a void pointer, and the count comes
  // from sizeof, so the leading NUL does not end the text.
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
  // A count above the length never lengthens the text, although the dropped characters still lie
  // behind it.
  t.KeepFront(10);
  EXPECT_EQ(Str(t), "WOR");
  t.DropFront(99);
  EXPECT_TRUE(t.empty());
}

// DropFront leaves room in front of the text; appending later still gets
// the whole capacity, and every reader sees only the text.
// A text written in place and cut at once: whatever it held and wherever
// it started, it is the first `length` of the characters stored, or all
// of them.
TEST(BoundedText, OverwriteFrontKeepsTheLengthAsked) {
  const struct {
    std::size_t length;
    const char* kept;
  } cases[] = {{0, ""}, {2, "ab"}, {4, "abcd"}, {9, "abcd"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    BoundedText<6> text("xyzuvw");
    // Leaves the text starting at offset 3, so the case fails unless OverwriteFront sets the start
    // back to 0.
    text.DropFront(3);
    // All four characters are stored whatever the length; a length of 9 is capped at 4.
    std::memcpy(text.OverwriteFront<4>(c.length), "abcd", 4);
    EXPECT_EQ(Str(text), c.kept);
    // The append must land right behind the kept characters: with length 2 the storage goes from
    // abcd to ab!d and the text reads ab!.
    text.Append("!");
    EXPECT_EQ(Str(text), std::string(c.kept) + "!");
  }
}

// A text starts at the front of its storage however it was made, and
// moves on from there only when cut at its front.
TEST(BoundedText, StartsAtTheFrontOfItsStorageUntilCutThere) {
  BoundedText<8> constructed("ABCDEFGH");
  BoundedText<8> appended;
  appended.Append("AB");
  appended.Append("CD");
  BoundedText<8> overwritten("x");
  std::memcpy(overwritten.Overwrite<4>(), "ABCD", 4);
  BoundedText<8> cut_as_written("xyz");
  cut_as_written.DropFront(2);
  std::memcpy(cut_as_written.OverwriteFront<6>(3), "ABCDEF", 6);
  BoundedText<8> cleared("xyz");
  cleared.DropFront(1);
  cleared.Clear();
  cleared.Append("AB");
  const BoundedText<8> assigned = constructed;
  const BoundedText<4> narrowed = constructed;
  const struct {
    const char* made;
    const char* data;
    const char* storage;
  } cases[] = {
      {"constructed", constructed.data(), constructed.storage()},
      {"appended to", appended.data(), appended.storage()},
      {"overwritten", overwritten.data(), overwritten.storage()},
      {"overwritten and cut", cut_as_written.data(), cut_as_written.storage()},
      {"cleared and appended to", cleared.data(), cleared.storage()},
      {"assigned", assigned.data(), assigned.storage()},
      {"made from a wider text", narrowed.data(), narrowed.storage()},
  };
  // Both sides are char pointers, so this compares addresses, not characters.
  for (const auto& c : cases) EXPECT_EQ(c.data, c.storage) << c.made;
  EXPECT_EQ(std::string(cut_as_written.storage(), 3), "ABC");
  constructed.DropFront(3);
  EXPECT_EQ(constructed.data(), constructed.storage() + 3);
}

TEST(BoundedText, AppendAfterDropFrontUsesTheWholeCapacity) {
  BoundedText<8> t("ABCDEFGH");
  // The text now starts at offset 5 with length 3. Appending five more would reach 13, past the
  // capacity of 8, so Append first moves FGH to the front.
  t.DropFront(5);
  EXPECT_EQ(t, "FGH");
  EXPECT_EQ(t[0], 'F');
  t.Append("12345");
  t.Append('x');
  EXPECT_EQ(Str(t), "FGH12345");
  EXPECT_STREQ(AsCString(t).chars, "FGH12345");
  char field[10];
  // The text starts at offset 3 again, so both alignments and the narrowing copy below must read
  // from there.
  t.DropFront(3);
  t.WriteLeftAligned(field, 7, '.');
  EXPECT_EQ(std::string(field, 7), "12345..");
  t.WriteRightAligned(field, 7, '.');
  EXPECT_EQ(std::string(field, 7), "..12345");
  const BoundedText<3> narrow(t);
  EXPECT_EQ(Str(narrow), "123");
}

// Fixed-width fields keep a longer text's leading characters on both sides.
TEST(BoundedText, WritesFixedWidthFields) {
  const BoundedText<10> text("255");
  char field[4] = {};
  text.WriteRightAligned(field, 2, ' ');
  EXPECT_EQ(std::string(field, 2), "25");
  text.WriteLeftAligned(field, 2, ' ');
  EXPECT_EQ(std::string(field, 2), "25");
  text.WriteRightAligned(field, 4, '0');
  EXPECT_EQ(std::string(field, 4), "0255");
  BoundedText<10>().WriteLeftAligned(field, 3, ' ');
  EXPECT_EQ(std::string(field, 3), "   ");
}

TEST(BoundedText, AsCStringEndsEvenAFullTextWithNul) {
  // Twelve characters fill the capacity exactly, so the NUL needs the thirteenth place that
  // CString adds.
  const BoundedText<12> full("UL_BLANK.DBF");
  ASSERT_EQ(full.size(), 12u);
  EXPECT_STREQ(AsCString(full).chars, "UL_BLANK.DBF");
  EXPECT_STREQ(AsCString(BoundedText<12>()).chars, "");
}

TEST(BoundedText, FullCapacityOf255) {
  Text255 t;
  // The length is held in one byte, so it would wrap to 0 at 256 if the last 45 appends were not
  // dropped.
  for (int i = 0; i < 300; ++i) t.Append('x');
  EXPECT_EQ(t.size(), 255u);
}

}  // namespace
}  // namespace tallyvane
