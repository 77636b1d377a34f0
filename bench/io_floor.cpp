// io_floor: the I/O of a conversion run and nothing else, as the yardstick
// for the record loop. Run in a folder holding UL_BLANK.DBF and USERLOG.BBS,
// it writes USERLOG.DBF as a run does: the 4,033-byte header first, then one
// 512-byte read() and one 838-byte write() per record, as the run makes
// them, then the end byte 1Ah. The header goes in one read() and one
// write(), where the run copies it in 40 chunks: 78 calls more per run,
// nothing beside two calls a record. The records are not converted (the
// output's records are garbage); only the cost of moving the bytes counts.
//
//   io_floor
//
// Exit code 0 when every transfer was whole, 1 otherwise.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

constexpr std::size_t kHeaderSize = 4033;
constexpr std::size_t kUserRecordSize = 512;
constexpr std::size_t kDbfRecordSize = 838;
constexpr std::uint8_t kEndOfFile = 0x1A;

bool WriteWhole(int fd, const void* bytes, std::size_t count) {
  return write(fd, bytes, count) == static_cast<ssize_t>(count);
}

}  // namespace

int main() {
  const int log = open("USERLOG.BBS", O_RDWR | O_CLOEXEC);
  const int blank = open("UL_BLANK.DBF", O_RDWR | O_CLOEXEC);
  const int table = open("USERLOG.DBF", O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (log < 0 || blank < 0 || table < 0) {
    std::perror("io_floor: open");
    return 1;
  }
  static std::uint8_t header[kHeaderSize];
  if (read(blank, header, kHeaderSize) != static_cast<ssize_t>(kHeaderSize) ||
      !WriteWhole(table, header, kHeaderSize)) {
    std::perror("io_floor: header");
    return 1;
  }
  // The same two buffers as the run: the user record, and the output record
  // that a conversion would fill from it.
  static std::uint8_t user_record[kUserRecordSize];
  static std::uint8_t dbf_record[kDbfRecordSize];
  for (;;) {
    const ssize_t got = read(log, user_record, kUserRecordSize);
    if (got == 0) break;
    if (got != static_cast<ssize_t>(kUserRecordSize) ||
        !WriteWhole(table, dbf_record, kDbfRecordSize)) {
      std::perror("io_floor: record");
      return 1;
    }
  }
  if (!WriteWhole(table, &kEndOfFile, 1) || close(table) != 0) {
    std::perror("io_floor: end");
    return 1;
  }
  close(blank);
  close(log);
  return 0;
}
