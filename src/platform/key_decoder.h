// Turns the bytes a terminal sends for key presses into the key codes of a
// PC keyboard: a character key gives its code, a key without a character
// (arrows, Home, End, PgUp, PgDn, Ins, Del, F1 to F12, the Alt keys) gives 0
// followed by its scan code.
//
// Terminals send those keys as escape sequences: CSI (ESC [ ...), with or
// without modifier parameters (ESC [1;5A), the ESC [n~ forms, SS3 (ESC O P)
// and the Linux console's ESC [[A. An escape sequence that names no known
// key is swallowed whole.
//
// Alt and a key arrive as ESC followed at once by what the key sends alone.
// ESC and a printable character, Enter or Backspace is that Alt key, which
// on the PC is a key without a character: 0 and the Alt key's scan code. ESC
// followed by any other byte is the Esc key, then that byte. ESC [ and ESC O
// always start a sequence, so Alt+[ and Alt+Shift+O cannot be told from one.
// Whether a lone ESC is the Esc key or the start of an Alt key or a sequence
// still on its way cannot be told from the bytes alone: the caller waits a
// moment and then calls ResolveLoneEscape.
//
// No allocation: the decoder is a fixed record the caller owns.
#ifndef TALLYVANE_PLATFORM_KEY_DECODER_H_
#define TALLYVANE_PLATFORM_KEY_DECODER_H_

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace platform {

// Key codes of the PC keyboard besides those of platform.h.
inline constexpr std::uint8_t kKeyBackspace = 8;

// Second codes (scan codes) of the keys without a character.
inline constexpr std::uint8_t kScanCtrl2 = 3;  // Ctrl-2 / Ctrl-@, the terminal's NUL
inline constexpr std::uint8_t kScanAltBackspace = 14;
inline constexpr std::uint8_t kScanShiftTab = 15;
inline constexpr std::uint8_t kScanAltEnter = 28;
inline constexpr std::uint8_t kScanF1 = 59;  // F1 to F10 are 59 to 68
inline constexpr std::uint8_t kScanHome = 71;
inline constexpr std::uint8_t kScanUp = 72;
inline constexpr std::uint8_t kScanPageUp = 73;
inline constexpr std::uint8_t kScanLeft = 75;
inline constexpr std::uint8_t kScanRight = 77;
inline constexpr std::uint8_t kScanEnd = 79;
inline constexpr std::uint8_t kScanDown = 80;
inline constexpr std::uint8_t kScanPageDown = 81;
inline constexpr std::uint8_t kScanInsert = 82;
inline constexpr std::uint8_t kScanDelete = 83;
inline constexpr std::uint8_t kScanF11 = 133;
inline constexpr std::uint8_t kScanF12 = 134;
// The Alt keys, after 0, have the PC's scan codes: Alt+Q to Alt+P 16 to 25,
// Alt+A to Alt+L 30 to 38, Alt+Z to Alt+M 44 to 50, Alt+1 to Alt+0 120 to 129,
// Alt+- 130, Alt+= 131, and the other punctuation keys their key's own scan
// code ([ 26, ] 27, ; 39, ' 40, ` 41, \ 43, , 51, . 52, / 53), as do Alt+Enter
// and Alt+Backspace (above).

inline constexpr std::size_t kKeyQueueSize = 64;       // key codes decoded and not yet taken
inline constexpr std::size_t kMaxSequenceLength = 16;  // longest escape sequence kept in full

// Key codes decoded and not yet taken, oldest first, as a ring: the PC
// keyboard's type-ahead buffer, which every host's keyboard fills.
struct KeyQueue {
  std::uint8_t codes[kKeyQueueSize] = {};
  std::size_t head = 0;
  std::size_t count = 0;
};

// Adds a code at the end; a code beyond the queue's room is lost.
void PushKey(KeyQueue& queue, std::uint8_t code);
// The oldest code, taken out; 0 when the queue is empty.
std::uint8_t TakeKey(KeyQueue& queue);
// How many more key codes the queue can hold.
std::size_t KeyRoom(const KeyQueue& queue);

struct KeyDecoder {
  // The escape sequence received so far, its ESC included; empty when none.
  std::uint8_t sequence[kMaxSequenceLength] = {};
  std::size_t sequence_length = 0;
  KeyQueue keys;  // what the bytes decoded to
};

// Takes one byte from the terminal. Codes beyond the queue's room are lost;
// callers feed no more bytes than ByteRoom() allows, or use FeedKeyBytes.
void FeedKeyByte(KeyDecoder& decoder, std::uint8_t byte);

// How many more bytes may be fed now without losing a code, whatever they
// decode to.
std::size_t ByteRoom(const KeyDecoder& decoder);

// Feeds bytes while ByteRoom allows; returns how many were taken (the rest
// stay with the caller).
std::size_t FeedKeyBytes(KeyDecoder& decoder, const std::uint8_t* bytes, std::size_t count);

// True when the last byte fed was an ESC that nothing has followed yet.
// Inline, with KeyWaiting, as the record loop asks both twice a record.
inline bool EscapeIsPending(const KeyDecoder& decoder) { return decoder.sequence_length == 1; }

// No more bytes came after a pending ESC: it was the Esc key.
void ResolveLoneEscape(KeyDecoder& decoder);

inline bool KeyWaiting(const KeyDecoder& decoder) { return decoder.keys.count > 0; }
// REQUIRES: KeyWaiting(decoder).
std::uint8_t TakeKey(KeyDecoder& decoder);
// How many more key codes the queue can hold.
std::size_t KeyRoom(const KeyDecoder& decoder);

}  // namespace platform

#endif  // TALLYVANE_PLATFORM_KEY_DECODER_H_
