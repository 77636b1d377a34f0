// Turns the 80x25 text page (character, attribute per cell) into the bytes
// that show it on an ANSI terminal, and into plain text for a log.
//
// A frame draws only the cells that differ from the copy of what the
// terminal already shows, moves the cursor to where the page's cursor is and
// shows or hides it. Nothing is ever written outside the terminal's window:
// a window smaller than the page shows a clipped picture, never a wrapped or
// scrolled one, and autowrap is off while a frame is drawn. Every frame ends
// with the colours reset and autowrap on, so that whatever else reaches the
// terminal between frames looks normal.
//
// Pure functions over fixed records: no allocation, no output of their own.
#ifndef TALLYVANE_PLATFORM_SCREEN_RENDERER_H_
#define TALLYVANE_PLATFORM_SCREEN_RENDERER_H_

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace platform {

// What puts a terminal back as it was before the first frame: colours reset,
// autowrap on, the cursor shown.
inline constexpr char kTerminalReset[] = "\x1b[0m\x1b[?7h\x1b[?25h";

// Room for the worst frame: a cursor move, a colour change and a three-byte
// glyph for every cell, plus the frame's own opening and closing sequences.
inline constexpr std::size_t kWorstCellBytes = 8 + 12 + 3;
inline constexpr std::size_t kRenderBufferSize =
    kScreenColumns * kScreenRows * kWorstCellBytes + 256;

struct RenderBuffer {
  char bytes[kRenderBufferSize];
  std::size_t size = 0;
};

// The cursor in page coordinates, counted from 1.
struct CursorState {
  int column = 1;
  int row = 1;
  bool visible = true;
  bool operator==(const CursorState&) const = default;
};

// How the page meets the terminal window.
struct ScreenView {
  int columns = kScreenColumns;  // the window's size
  int rows = kScreenRows;
  int first_row =
      0;             // page rows above the window (the window's row 1 shows page row first_row + 1)
  bool utf8 = true;  // glyphs in UTF-8, else ASCII look-alikes
  bool operator==(const ScreenView&) const = default;
};

// What the terminal shows now. A frame with `valid` false clears the
// terminal and paints every visible cell.
struct DrawnScreen {
  std::uint8_t cells[kScreenPageBytes] = {};
  CursorState cursor;
  ScreenView view;
  bool valid = false;
};

// Appends the frame that brings the terminal from `drawn` to `page` with
// `cursor` in `view`, and updates `drawn`. A change of view repaints
// everything. Appends nothing when nothing visible changed. Any view is
// accepted: a size below 0 counts as 0, and a first_row outside 0 to 25 as
// the nearer of the two, so no cell outside the page is ever read.
void RenderFrame(const std::uint8_t* page, const CursorState& cursor, const ScreenView& view,
                 DrawnScreen& drawn, RenderBuffer& out);

// The first_row that keeps the cursor's row on the window's last row when
// the window is shorter than that row, so that the lines above the cursor
// stay on screen after the program ends; 0 otherwise. A window too short to
// show `message_row` (from 1; 0 for none) that way shows it on its first row
// instead, however few rows it has.
int EndOfRunFirstRow(int window_rows, int cursor_row, int message_row);

// Where the last frame leaves the cursor: where the page has it, or, when
// that row lies below the window, at column 1 of the window's last row, so
// that whatever is written next starts below the message.
CursorState EndOfRunCursor(const CursorState& cursor, int window_rows, int first_row);

// Appends the page as plain text, one line per row ending in '\n', without
// trailing blanks and without the trailing empty rows: glyphs in UTF-8 when
// `utf8`, else the ASCII look-alikes the live screen uses too.
void RenderPlainPicture(const std::uint8_t* page, bool utf8, RenderBuffer& out);

// Appends the SGR sequence for a PC attribute byte: bits 0-3 the
// foreground, bits 4-7 the background, the bright ones as 90-97 / 100-107.
void AppendColours(std::uint8_t attribute, RenderBuffer& out);

}  // namespace platform

#endif  // TALLYVANE_PLATFORM_SCREEN_RENDERER_H_
