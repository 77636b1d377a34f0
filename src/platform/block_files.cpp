// The block files' one result code, kept here for every host: each
// operation hands its code to the table in use and keeps what it answers.
#include "platform/platform.h"

namespace platform {
namespace {

// Holds one code for all files, not one per file, so the next operation on any of them overwrites
// a failure not yet taken.
std::uint8_t file_result = kResultOk;

}  // namespace

// Taking the code also clears it: after a short read the first call gives kResultShortRead, a
// second in a row kResultOk. Callers must keep the value.
std::uint8_t TakeFileResult() {
  const std::uint8_t result = file_result;
  file_result = kResultOk;
  return result;
}

void OpenExisting(BlockFile& file, const char* name, std::uint16_t record_size) {
  file_result = Files().open_existing(file, name, record_size);
}

void CreateOrTruncate(BlockFile& file, const char* name, std::uint16_t record_size) {
  file_result = Files().create_or_truncate(file, name, record_size);
}

void ReadRecords(BlockFile& file, void* buffer, std::uint16_t count) {
  file_result = Files().read_records(file, buffer, count);
}

void WriteRecords(BlockFile& file, const void* buffer, std::uint16_t count) {
  file_result = Files().write_records(file, buffer, count);
}

void WriteRecordsAt(BlockFile& file, std::int64_t position, const void* buffer,
                    std::uint16_t count) {
  file_result = Files().write_records_at(file, position, buffer, count);
}

std::int64_t FileSizeInRecords(BlockFile& file) {
  const std::int64_t records = Files().file_size_in_records(file);
  // The size query has no code of its own to report, and this drops one still untaken from an
  // earlier operation, so take that first.
  file_result = kResultOk;
  return records;
}

bool AtEndOfFile(BlockFile& file) {
  const bool at_end = Files().at_end_of_file(file);
  file_result = kResultOk;
  return at_end;
}

void Close(BlockFile& file) { file_result = Files().close(file); }

// Answers directly and stores no code here, unlike the operations on a BlockFile.
bool FindFirstEntry(const char* pattern) { return Files().find_first_entry(pattern); }

bool IsFolder(const char* path) { return Files().is_folder(path); }

}  // namespace platform
