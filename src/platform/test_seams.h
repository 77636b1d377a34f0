// Hooks for tests of the platform layer and of code that draws through it:
// the screen presenter can be started without a terminal, told what kind of
// terminal it has, and made to hand its bytes to the test instead of stdout;
// the host's own video and file tables stay at hand while tests replace
// entries of the tables in use. The program itself never calls these.
#ifndef TALLYVANE_PLATFORM_TEST_SEAMS_H_
#define TALLYVANE_PLATFORM_TEST_SEAMS_H_

#include <cstddef>

#include "platform/platform.h"

namespace platform::test_seams {

struct ScreenUnderTest {
  bool live = true;  // a live terminal (ANSI frames) or a file (plain picture at the end)
  int columns = 80;  // the window's size
  int rows = 25;
  bool utf8 = true;  // the terminal's character set
  // Receives every byte the presenter would write to stdout.
  void (*sink)(const char* bytes, std::size_t count) = nullptr;
};

// Starts the presenter as StartConsole would, on a blank page with the
// cursor at column 1, row 1, but with the given terminal and without
// touching the keyboard or the signals. Frames are drawn only on request.
void StartScreenUnderTest(const ScreenUnderTest& setup);

// Draws a frame now.
void DrawFrameNow();

// Runs the screen's part of the process end (the last frame, or the plain
// picture) without ending the process.
void FinishScreenNow();

// Back to the real stdout; the presenter is stopped until the next start.
void StopScreenUnderTest();

// Queues the bytes as if typed on the keyboard before the next poll; a
// trailing lone ESC counts as the Esc key, as if its wait had run out.
void TypeKeys(const char* bytes, std::size_t count);

// From here on StartConsole does nothing, so that a test can run the whole
// program (ConversionRun) on the fakes of the video and file tables without
// the keyboard, the signal handling or the screen presenter being started.
// The end of the process still writes the run's message line.
void SkipConsoleStart();

// The platform's own video table, whatever entries of Video() tests have
// replaced since.
const VideoHardware& PlatformVideo();

// The host's own file table, whatever entries of Files() tests have
// replaced since.
const FileServices& PlatformFiles();

}  // namespace platform::test_seams

#endif  // TALLYVANE_PLATFORM_TEST_SEAMS_H_
