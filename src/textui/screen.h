// The text screen primitives: colour attributes, direct writes of text into
// the 80x25 screen page, centred text, framed boxes, the adapter detection
// and the cursor.
//
// A write stores straight into screen memory: it neither moves the cursor
// nor uses the console's colours. No operation checks its positions against
// the page beyond one rule: a cell that would lie outside the 4,000-byte page
// is never written. A text that passes column 80 goes on at column 1 of the
// next row.
#ifndef TALLYVANE_TEXTUI_SCREEN_H_
#define TALLYVANE_TEXTUI_SCREEN_H_

#include <cstddef>
#include <cstdint>

#include "textui/bounded_text.h"

namespace tallyvane {

// Where the screen page lies and whether stores must wait for the CGA
// retrace. Set once by DetectVideo.
struct VideoStateRecord {
  std::uint16_t screen_segment = 0xB800;
  bool snow_check = false;
};
extern VideoStateRecord VideoState;

// Frame styles for DrawBox: 0 blanks, 1 single lines, 2 double lines,
// 3 double verticals with single horizontals, 4 single verticals with double
// horizontals; any other value draws its low byte in every frame cell.
using BoxStyle = std::uint16_t;

// (background << 4) | foreground, in 8 bits; neither value is masked.
constexpr std::uint8_t TextAttr(std::uint8_t foreground, std::uint8_t background) {
  return static_cast<std::uint8_t>((background << 4) | foreground);
}

// `count` copies of `c`; a count of 0 gives the empty text, one above 80 a
// single character.
BoundedText<80> Replicate(std::uint8_t count, char c);

// Stores each character of `text` with `attribute` into consecutive cells
// from (column, row), waiting for the retrace when the snow check is on.
void WriteCells(std::uint8_t column, std::uint8_t row, std::uint8_t attribute, const Text255& text);
// The same for the `count` characters at `chars`.
void WriteCells(std::uint8_t column, std::uint8_t row, std::uint8_t attribute, const char* chars,
                std::size_t count);

// Writes the first 80 characters of `text` at (column, row).
void WriteAt(std::uint8_t column, std::uint8_t row, std::uint8_t foreground,
             std::uint8_t background, const Text255& text);

// Writes the first 80 characters of `text` on `row`, starting at column
// 40 - length / 2.
void WriteCentered(std::uint8_t row, std::uint8_t foreground, std::uint8_t background,
                   const Text255& text);

// Draws the frame from (left, top) to (right, bottom); the inside stays as it was.
void DrawBox(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
             std::uint8_t foreground, std::uint8_t background, BoxStyle style);

// Finds the screen segment and whether the snow check is needed, from the
// video BIOS. Never sets a video mode and cannot fail.
void DetectVideo();

// The toolkit's start-up: resets the mouse driver when one is installed,
// then DetectVideo.
void StartToolkit();

void MoveCursor(std::uint8_t column, std::uint8_t row);
void SetCursorShape(std::uint8_t start_line, std::uint8_t end_line);
void CursorNormal();  // lines 12-13 on a monochrome screen, 6-7 otherwise
void CursorHidden();  // start line 14, end line 0

}  // namespace tallyvane

#endif  // TALLYVANE_TEXTUI_SCREEN_H_
