#include "platform/windows/key_events.h"

#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/key_decoder.h"

namespace platform::windows {
namespace {

std::vector<int> Codes(const KeyEvent& event) {
  const KeyCodes codes = DecodeKeyEvent(event);
  return std::vector<int>(codes.codes, codes.codes + codes.count);
}

// The codes the terminal decoder gives for the bytes a terminal sends.
std::vector<int> TerminalCodes(const std::string& bytes) {
  KeyDecoder decoder;
  for (char b : bytes) FeedKeyByte(decoder, static_cast<std::uint8_t>(b));
  ResolveLoneEscape(decoder);
  std::vector<int> codes;
  while (KeyWaiting(decoder)) codes.push_back(TakeKey(decoder));
  return codes;
}

KeyEvent Press(std::uint16_t vk, std::uint16_t scan, std::uint16_t character,
               std::uint32_t state = 0) {
  KeyEvent event;
  event.virtual_key = vk;
  event.scan_code = scan;
  event.character = character;
  event.control_state = state;
  return event;
}

// Each key as the console reports it and as a terminal sends it: both
// keyboards must give the same codes.
TEST(KeyEvents, EveryKeyGivesTheCodesOfTheTerminalKeyboard) {
  struct Case {
    const char* label;
    KeyEvent event;
    std::string terminal_bytes;
  };
  const Case cases[] = {
      // Some consoles (Wine's) give Esc no character: it is known by its key.
      {"Esc without a character", Press(VK_ESCAPE, 0x01, 0), "\x1b"},
      {"Esc with its character", Press(VK_ESCAPE, 0x01, 27), "\x1b"},
      {"Ctrl-C with processed input off", Press('C', 0x2E, 3, LEFT_CTRL_PRESSED), "\x03"},
      {"a letter", Press('X', 0x2D, 'x'), "x"},
      {"a capital", Press('X', 0x2D, 'X', SHIFT_PRESSED), "X"},
      {"Enter", Press(VK_RETURN, 0x1C, '\r'), "\r"},
      {"Enter without a character", Press(VK_RETURN, 0x1C, 0), "\r"},
      {"Backspace", Press(VK_BACK, 0x0E, 8), "\x7f"},
      {"Tab", Press(VK_TAB, 0x0F, '\t'), "\t"},
      {"Shift-Tab", Press(VK_TAB, 0x0F, '\t', SHIFT_PRESSED), "\x1b[Z"},
      {"Up", Press(VK_UP, 0x48, 0), "\x1b[A"},
      {"Down", Press(VK_DOWN, 0x50, 0), "\x1b[B"},
      {"Right", Press(VK_RIGHT, 0x4D, 0), "\x1b[C"},
      {"Left", Press(VK_LEFT, 0x4B, 0), "\x1b[D"},
      {"Ctrl-Up ignores Ctrl", Press(VK_UP, 0x48, 0, LEFT_CTRL_PRESSED), "\x1b[1;5A"},
      {"Home", Press(VK_HOME, 0x47, 0), "\x1b[H"},
      {"End", Press(VK_END, 0x4F, 0), "\x1b[F"},
      {"PgUp", Press(VK_PRIOR, 0x49, 0), "\x1b[5~"},
      {"PgDn", Press(VK_NEXT, 0x51, 0), "\x1b[6~"},
      {"Ins", Press(VK_INSERT, 0x52, 0), "\x1b[2~"},
      {"Del", Press(VK_DELETE, 0x53, 0), "\x1b[3~"},
      {"F1", Press(VK_F1, 0x3B, 0), "\x1bOP"},
      {"F5", Press(VK_F5, 0x3F, 0), "\x1b[15~"},
      {"F10", Press(VK_F10, 0x44, 0), "\x1b[21~"},
      {"F11", Press(VK_F11, 0x57, 0), "\x1b[23~"},
      {"F12", Press(VK_F12, 0x58, 0), "\x1b[24~"},
      {"Ctrl-2", Press('2', 0x03, 0, RIGHT_CTRL_PRESSED), std::string(1, '\0')},
      {"a code page 437 letter", Press(0xDE, 0x28, 0x00E4), "\x84"},
      {"a box character", Press(0, 0, 0x2554), "\xc9"},
      {"the no-break space", Press(VK_SPACE, 0x39, 0x00A0), "\xff"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Codes(c.event), TerminalCodes(c.terminal_bytes)) << c.label;
  }
}

// A terminal sends Alt and a key as ESC and what the key sends alone.
TEST(KeyEvents, AltKeysGiveTheCodesOfTheTerminalsAltKeys) {
  struct Case {
    const char* label;
    KeyEvent event;
    std::string terminal_bytes;
  };
  const Case cases[] = {
      {"Alt-X", Press('X', 0x2D, 'x', LEFT_ALT_PRESSED), "\x1bx"},
      {"Alt-Shift-A", Press('A', 0x1E, 'A', RIGHT_ALT_PRESSED | SHIFT_PRESSED),
       "\x1b"
       "A"},
      {"Alt-Q", Press('Q', 0x10, 'q', LEFT_ALT_PRESSED), "\x1bq"},
      {"Alt-M", Press('M', 0x32, 'm', LEFT_ALT_PRESSED), "\x1bm"},
      {"Alt-1", Press('1', 0x02, '1', LEFT_ALT_PRESSED),
       "\x1b"
       "1"},
      {"Alt-Shift-1", Press('1', 0x02, '!', LEFT_ALT_PRESSED | SHIFT_PRESSED), "\x1b!"},
      {"Alt-9", Press('9', 0x0A, '9', LEFT_ALT_PRESSED),
       "\x1b"
       "9"},
      {"Alt-0", Press('0', 0x0B, '0', LEFT_ALT_PRESSED),
       "\x1b"
       "0"},
      {"Alt-minus", Press(VK_OEM_MINUS, 0x0C, '-', LEFT_ALT_PRESSED), "\x1b-"},
      {"Alt-equals", Press(VK_OEM_PLUS, 0x0D, '=', LEFT_ALT_PRESSED), "\x1b="},
      {"Alt-semicolon", Press(VK_OEM_1, 0x27, ';', LEFT_ALT_PRESSED), "\x1b;"},
      {"Alt-slash", Press(VK_OEM_2, 0x35, '/', LEFT_ALT_PRESSED), "\x1b/"},
      {"Alt-Enter", Press(VK_RETURN, 0x1C, '\r', LEFT_ALT_PRESSED), "\x1b\r"},
      {"Alt-Backspace", Press(VK_BACK, 0x0E, 8, LEFT_ALT_PRESSED), "\x1b\x7f"},
      {"Alt-Space is the space", Press(VK_SPACE, 0x39, ' ', LEFT_ALT_PRESSED), "\x1b "},
      // Alt does not change the keys without a character, as on the terminal.
      {"Alt-Up", Press(VK_UP, 0x48, 0, LEFT_ALT_PRESSED), "\x1b[1;3A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Codes(c.event), TerminalCodes(c.terminal_bytes)) << c.label;
  }
}

TEST(KeyEvents, AltGrTypesCharactersAndAltEscIsEsc) {
  // AltGr is Ctrl and Alt at once: it types characters, as on European layouts.
  EXPECT_EQ(Codes(Press('Q', 0x10, '@', LEFT_CTRL_PRESSED | RIGHT_ALT_PRESSED)),
            std::vector<int>({'@'}));
  EXPECT_EQ(Codes(Press(VK_ESCAPE, 0x01, 0, LEFT_ALT_PRESSED)), std::vector<int>({27}));
}

TEST(KeyEvents, ReleasesModifiersAndForeignCharactersGiveNothing) {
  KeyEvent release = Press('X', 0x2D, 'x');
  release.key_down = false;
  const KeyEvent cases[] = {
      release, Press(VK_SHIFT, 0x2A, 0, SHIFT_PRESSED),
      Press(VK_CONTROL, 0x1D, 0, LEFT_CTRL_PRESSED), Press(VK_MENU, 0x38, 0, LEFT_ALT_PRESSED),
      Press(VK_CAPITAL, 0x3A, 0),
      // Ctrl-Break is the break, which the control handler takes.
      Press(VK_CANCEL, 0x46, 3, LEFT_CTRL_PRESSED),
      Press(0, 0, 0x20AC),  // the euro sign: no code page 437 code
  };
  for (const KeyEvent& event : cases) {
    EXPECT_TRUE(Codes(event).empty()) << "key " << event.virtual_key;
  }
}

TEST(KeyEvents, AltAndNumberPadTypesItsCharacterAsAltIsLetGo) {
  KeyEvent release = Press(VK_MENU, 0x38, 0x00E9);  // Alt, 1, 3, 0: e acute
  release.key_down = false;
  EXPECT_EQ(Codes(release), std::vector<int>({0x82}));
}

TEST(KeyEvents, Cp437CodesOfUnicodeCharacters) {
  EXPECT_EQ(Cp437CodeOf('A'), 'A');
  EXPECT_EQ(Cp437CodeOf(0x00C7), 0x80);  // C cedilla, the first code above ASCII
  EXPECT_EQ(Cp437CodeOf(0x2588), 0xDB);  // full block
  EXPECT_EQ(Cp437CodeOf(0x00A0), 0xFF);
  EXPECT_EQ(Cp437CodeOf(0x263A), -1);  // the smiley is code 1 only on screen
  EXPECT_EQ(Cp437CodeOf(0x00C0), -1);  // A grave: not in code page 437
  // Every code above ASCII comes back from its glyph, as the screen shows it.
  for (int code = 0x80; code <= 0xFF; ++code) {
    EXPECT_EQ(Cp437CodeOf(Cp437Utf16(static_cast<std::uint8_t>(code))), code) << code;
  }
}

}  // namespace
}  // namespace platform::windows
