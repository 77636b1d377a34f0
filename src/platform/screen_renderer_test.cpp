#include "platform/screen_renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace {

constexpr int kRowBytes = kScreenColumns * kBytesPerCell;

void Put(std::uint8_t* page, int column, int row, const char* text, std::uint8_t attribute) {
  for (int i = 0; text[i] != '\0'; ++i) {
    const int offset = (row - 1) * kRowBytes + (column - 1 + i) * kBytesPerCell;
    page[offset] = static_cast<std::uint8_t>(text[i]);
    page[offset + 1] = attribute;
  }
}

std::string Text(const RenderBuffer& out) { return std::string(out.bytes, out.size); }

// A terminal just capable enough to check frames: it places characters at
// the cursor, follows CSI row;col H, keeps track of autowrap, and records
// any character that lands outside its window or after the window's edge.
struct MiniTerminal {
  int columns, rows;
  std::vector<std::string> cells;  // one UTF-8 character per cell
  int row = 1, column = 1;
  bool autowrap = true;
  int outside = 0;  // characters that fell outside the window
  int wrapped = 0;  // characters written while autowrap was on past the edge
  int clears = 0;

  MiniTerminal(int c, int r) : columns(c), rows(r), cells(c * r, " ") {}

  void Feed(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        std::size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
        const std::string params = bytes.substr(i + 2, end - i - 2);
        const char final_byte = bytes[end];
        if (final_byte == 'H') {
          const std::size_t semicolon = params.find(';');
          row = std::stoi(params.substr(0, semicolon));
          column = std::stoi(params.substr(semicolon + 1));
        } else if (final_byte == 'J' && params == "2") {
          ++clears;
          cells.assign(columns * rows, " ");
        } else if (params == "?7" && (final_byte == 'l' || final_byte == 'h')) {
          autowrap = final_byte == 'h';
        }
        i = end + 1;
        continue;
      }
      const auto lead = static_cast<unsigned char>(bytes[i]);
      const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
      const std::string glyph = bytes.substr(i, length);
      i += length;
      if (row < 1 || row > rows || column < 1 || column > columns) {
        ++outside;
        continue;
      }
      if (autowrap) ++wrapped;  // a frame draws with autowrap off only
      cells[(row - 1) * columns + (column - 1)] = glyph;
      if (column < columns) ++column;
    }
  }

  std::string Row(int r) const {
    std::string line;
    for (int c = 0; c < columns; ++c) line += cells[(r - 1) * columns + c];
    return line;
  }
};

struct Fixture {
  std::uint8_t page[kScreenPageBytes] = {};
  DrawnScreen drawn;
  std::unique_ptr<RenderBuffer> out = std::make_unique<RenderBuffer>();

  std::string Frame(const CursorState& cursor, const ScreenView& view) {
    out->size = 0;
    RenderFrame(page, cursor, view, drawn, *out);
    return Text(*out);
  }
};

TEST(ScreenRenderer, AllSixteenColoursBothWays) {
  const int sgr_foreground[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  auto out = std::make_unique<RenderBuffer>();
  for (int colour = 0; colour < 16; ++colour) {
    SCOPED_TRACE(colour);
    out->size = 0;
    AppendColours(static_cast<std::uint8_t>(colour), *out);  // on black
    EXPECT_EQ(Text(*out), "\x1b[0;" + std::to_string(sgr_foreground[colour]) + ";40m");
    out->size = 0;
    AppendColours(static_cast<std::uint8_t>(colour << 4), *out);  // black on it
    EXPECT_EQ(Text(*out), "\x1b[0;30;" + std::to_string(sgr_foreground[colour] + 10) + "m");
  }
}

TEST(ScreenRenderer, FirstFrameClearsAndPaintsEverything) {
  Fixture f;
  Put(f.page, 1, 1, "Tally", 0x0F);
  Put(f.page, 76, 25, "vane", 0x1E);
  MiniTerminal terminal(80, 25);
  terminal.Feed("garbage left by the shell");
  terminal.wrapped = 0;
  const std::string frame = f.Frame({1, 23, false}, ScreenView());
  terminal.Feed(frame);
  EXPECT_EQ(terminal.clears, 1);
  EXPECT_EQ(terminal.outside, 0);
  EXPECT_EQ(terminal.wrapped, 0);
  EXPECT_EQ(terminal.Row(1), "Tally" + std::string(75, ' '));
  EXPECT_EQ(terminal.Row(25), std::string(75, ' ') + "vane ");
  EXPECT_EQ(frame.find("\x1b[?25h"), std::string::npos);  // a hidden cursor stays hidden
  EXPECT_EQ(frame.substr(frame.size() - 12), "\x1b[?7h\x1b[23;1H");
}

TEST(ScreenRenderer, LaterFramesDrawOnlyWhatChanged) {
  Fixture f;
  Put(f.page, 1, 1, "unchanged", 0x07);
  f.Frame({1, 1, true}, ScreenView());
  EXPECT_EQ(f.Frame({1, 1, true}, ScreenView()), "");  // nothing to do

  Put(f.page, 10, 5, "XY", 0x1E);
  Put(f.page, 20, 5, "Z", 0x1E);
  EXPECT_EQ(f.Frame({1, 23, true}, ScreenView()),
            "\x1b[?25l\x1b[?7l"
            "\x1b[5;10H\x1b[0;93;44mXY"
            "\x1b[5;20HZ"
            "\x1b[0m\x1b[?7h\x1b[23;1H\x1b[?25h");

  // Only the cursor changed: no cell is drawn.
  EXPECT_EQ(f.Frame({5, 23, false}, ScreenView()), "\x1b[?25l\x1b[?7l\x1b[0m\x1b[?7h\x1b[23;5H");
}

TEST(ScreenRenderer, SmallWindowIsClippedNeverWrapped) {
  Fixture f;
  for (int row = 1; row <= kScreenRows; ++row) {
    Put(f.page, 1, row, std::string(80, static_cast<char>('A' + row - 1)).c_str(), 0x07);
  }
  ScreenView view;
  view.columns = 60;
  view.rows = 10;
  MiniTerminal terminal(60, 10);
  terminal.Feed(f.Frame({1, 23, true}, view));
  EXPECT_EQ(terminal.outside, 0);
  EXPECT_EQ(terminal.wrapped, 0);
  for (int row = 1; row <= 10; ++row) {
    EXPECT_EQ(terminal.Row(row), std::string(60, static_cast<char>('A' + row - 1)));
  }
  // A change in the hidden part sends nothing at all.
  Put(f.page, 70, 3, "!", 0x07);
  Put(f.page, 1, 20, "!", 0x07);
  EXPECT_EQ(f.Frame({1, 23, true}, view), "");
}

TEST(ScreenRenderer, EndOfRunViewportEndsWithTheCursorRowAndKeepsTheMessage) {
  struct Case {
    int window_rows, cursor_row, message_row, first_row;
  } const cases[] = {
      {25, 23, 20, 0},
      {40, 23, 20, 0},
      {23, 23, 20, 0},
      {22, 23, 20, 1},
      {20, 23, 20, 3},
      {4, 23, 20, 19},  // the last window that shows both
      // Too short for both: the message on the first row, whatever follows.
      {3, 23, 20, 19},
      {2, 23, 20, 19},
      {1, 23, 20, 19},
      {1, 23, 0, 22},  // no message
      {0, 23, 20, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EndOfRunFirstRow(c.window_rows, c.cursor_row, c.message_row), c.first_row)
        << c.window_rows << " rows, cursor on " << c.cursor_row << ", message on " << c.message_row;
  }
  struct CursorCase {
    int window_rows, first_row;
    CursorState placed;
  } const cursors[] = {
      {25, 0, {1, 23, true}},
      {4, 19, {1, 23, true}},
      // Below the window: column 1 of its last row, below the message.
      {3, 19, {1, 22, true}},
      {1, 19, {1, 20, true}},
  };
  for (const CursorCase& c : cursors) {
    EXPECT_EQ(EndOfRunCursor({1, 23, true}, c.window_rows, c.first_row), c.placed)
        << c.window_rows << " rows";
  }

  Fixture f;
  for (int row = 1; row <= kScreenRows; ++row) {
    Put(f.page, 1, row, ("row " + std::to_string(row)).c_str(), 0x07);
  }
  ScreenView view;
  view.rows = 20;
  f.Frame({1, 23, true}, view);  // during the run: rows 1-20
  view.first_row = EndOfRunFirstRow(view.rows, 23, 20);
  MiniTerminal terminal(80, 20);
  const std::string last = f.Frame({1, 23, true}, view);
  terminal.Feed(last);
  EXPECT_EQ(terminal.clears, 1);  // a new viewport is painted whole
  EXPECT_EQ(terminal.outside, 0);
  EXPECT_EQ(terminal.Row(1).substr(0, 6), "row 4 ");
  EXPECT_EQ(terminal.Row(20).substr(0, 6), "row 23");
  EXPECT_EQ(last.substr(last.size() - 13), "\x1b[20;1H\x1b[?25h");
}

// Views the program never makes: the renderer narrows them to what the page
// can fill instead of reading outside it or drawing outside the window.
TEST(ScreenRenderer, ViewsBeyondThePageAreClamped) {
  struct Case {
    const char* name;
    ScreenView view;
    int terminal_columns, terminal_rows;  // the MiniTerminal standing in for the window
    int first_page_row;                   // the page row on the window's row 1; 0 for none
    int columns_shown;
  } const cases[] = {
      {"negative column count", {-5, 25, 0, true}, 1, 25, 0, 0},
      {"no columns", {0, 25, 0, true}, 1, 25, 0, 0},
      {"negative row count", {80, -1, 0, true}, 80, 1, 0, 0},
      {"first_row -1", {80, 25, -1, true}, 80, 25, 1, 80},
      {"first_row far below 0", {80, 25, -2147483647 - 1, true}, 80, 25, 1, 80},
      {"first_row past the page", {80, 25, 26, true}, 80, 25, 0, 0},
      {"first_row far past the page", {80, 25, 2147483647, true}, 80, 25, 0, 0},
      {"window far larger than the page", {2147483647, 2147483647, 0, true}, 120, 60, 1, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    for (int row = 1; row <= kScreenRows; ++row) {
      Put(f.page, 1, row, std::string(80, static_cast<char>('A' + row - 1)).c_str(), 0x07);
    }
    MiniTerminal terminal(c.terminal_columns, c.terminal_rows);
    terminal.Feed(f.Frame({1, 23, true}, c.view));
    EXPECT_EQ(terminal.outside, 0);
    EXPECT_EQ(terminal.wrapped, 0);
    const std::string row1 = terminal.Row(1);
    if (c.first_page_row == 0) {
      EXPECT_EQ(row1, std::string(c.terminal_columns, ' '));
    } else {
      EXPECT_EQ(row1.substr(0, c.columns_shown),
                std::string(c.columns_shown, static_cast<char>('A' + c.first_page_row - 1)));
    }
    // The same view again: nothing changed, nothing is sent.
    EXPECT_EQ(f.Frame({1, 23, true}, c.view), "");
  }
}

// A cursor off the page is never moved to, whatever the view.
TEST(ScreenRenderer, CursorOffThePageIsLeftAlone) {
  const CursorState cursors[] = {
      {1, 0, true},         {1, 26, true}, {0, 1, true}, {81, 1, true}, {1, -2147483647 - 1, true},
      {1, 2147483647, true}};
  for (const CursorState& cursor : cursors) {
    SCOPED_TRACE(std::to_string(cursor.column) + "," + std::to_string(cursor.row));
    Fixture f;
    ScreenView view;
    view.first_row = 1;
    const std::string frame = f.Frame(cursor, view);
    EXPECT_EQ(frame.substr(frame.size() - 5), "\x1b[?7h");
  }
}

TEST(ScreenRenderer, AsciiLookAlikesWhenTheTerminalIsNotUtf8) {
  Fixture f;
  Put(f.page, 1, 1, "\xC9\xCD\xBB\xB6\xC7", 0x07);
  ScreenView view;
  view.utf8 = false;
  MiniTerminal terminal(80, 25);
  const std::string frame = f.Frame({1, 1, true}, view);
  terminal.Feed(frame);
  EXPECT_EQ(terminal.Row(1).substr(0, 5), "+=+++");
  for (char c : frame) EXPECT_GE(static_cast<unsigned char>(c), 0x18) << "only ASCII";
  for (char c : frame) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "only ASCII";

  view.utf8 = true;  // a change of character set repaints in the new one
  MiniTerminal utf8_terminal(80, 25);
  utf8_terminal.Feed(f.Frame({1, 1, true}, view));
  EXPECT_EQ(utf8_terminal.Row(1).substr(0, 15), "╔═╗╢╟");
}

TEST(ScreenRenderer, PlainPictureDropsTrailingBlanksAndRows) {
  auto out = std::make_unique<RenderBuffer>();
  std::uint8_t page[kScreenPageBytes] = {};
  RenderPlainPicture(page, true, *out);
  EXPECT_EQ(Text(*out), "");  // a blank page leaves no text at all

  Put(page, 3, 1, "Hi  ", 0x0F);
  Put(page, 80, 3, "\xB3", 0x07);
  Put(page, 1, 4, "    ", 0x07);  // blanks only
  Put(page, 2, 5, "\xDA\xC4", 0x07);
  out->size = 0;
  RenderPlainPicture(page, true, *out);
  EXPECT_EQ(Text(*out), "  Hi\n\n" + std::string(79, ' ') + "│\n\n ┌─\n");

  // Without UTF-8, the look-alikes of the live screen.
  Put(page, 4, 5, "\xB6\x82\x01", 0x07);
  out->size = 0;
  RenderPlainPicture(page, false, *out);
  EXPECT_EQ(Text(*out), "  Hi\n\n" + std::string(79, ' ') + "|\n\n +-+eo\n");
}

}  // namespace
}  // namespace platform
