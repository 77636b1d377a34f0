// What the files of the browser's platform layer tell one another: the
// in-memory files, the keyboard, the screen presenter and the end of the
// process meet here, and the page's worker reaches them through the entry
// points of web_entry.cpp. Nothing outside platform/web/ includes it.
#ifndef TALLYVANE_PLATFORM_WEB_WEB_INTERNAL_H_
#define TALLYVANE_PLATFORM_WEB_WEB_INTERNAL_H_

#include <cstddef>
#include <cstdint>

namespace platform::web {

// The files of a run live in memory, in a small table of named buffers that
// the worker fills before the run (the user log, the template) and reads
// after it (the table). Each file is a list of fixed chunks, so that a
// growing file never moves what it holds.
inline constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxChunks = 4096;  // 4 GiB, the most a 32-bit memory holds
inline constexpr int kMaxFiles = 8;

// The file of that name (any case), or -1.
int FindMemoryFile(const char* name);
// The file of that name, made empty when it exists; -1 when the table is full.
int MakeMemoryFile(const char* name);
std::int64_t MemoryFileSize(int file);
// Sets the size of a file the worker filled chunk by chunk.
void SetMemoryFileSize(int file, std::int64_t size);
// The start of chunk `index`, allocated when missing; null when memory ran out.
std::uint8_t* MemoryFileChunk(int file, std::size_t index);

// The keyboard: key codes posted by the page, queued as the PC's type-ahead.
void QueueKey(std::uint8_t code);

// The screen presenter: posts the page to the worker's host at most about
// 30 times a second, and the last picture at the end.
void PresentIfDue();
// Gives the page's event loop a turn when one is due, so that its key
// messages reach the queue during a long run.
void YieldIfDue();
// Posts the last frame and the end of the run: the exit code, the run's one
// message (or the run-time error report) and the plain picture.
void PostEnd(std::uint8_t code, const char* report, std::size_t report_length);

}  // namespace platform::web

#endif  // TALLYVANE_PLATFORM_WEB_WEB_INTERNAL_H_
