// The emulated PC text screen behind the platform interface: the 4,000-byte
// page the toolkit stores into, the cursor, the console's colours and the
// video BIOS answering as a VGA in mode 3 with no mouse driver. None of it
// touches the host system; the host's presenter shows the page and the
// cursor on its terminal. Only platform/ includes this header.
#ifndef TALLYVANE_PLATFORM_PC_VIDEO_H_
#define TALLYVANE_PLATFORM_PC_VIDEO_H_

#include <cstdint>

#include "platform/platform.h"
#include "platform/screen_renderer.h"

namespace platform {

// The text page that both screen segments show: there is one screen.
// Written by the toolkit through Video().screen_page and by ClearScreen;
// read by the presenter.
extern std::uint8_t ScreenPage[kScreenPageBytes];
// Where the cursor stands and whether it shows. Written by GotoXY and the
// video BIOS's cursor services; read by the presenter.
extern CursorState ScreenCursor;

// A blank page of zero bytes, the cursor at column 1, row 1 and shown.
void ResetPcVideo();

// Provided by the host system's presenter, told what changed.
void PresentStoredCells();    // cells were stored; a frame may follow when due
void PresentClearedScreen();  // the whole page was blanked: repaint all of it

}  // namespace platform

#endif  // TALLYVANE_PLATFORM_PC_VIDEO_H_
