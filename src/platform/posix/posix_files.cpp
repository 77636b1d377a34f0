// DOS block files over POSIX descriptors: whole records in one transfer,
// one result code per operation, names looked up without regard to case.
// These fill the platform's file table.
#define _FILE_OFFSET_BITS 64  // sizes beyond 2 GiB on 32-bit hosts too

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/name_match.h"
#include "platform/platform.h"
#include "platform/posix/posix_internal.h"
#include "platform/posix/system_error.h"
#include "platform/test_seams.h"

namespace platform::posix {
namespace {

constexpr std::size_t kMaxNameLength = 255;  // one directory entry
constexpr std::size_t kMaxDirectoryLength = 4095;
constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr mode_t kNewFileMode =
    S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;  // less the umask
constexpr int kOpenFlags = O_RDWR | O_CLOEXEC | O_NOCTTY;
// Not blocking on a named pipe with no writer: the open returns, and reading
// or measuring it fails as it would for any file that is not a plain one.
constexpr int kReadOnlyFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
constexpr const char kCurrentDirectory[] = ".";

// The descriptors OpenExisting handed out that are still open: the files
// being read, which no create or truncate may empty. -1 marks a free place.
constexpr int kMaxReadFiles = 8;  // the run reads two at a time
int read_descriptors[kMaxReadFiles] = {-1, -1, -1, -1, -1, -1, -1, -1};

void NoteReading(int fd, int gone) {
  for (int& slot : read_descriptors) {
    if (slot == gone) {
      slot = fd;
      return;
    }
  }
}

// True when `status` is that of a file open for reading: the same device
// and inode, whatever name or link reached it.
bool IsBeingRead(const struct stat& status) {
  for (const int fd : read_descriptors) {
    struct stat other;
    if (fd >= 0 && fstat(fd, &other) == 0 && other.st_dev == status.st_dev &&
        other.st_ino == status.st_ino) {
      return true;
    }
  }
  return false;
}

using PathBuffer = char[kMaxPathLength + 1];

// The path to open: `path` itself when an entry of exactly that name
// exists, else the first entry of its folder whose name differs from the
// last component only in case, else `path` (which then is created, or not
// found).
const char* ResolveName(const char* path, PathBuffer& resolved) {
  struct stat status;
  if (lstat(path, &status) == 0) return path;
  const char* name = LastComponent(path);
  const std::size_t folder_length = static_cast<std::size_t>(name - path);
  if (*name == '\0' || std::strlen(name) > kMaxNameLength) return path;
  Path folder;
  FolderOf(path, folder);
  DIR* directory = opendir(folder.empty() ? kCurrentDirectory : folder.chars);
  if (directory == nullptr) return path;
  const char* found = path;
  while (const struct dirent* entry = readdir(directory)) {
    if (SameNameAnyCase(entry->d_name, name)) {
      std::memcpy(resolved, path, folder_length);
      std::strcpy(resolved + folder_length, entry->d_name);  // the same length as `name`
      found = resolved;
      break;
    }
  }
  closedir(directory);
  return found;
}

int OpenRetrying(const char* path, int flags) {
  for (;;) {
    const int fd = open(path, flags, kNewFileMode);
    if (fd >= 0 || LastSystemError() != EINTR) return fd;
  }
}

// An existing file opened for reading: a directory is refused as DOS
// refuses it, and so is anything else that is not a regular file (a pipe,
// /dev/stdin, a device), whose size says nothing of the records it would
// give; reads block again as on any file.
std::uint8_t AdmitForReading(int fd) {
  struct stat status;
  if (fstat(fd, &status) != 0) return ResultOfLastFailure();
  if (!S_ISREG(status.st_mode)) return kResultAccessDenied;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    return ResultOfLastFailure();
  }
  return kResultOk;
}

// An existing file opened for writing: the DOS read-only attribute is a
// file that grants no write access, refused for every user (root would pass
// the permission bits otherwise). A regular file is then emptied; a device
// such as /dev/full has nothing to truncate and fails on write.
std::uint8_t AdmitForWriting(int fd) {
  struct stat status;
  if (fstat(fd, &status) != 0) return ResultOfLastFailure();
  if ((status.st_mode & kWriteBits) == 0) return kResultAccessDenied;
  // A table over its own user log or template would destroy what it is
  // being made from.
  if (IsBeingRead(status)) return kResultAccessDenied;
  if (S_ISREG(status.st_mode)) {
    while (ftruncate(fd, 0) != 0) {
      if (LastSystemError() != EINTR) return ResultOfLastFailure();
    }
  }
  return kResultOk;
}

std::uint8_t Attach(BlockFile& file, int fd, std::uint16_t record_size, std::uint8_t result) {
  if (result != kResultOk) {
    close(fd);
    return result;
  }
  file.handle = fd;
  file.record_size = record_size;
  file.position = 0;
  file.size_seen = 0;
  return kResultOk;
}

// Reopening an open file closes it first, as DOS does.
void Detach(BlockFile& file) {
  if (file.handle >= 0) {
    NoteReading(-1, file.handle);
    close(file.handle);
  }
  file.handle = -1;
}

std::size_t BlockBytes(const BlockFile& file, std::uint16_t count) {
  return static_cast<std::size_t>(count) * file.record_size;
}

std::int64_t ByteSize(int fd, const char* place) {
  struct stat status;
  if (fstat(fd, &status) != 0) RuntimeError(ResultOfLastFailure(), place);
  return static_cast<std::int64_t>(status.st_size);
}

std::uint8_t OpenExisting(BlockFile& file, const char* name, std::uint16_t record_size) {
  IgnoreWriteSignals();
  Detach(file);
  PathBuffer resolved;
  const int fd = OpenRetrying(ResolveName(name, resolved), kReadOnlyFlags);
  if (fd < 0) return ResultOfLastFailure();
  const std::uint8_t result = Attach(file, fd, record_size, AdmitForReading(fd));
  if (result == kResultOk) NoteReading(fd, -1);
  return result;
}

std::uint8_t CreateOrTruncate(BlockFile& file, const char* name, std::uint16_t record_size) {
  IgnoreWriteSignals();
  Detach(file);
  PathBuffer resolved;
  const char* path = ResolveName(name, resolved);
  // Never O_TRUNC: a file that refuses writing must be refused before a
  // single byte of it is lost.
  int fd = OpenRetrying(path, kOpenFlags);
  if (fd < 0 && LastSystemError() == ENOENT) {
    fd = OpenRetrying(path, kOpenFlags | O_CREAT | O_EXCL);
    // New, and ours: nothing to check.
    if (fd >= 0) return Attach(file, fd, record_size, kResultOk);
    // A dangling symbolic link, or a file that appeared meanwhile.
    if (LastSystemError() == EEXIST) fd = OpenRetrying(path, kOpenFlags | O_CREAT);
  }
  if (fd < 0) return ResultOfLastFailure();
  return Attach(file, fd, record_size, AdmitForWriting(fd));
}

std::uint8_t ReadRecords(BlockFile& file, void* buffer, std::uint16_t count) {
  if (file.handle < 0) return kResultNotOpen;
  const std::size_t wanted = BlockBytes(file, count);
  std::size_t got = 0;
  while (got < wanted) {
    const ssize_t n = read(file.handle, static_cast<char*>(buffer) + got, wanted - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
      file.position += n;
    } else if (n == 0) {
      break;
    } else if (LastSystemError() != EINTR) {
      return ResultOfLastFailure();
    }
  }
  return got < wanted ? kResultShortRead : kResultOk;
}

std::uint8_t WriteRecords(BlockFile& file, const void* buffer, std::uint16_t count) {
  if (file.handle < 0) return kResultNotOpen;
  const std::size_t wanted = BlockBytes(file, count);
  std::size_t put = 0;
  while (put < wanted) {
    const ssize_t n = write(file.handle, static_cast<const char*>(buffer) + put, wanted - put);
    if (n > 0) {
      put += static_cast<std::size_t>(n);
      file.position += n;
    } else if (n == 0) {
      return kResultShortWrite;
    } else if (LastSystemError() != EINTR) {
      return ResultOfLastFailure();
    }
  }
  return kResultOk;
}

std::uint8_t WriteRecordsAt(BlockFile& file, std::int64_t position, const void* buffer,
                            std::uint16_t count) {
  if (file.handle < 0) return kResultNotOpen;
  const std::size_t wanted = BlockBytes(file, count);
  std::size_t put = 0;
  // pwrite leaves the descriptor's offset, and so the layer's position, as
  // it was.
  while (put < wanted) {
    const ssize_t n = pwrite(file.handle, static_cast<const char*>(buffer) + put, wanted - put,
                             static_cast<off_t>(position + static_cast<std::int64_t>(put)));
    if (n > 0) {
      put += static_cast<std::size_t>(n);
    } else if (n == 0) {
      return kResultShortWrite;
    } else if (LastSystemError() != EINTR) {
      return ResultOfLastFailure();
    }
  }
  return kResultOk;
}

std::int64_t FileSizeInRecords(BlockFile& file) {
  constexpr const char kPlace[] = "FileSizeInRecords";
  if (file.handle < 0) RuntimeError(kResultNotOpen, kPlace);
  const std::int64_t bytes = ByteSize(file.handle, kPlace);
  return file.record_size == 0 ? bytes : bytes / file.record_size;
}

bool AtEndOfFile(BlockFile& file) {
  constexpr const char kPlace[] = "AtEndOfFile";
  if (file.handle < 0) RuntimeError(kResultNotOpen, kPlace);
  // Files of the run only grow while it reads them, so a position short of
  // the size last seen is short of the size now, and the system is asked
  // only when the position has reached it: once at the end of a log, and
  // once more whenever records were appended meanwhile. The position is the
  // layer's own count of the bytes moved; no transfer goes around it.
  if (file.position < file.size_seen) return false;
  file.size_seen = ByteSize(file.handle, kPlace);
  return file.position == file.size_seen;
}

std::uint8_t Close(BlockFile& file) {
  if (file.handle < 0) return kResultNotOpen;
  NoteReading(-1, file.handle);
  // No retry on EINTR: the descriptor is gone whatever close() answers.
  const bool failed = close(file.handle) != 0 && LastSystemError() != EINTR;
  file.handle = -1;
  return failed ? ResultOfLastFailure() : kResultOk;
}

bool FindFirstEntry(const char* pattern) {
  char directory_name[kMaxDirectoryLength + 1];
  const char* name_pattern = pattern;
  const char* directory_path = kCurrentDirectory;
  if (const char* slash = std::strrchr(pattern, '/')) {
    const std::size_t length = static_cast<std::size_t>(slash - pattern);
    if (length > kMaxDirectoryLength) return false;
    std::memcpy(directory_name, pattern, length);
    directory_name[length] = '\0';
    directory_path = length == 0 ? "/" : directory_name;
    name_pattern = slash + 1;
  }
  if (*name_pattern == '\0') return false;
  // The exact name needs neither a descriptor nor leave to list the folder.
  struct stat status;
  if (std::strpbrk(name_pattern, "*?") == nullptr && lstat(pattern, &status) == 0) return true;
  DIR* directory = opendir(directory_path);
  if (directory == nullptr) return false;
  bool found = false;
  while (const struct dirent* entry = readdir(directory)) {
    if (NameMatches(name_pattern, entry->d_name)) {
      found = true;
      break;
    }
  }
  closedir(directory);
  return found;
}

bool IsFolder(const char* path) {
  struct stat status;
  return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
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
}  // namespace platform::posix

namespace platform {

FileServices& Files() { return posix::files; }

namespace test_seams {

const FileServices& PlatformFiles() { return posix::kPlatformFiles; }

}  // namespace test_seams
}  // namespace platform
