// The characters of code page 437, the PC's own character set, as the
// terminal can show them: Unicode in UTF-8 where the terminal speaks UTF-8,
// a printable ASCII look-alike where it does not.
//
// Every one of the 256 codes has a glyph. Code 0 shows as a blank, the
// control codes 1 to 31 and 127 show as the pictures the PC's character
// generator draws for them (smileys, card suits, arrows).
#ifndef TALLYVANE_PLATFORM_CP437_H_
#define TALLYVANE_PLATFORM_CP437_H_

#include <cstdint>

namespace platform {

// The UTF-8 bytes of the glyph for `code`, NUL-terminated, one to three bytes.
const char* Cp437Glyph(std::uint8_t code);

// A printable ASCII character that looks like the glyph for `code`: box
// corners and junctions '+', horizontal lines '-' or '=', vertical lines
// '|', shades and blocks '#', accented letters their base letter.
char Cp437LookAlike(std::uint8_t code);

}  // namespace platform

#endif  // TALLYVANE_PLATFORM_CP437_H_
