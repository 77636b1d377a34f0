// PLACEHOLDER until the POSIX layer lands: just enough to link.
#include <cstdlib>
#include <cstdio>
#include "platform/platform.h"
namespace platform {
namespace {
std::uint8_t page[kScreenPageBytes];
// Answers two values of ah through al; for any other value the registers stay as the caller set
// them.
void Bios(Registers& r) { if (r.ah() == 0x0F) r.set_al(3); if (r.ah() == 0x1C) r.set_al(0x1C); }
std::uint8_t Port() { return 0x09; }
void Nop() {}
std::uint16_t NoMouse() { return 0; }
void Mouse(Registers&) {}
// Whatever the argument, the caller gets the same zero-initialised static buffer, so what it
// writes there can be read back later.
std::uint8_t* Page(std::uint16_t) { return page; }
// Filled by position: the order must match the fields of VideoHardware.
VideoHardware hw = {Bios, Port, Nop, Nop, NoMouse, Mouse, Page, Nop};
}
std::uint8_t TakeFileResult() { return 0; }
void OpenExisting(BlockFile&, const char*, std::uint16_t) {}
void CreateOrTruncate(BlockFile&, const char*, std::uint16_t) {}
void ReadRecords(BlockFile&, void*, std::uint16_t) {}
void WriteRecords(BlockFile&, const void*, std::uint16_t) {}
std::int64_t FileSizeInRecords(BlockFile&) { return 0; }
// Agrees with the size of 0 above: a loop that reads until the end stops before its first record.
bool AtEndOfFile(BlockFile&) { return true; }
void Close(BlockFile&) {}
bool FindFirstEntry(const char*) { return true; }
void StartConsole() {}
void SetTextColor(std::uint8_t) {}
void SetTextBackground(std::uint8_t) {}
void ClearScreen() {}
void GotoXY(std::uint8_t, std::uint8_t) {}
bool KeyPressed() { return false; }
std::uint8_t ReadKey() { return 0; }
VideoHardware& Video() { return hw; }
void ExitProcess(std::uint8_t code) { std::exit(code); }
// The report goes to standard output, and std::exit flushes it before the process ends with the
// code.
void RuntimeError(std::uint8_t code, const char* place) { std::printf("Runtime error %u at %s.\n", code, place); std::exit(code); }
}
