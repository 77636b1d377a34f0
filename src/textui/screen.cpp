// PLACEHOLDER until the screen primitives land: just enough to link.
#include "textui/screen.h"
namespace tallyvane {
VideoStateRecord VideoState;
std::uint8_t TextAttr(std::uint8_t f, std::uint8_t b) { return static_cast<std::uint8_t>((b << 4) | f); }
BoundedText<80> Replicate(std::uint8_t, char) { return {}; }
void WriteCells(std::uint8_t, std::uint8_t, std::uint8_t, const Text255&) {}
void WriteAt(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, const Text255&) {}
void WriteCentered(std::uint8_t, std::uint8_t, std::uint8_t, const Text255&) {}
void DrawBox(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::uint8_t, std::uint8_t, BoxStyle) {}
void DetectVideo() {}
void StartToolkit() {}
void MoveCursor(std::uint8_t, std::uint8_t) {}
void SetCursorShape(std::uint8_t, std::uint8_t) {}
void CursorNormal() {}
void CursorHidden() {}
}
