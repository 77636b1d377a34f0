// The platform layer: the few machine services the rest of Tallyvane needs,
// in the terms of a DOS PC in 80x25 text mode.
//
// - Block files: open, create, read and write whole records of a size fixed
//   at opening, with one result code per operation that reading clears,
//   reached through one replaceable table so that tests can stand in for
//   the file system.
// - The console: keyboard polling and key codes, text colours, clearing the
//   screen and placing the cursor.
// - The video hardware: the 4,000-byte text screen page, the video BIOS
//   services, the CGA status port and the mouse driver, reached through one
//   replaceable table so that tests can stand in for any adapter.
// - The end of the process: the exit with an 8-bit code and the run-time
//   error report.
//
// Why a PC, when the picture ends up on a terminal: the code above this
// layer is written for a DOS PC. It stores straight into the text screen,
// asks the video BIOS which adapter it has, waits for the CGA's retrace and
// resets the mouse driver. Keeping those services here, and
// emulating them over memory as a VGA in mode 3 without a mouse
// (pc_video.cpp), lets that code keep its structure and lets its tests stand
// in for any adapter through one table. Only the host's presenter knows that
// the page is shown on a terminal.
//
// This header names no type of any host system. The POSIX implementation
// lives in platform/posix/ and the Windows console one in platform/windows/,
// chosen in CMakeLists.txt.
// Nothing here throws, and nothing reports an error except through the file
// result code or by ending the process where it says so.
#ifndef TALLYVANE_PLATFORM_PLATFORM_H_
#define TALLYVANE_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>

namespace platform {

// ---------------------------------------------------------------------------
// Block files
// ---------------------------------------------------------------------------

// Result codes of the file layer: 0, the DOS error numbers 2 to 17, the
// layer's own codes from 100, and device failures from 150, numbered as the
// DOS critical errors they resemble.
inline constexpr std::uint8_t kResultOk = 0;
inline constexpr std::uint8_t kResultFileNotFound = 2;
inline constexpr std::uint8_t kResultPathNotFound = 3;
inline constexpr std::uint8_t kResultTooManyOpenFiles = 4;
inline constexpr std::uint8_t kResultAccessDenied = 5;
inline constexpr std::uint8_t kResultInvalidHandle = 6;
inline constexpr std::uint8_t kResultInsufficientMemory = 8;
inline constexpr std::uint8_t kResultInvalidAccessCode = 12;
inline constexpr std::uint8_t kResultShortRead = 100;      // a block read delivered less
inline constexpr std::uint8_t kResultShortWrite = 101;     // a block write stored less
inline constexpr std::uint8_t kResultNotOpen = 103;        // the file is not open
inline constexpr std::uint8_t kResultDeviceFailure = 150;  // an I/O error of the device
inline constexpr std::uint8_t kResultUnknownUnit = 151;
inline constexpr std::uint8_t kResultDriveNotReady = 152;
inline constexpr std::uint8_t kResultUnknownCommand = 153;
inline constexpr std::uint8_t kResultSeekError = 156;
inline constexpr std::uint8_t kResultGeneralFailure = 162;  // any failure not named above

// An open file used for block transfer. Every transfer moves whole records of
// `record_size` bytes. `handle` is the layer's own; -1 means closed.
// `position` and `size_seen` are the layer's bookkeeping for AtEndOfFile:
// the byte position that the transfers have reached, and the file's size
// when the layer last asked the system.
struct BlockFile {
  int handle = -1;
  std::uint16_t record_size = 1;
  std::int64_t position = 0;
  std::int64_t size_seen = 0;
};

// A record of one byte, for a file measured, read and written in bytes; and
// a transfer of one record.
inline constexpr std::uint16_t kByteRecordSize = 1;
inline constexpr std::uint16_t kOneRecord = 1;

// The result code of the last file operation; reading it clears it to 0.
std::uint8_t TakeFileResult();

// Each file is named by a path (see Paths below) whose last component is
// looked up in its folder without regard to case (an exact match first), as
// DOS does; a bare name lies in the current folder.

// Opens an existing file for reading only, so that a file on read-only
// media, or one that grants no write access, is read all the same. Nothing
// can be written through it. Anything but a regular file, once links are
// followed (a directory, a pipe, a device, a socket), is refused with 5:
// its size says nothing of what it holds.
void OpenExisting(BlockFile& file, const char* name, std::uint16_t record_size);

// Creates the file, or truncates the existing one of that name (any case).
// An existing file that grants no write access is refused with 5.
// A new file is created under `name` exactly as given.
void CreateOrTruncate(BlockFile& file, const char* name, std::uint16_t record_size);

// Reads `count` records into `buffer` with one transfer. Fewer bytes than
// asked gives 100 (the bytes that did arrive are in the buffer).
void ReadRecords(BlockFile& file, void* buffer, std::uint16_t count);

// Writes `count` records from `buffer` with one transfer. A write that cannot
// store every byte gives 101; the bytes the system did store stay in the file.
void WriteRecords(BlockFile& file, const void* buffer, std::uint16_t count);

// Writes `count` records from `buffer` at byte `position` with one
// transfer, over what the file holds there; the next ReadRecords or
// WriteRecords goes on where the last one ended. Errors as WriteRecords.
void WriteRecordsAt(BlockFile& file, std::int64_t position, const void* buffer,
                    std::uint16_t count);

// The size of an open file in whole records. On failure (the file not open)
// the process ends through RuntimeError.
std::int64_t FileSizeInRecords(BlockFile& file);

// True exactly when the current position equals the file's size, the size
// as it is now: bytes appended since the last test are still ahead. On
// failure the process ends through RuntimeError.
bool AtEndOfFile(BlockFile& file);

// Closes the file. Closing a file that is not open gives 103.
void Close(BlockFile& file);

// First-match directory search for `pattern`, a path whose last component
// may hold the wildcards * and ? (any case), in its folder, admitting every
// kind of entry: files, directories and hidden entries. True when an entry
// matches. A name without wildcards is looked for exactly as given first,
// and only then by listing the folder for the same name in another case, so
// that it is found in a folder that may be entered but not listed, or with
// no descriptor left.
bool FindFirstEntry(const char* pattern);

// True when `path` names a folder, through symbolic links.
bool IsFolder(const char* path);

// The host's side of the block files, one entry for each operation above:
// the functions above keep the one result code and call these. Each host
// fills the table with its own functions before the program starts
// (posix_files.cpp, windows_files.cpp); tests replace entries to stand in
// for a file system (tests/support/fake_files.h). An entry that moves data
// or opens or closes a file returns the operation's result code, 0 on
// success; FileSizeInRecords and AtEndOfFile succeed or end the process, as
// above, and leave the result code 0.
//
// A new operation is one more entry here, its function above, one function
// in each host's table and one in the fake.
struct FileServices {
  std::uint8_t (*open_existing)(BlockFile& file, const char* name, std::uint16_t record_size);
  std::uint8_t (*create_or_truncate)(BlockFile& file, const char* name, std::uint16_t record_size);
  std::uint8_t (*read_records)(BlockFile& file, void* buffer, std::uint16_t count);
  std::uint8_t (*write_records)(BlockFile& file, const void* buffer, std::uint16_t count);
  std::uint8_t (*write_records_at)(BlockFile& file, std::int64_t position, const void* buffer,
                                   std::uint16_t count);
  std::int64_t (*file_size_in_records)(BlockFile& file);
  bool (*at_end_of_file)(BlockFile& file);
  std::uint8_t (*close)(BlockFile& file);
  bool (*find_first_entry)(const char* pattern);
  bool (*is_folder)(const char* path);
};

// The table in use. Its entries are never null.
FileServices& Files();

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------

// A file's path as the host writes it, NUL-terminated: a bare name (in the
// current folder) or one with folders before it, relative or absolute, with
// the host's separators and, on Windows, its drive letters. Only this layer
// knows their form: callers take paths as they are given and compose them
// with the functions below. The block-file services above take paths, and
// look the last component up without regard to case in its folder.
inline constexpr std::size_t kMaxPathLength = 4095;

struct Path {
  char chars[kMaxPathLength + 1] = {};

  // Stores `text`, or the empty path when it is longer than kMaxPathLength.
  Path& operator=(const char* text);
  bool empty() const { return chars[0] == '\0'; }
};

// The path's last component: what follows its last separator (on Windows
// also a drive's colon), the whole path when it has none.
const char* LastComponent(const char* path);

// The folder part of `path`, everything before its last component: empty
// for a bare name, which lies in the current folder.
void FolderOf(const char* path, Path& folder);

// `name` inside `folder`: `name` alone when `folder` is empty. False, and
// `path` empty, when the result would be longer than kMaxPathLength.
bool JoinPath(const char* folder, const char* name, Path& path);

// The folder in which an installed program keeps its data files, found
// from the real executable (through symbolic links): on Unix
// ../share/tallyvane beside the program's bin folder, on Windows the
// program's own folder. False when the system cannot tell where the
// program lies.
bool InstalledDataFolder(Path& folder);

// ---------------------------------------------------------------------------
// Console
// ---------------------------------------------------------------------------

// Starts the console: the keyboard (the controlling terminal, in raw mode for
// the whole run), the signal handling and the screen presenter. Call once,
// first thing.
void StartConsole();

// The current text colours (0 to 15) used by ClearScreen.
void SetTextColor(std::uint8_t color);
void SetTextBackground(std::uint8_t color);

// Blanks every cell of the screen page in the current colours.
void ClearScreen();

// Places the cursor at a column and row counted from 1. A position outside
// the 80x25 page leaves the cursor where it is.
void GotoXY(std::uint8_t column, std::uint8_t row);

// True when a key code is waiting. Never blocks (beyond the few tens of
// milliseconds it may wait to tell a lone Esc from a key's escape sequence).
bool KeyPressed();

// The next key code: the character code, or kKeyExtended followed by a scan
// code for a key without one (arrows, Home, End, PgUp, PgDn, Ins, Del, F1 to
// F12, Alt with a letter, digit, Enter and the like).
// REQUIRES: KeyPressed() answered true.
std::uint8_t ReadKey();

// Key codes of the PC keyboard that callers test.
inline constexpr std::uint8_t kKeyExtended = 0;  // first code of a key without a character
inline constexpr std::uint8_t kKeyCtrlC = 3;
inline constexpr std::uint8_t kKeyEscape = 27;

// The sixteen text colours of a PC, foreground 0 to 15; backgrounds too
// where an attribute allows them.
enum PcColor : std::uint8_t {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

// ---------------------------------------------------------------------------
// Video hardware
// ---------------------------------------------------------------------------

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kBytesPerCell = 2;  // character code, then attribute
inline constexpr int kScreenPageBytes = kScreenColumns * kScreenRows * kBytesPerCell;

inline constexpr std::uint16_t kMonochromeSegment = 0xB000;  // mode 7
inline constexpr std::uint16_t kColorSegment = 0xB800;       // every other mode

// The video BIOS services the toolkit calls (AH), and the BL values of the
// alternate-select questions.
inline constexpr std::uint8_t kBiosSetCursorShape = 0x01;  // CH start line, CL end line
inline constexpr std::uint8_t kBiosReadMode = 0x0F;        // mode in AL
inline constexpr std::uint8_t kBiosVideoState = 0x1C;  // save/restore state: a VGA echoes 1Ch in AL
inline constexpr std::uint8_t kBiosAlternateSelect = 0x12;  // a VGA echoes 12h in AL
inline constexpr std::uint8_t kAlternateVgaQuestion = 0x32;
inline constexpr std::uint8_t kAlternateEgaInformation = 0x10;  // an EGA changes CX

// The registers of a BIOS or driver call, in and out.
struct Registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;

  std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
  std::uint8_t al() const { return static_cast<std::uint8_t>(ax & 0xFF); }
  std::uint8_t bh() const { return static_cast<std::uint8_t>(bx >> 8); }
  std::uint8_t bl() const { return static_cast<std::uint8_t>(bx & 0xFF); }
  std::uint8_t ch() const { return static_cast<std::uint8_t>(cx >> 8); }
  std::uint8_t cl() const { return static_cast<std::uint8_t>(cx & 0xFF); }
  void set_ah(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0x00FF) | (v << 8)); }
  void set_al(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0xFF00) | v); }
  void set_bh(std::uint8_t v) { bx = static_cast<std::uint16_t>((bx & 0x00FF) | (v << 8)); }
  void set_bl(std::uint8_t v) { bx = static_cast<std::uint16_t>((bx & 0xFF00) | v); }
  void set_ch(std::uint8_t v) { cx = static_cast<std::uint16_t>((cx & 0x00FF) | (v << 8)); }
  void set_cl(std::uint8_t v) { cx = static_cast<std::uint16_t>((cx & 0xFF00) | v); }
};

// The adapter, BIOS and mouse driver as the toolkit sees them. The platform
// fills it at start with its own answers (a VGA in mode 3, no mouse driver);
// tests replace single entries to stand in for other adapters.
struct VideoHardware {
  // Interrupt 10h, the video BIOS: 0Fh read mode, 01h cursor shape, 1Ch
  // (video state) and 12h (alternate select) as adapter questions.
  void (*video_bios)(Registers& registers);
  // Port 3DAh, the CGA status register (bit 0 display disabled, bit 3
  // vertical retrace).
  std::uint8_t (*read_status_port)();
  void (*disable_interrupts)();
  void (*enable_interrupts)();
  // The offset word of the interrupt 33h vector; 0 when no mouse driver.
  std::uint16_t (*mouse_vector_offset)();
  // Interrupt 33h, the mouse driver.
  void (*mouse_interrupt)(Registers& registers);
  // The 4,000 bytes of the first text page at a screen segment.
  std::uint8_t* (*screen_page)(std::uint16_t segment);
  // Told after cells were stored, so that the picture can be shown.
  void (*screen_stored)();
};

// The table in use. Its entries are never null.
VideoHardware& Video();

// ---------------------------------------------------------------------------
// Process start and end
// ---------------------------------------------------------------------------

// The two exit codes the platform ends the process with by itself; the
// program's table of exit codes (status/exit_codes.h) takes them from here.
inline constexpr std::uint8_t kExitFileError = 4;  // a file operation failed
inline constexpr std::uint8_t kExitBreak = 255;    // the break, as DOS gives for Ctrl-Break

// Gives each of standard input, output and error that the process was
// started without (`tallyvane <&- >&- 2>&-`, as some schedulers start jobs)
// an open descriptor on the null device, so that no file the run opens can
// take its place and receive the picture or a report. Call first thing in
// main, before anything opens a file.
void OpenMissingStandardStreams();

// The words of the usage text that differ from host to host, each ending in
// a newline: where the installed template lies, what ends a run with exit
// code 255, an example, and where to read more.
struct UsageWords {
  const char* installed_template;
  const char* break_exit;
  const char* example;
  const char* manual;
};
const UsageWords& HostUsageWords();

// The run's one message, whole: a failure's message without its prefix, or
// the summary of a complete run. A later one replaces an earlier one. When
// stdout is not a terminal, the end of the process writes it to standard
// error as one line after "tallyvane: ", for a log that can be searched:
// the picture wraps a long message at the edge of the screen. `row` is the
// page row it starts on, which the last picture keeps in view in a window
// of any height.
void NoteRunMessage(const char* message, std::uint8_t row);

// As NoteRunMessage, for a message that names a file by its whole path:
// `head`, `path` and `tail`, each kept whole.
void NoteRunMessageNaming(const char* head, const char* path, const char* tail, std::uint8_t row);

// The table that a run ended from outside names when stdout is not a
// terminal: a signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT) or a console event
// then writes "tallyvane: stopped by <cause>; <name> holds <n> records" to
// standard error as it ends the process, <n> the whole records of
// `record_size` bytes behind the first `records_start` bytes of `file` at
// that moment, measured from its size. Before this is called the line says
// that the table was not written yet. `file` must stay in place for the
// whole run; the name is copied.
void NoteTableForSignals(const char* name, const BlockFile& file, std::int64_t records_start,
                         std::uint16_t record_size);

// Ends the process with `code`: shows the last picture, writes the run's
// message to standard error when stdout is not a terminal, restores the
// terminal exactly as it was found, and exits.
[[noreturn]] void ExitProcess(std::uint8_t code);

// The standard run-time error report for a failure no caller tests:
// "Runtime error <code> at <place>." and the exit code `code`. No message
// appears on the status screen.
[[noreturn]] void RuntimeError(std::uint8_t code, const char* place);

}  // namespace platform

#endif  // TALLYVANE_PLATFORM_PLATFORM_H_
