/*
 * Holds the code page 437 tables to expected values in three ways. The first test compares chosen
 * codes with hand-written glyphs and look-alikes. The second walks the whole code range and checks
 * form only: UTF-8 shape and printable bounds. The third pins printable ASCII to itself in both
 * tables.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace platform {
namespace {

struct GlyphCase {
  std::uint8_t code;
  const char* utf8;
  char look_alike;
};

TEST(Cp437, GlyphsAndLookAlikes) {
  // clang-format off
  const GlyphCase cases[] = {
      {0x00, " ", ' '},        // an untouched cell is a blank, never a NUL
      {0x20, " ", ' '},
      {'A', "A", 'A'},
      {'~', "~", '~'},
      {0x01, "☺", 'o'},
      {0x7F, "⌂", '^'},
      {0xB3, "│", '|'},
      {0xBA, "║", '|'},
      {0xC4, "─", '-'},
      {0xCD, "═", '='},
      {0xDA, "┌", '+'},
      {0xBF, "┐", '+'},
      {0xC0, "└", '+'},
      {0xD9, "┘", '+'},
      {0xC9, "╔", '+'},
      {0xBB, "╗", '+'},
      {0xC8, "╚", '+'},
      {0xBC, "╝", '+'},
      {0xB6, "╢", '+'},
      {0xC7, "╟", '+'},
      {0xD6, "╓", '+'},
      {0xBE, "╛", '+'},
      {0xB0, "░", '#'},
      {0xDB, "█", '#'},
      {0x82, "é", 'e'},
      {0x9A, "Ü", 'U'},
      {0xE1, "ß", 'b'},
      {0xFF, "\u00A0", ' '},
  };
  // clang-format on
  for (const GlyphCase& c : cases) {
    // The cast makes a failure show the code as a number, since a std::uint8_t would print as a
    // character.
    SCOPED_TRACE(static_cast<int>(c.code));
    EXPECT_STREQ(Cp437Glyph(c.code), c.utf8);
    EXPECT_EQ(Cp437LookAlike(c.code), c.look_alike);
  }
}

// Every glyph is one well-formed UTF-8 character, and every look-alike is
// printable ASCII, so nothing the page holds can upset the terminal.
TEST(Cp437, EveryCodeGivesOneCharacter) {
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const std::string glyph = Cp437Glyph(static_cast<std::uint8_t>(code));
    ASSERT_FALSE(glyph.empty());
    const auto lead = static_cast<unsigned char>(glyph[0]);
    // The lead byte tells the length: "é" starts with C3h and takes two bytes, "☺" starts with E2h
    // and takes three.
    const std::size_t expected_length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    ASSERT_EQ(glyph.size(), expected_length);
    for (std::size_t i = 1; i < glyph.size(); ++i) {
      EXPECT_EQ(static_cast<unsigned char>(glyph[i]) & 0xC0, 0x80);
    }
    if (lead < 0x80) {
      EXPECT_GE(lead, 0x20);  // no control bytes
    }
    const char look_alike = Cp437LookAlike(static_cast<std::uint8_t>(code));
    // Where char is signed, a byte above 7Fh is negative and fails here; where it is unsigned, it
    // fails the upper bound.
    EXPECT_GE(look_alike, 0x20);
    EXPECT_LE(look_alike, 0x7E);
  }
}

TEST(Cp437, PrintableAsciiIsItself) {
  // Stops short of 7Fh, which has a picture of its own.
  for (int code = 0x20; code < 0x7F; ++code) {
    const char expected[2] = {static_cast<char>(code), '\0'};
    EXPECT_STREQ(Cp437Glyph(static_cast<std::uint8_t>(code)), expected);
    EXPECT_EQ(Cp437LookAlike(static_cast<std::uint8_t>(code)), static_cast<char>(code));
  }
}

}  // namespace
}  // namespace platform
