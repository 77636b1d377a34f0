// The block files as unit tests see them, in place of the host's for the life
// of the object: files kept as bytes under their exact names, a log of every
// name opened and created, and a chosen result code on a chosen call.
// Construction replaces every entry of platform::Files(); destruction puts
// the host's back. One at a time.
//
// A failing call moves no byte and changes no file; a failing open or
// create leaves the file closed, and a failing close closes it all the same,
// as the hosts do. A failing size query or end test ends the process through
// the platform's run-time error report, as those of the hosts do.
#ifndef TALLYVANE_TESTS_SUPPORT_FAKE_FILES_H_
#define TALLYVANE_TESTS_SUPPORT_FAKE_FILES_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/name_match.h"
#include "platform/platform.h"

namespace tallyvane::test_support {

// The operations of the file table, as a failure names them.
enum class FileCall : std::uint8_t {
  kOpen,     // open_existing
  kCreate,   // create_or_truncate
  kRead,     // read_records
  kWrite,    // write_records
  kWriteAt,  // write_records_at
  kSize,     // file_size_in_records
  kEndTest,  // at_end_of_file
  kClose,    // close
};

class FakeFiles {
 public:
  FakeFiles() : saved_(platform::Files()) {
    current_ = this;
    platform::FileServices& f = platform::Files();
    f.open_existing = OpenExisting;
    f.create_or_truncate = CreateOrTruncate;
    f.read_records = ReadRecords;
    f.write_records = WriteRecords;
    f.write_records_at = WriteRecordsAt;
    f.file_size_in_records = FileSizeInRecords;
    f.at_end_of_file = AtEndOfFile;
    f.close = Close;
    f.find_first_entry = FindFirstEntry;
    f.is_folder = IsFolder;
  }
  ~FakeFiles() {
    platform::Files() = saved_;
    current_ = nullptr;
  }
  FakeFiles(const FakeFiles&) = delete;
  FakeFiles& operator=(const FakeFiles&) = delete;

  // The files, by name, and their bytes.
  std::map<std::string, std::string> files;
  // Every name asked of open_existing and of create_or_truncate, in order.
  std::vector<std::string> opened;
  std::vector<std::string> created;

  // The `nth` call (counted from 1) of `call` on the file `name` answers
  // `code` instead of doing its work.
  void FailCall(FileCall call, const std::string& name, int nth, std::uint8_t code) {
    failures_.push_back({call, name, nth, code});
  }
  void ClearFailures() { failures_.clear(); }

  // The names of the files open now, in the order they were opened.
  std::vector<std::string> OpenNames() const {
    std::vector<std::string> names;
    for (const Slot& slot : slots_) {
      if (slot.open) names.push_back(slot.name);
    }
    return names;
  }

  static FakeFiles& Current() { return *current_; }

 private:
  struct Failure {
    FileCall call;
    std::string name;
    int nth;
    std::uint8_t code;
  };
  struct Slot {
    std::string name;
    bool open = false;
  };

  // Counts the call and answers the code of a failure chosen for it, or 0.
  std::uint8_t Fails(FileCall call, const std::string& name) {
    const int nth = ++calls_[{call, name}];
    for (const Failure& failure : failures_) {
      if (failure.call == call && failure.name == name && failure.nth == nth) return failure.code;
    }
    return platform::kResultOk;
  }

  Slot* SlotOf(const platform::BlockFile& file) {
    if (file.handle < 0 || static_cast<std::size_t>(file.handle) >= slots_.size()) return nullptr;
    Slot& slot = slots_[static_cast<std::size_t>(file.handle)];
    return slot.open ? &slot : nullptr;
  }

  // Reopening an open file closes it first, as on the hosts.
  void Detach(platform::BlockFile& file) {
    if (Slot* slot = SlotOf(file)) slot->open = false;
    file.handle = -1;
  }

  void Attach(platform::BlockFile& file, const std::string& name, std::uint16_t record_size) {
    slots_.push_back({name, true});
    file.handle = static_cast<int>(slots_.size() - 1);
    file.record_size = record_size;
    file.position = 0;
    file.size_seen = 0;
  }

  static std::uint8_t OpenExisting(platform::BlockFile& file, const char* name,
                                   std::uint16_t record_size) {
    FakeFiles& f = *current_;
    f.opened.push_back(name);
    f.Detach(file);
    if (const std::uint8_t code = f.Fails(FileCall::kOpen, name)) return code;
    if (f.files.count(name) == 0) return platform::kResultFileNotFound;
    f.Attach(file, name, record_size);
    return platform::kResultOk;
  }

  static std::uint8_t CreateOrTruncate(platform::BlockFile& file, const char* name,
                                       std::uint16_t record_size) {
    FakeFiles& f = *current_;
    f.created.push_back(name);
    f.Detach(file);
    if (const std::uint8_t code = f.Fails(FileCall::kCreate, name)) return code;
    f.files[name].clear();
    f.Attach(file, name, record_size);
    return platform::kResultOk;
  }

  static std::uint8_t ReadRecords(platform::BlockFile& file, void* buffer, std::uint16_t count) {
    FakeFiles& f = *current_;
    const Slot* slot = f.SlotOf(file);
    if (slot == nullptr) return platform::kResultNotOpen;
    if (const std::uint8_t code = f.Fails(FileCall::kRead, slot->name)) return code;
    const std::string& bytes = f.files[slot->name];
    const std::size_t wanted = static_cast<std::size_t>(count) * file.record_size;
    const std::size_t at = static_cast<std::size_t>(file.position);
    const std::size_t left = at < bytes.size() ? bytes.size() - at : 0;
    const std::size_t got = wanted < left ? wanted : left;
    std::memcpy(buffer, bytes.data() + at, got);
    file.position += static_cast<std::int64_t>(got);
    return got < wanted ? platform::kResultShortRead : platform::kResultOk;
  }

  static std::uint8_t WriteRecords(platform::BlockFile& file, const void* buffer,
                                   std::uint16_t count) {
    FakeFiles& f = *current_;
    const Slot* slot = f.SlotOf(file);
    if (slot == nullptr) return platform::kResultNotOpen;
    if (const std::uint8_t code = f.Fails(FileCall::kWrite, slot->name)) return code;
    std::string& bytes = f.files[slot->name];
    const std::size_t size = static_cast<std::size_t>(count) * file.record_size;
    const std::size_t at = static_cast<std::size_t>(file.position);
    if (bytes.size() < at + size) bytes.resize(at + size);
    bytes.replace(at, size, static_cast<const char*>(buffer), size);
    file.position += static_cast<std::int64_t>(size);
    return platform::kResultOk;
  }

  static std::uint8_t WriteRecordsAt(platform::BlockFile& file, std::int64_t position,
                                     const void* buffer, std::uint16_t count) {
    FakeFiles& f = *current_;
    const Slot* slot = f.SlotOf(file);
    if (slot == nullptr) return platform::kResultNotOpen;
    if (const std::uint8_t code = f.Fails(FileCall::kWriteAt, slot->name)) return code;
    std::string& bytes = f.files[slot->name];
    const std::size_t size = static_cast<std::size_t>(count) * file.record_size;
    const std::size_t at = static_cast<std::size_t>(position);
    if (bytes.size() < at + size) bytes.resize(at + size);
    bytes.replace(at, size, static_cast<const char*>(buffer), size);
    return platform::kResultOk;
  }

  // The open file's size in bytes, or the process ends as a host's would.
  std::int64_t ByteSize(const platform::BlockFile& file, FileCall call, const char* place) {
    const Slot* slot = SlotOf(file);
    if (slot == nullptr) platform::RuntimeError(platform::kResultNotOpen, place);
    if (const std::uint8_t code = Fails(call, slot->name)) platform::RuntimeError(code, place);
    return static_cast<std::int64_t>(files[slot->name].size());
  }

  static std::int64_t FileSizeInRecords(platform::BlockFile& file) {
    const std::int64_t bytes = current_->ByteSize(file, FileCall::kSize, "FileSizeInRecords");
    return file.record_size == 0 ? bytes : bytes / file.record_size;
  }

  static bool AtEndOfFile(platform::BlockFile& file) {
    return file.position == current_->ByteSize(file, FileCall::kEndTest, "AtEndOfFile");
  }

  static std::uint8_t Close(platform::BlockFile& file) {
    FakeFiles& f = *current_;
    Slot* slot = f.SlotOf(file);
    if (slot == nullptr) return platform::kResultNotOpen;
    slot->open = false;
    file.handle = -1;
    return f.Fails(FileCall::kClose, slot->name);
  }

  static bool FindFirstEntry(const char* pattern) {
    for (const auto& [name, bytes] : current_->files) {
      if (platform::NameMatches(pattern, name.c_str())) return true;
    }
    return false;
  }

  // The fake holds files only, no folders.
  static bool IsFolder(const char*) { return false; }

  static inline FakeFiles* current_ = nullptr;
  platform::FileServices saved_;
  std::vector<Slot> slots_;
  std::map<std::pair<FileCall, std::string>, int> calls_;
  std::vector<Failure> failures_;
};

}  // namespace tallyvane::test_support

#endif  // TALLYVANE_TESTS_SUPPORT_FAKE_FILES_H_
