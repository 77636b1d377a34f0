#include "textui/screen.h"

#include <algorithm>
#include <cstddef>

#include "platform/platform.h"

namespace tallyvane {

VideoStateRecord VideoState;

namespace {

constexpr int kRowBytes = platform::kScreenColumns * platform::kBytesPerCell;  // 160
constexpr std::size_t kMaxLineLength = 80;    // WriteAt and WriteCentered keep this much
constexpr std::uint8_t kCenterColumn = 40;    // a centred text starts at 40 - length / 2
constexpr std::uint8_t kReplicateLimit = 80;  // a longer count gives one character

// CGA status port 3DAh.
constexpr std::uint8_t kStatusDisplayDisabled = 0x01;  // bit 0: a retrace is under way
constexpr std::uint8_t kStatusVerticalRetrace = 0x08;  // bit 3: the vertical retrace

// Video BIOS services and the values the adapter questions use.
using platform::kAlternateEgaInformation;
using platform::kAlternateVgaQuestion;
using platform::kBiosAlternateSelect;
using platform::kBiosReadMode;
using platform::kBiosSetCursorShape;
using platform::kBiosVideoState;
constexpr std::uint16_t kVideoStateAllParts = 0x0007;  // hardware, BIOS data and DAC
constexpr std::uint16_t kEgaInfoUnchangedCx = 0xFFFF;
constexpr std::uint8_t kMonochromeMode = 7;

constexpr std::uint16_t kMouseReset = 0x0000;  // interrupt 33h, AX = 0

// Cursor scan lines.
constexpr std::uint8_t kMonoCursorStart = 12, kMonoCursorEnd = 13;
constexpr std::uint8_t kColorCursorStart = 6, kColorCursorEnd = 7;
constexpr std::uint8_t kHiddenCursorStart = 14, kHiddenCursorEnd = 0;

// The six characters of a frame, in code page 437.
struct FrameChars {
  char top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};
constexpr FrameChars kFrameStyles[] = {
    {'\x20', '\x20', '\x20', '\x20', '\x20', '\x20'},  // 0 blanks
    {'\xDA', '\xBF', '\xC0', '\xD9', '\xC4', '\xB3'},  // 1 single lines
    {'\xC9', '\xBB', '\xC8', '\xBC', '\xCD', '\xBA'},  // 2 double lines
    {'\xD6', '\xB7', '\xD3', '\xBD', '\xC4', '\xBA'},  // 3 double verticals
    {'\xD5', '\xB8', '\xD4', '\xBE', '\xCD', '\xB3'},  // 4 double horizontals
};
constexpr BoxStyle kStyleCount = sizeof kFrameStyles / sizeof kFrameStyles[0];

FrameChars FrameFor(BoxStyle style) {
  if (style < kStyleCount) return kFrameStyles[style];
  const char c = static_cast<char>(style & 0xFF);
  return {c, c, c, c, c, c};
}

// On a CGA a store while the display is being drawn shows as snow, so the
// store waits for a retrace. The vertical retrace is long enough to store at
// once; a horizontal one already under way may end mid-store, so we wait for
// the next one to begin.
void WaitForRetrace(const platform::VideoHardware& video) {
  for (;;) {
    std::uint8_t status = video.read_status_port();
    if (status & kStatusVerticalRetrace) return;
    if (status & kStatusDisplayDisabled) continue;
    do {
      status = video.read_status_port();
    } while (!(status & kStatusDisplayDisabled));
    return;
  }
}

void CallBios(std::uint8_t service, platform::Registers& registers) {
  registers.set_ah(service);
  platform::Video().video_bios(registers);
}

// The three adapter questions, in the order the BIOS of the day could answer
// them safely; true for the first positive answer.
bool IsEgaOrVga() {
  platform::Registers state;
  state.set_al(0x00);  // the size of a state buffer: only a VGA knows the service
  state.cx = kVideoStateAllParts;
  CallBios(kBiosVideoState, state);
  if (state.al() == kBiosVideoState) return true;

  platform::Registers vga;
  vga.set_al(0x00);
  vga.set_bl(kAlternateVgaQuestion);
  CallBios(kBiosAlternateSelect, vga);
  if (vga.al() == kBiosAlternateSelect) return true;

  platform::Registers ega;
  ega.set_bl(kAlternateEgaInformation);
  ega.cx = kEgaInfoUnchangedCx;
  CallBios(kBiosAlternateSelect, ega);
  return ega.cx != kEgaInfoUnchangedCx;
}

}  // namespace

BoundedText<80> Replicate(std::uint8_t count, char c) {
  if (count > kReplicateLimit) count = 1;
  BoundedText<80> text;
  for (std::uint8_t i = 0; i < count; ++i) text.Append(c);
  return text;
}

void WriteCells(std::uint8_t column, std::uint8_t row, std::uint8_t attribute,
                const Text255& text) {
  WriteCells(column, row, attribute, text.data(), text.size());
}

void WriteCells(std::uint8_t column, std::uint8_t row, std::uint8_t attribute, const char* chars,
                std::size_t count) {
  if (count == 0) return;
  platform::VideoHardware& video = platform::Video();
  std::uint8_t* const page = video.screen_page(VideoState.screen_segment);
  // Computed signed: a column or row of 0 lies before the page, and no cell
  // outside the page is ever stored, whichever way the text runs off it.
  // The cells of characters first to last - 1 are the ones inside.
  const int start = (row - 1) * kRowBytes + (column - 1) * platform::kBytesPerCell;
  const int cells_after_start = (platform::kScreenPageBytes - start) / platform::kBytesPerCell;
  const std::size_t first =
      start < 0 ? static_cast<std::size_t>(-start / platform::kBytesPerCell) : 0;
  const std::size_t last =
      cells_after_start <= 0 ? 0 : std::min(count, static_cast<std::size_t>(cells_after_start));
  // Read once: a store into the page could be a store into the flag, as far
  // as the compiler knows, and the progress counter runs here every record.
  const bool snow_check = VideoState.snow_check;
  int offset = start + static_cast<int>(first) * platform::kBytesPerCell;
  for (std::size_t i = first; i < last; ++i, offset += platform::kBytesPerCell) {
    if (snow_check) {
      video.disable_interrupts();
      WaitForRetrace(video);
    }
    page[offset] = static_cast<std::uint8_t>(chars[i]);
    page[offset + 1] = attribute;
    if (snow_check) video.enable_interrupts();
  }
  video.screen_stored();
}

void WriteAt(std::uint8_t column, std::uint8_t row, std::uint8_t foreground,
             std::uint8_t background, const Text255& text) {
  Text255 line = text;
  line.KeepFront(kMaxLineLength);
  WriteCells(column, row, TextAttr(foreground, background), line);
}

void WriteCentered(std::uint8_t row, std::uint8_t foreground, std::uint8_t background,
                   const Text255& text) {
  Text255 line = text;
  line.KeepFront(kMaxLineLength);
  const auto column = static_cast<std::uint8_t>(kCenterColumn - line.size() / 2);
  WriteAt(column, row, foreground, background, line);
}

void DrawBox(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
             std::uint8_t foreground, std::uint8_t background, BoxStyle style) {
  const FrameChars frame = FrameFor(style);
  const std::uint8_t attribute = TextAttr(foreground, background);
  // The edges go through Replicate, so a count past 80 draws one character.
  const auto edge_count = static_cast<std::uint8_t>(right - left - 1);
  const Text255 edge = Replicate(edge_count, frame.horizontal);
  const auto l = static_cast<std::uint8_t>(left);
  const auto r = static_cast<std::uint8_t>(right);
  const auto inner = static_cast<std::uint8_t>(left + 1);
  const auto t = static_cast<std::uint8_t>(top);
  const auto b = static_cast<std::uint8_t>(bottom);

  WriteCells(l, t, attribute, Text255::FromBytes(&frame.top_left, 1));
  WriteCells(inner, t, attribute, edge);
  WriteCells(r, t, attribute, Text255::FromBytes(&frame.top_right, 1));
  const Text255 side = Text255::FromBytes(&frame.vertical, 1);
  for (int row = top + 1; row <= bottom - 1; ++row) {
    WriteCells(l, static_cast<std::uint8_t>(row), attribute, side);
    WriteCells(r, static_cast<std::uint8_t>(row), attribute, side);
  }
  WriteCells(l, b, attribute, Text255::FromBytes(&frame.bottom_left, 1));
  WriteCells(inner, b, attribute, edge);
  WriteCells(r, b, attribute, Text255::FromBytes(&frame.bottom_right, 1));
}

void DetectVideo() {
  platform::Registers mode;
  CallBios(kBiosReadMode, mode);
  if (mode.al() == kMonochromeMode) {
    VideoState.screen_segment = platform::kMonochromeSegment;
    VideoState.snow_check = false;
    return;
  }
  VideoState.screen_segment = platform::kColorSegment;
  VideoState.snow_check = !IsEgaOrVga();
}

void StartToolkit() {
  platform::VideoHardware& video = platform::Video();
  if (video.mouse_vector_offset() != 0) {
    platform::Registers reset;
    reset.ax = kMouseReset;
    video.mouse_interrupt(reset);
  }
  DetectVideo();
}

void MoveCursor(std::uint8_t column, std::uint8_t row) { platform::GotoXY(column, row); }

void SetCursorShape(std::uint8_t start_line, std::uint8_t end_line) {
  platform::Registers shape;
  shape.set_ch(start_line);
  shape.set_cl(end_line);
  CallBios(kBiosSetCursorShape, shape);
}

void CursorNormal() {
  if (VideoState.screen_segment == platform::kMonochromeSegment) {
    SetCursorShape(kMonoCursorStart, kMonoCursorEnd);
  } else {
    SetCursorShape(kColorCursorStart, kColorCursorEnd);
  }
}

void CursorHidden() { SetCursorShape(kHiddenCursorStart, kHiddenCursorEnd); }

}  // namespace tallyvane
