// The video BIOS, the console's colours and the cursor, emulated over one
// page in memory. Every answer is that of a VGA in mode 3, the adapter every
// terminal window stands in for: colour, 80 columns, no snow, no mouse.
#include "platform/pc_video.h"

#include <cstring>

#include "platform/test_seams.h"

namespace platform {

std::uint8_t ScreenPage[kScreenPageBytes];
CursorState ScreenCursor;

namespace {

// Video BIOS services and the answers of a VGA in mode 3.
constexpr std::uint8_t kBiosSetCursorPosition = 0x02;
constexpr std::uint8_t kColourTextMode = 3;
constexpr std::uint8_t kTextColumns = 80;
constexpr std::uint16_t kEgaInformation = 0x0003;  // colour, 256 KiB
constexpr std::uint16_t kEgaSwitches = 0x0009;
constexpr std::uint8_t kStatusRetraceAndDisabled = 0x09;  // bits 0 and 3: never wait
constexpr std::uint8_t kCursorDisabledBit = 0x20;
constexpr std::uint8_t kCursorLineMask = 0x1F;

constexpr std::uint8_t kBlank = ' ';
constexpr int kBackgroundShift = 4;

std::uint8_t text_color = kLightGrey;
std::uint8_t text_background = kBlack;

void SetCursorShape(std::uint8_t start_line, std::uint8_t end_line) {
  const std::uint8_t start = start_line & kCursorLineMask;
  // Shown with the next frame: a frame of its own could flash the cursor
  // between a move and the hiding that follows it.
  ScreenCursor.visible = (start_line & kCursorDisabledBit) == 0 && start <= end_line;
}

void VideoBios(Registers& r) {
  switch (r.ah()) {
    case kBiosReadMode:
      r.set_al(kColourTextMode);
      r.set_ah(kTextColumns);
      r.set_bh(0);
      break;
    case kBiosSetCursorShape:
      SetCursorShape(r.ch(), r.cl());
      break;
    case kBiosSetCursorPosition:
      GotoXY(static_cast<std::uint8_t>((r.dx & 0xFF) + 1),
             static_cast<std::uint8_t>((r.dx >> 8) + 1));
      break;
    case kBiosVideoState:
      if (r.al() == 0) r.set_al(kBiosVideoState);
      break;
    case kBiosAlternateSelect:
      if (r.bl() == kAlternateVgaQuestion) {
        r.set_al(kBiosAlternateSelect);
      } else if (r.bl() == kAlternateEgaInformation) {
        r.bx = kEgaInformation;
        r.cx = kEgaSwitches;
      }
      break;
    default:
      break;
  }
}

std::uint8_t ReadStatusPort() { return kStatusRetraceAndDisabled; }
void NoInterruptControl() {}
std::uint16_t NoMouseVector() { return 0; }
void NoMouseDriver(Registers&) {}
std::uint8_t* OnePage(std::uint16_t) { return ScreenPage; }

constexpr VideoHardware kPlatformVideo = {
    VideoBios,     ReadStatusPort, NoInterruptControl, NoInterruptControl, NoMouseVector,
    NoMouseDriver, OnePage,        PresentStoredCells};
VideoHardware video = kPlatformVideo;

}  // namespace

void ResetPcVideo() {
  std::memset(ScreenPage, 0, sizeof(ScreenPage));
  ScreenCursor = CursorState();
}

VideoHardware& Video() { return video; }

void SetTextColor(std::uint8_t color) { text_color = color; }
void SetTextBackground(std::uint8_t color) { text_background = color; }

void ClearScreen() {
  const std::uint8_t attribute =
      static_cast<std::uint8_t>((text_background << kBackgroundShift) | text_color);
  for (int cell = 0; cell < kScreenPageBytes; cell += kBytesPerCell) {
    ScreenPage[cell] = kBlank;
    ScreenPage[cell + 1] = attribute;
  }
  PresentClearedScreen();
}

void GotoXY(std::uint8_t column, std::uint8_t row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  ScreenCursor.column = column;
  ScreenCursor.row = row;  // shown with the next frame, as the cursor shape
}

namespace test_seams {

const VideoHardware& PlatformVideo() { return kPlatformVideo; }

}  // namespace test_seams
}  // namespace platform
