// DOS block files over named buffers in memory: the page has no folder to
// open, so the user log and the template are handed in by the worker before
// the run, and the table is handed back after it. Names are looked up
// without regard to case, as DOS does.
#include <cstdlib>
#include <cstring>

#include "platform/name_match.h"
#include "platform/platform.h"
#include "platform/test_seams.h"
#include "platform/web/web_internal.h"

namespace platform {
namespace {

constexpr std::size_t kMaxNameLength = 12;  // 8.3
constexpr int kWritableBit = 1;             // in a handle: file number * 2, plus this

struct MemoryFile {
  bool exists = false;
  char name[kMaxNameLength + 1] = {};
  std::int64_t size = 0;
  std::uint8_t* chunks[web::kMaxChunks] = {};
};

MemoryFile files[web::kMaxFiles];

int FileOf(const BlockFile& file) { return file.handle >> 1; }
bool Writable(const BlockFile& file) { return (file.handle & kWritableBit) != 0; }

std::size_t BlockBytes(const BlockFile& file, std::uint16_t count) {
  return static_cast<std::size_t>(count) * file.record_size;
}

void Attach(BlockFile& file, int number, bool writable, std::uint16_t record_size) {
  file.handle = number * 2 + (writable ? kWritableBit : 0);
  file.record_size = record_size;
  file.position = 0;
  file.size_seen = 0;
}

}  // namespace

namespace web {

int FindMemoryFile(const char* name) {
  for (int i = 0; i < kMaxFiles; ++i) {
    if (files[i].exists && std::strcmp(files[i].name, name) == 0) return i;
  }
  for (int i = 0; i < kMaxFiles; ++i) {
    if (files[i].exists && SameNameAnyCase(files[i].name, name)) return i;
  }
  return -1;
}

int MakeMemoryFile(const char* name) {
  if (std::strlen(name) > kMaxNameLength) return -1;
  int number = FindMemoryFile(name);
  if (number < 0) {
    for (int i = 0; i < kMaxFiles && number < 0; ++i) {
      if (!files[i].exists) number = i;
    }
    if (number < 0) return -1;
    files[number].exists = true;
    std::strcpy(files[number].name, name);
  }
  files[number].size = 0;  // the chunks stay, to be written over
  return number;
}

std::int64_t MemoryFileSize(int file) { return files[file].size; }

void SetMemoryFileSize(int file, std::int64_t size) { files[file].size = size; }

std::uint8_t* MemoryFileChunk(int file, std::size_t index) {
  if (index >= kMaxChunks) return nullptr;
  std::uint8_t*& chunk = files[file].chunks[index];
  // A new megabyte of the in-memory disk, about once every 1,250 records;
  // when the browser's memory is used up the write stops short.
  if (chunk == nullptr) chunk = static_cast<std::uint8_t*>(std::malloc(kChunkBytes));
  return chunk;
}

}  // namespace web

namespace {

std::uint8_t OpenExisting(BlockFile& file, const char* name, std::uint16_t record_size) {
  file.handle = -1;
  const int number = web::FindMemoryFile(name);
  if (number < 0) return kResultFileNotFound;
  Attach(file, number, false, record_size);
  return kResultOk;
}

std::uint8_t CreateOrTruncate(BlockFile& file, const char* name, std::uint16_t record_size) {
  file.handle = -1;
  const int number = web::MakeMemoryFile(name);
  if (number < 0) return kResultTooManyOpenFiles;
  Attach(file, number, true, record_size);
  return kResultOk;
}

std::uint8_t ReadRecords(BlockFile& file, void* buffer, std::uint16_t count) {
  if (file.handle < 0) return kResultNotOpen;
  const MemoryFile& source = files[FileOf(file)];
  const std::size_t wanted = BlockBytes(file, count);
  const std::int64_t left = source.size > file.position ? source.size - file.position : 0;
  const std::size_t got =
      static_cast<std::int64_t>(wanted) < left ? wanted : static_cast<std::size_t>(left);
  auto* out = static_cast<std::uint8_t*>(buffer);
  for (std::size_t done = 0; done < got;) {
    const auto at = static_cast<std::size_t>(file.position);
    const std::size_t offset = at % web::kChunkBytes;
    std::size_t piece = web::kChunkBytes - offset;
    if (piece > got - done) piece = got - done;
    std::memcpy(out + done, source.chunks[at / web::kChunkBytes] + offset, piece);
    done += piece;
    file.position += static_cast<std::int64_t>(piece);
  }
  return got < wanted ? kResultShortRead : kResultOk;
}

std::uint8_t WriteRecords(BlockFile& file, const void* buffer, std::uint16_t count) {
  if (file.handle < 0) return kResultNotOpen;
  if (!Writable(file)) return kResultAccessDenied;
  const int number = FileOf(file);
  MemoryFile& target = files[number];
  const std::size_t wanted = BlockBytes(file, count);
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  for (std::size_t done = 0; done < wanted;) {
    const auto at = static_cast<std::size_t>(file.position);
    const std::size_t offset = at % web::kChunkBytes;
    std::uint8_t* chunk = web::MemoryFileChunk(number, at / web::kChunkBytes);
    if (chunk == nullptr) return kResultShortWrite;  // the bytes stored so far stay
    std::size_t piece = web::kChunkBytes - offset;
    if (piece > wanted - done) piece = wanted - done;
    std::memcpy(chunk + offset, in + done, piece);
    done += piece;
    file.position += static_cast<std::int64_t>(piece);
    if (file.position > target.size) target.size = file.position;
  }
  return kResultOk;
}

// The same transfer at another place; the position of the transfers stays.
std::uint8_t WriteRecordsAt(BlockFile& file, std::int64_t position, const void* buffer,
                            std::uint16_t count) {
  // This file's WriteRecords, not the layer's of the same name.
  std::uint8_t (*const write)(BlockFile&, const void*, std::uint16_t) = WriteRecords;
  const std::int64_t reached = file.position;
  file.position = position;
  const std::uint8_t result = write(file, buffer, count);
  file.position = reached;
  return result;
}

std::int64_t FileSizeInRecords(BlockFile& file) {
  if (file.handle < 0) RuntimeError(kResultNotOpen, "FileSizeInRecords");
  const std::int64_t bytes = files[FileOf(file)].size;
  return file.record_size == 0 ? bytes : bytes / file.record_size;
}

bool AtEndOfFile(BlockFile& file) {
  if (file.handle < 0) RuntimeError(kResultNotOpen, "AtEndOfFile");
  file.size_seen = files[FileOf(file)].size;
  return file.position == file.size_seen;
}

std::uint8_t Close(BlockFile& file) {
  const std::uint8_t result = file.handle < 0 ? kResultNotOpen : kResultOk;
  file.handle = -1;
  return result;
}

bool FindFirstEntry(const char* pattern) {
  for (const MemoryFile& entry : files) {
    if (entry.exists && NameMatches(pattern, entry.name)) return true;
  }
  return false;
}

// The page's files lie in no folder, and none is one.
bool IsFolder(const char*) { return false; }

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
FileServices file_services = kPlatformFiles;

}  // namespace

FileServices& Files() { return file_services; }

namespace test_seams {

const FileServices& PlatformFiles() { return kPlatformFiles; }

}  // namespace test_seams
}  // namespace platform
