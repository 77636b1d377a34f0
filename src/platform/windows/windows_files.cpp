// DOS block files over Win32 file handles: whole records in one transfer,
// one result code per operation. Windows looks names up without regard to
// case itself, and prefers an exact match where a folder holds several.
// These fill the platform's file table.
#define WIN32_LEAN_AND_MEAN
#include "platform/windows/windows_files.h"

#include <windows.h>

#include <cstring>

#include "platform/platform.h"
#include "platform/test_seams.h"
#include "platform/windows/system_error.h"

namespace platform::windows {
namespace {

constexpr int kMaxOpenFiles = 8;  // the run holds three
constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;
// The user log and the template are only read: a file on read-only media or
// marked read-only is read all the same.
constexpr DWORD kReadOnly = GENERIC_READ;
// Others may read, write, rename and delete the files meanwhile, as under
// DOS without SHARE and as on POSIX systems.
constexpr DWORD kShareMode = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// BlockFile::handle is an index into this table. `reading` marks the files
// OpenExisting opened: the files being read, which no create may empty.
HANDLE open_handles[kMaxOpenFiles] = {};
bool reading[kMaxOpenFiles] = {};

// True when `information` is that of a file open for reading: the same
// volume and file index, whatever name or link reached it.
bool IsBeingRead(const BY_HANDLE_FILE_INFORMATION& information) {
  for (int slot = 0; slot < kMaxOpenFiles; ++slot) {
    BY_HANDLE_FILE_INFORMATION other;
    if (open_handles[slot] != nullptr && reading[slot] &&
        GetFileInformationByHandle(open_handles[slot], &other) &&
        other.dwVolumeSerialNumber == information.dwVolumeSerialNumber &&
        other.nFileIndexHigh == information.nFileIndexHigh &&
        other.nFileIndexLow == information.nFileIndexLow) {
      return true;
    }
  }
  return false;
}

int FreeSlot() {
  for (int slot = 0; slot < kMaxOpenFiles; ++slot) {
    if (open_handles[slot] == nullptr) return slot;
  }
  return -1;
}

HANDLE HandleOf(const BlockFile& file) {
  if (file.handle < 0 || file.handle >= kMaxOpenFiles) return nullptr;
  return open_handles[file.handle];
}

HANDLE OpenNamed(const char* name, DWORD access, DWORD disposition) {
  return CreateFileA(name, access, kShareMode, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

std::uint8_t Attach(BlockFile& file, HANDLE handle, std::uint16_t record_size,
                    std::uint8_t result) {
  const int slot = FreeSlot();
  if (result == kResultOk && slot < 0) result = kResultTooManyOpenFiles;
  if (result != kResultOk) {
    CloseHandle(handle);
    return result;
  }
  open_handles[slot] = handle;
  reading[slot] = false;
  file.handle = slot;
  file.record_size = record_size;
  file.position = 0;
  file.size_seen = 0;
  return kResultOk;
}

// Reopening an open file closes it first, as DOS does.
void Detach(BlockFile& file) {
  if (HANDLE handle = HandleOf(file)) {
    CloseHandle(handle);
    open_handles[file.handle] = nullptr;
  }
  file.handle = -1;
}

// An existing file opened for writing. Windows refuses a read-only file
// itself, but not to every user everywhere (Wine lets root through): the
// attribute is checked here so that no byte of such a file is ever lost.
// Then a disk file is emptied; a device has nothing to truncate.
std::uint8_t AdmitForWriting(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileInformationByHandle(handle, &information)) {
    const std::uint8_t refusal = WriteRefusal(information.dwFileAttributes);
    if (refusal != kResultOk) return refusal;
    // A table over its own user log or template would destroy what it is
    // being made from.
    if (IsBeingRead(information)) return kResultAccessDenied;
  } else if (GetFileType(handle) == FILE_TYPE_DISK) {
    return ResultOfLastFailure();
  }
  if (GetFileType(handle) == FILE_TYPE_DISK) {
    LARGE_INTEGER start = {};
    if (!SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) || !SetEndOfFile(handle)) {
      return ResultOfLastFailure();
    }
  }
  return kResultOk;
}

std::size_t BlockBytes(const BlockFile& file, std::uint16_t count) {
  return static_cast<std::size_t>(count) * file.record_size;
}

std::int64_t ByteSize(HANDLE handle, const char* place) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle, &size)) RuntimeError(ResultOfLastFailure(), place);
  return static_cast<std::int64_t>(size.QuadPart);
}

std::uint8_t OpenExisting(BlockFile& file, const char* name, std::uint16_t record_size) {
  Detach(file);
  // A folder cannot be opened as a file (5), as under DOS; nor, here, a
  // pipe or a device (NUL, CON), whose size says nothing of its records.
  const HANDLE handle = OpenNamed(name, kReadOnly, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) return ResultOfLastFailure();
  const bool regular = GetFileType(handle) == FILE_TYPE_DISK;
  const std::uint8_t result =
      Attach(file, handle, record_size, regular ? kResultOk : kResultAccessDenied);
  if (result == kResultOk) reading[file.handle] = true;
  return result;
}

std::uint8_t CreateOrTruncate(BlockFile& file, const char* name, std::uint16_t record_size) {
  Detach(file);
  // Never CREATE_ALWAYS or TRUNCATE_EXISTING: a file that refuses writing
  // must be refused before a single byte of it is lost.
  HANDLE handle = OpenNamed(name, kReadWrite, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE && LastSystemError() == ERROR_FILE_NOT_FOUND) {
    handle = OpenNamed(name, kReadWrite, CREATE_NEW);
    // New, and ours: nothing to check.
    if (handle != INVALID_HANDLE_VALUE) return Attach(file, handle, record_size, kResultOk);
    // A file of that name appeared meanwhile.
    if (LastSystemError() == ERROR_FILE_EXISTS) {
      handle = OpenNamed(name, kReadWrite, OPEN_EXISTING);
    }
  }
  if (handle == INVALID_HANDLE_VALUE) return ResultOfLastFailure();
  return Attach(file, handle, record_size, AdmitForWriting(handle));
}

std::uint8_t ReadRecords(BlockFile& file, void* buffer, std::uint16_t count) {
  const HANDLE handle = HandleOf(file);
  if (handle == nullptr) return kResultNotOpen;
  const std::size_t wanted = BlockBytes(file, count);
  std::size_t got = 0;
  while (got < wanted) {
    DWORD n = 0;
    if (!ReadFile(handle, static_cast<char*>(buffer) + got, static_cast<DWORD>(wanted - got), &n,
                  nullptr)) {
      if (LastSystemError() == ERROR_HANDLE_EOF) break;
      return ResultOfLastFailure();
    }
    if (n == 0) break;
    got += n;
    file.position += n;
  }
  return got < wanted ? kResultShortRead : kResultOk;
}

std::uint8_t WriteRecords(BlockFile& file, const void* buffer, std::uint16_t count) {
  const HANDLE handle = HandleOf(file);
  if (handle == nullptr) return kResultNotOpen;
  const std::size_t wanted = BlockBytes(file, count);
  std::size_t put = 0;
  // A write that runs out of room can report success with fewer bytes; the
  // next one then fails with the reason.
  while (put < wanted) {
    DWORD n = 0;
    if (!WriteFile(handle, static_cast<const char*>(buffer) + put, static_cast<DWORD>(wanted - put),
                   &n, nullptr)) {
      return ResultOfLastFailure();
    }
    if (n == 0) return kResultShortWrite;
    put += n;
    file.position += n;
  }
  return kResultOk;
}

std::uint8_t WriteRecordsAt(BlockFile& file, std::int64_t position, const void* buffer,
                            std::uint16_t count) {
  const HANDLE handle = HandleOf(file);
  if (handle == nullptr) return kResultNotOpen;
  const std::size_t wanted = BlockBytes(file, count);
  std::size_t put = 0;
  std::uint8_t result = kResultOk;
  while (put < wanted) {
    // A write at an offset moves a synchronous handle's pointer too: it is
    // put back below, to where the block transfers had reached.
    OVERLAPPED at = {};
    const auto offset = static_cast<std::uint64_t>(position) + put;
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD n = 0;
    if (!WriteFile(handle, static_cast<const char*>(buffer) + put, static_cast<DWORD>(wanted - put),
                   &n, &at)) {
      result = ResultOfLastFailure();
      break;
    }
    if (n == 0) {
      result = kResultShortWrite;
      break;
    }
    put += n;
  }
  LARGE_INTEGER back;
  back.QuadPart = file.position;
  if (!SetFilePointerEx(handle, back, nullptr, FILE_BEGIN) && result == kResultOk) {
    result = ResultOfLastFailure();
  }
  return result;
}

std::int64_t FileSizeInRecords(BlockFile& file) {
  constexpr const char kPlace[] = "FileSizeInRecords";
  const HANDLE handle = HandleOf(file);
  if (handle == nullptr) RuntimeError(kResultNotOpen, kPlace);
  const std::int64_t bytes = ByteSize(handle, kPlace);
  return file.record_size == 0 ? bytes : bytes / file.record_size;
}

bool AtEndOfFile(BlockFile& file) {
  constexpr const char kPlace[] = "AtEndOfFile";
  const HANDLE handle = HandleOf(file);
  if (handle == nullptr) RuntimeError(kResultNotOpen, kPlace);
  // Files of the run only grow while it reads them: the system is asked for
  // the size only once the position has reached the size last seen. The
  // position is the layer's own count of the bytes moved.
  if (file.position < file.size_seen) return false;
  file.size_seen = ByteSize(handle, kPlace);
  return file.position == file.size_seen;
}

std::uint8_t Close(BlockFile& file) {
  const HANDLE handle = HandleOf(file);
  if (handle == nullptr) return kResultNotOpen;
  open_handles[file.handle] = nullptr;
  file.handle = -1;
  return CloseHandle(handle) ? kResultOk : ResultOfLastFailure();
}

bool FindFirstEntry(const char* pattern) {
  // Windows matches '*' and '?' as DOS does ("*.*" is every name), without
  // regard to case, and lists folders and hidden entries alike.
  if (*pattern == '\0') return false;
  const std::size_t length = std::strlen(pattern);
  const char last = pattern[length - 1];
  if (last == '\\' || last == '/' || last == ':') return false;
  // The exact name first: a folder that may be entered but not listed
  // still answers for it.
  if (std::strpbrk(pattern, "*?") == nullptr &&
      GetFileAttributesA(pattern) != INVALID_FILE_ATTRIBUTES) {
    return true;
  }
  WIN32_FIND_DATAA entry;
  const HANDLE search = FindFirstFileA(pattern, &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

bool IsFolder(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

constexpr FileServices kPlatformFiles = {
    .open_existing = OpenExisting,
    .create_or_truncate = CreateOrTruncate,
    .read_records = ReadRecords,
    .write_records = WriteRecords,
    .write_records_at = WriteRecordsAt,
    .file_size_in_records = FileSizeInRecords,
    .at_end_of_file = AtEndOfFile,
    .close = Close,
    .find_first_entry = FindFirstEntry,
    .is_folder = IsFolder,
};
FileServices files = kPlatformFiles;

}  // namespace

std::int64_t OpenFileBytes(const BlockFile& file) {
  LARGE_INTEGER size;
  const HANDLE handle = HandleOf(file);
  if (handle == nullptr || !GetFileSizeEx(handle, &size)) return -1;
  return static_cast<std::int64_t>(size.QuadPart);
}

std::uint8_t WriteRefusal(unsigned long attributes) {
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return kResultAccessDenied;
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return kResultAccessDenied;
  return kResultOk;
}

}  // namespace platform::windows

namespace platform {

FileServices& Files() { return windows::files; }

namespace test_seams {

const FileServices& PlatformFiles() { return windows::kPlatformFiles; }

}  // namespace test_seams
}  // namespace platform
