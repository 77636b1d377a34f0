// The screen presenter: the toolkit stores into the emulated PC page
// (pc_video.cpp), and this file shows the page in the console window that
// stdout is, if it is one. Cells go to the console as cells (character and
// PC attribute), never as escape sequences.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstring>

#include "platform/end_reports.h"
#include "platform/pc_video.h"
#include "platform/platform.h"
#include "platform/screen_renderer.h"
#include "platform/windows/key_events.h"
#include "platform/windows/windows_internal.h"

namespace platform {
namespace {

constexpr int kFramesPerSecond = 30;  // at most
constexpr int kRowBytes = kScreenColumns * kBytesPerCell;

DrawnScreen drawn;
ScreenView view;
bool started = false;
bool live = false;
HANDLE output = INVALID_HANDLE_VALUE;
COORD window_origin = {0, 0};  // the buffer cell at the window's top left
CONSOLE_CURSOR_INFO saved_cursor = {25, TRUE};
WORD saved_attributes = kLightGrey;  // the console's colours as found
std::int64_t last_frame_time = 0;
std::int64_t frame_interval = 0;
bool drew_a_frame = false;

// A frame and the break handler's restore never interleave.
SRWLOCK console_lock = SRWLOCK_INIT;
bool ending = false;  // the break handler has the console: no more frames

// The UTF-16 character of each code page 437 code.
WCHAR glyphs[256];

void FillGlyphs() {
  for (int code = 0; code < 256; ++code) {
    glyphs[code] = windows::Cp437Utf16(static_cast<std::uint8_t>(code));
  }
}

std::int64_t Now() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return counter.QuadPart;
}

int Smaller(int a, int b) { return a < b ? a : b; }

// The window's place and size in the screen buffer; false without a console.
bool ReadWindow(ScreenView& into, COORD& origin) {
  CONSOLE_SCREEN_BUFFER_INFO information;
  if (!GetConsoleScreenBufferInfo(output, &information)) return false;
  origin = {information.srWindow.Left, information.srWindow.Top};
  into.columns = information.srWindow.Right - information.srWindow.Left + 1;
  into.rows = information.srWindow.Bottom - information.srWindow.Top + 1;
  return true;
}

// Blanks the whole window in the colours the console had, as a terminal's
// clear does.
void ClearWindow() {
  for (int r = 0; r < view.rows; ++r) {
    const COORD start = {window_origin.X, static_cast<SHORT>(window_origin.Y + r)};
    DWORD done = 0;
    FillConsoleOutputCharacterW(output, L' ', static_cast<DWORD>(view.columns), start, &done);
    FillConsoleOutputAttribute(output, saved_attributes, static_cast<DWORD>(view.columns), start,
                               &done);
  }
}

// Writes the page rows [first, last] that the window shows.
void WriteRows(int first, int last, int visible_columns) {
  CHAR_INFO cells[kScreenColumns * kScreenRows];
  for (int r = first; r <= last; ++r) {
    for (int c = 0; c < visible_columns; ++c) {
      const int offset = r * kRowBytes + c * kBytesPerCell;
      CHAR_INFO& cell = cells[r * kScreenColumns + c];
      cell.Char.UnicodeChar = glyphs[ScreenPage[offset]];
      cell.Attributes = ScreenPage[offset + 1];
    }
  }
  const COORD size = {kScreenColumns, kScreenRows};
  const COORD from = {0, static_cast<SHORT>(first)};
  SMALL_RECT region;
  region.Left = window_origin.X;
  region.Top = static_cast<SHORT>(window_origin.Y + first - view.first_row);
  region.Right = static_cast<SHORT>(window_origin.X + visible_columns - 1);
  region.Bottom = static_cast<SHORT>(window_origin.Y + last - view.first_row);
  WriteConsoleOutputW(output, cells, size, from, &region);
}

void ShowCursor(const CursorState& cursor) {
  const int window_row = cursor.row - view.first_row;
  if (window_row >= 1 && window_row <= view.rows && cursor.column <= view.columns) {
    const COORD at = {static_cast<SHORT>(window_origin.X + cursor.column - 1),
                      static_cast<SHORT>(window_origin.Y + window_row - 1)};
    SetConsoleCursorPosition(output, at);
  }
  CONSOLE_CURSOR_INFO shape = saved_cursor;
  shape.bVisible = cursor.visible ? TRUE : FALSE;
  SetConsoleCursorInfo(output, &shape);
}

// Brings the window from `drawn` to the page and `cursor`; only the rows
// that changed.
void DrawFrame(const CursorState& cursor) {
  ScreenView now = view;
  COORD origin = window_origin;
  if (ReadWindow(now, origin) && (now.columns != view.columns || now.rows != view.rows ||
                                  origin.X != window_origin.X || origin.Y != window_origin.Y)) {
    view.columns = now.columns;
    view.rows = now.rows;
    window_origin = origin;
  }
  if (!(drawn.view == view)) drawn.valid = false;
  const int visible_rows = Smaller(kScreenRows - view.first_row, view.rows);
  const int visible_columns = Smaller(kScreenColumns, view.columns);
  int first = -1;
  int last = -1;
  for (int r = view.first_row; r < view.first_row + visible_rows; ++r) {
    const int offset = r * kRowBytes;
    if (!drawn.valid || std::memcmp(ScreenPage + offset, drawn.cells + offset,
                                    visible_columns * kBytesPerCell) != 0) {
      if (first < 0) first = r;
      last = r;
    }
  }
  if (first < 0 && cursor == drawn.cursor) return;
  if (!drawn.valid) ClearWindow();
  if (first >= 0 && visible_columns > 0) WriteRows(first, last, visible_columns);
  ShowCursor(cursor);
  std::memcpy(drawn.cells, ScreenPage, kScreenPageBytes);
  drawn.cursor = cursor;
  drawn.view = view;
  drawn.valid = true;
  last_frame_time = Now();
  drew_a_frame = true;
}

void Present(bool now) {
  if (!started || !live) return;
  if (!now && drew_a_frame && Now() - last_frame_time < frame_interval) return;
  AcquireSRWLockExclusive(&console_lock);
  if (!ending) DrawFrame(ScreenCursor);
  ReleaseSRWLockExclusive(&console_lock);
}

void RestoreLocked() {
  if (!started || !live) return;
  SetConsoleTextAttribute(output, saved_attributes);
  SetConsoleCursorInfo(output, &saved_cursor);
}

}  // namespace

namespace windows {

void WriteAll(unsigned long standard_handle, const char* bytes, std::size_t count) {
  const HANDLE handle = GetStdHandle(standard_handle);
  // A program started without this handle writes nothing.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  while (count > 0) {
    DWORD n = 0;
    if (!WriteFile(handle, bytes, static_cast<DWORD>(count), &n, nullptr) || n == 0) return;
    bytes += n;
    count -= n;
  }
}

void StartScreen() {
  ResetPcVideo();
  drawn = DrawnScreen();
  view = ScreenView();
  drew_a_frame = false;
  FillGlyphs();
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  frame_interval = frequency.QuadPart / kFramesPerSecond;
  output = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO information;
  live = output != nullptr && output != INVALID_HANDLE_VALUE &&
         GetConsoleScreenBufferInfo(output, &information) != FALSE;
  if (live) {
    saved_attributes = information.wAttributes;
    if (!GetConsoleCursorInfo(output, &saved_cursor)) saved_cursor = {25, TRUE};
    ReadWindow(view, window_origin);
  }
  started = true;
}

void PresentIfDue() { Present(false); }

void RestoreScreenState(bool wait_for_frame) {
  if (!wait_for_frame) {
    // A crash inside a frame holds the lock already.
    if (!TryAcquireSRWLockExclusive(&console_lock)) return;
  } else {
    AcquireSRWLockExclusive(&console_lock);
  }
  ending = true;
  RestoreLocked();
  ReleaseSRWLockExclusive(&console_lock);
}

void FinishScreen() {
  if (!started) return;
  if (live) {
    AcquireSRWLockExclusive(&console_lock);
    if (!ending) {
      view.first_row = EndOfRunFirstRow(view.rows, ScreenCursor.row, RunMessageRow());
      DrawFrame(EndOfRunCursor(ScreenCursor, view.rows, view.first_row));
      RestoreLocked();
      // The cursor stays where the page has it, shown.
      CONSOLE_CURSOR_INFO shown = saved_cursor;
      shown.bVisible = TRUE;
      SetConsoleCursorInfo(output, &shown);
    }
    ReleaseSRWLockExclusive(&console_lock);
  } else {
    static RenderBuffer text;
    text.size = 0;
    // In the glyphs the console shows, as UTF-8, whatever the code pages.
    RenderPlainPicture(ScreenPage, true, text);
    WriteAll(STD_OUTPUT_HANDLE, text.bytes, text.size);
  }
  started = false;
}

}  // namespace windows

void PresentStoredCells() { Present(false); }

// Cells are drawn where they changed: a cleared page needs nothing more.
void PresentClearedScreen() { Present(false); }

}  // namespace platform
