// What the Windows files of the platform layer tell one another: the
// keyboard, the console screen, the break handling and the end of the
// process are separate files that meet here. Nothing outside
// platform/windows/ includes it, but for the layer's own tests.
#ifndef TALLYVANE_PLATFORM_WINDOWS_WINDOWS_INTERNAL_H_
#define TALLYVANE_PLATFORM_WINDOWS_WINDOWS_INTERNAL_H_

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace platform::windows {

// Exit code of a crash: none of the program's own (0, 1, 2, 4, 9, 255) and
// none of the file result codes that a run-time error report exits with
// (2 to 17, 100 to 106, 150 and up). 70 is "internal software error".
inline constexpr unsigned kCrashExitCode = 70;

// From here on an unhandled exception (an access violation and the like) or
// abort() ends the process with kCrashExitCode at once, never with 0 and
// never with a dialog. Idempotent; runs before main in the program.
void EndCrashesWithFixedCode();

// The keyboard: the console's input buffer (CONIN$, whatever stdin is) with
// line input, echo and Ctrl-C processing off for the whole run. Without a
// console no key is ever waiting and nothing is changed.
void StartKeyboard();
// Puts the input mode back as it was found. Safe from the break handler.
void RestoreKeyboardMode();
// RestoreKeyboardMode, then lets go of the console input. Idempotent.
void StopKeyboard();

// The screen: decides once whether stdout is a console, then shows the text
// page in its window.
void StartScreen();
// Draws a frame when one is due.
void PresentIfDue();
// The screen's part of the end of the process: the last frame, the colours
// and the cursor's shape as they were found, the cursor shown; or, when
// stdout is not a console, the final picture as plain text. Idempotent.
void FinishScreen();
// The colours and the cursor's visibility put back as found, without a last
// frame, and no frame after. Safe from the break handler's thread, which
// waits for a frame being drawn to finish; a crash does not wait.
void RestoreScreenState(bool wait_for_frame);

// Writes all of `count` bytes to the standard handle (STD_OUTPUT_HANDLE or
// STD_ERROR_HANDLE); gives up quietly when it fails or is missing.
void WriteAll(unsigned long standard_handle, const char* bytes, std::size_t count);

// The size in bytes of an open block file; -1 when it is not open. Safe from
// the break handler's thread.
std::int64_t OpenFileBytes(const BlockFile& file);

// The console control handler: Ctrl-Break and Ctrl-C events are the break
// (exit 255 after the console is restored); closing the window, logging off
// and shutting down restore the console before the default handling ends
// the process. With stdout no console, each first writes one line on
// standard error naming the event and the records the table holds.
void StartBreakHandling();
// Keeps the break away while the process ends by itself.
void HoldBreaks();

}  // namespace platform::windows

#endif  // TALLYVANE_PLATFORM_WINDOWS_WINDOWS_INTERNAL_H_
