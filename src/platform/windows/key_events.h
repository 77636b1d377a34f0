// Turns the console's key events into the key codes of a PC keyboard, the
// same codes the terminal decoder gives for the same keys: a character key
// gives its code page 437 code, a key without a character (arrows, Home,
// End, PgUp, PgDn, Ins, Del, F1 to F12, Shift-Tab) gives 0 followed by its
// scan code, whatever Shift, Ctrl or Alt are held with it. Esc is known by
// its virtual-key code, since some consoles give it no character. A key
// with a character pressed with Alt (and not with Ctrl, which AltGr is) is
// the PC's Alt key: 0 and then its Alt scan code.
//
// Pure: the console event is copied into a record of this file's own, so
// that the decoding can be tested without a console.
#ifndef TALLYVANE_PLATFORM_WINDOWS_KEY_EVENTS_H_
#define TALLYVANE_PLATFORM_WINDOWS_KEY_EVENTS_H_

#include <cstddef>
#include <cstdint>

namespace platform::windows {

// The fields of a KEY_EVENT_RECORD.
struct KeyEvent {
  bool key_down = true;
  std::uint16_t repeat_count = 1;
  std::uint16_t virtual_key = 0;    // VK_...
  std::uint16_t scan_code = 0;      // the PC keyboard's make code
  std::uint16_t character = 0;      // UTF-16; 0 when the key gives none
  std::uint32_t control_state = 0;  // ..._PRESSED bits
};

// At most two codes per press.
inline constexpr std::size_t kMaxCodesPerPress = 2;

struct KeyCodes {
  std::uint8_t codes[kMaxCodesPerPress] = {};
  std::size_t count = 0;  // 0: the event is no key press (a release, Shift alone ...)
};

// The codes one press of the event's key gives (the caller repeats them
// repeat_count times).
KeyCodes DecodeKeyEvent(const KeyEvent& event);

// The code page 437 code of a UTF-16 character, or -1 when it has none.
int Cp437CodeOf(std::uint16_t character);

// The UTF-16 character of the glyph the PC shows for a code (every glyph is
// in the Basic Multilingual Plane): the inverse of Cp437CodeOf.
std::uint16_t Cp437Utf16(std::uint8_t code);

}  // namespace platform::windows

#endif  // TALLYVANE_PLATFORM_WINDOWS_KEY_EVENTS_H_
