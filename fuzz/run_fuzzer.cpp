// The whole program on any user log (any length, not only whole records) and
// any template of any length: each input is a fresh temporary folder holding
// the two files, where the sanitized program runs in a child process of its
// own session (no controlling terminal, stdin /dev/null, stdout a pipe).
//
// The exit code must be 0, 2 or 4; the message on row 20 the one the exit
// code's table gives for these files; USERLOG.DBF exactly the documented
// prefix of the full table: nothing (a template of the wrong length), the
// header (a wrong checksum), the header and every whole record (a log that
// ends in part of a record other than one DOS end-of-file byte), or all of it
// and the end-of-file byte. The two inputs stay as they were, and nothing
// else appears in the folder.
//
// The input: byte 0 says how the template is made (see MakeTemplate), the
// bytes after the template's own are the user log.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "conversion/dbf_layout.h"
#include "conversion/field_map.h"
#include "conversion/output_file.h"
#include "platform/platform.h"
#include "status/run_state.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kLargestTemplate = 8192;
constexpr std::size_t kRecordCountOffset = 4;
constexpr int kMessageRow = 20;
constexpr int kMessageColumn = 13;
constexpr int kScreenColumns = 80;
constexpr int kRunOnColumns = 10;  // where a long message continues on row 21

Bytes shipped_template;
std::string scratch_root;
std::string last_stderr;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "run fuzzer: %s\n--- the program's stderr ---\n%s\n", what.c_str(),
               last_stderr.c_str());
  std::abort();
}

Bytes ReadFile(const std::string& path) {
  Bytes bytes;
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) Fail("cannot read " + path);
  std::uint8_t buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  close(fd);
  return bytes;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || (!bytes.empty() &&
                 write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))) {
    Fail("cannot write " + path);
  }
  close(fd);
}

// Byte 0 modulo 4: 0 the shipped template; 1 the shipped one with up to 7
// bytes changed, given as (offset high, offset low, value); 2 the shipped
// one cut or lengthened with 1Ah bytes to a length from the next two bytes;
// 3 a template of that length taken from the input itself.
Bytes MakeTemplate(const std::uint8_t*& data, std::size_t& size) {
  auto next = [&]() -> std::uint8_t {
    if (size == 0) return 0;
    --size;
    return *data++;
  };
  Bytes made = shipped_template;
  switch (next() % 4) {
    case 0:
      break;
    case 1: {
      const int changes = next() % 8;
      for (int i = 0; i < changes; ++i) {
        const std::size_t offset = (next() << 8 | next()) % made.size();
        made[offset] = next();
      }
      break;
    }
    case 2: {
      const std::size_t length = (next() << 8 | next()) % kLargestTemplate;
      made.resize(length, 0x1A);
      break;
    }
    case 3: {
      std::size_t length = (next() << 8 | next()) % kLargestTemplate;
      if (length > size) length = size;
      made.assign(data, data + length);
      data += length;
      size -= length;
      break;
    }
  }
  return made;
}

// The 838-byte records the program's own encoder makes of the log's whole
// records, run here on the side.
Bytes EncodedRecords(const Bytes& log) {
  using namespace tallyvane;
  Bytes records;
  for (std::size_t at = 0; at + kUserRecordSize <= log.size(); at += kUserRecordSize) {
    std::memcpy(UserRecord, log.data() + at, kUserRecordSize);
    RecordsWritten = 0;
    DecodeUserRecord();
    EncodeUserRecord();
    records.insert(records.end(), DbfRecord, DbfRecord + kDbfRecordSize);
  }
  return records;
}

struct Expected {
  int exit_code;
  std::string message;
  bool has_output;
  Bytes output;
};

Expected WhatTheRunMustGive(const Bytes& templ, const Bytes& log) {
  using namespace tallyvane;
  const std::string error = "<< ERROR >> ";
  if (templ.size() != static_cast<std::size_t>(kTemplateFileSize)) {
    return {2,
            error + "UL_BLANK.DBF is incorrect length, should be 4034, but is " +
                std::to_string(templ.size()),
            false,
            {}};
  }
  const std::uint32_t users = static_cast<std::uint32_t>(log.size() / kUserRecordSize);
  Bytes output(templ.begin(), templ.begin() + kTemplateHeaderSize);
  std::uint16_t sum = 0;
  for (std::uint8_t b : output) sum = static_cast<std::uint16_t>(sum + b);
  for (std::size_t i = 0; i < 4; ++i) output[kRecordCountOffset + i] = (users >> (8 * i)) & 0xFF;
  if (sum != ExpectedTemplateChecksum) {
    return {2,
            error + "UL_BLANK.DBF checksum is invalid, should be " +
                std::to_string(ExpectedTemplateChecksum) + ", but is " + std::to_string(sum),
            true, output};
  }
  const Bytes records = EncodedRecords(log);
  output.insert(output.end(), records.begin(), records.end());
  // A part record stops the run, unless it is the one DOS end-of-file byte.
  const std::size_t remainder = log.size() % kUserRecordSize;
  const bool end_mark_only = remainder == 1 && log.back() == kEndOfFileByte;
  if (remainder != 0 && !end_mark_only) {
    return {4, error + "Program Error: Tried to read beyond eof", true, output};
  }
  output.push_back(kEndOfFileByte);
  return {0, "No Errors: a total of " + std::to_string(users) + " records were output", true,
          output};
}

// The UTF-8 characters of one line of the plain picture.
std::vector<std::string> Characters(const std::string& line) {
  std::vector<std::string> characters;
  for (std::size_t i = 0; i < line.size();) {
    const auto lead = static_cast<unsigned char>(line[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    characters.push_back(line.substr(i, length));
    i += length;
  }
  return characters;
}

std::string Joined(const std::vector<std::string>& characters, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to && i < characters.size(); ++i) text += characters[i];
  return text;
}

std::string TrimmedRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The line at column 13 of row 20, with what ran on into row 21.
std::string MessageOf(const std::string& picture) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = picture.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(picture.substr(start, end - start));
  }
  if (lines.size() < kMessageRow) return "";
  const std::vector<std::string> row20 = Characters(lines[kMessageRow - 1]);
  std::string text = Joined(row20, kMessageColumn - 1, row20.size());
  if (row20.size() < static_cast<std::size_t>(kScreenColumns)) {
    text = TrimmedRight(text);
    const std::string frame = "\u2502";  // the box's right edge
    if (text.size() >= frame.size() &&
        text.compare(text.size() - frame.size(), frame.size(), frame) == 0) {
      text = TrimmedRight(text.substr(0, text.size() - frame.size()));
    }
    return text;
  }
  const std::vector<std::string> row21 =
      lines.size() > kMessageRow ? Characters(lines[kMessageRow]) : std::vector<std::string>();
  return text + TrimmedRight(Joined(row21, 0, kRunOnColumns));
}

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) Fail("cannot list the run's folder");
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

// Runs the program in `folder`; returns its exit code and its stdout.
int RunProgram(const std::string& folder, std::string& picture) {
  const std::string errors = scratch_root + "/stderr";
  int out[2];
  if (pipe(out) != 0) Fail("no pipe");
  const pid_t child = fork();
  if (child < 0) Fail("cannot fork");
  if (child == 0) {
    setsid();
    const int null = open("/dev/null", O_RDONLY);
    const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (null < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(120);
    dup2(null, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    close(null);
    close(err);
    close(out[0]);
    close(out[1]);
    execl(TALLYVANE_FUZZ_PROGRAM, TALLYVANE_FUZZ_PROGRAM, static_cast<char*>(nullptr));
    _exit(121);
  }
  close(out[1]);
  picture.clear();
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    picture.append(buffer, n);
  }
  close(out[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  const Bytes stderr_bytes = ReadFile(errors);
  last_stderr.assign(stderr_bytes.begin(), stderr_bytes.end());
  if (WIFSIGNALED(status)) Fail("the program died of signal " + std::to_string(WTERMSIG(status)));
  return WEXITSTATUS(status);
}

void RemoveScratch() {
  unlink((scratch_root + "/sink").c_str());
  unlink((scratch_root + "/stderr").c_str());
  rmdir(scratch_root.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  shipped_template = ReadFile(std::string(TALLYVANE_SOURCE_DIR) + "/data/UL_BLANK.DBF");
  char root[] = "/tmp/tallyvane-fuzz-run.XXXXXX";
  if (mkdtemp(root) == nullptr) Fail("no scratch folder");
  scratch_root = root;
  std::atexit(RemoveScratch);
  // The side encoder writes its records nowhere.
  const std::string sink = scratch_root + "/sink";
  if (symlink("/dev/null", sink.c_str()) != 0) Fail("no sink");
  char here[4096];
  if (getcwd(here, sizeof here) == nullptr || chdir(scratch_root.c_str()) != 0) Fail("no cwd");
  tallyvane::OutputName = "sink";
  platform::CreateOrTruncate(tallyvane::OutputFile, "sink", 1);
  if (platform::TakeFileResult() != 0 || chdir(here) != 0) Fail("cannot open the sink");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes templ = MakeTemplate(data, size);
  const Bytes log(data, data + size);
  const Expected expected = WhatTheRunMustGive(templ, log);

  const std::string folder = scratch_root + "/run";
  if (mkdir(folder.c_str(), 0700) != 0) Fail("cannot make the run's folder");
  WriteFile(folder + "/UL_BLANK.DBF", templ);
  WriteFile(folder + "/USERLOG.BBS", log);

  std::string picture;
  const int code = RunProgram(folder, picture);
  if (code != 0 && code != 2 && code != 4) Fail("exit code " + std::to_string(code));
  if (code != expected.exit_code) {
    Fail("exit code " + std::to_string(code) + ", not " + std::to_string(expected.exit_code));
  }
  const std::string message = MessageOf(picture);
  if (message != expected.message)
    Fail("the message \"" + message + "\", not \"" + expected.message + "\"");

  std::vector<std::string> entries = Entries(folder);
  const std::size_t expected_entries = expected.has_output ? 3 : 2;
  if (entries.size() != expected_entries)
    Fail(std::to_string(entries.size()) + " entries in the folder");
  if (ReadFile(folder + "/UL_BLANK.DBF") != templ) Fail("the template changed");
  if (ReadFile(folder + "/USERLOG.BBS") != log) Fail("the user log changed");
  if (expected.has_output) {
    const Bytes output = ReadFile(folder + "/USERLOG.DBF");
    if (output != expected.output) {
      Fail("USERLOG.DBF of " + std::to_string(output.size()) + " bytes, not the " +
           std::to_string(expected.output.size()) + " expected");
    }
  }
  for (const std::string& name : entries) unlink((folder + "/" + name).c_str());
  rmdir(folder.c_str());
  return 0;
}
