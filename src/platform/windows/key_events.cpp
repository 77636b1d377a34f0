#include "platform/windows/key_events.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/cp437.h"
#include "platform/key_decoder.h"

namespace platform::windows {
namespace {

constexpr std::uint16_t kFirstNonAscii = 0x80;
constexpr std::uint8_t kAltDigitOne = 120;  // Alt-1 to Alt-9 are 120 to 128, Alt-0 is 129
constexpr std::uint8_t kAltDigitZero = 129;
constexpr std::uint8_t kAltMinus = 130;
constexpr std::uint8_t kAltEquals = 131;
constexpr std::uint32_t kAlt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
constexpr std::uint32_t kCtrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;

struct VirtualKeyRow {
  std::uint16_t virtual_key;
  std::uint8_t scan;
};

// Keys without a character, by virtual-key code: the PC's extended codes,
// F11 and F12 as the enhanced keyboard's BIOS gives them.
// clang-format off
constexpr VirtualKeyRow kExtendedKeys[] = {
    {VK_UP, kScanUp},          {VK_DOWN, kScanDown},       {VK_LEFT, kScanLeft},
    {VK_RIGHT, kScanRight},    {VK_HOME, kScanHome},       {VK_END, kScanEnd},
    {VK_PRIOR, kScanPageUp},   {VK_NEXT, kScanPageDown},   {VK_INSERT, kScanInsert},
    {VK_DELETE, kScanDelete},
    {VK_F1, kScanF1},          {VK_F2, kScanF1 + 1},       {VK_F3, kScanF1 + 2},
    {VK_F4, kScanF1 + 3},      {VK_F5, kScanF1 + 4},       {VK_F6, kScanF1 + 5},
    {VK_F7, kScanF1 + 6},      {VK_F8, kScanF1 + 7},       {VK_F9, kScanF1 + 8},
    {VK_F10, kScanF1 + 9},     {VK_F11, kScanF11},         {VK_F12, kScanF12},
};

// Keys whose character some consoles leave out.
constexpr VirtualKeyRow kControlCharacterKeys[] = {
    {VK_ESCAPE, kKeyEscape}, {VK_RETURN, '\r'}, {VK_BACK, kKeyBackspace}, {VK_TAB, '\t'},
};
// clang-format on

template <std::size_t N>
std::uint8_t Lookup(const VirtualKeyRow (&table)[N], std::uint16_t virtual_key) {
  for (const VirtualKeyRow& row : table) {
    if (row.virtual_key == virtual_key) return row.scan;
  }
  return 0;
}

KeyCodes One(std::uint8_t code) {
  KeyCodes out;
  out.codes[0] = code;
  out.count = 1;
  return out;
}

KeyCodes Extended(std::uint8_t scan) {
  KeyCodes out;
  out.codes[0] = kKeyExtended;
  out.codes[1] = scan;
  out.count = 2;
  return out;
}

// The PC's Alt code of the key: its own scan code, but for the digit row.
std::uint8_t AltScanOf(const KeyEvent& event) {
  const std::uint16_t vk = event.virtual_key;
  if (vk == '0') return kAltDigitZero;
  if (vk >= '1' && vk <= '9') return static_cast<std::uint8_t>(kAltDigitOne + (vk - '1'));
  if (vk == VK_OEM_MINUS) return kAltMinus;
  if (vk == VK_OEM_PLUS) return kAltEquals;
  return static_cast<std::uint8_t>(event.scan_code);
}

}  // namespace

std::uint16_t Cp437Utf16(std::uint8_t code) {
  const auto* b = reinterpret_cast<const unsigned char*>(Cp437Glyph(code));
  if (b[0] < 0x80) return b[0];
  if (b[0] < 0xE0) return static_cast<std::uint16_t>(((b[0] & 0x1F) << 6) | (b[1] & 0x3F));
  return static_cast<std::uint16_t>(((b[0] & 0x0F) << 12) | ((b[1] & 0x3F) << 6) | (b[2] & 0x3F));
}

int Cp437CodeOf(std::uint16_t character) {
  if (character < kFirstNonAscii) return character;
  for (int code = kFirstNonAscii; code <= 0xFF; ++code) {
    if (Cp437Utf16(static_cast<std::uint8_t>(code)) == character) return code;
  }
  return -1;
}

KeyCodes DecodeKeyEvent(const KeyEvent& event) {
  const std::uint16_t vk = event.virtual_key;
  if (!event.key_down) {
    // A character typed as Alt and digits on the number pad arrives as Alt
    // is let go.
    if (vk == VK_MENU && event.character != 0) {
      const int code = Cp437CodeOf(event.character);
      if (code >= 0) return One(static_cast<std::uint8_t>(code));
    }
    return KeyCodes();
  }
  // Ctrl-Break is the break, handled as such; it is no key.
  if (vk == VK_CANCEL) return KeyCodes();
  if (const std::uint8_t scan = Lookup(kExtendedKeys, vk)) return Extended(scan);
  const bool alt = (event.control_state & kAlt) != 0 && (event.control_state & kCtrl) == 0;
  const bool shift = (event.control_state & SHIFT_PRESSED) != 0;
  if (vk == VK_TAB && shift && !alt) return Extended(kScanShiftTab);

  int code = -1;
  if (const std::uint8_t control = Lookup(kControlCharacterKeys, vk)) {
    code = control;
  } else if (event.character != 0) {
    code = Cp437CodeOf(event.character);
  } else if (vk == '2' && (event.control_state & kCtrl) != 0) {
    return Extended(kScanCtrl2);  // Ctrl-2, the NUL key
  }
  if (code < 0) return KeyCodes();  // Shift alone, a lock key, a character the PC lacks
  // Alt+Space has a character on the PC: the space. Alt+Esc is Esc.
  if (alt && vk != VK_ESCAPE && vk != VK_SPACE && event.scan_code != 0) {
    return Extended(AltScanOf(event));
  }
  return One(static_cast<std::uint8_t>(code));
}

}  // namespace platform::windows
