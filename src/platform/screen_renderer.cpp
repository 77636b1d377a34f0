/*
 * Compares the text page with a copy of what the terminal last received and appends escape
 * sequences and glyphs for the difference to the caller's buffer. The copy is updated as the bytes
 * are composed, not when they are written, so a caller must output each frame, in order, or mark
 * the copy invalid. Two helpers pick the window position and cursor for the final frame, and a
 * separate path turns the page into plain text without using the copy.
 */
#include "platform/screen_renderer.h"

#include <cstring>

#include "platform/cp437.h"
#include "platform/decimal.h"

namespace platform {
namespace {

constexpr int kRowBytes = kScreenColumns * kBytesPerCell;
constexpr std::uint8_t kBlank = ' ';
constexpr std::uint8_t kForegroundMask = 0x0F;
constexpr int kBackgroundShift = 4;
constexpr std::uint8_t kBrightBit = 0x08;
constexpr std::uint8_t kBaseColourMask = 0x07;
constexpr int kSgrForeground = 30;
constexpr int kSgrBrightForeground = 90;
constexpr int kSgrBackground = 40;
constexpr int kSgrBrightBackground = 100;
// SGR numbers colours red-green-blue as bits 0-1-2, the PC blue-green-red.
constexpr int kSgrOfPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr const char kHideCursor[] = "\x1b[?25l";
constexpr const char kShowCursor[] = "\x1b[?25h";
constexpr const char kAutowrapOff[] = "\x1b[?7l";
constexpr const char kAutowrapOn[] = "\x1b[?7h";
constexpr const char kResetColours[] = "\x1b[0m";
constexpr const char kClearAll[] = "\x1b[2J";

void Append(RenderBuffer& out, const char* bytes, std::size_t count) {
  // Bytes that do not fit are dropped without notice, even in the middle of a sequence. Since size
  // never grows past the limit here, the unsigned subtraction does not wrap.
  if (count > kRenderBufferSize - out.size) count = kRenderBufferSize - out.size;
  std::memcpy(out.bytes + out.size, bytes, count);
  out.size += count;
}

void Append(RenderBuffer& out, const char* text) { Append(out, text, std::strlen(text)); }

void AppendNumber(RenderBuffer& out, int value) {
  char digits[kMaxDecimalLength];
  // The digits are placed so that they end at the end of the array, hence the text starts length
  // bytes before it.
  const std::size_t length = FormatDecimal(value, digits + kMaxDecimalLength);
  Append(out, digits + kMaxDecimalLength - length, length);
}

void AppendMoveTo(RenderBuffer& out, int window_row, int window_column) {
  Append(out, "\x1b[");
  AppendNumber(out, window_row);
  Append(out, ";");
  AppendNumber(out, window_column);
  Append(out, "H");
}

void AppendGlyph(RenderBuffer& out, std::uint8_t code, bool utf8) {
  if (utf8) {
    Append(out, Cp437Glyph(code));
  } else {
    const char look_alike = Cp437LookAlike(code);
    Append(out, &look_alike, 1);
  }
}

int Smaller(int a, int b) { return a < b ? a : b; }

int Clamped(int value, int low, int high) {
  return value < low ? low : value > high ? high : value;
}

// The view as far as the page can fill it. The program only ever makes sane
// views, but any other is narrowed here rather than trusted: a negative
// size draws nothing, and a first_row outside 0 to 25 would read cells
// before or after the page.
ScreenView Reachable(const ScreenView& view) {
  ScreenView reachable = view;
  reachable.columns = Clamped(view.columns, 0, kScreenColumns);
  reachable.rows = Clamped(view.rows, 0, kScreenRows);
  reachable.first_row = Clamped(view.first_row, 0, kScreenRows);
  return reachable;
}

// `view` is Reachable: the subtraction cannot overflow once the cursor is
// known to be on the page.
bool CursorInView(const CursorState& cursor, const ScreenView& view) {
  if (cursor.row < 1 || cursor.row > kScreenRows) return false;
  const int window_row = cursor.row - view.first_row;
  return window_row >= 1 && window_row <= view.rows && cursor.column >= 1 &&
         cursor.column <= view.columns;
}

}  // namespace

void AppendColours(std::uint8_t attribute, RenderBuffer& out) {
  const std::uint8_t foreground = attribute & kForegroundMask;
  const std::uint8_t background = static_cast<std::uint8_t>(attribute >> kBackgroundShift);
  // Attribute 0x1E has foreground 14, bright with base 6, giving 90 + 3 = 93, and background 1,
  // giving 40 + 4 = 44.
  const int fg = ((foreground & kBrightBit) ? kSgrBrightForeground : kSgrForeground) +
                 kSgrOfPcColour[foreground & kBaseColourMask];
  const int bg = ((background & kBrightBit) ? kSgrBrightBackground : kSgrBackground) +
                 kSgrOfPcColour[background & kBaseColourMask];
  Append(out, "\x1b[0;");
  AppendNumber(out, fg);
  Append(out, ";");
  AppendNumber(out, bg);
  Append(out, "m");
}

void RenderFrame(const std::uint8_t* page, const CursorState& cursor, const ScreenView& asked,
                 DrawnScreen& drawn, RenderBuffer& out) {
  // This compares the view as asked, not as narrowed: windows of 100 and 120 columns both narrow
  // to 80, yet a resize between them must still repaint.
  if (!(drawn.view == asked)) drawn.valid = false;
  const ScreenView view = Reachable(asked);
  const bool repaint = !drawn.valid;
  // With first_row 13 only 12 page rows remain, so a 20-row window gets 12.
  const int visible_rows = Smaller(kScreenRows - view.first_row, view.rows);
  const int visible_columns = Smaller(kScreenColumns, view.columns);

  bool cells_changed = repaint;
  // Only visible cells count, so a store into the clipped part of the page causes no frame.
  for (int r = 0; r < visible_rows && !cells_changed; ++r) {
    const int offset = (view.first_row + r) * kRowBytes;
    cells_changed =
        std::memcmp(page + offset, drawn.cells + offset, visible_columns * kBytesPerCell) != 0;
  }
  if (!cells_changed && cursor == drawn.cursor) return;

  Append(out, kHideCursor);
  Append(out, kAutowrapOff);
  // Colours are reset before clearing because many terminals fill cleared cells with the current
  // background.
  if (repaint) {
    Append(out, kResetColours);
    Append(out, kClearAll);
  }
  // No attribute byte equals -1, so the first cell drawn always sends its colours.
  int colours = -1;  // unknown at the start of a frame
  for (int r = 0; r < visible_rows; ++r) {
    int next_column = -1;  // where the terminal's cursor stands, when known
    for (int c = 0; c < visible_columns; ++c) {
      const int offset = (view.first_row + r) * kRowBytes + c * kBytesPerCell;
      const std::uint8_t code = page[offset];
      const std::uint8_t attribute = page[offset + 1];
      if (!repaint && code == drawn.cells[offset] && attribute == drawn.cells[offset + 1]) continue;
      // Printing a glyph advances the terminal's cursor, so neighbouring changed cells share one
      // move: changes at c = 3, 4 and 7 need moves only before 3 and 7.
      if (next_column != c) AppendMoveTo(out, r + 1, c + 1);
      if (attribute != colours) {
        AppendColours(attribute, out);
        colours = attribute;
      }
      AppendGlyph(out, code, view.utf8);
      next_column = c + 1;
    }
  }
  // Clipped cells are copied too though they were not sent; they can only come into view through a
  // change of view, which repaints.
  std::memcpy(drawn.cells, page, kScreenPageBytes);
  Append(out, kResetColours);
  Append(out, kAutowrapOn);
  // A cursor outside the window gets no move and stays hidden from the start of the frame.
  if (CursorInView(cursor, view)) {
    AppendMoveTo(out, cursor.row - view.first_row, cursor.column);
    if (cursor.visible) Append(out, kShowCursor);
  }
  drawn.cursor = cursor;
  drawn.view = asked;
  drawn.valid = true;
}

int EndOfRunFirstRow(int window_rows, int cursor_row, int message_row) {
  if (window_rows < 1 || window_rows >= cursor_row) return 0;
  // Cursor row 23 in a 10-row window gives 13, showing page rows 14 to 23. A message on row 5
  // would be cut off, so the result becomes 4 and row 5 comes first.
  const int first_row = cursor_row - window_rows;
  if (message_row >= 1 && message_row <= first_row) return message_row - 1;
  return first_row;
}

CursorState EndOfRunCursor(const CursorState& cursor, int window_rows, int first_row) {
  if (window_rows < 1 || cursor.row <= first_row + window_rows) return cursor;
  // The row is still in page coordinates, as RenderFrame subtracts first_row: 4 + 10 = 14 lands on
  // window row 10.
  return {1, first_row + window_rows, cursor.visible};
}

void RenderPlainPicture(const std::uint8_t* page, bool utf8, RenderBuffer& out) {
  int last_row = -1;  // the last row with anything but blanks
  int row_ends[kScreenRows];
  for (int r = 0; r < kScreenRows; ++r) {
    int end = 0;
    for (int c = 0; c < kScreenColumns; ++c) {
      const std::uint8_t code = page[r * kRowBytes + c * kBytesPerCell];
      // Code 0 counts as blank like a space, and attributes are ignored, so a coloured but empty
      // area adds no text.
      if (code != 0 && code != kBlank) end = c + 1;
    }
    row_ends[r] = end;
    if (end > 0) last_row = r;
  }
  // A blank page leaves last_row at -1 and appends nothing, while empty rows above the last used
  // one still give their newline.
  for (int r = 0; r <= last_row; ++r) {
    for (int c = 0; c < row_ends[r]; ++c) {
      AppendGlyph(out, page[r * kRowBytes + c * kBytesPerCell], utf8);
    }
    Append(out, "\n");
  }
}

}  // namespace platform
