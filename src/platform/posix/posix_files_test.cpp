/*
 * Drives the block-file functions against real files in a scratch directory and checks their DOS
 * result codes, the bytes moved and the names found. An operation leaves its code in one shared
 * place and TakeFileResult reads and clears it, so a check has to come after its own operation and
 * before the next one. Helpers set up contents and read them back, so a test compares what the
 * layer reports with what the disk holds. Steps that could hang, end the process or change its
 * limits run in a child process, whose exit status carries the outcome back.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "file_contents.h"
#include "platform/platform.h"
#include "scratch_directory.h"

namespace platform {
namespace {

using tallyvane::test_support::ReadAll;
using tallyvane::test_support::WriteAll;

// Each test runs in a fresh, empty current directory, as the program does.
class PosixFilesTest : public ::testing::Test {
 protected:
  // The result code belongs to the process, not to a BlockFile, so one left unread by an earlier
  // test would still be there; taking it here drops it.
  void SetUp() override { TakeFileResult(); }

  // Looks for exactly this spelling, without the layer's search in any case. With lstat a symbolic
  // link counts as an entry even when its target is missing.
  static bool Exists(const char* name) {
    struct stat status;
    return lstat(name, &status) == 0;
  }

  // A member, because googletest builds a new fixture for each test: the directory is there before
  // SetUp and lasts until the test body has ended.
  tallyvane::test_support::ScratchDirectory scratch_{"files"};
};

TEST_F(PosixFilesTest, ResultIsClearedWhenRead) {
  BlockFile file;
  OpenExisting(file, "MISSING", 1);
  EXPECT_EQ(TakeFileResult(), 2);
  EXPECT_EQ(TakeFileResult(), kResultOk);
}

TEST_F(PosixFilesTest, ShortReadGives100AndKeepsWhatArrived) {
  WriteAll("USERLOG.BBS", "0123456789");
  BlockFile file;
  OpenExisting(file, "USERLOG.BBS", 4);
  ASSERT_EQ(TakeFileResult(), kResultOk);
  // Ten bytes in records of 4 make 10 / 4 = 2; the two bytes left over are not counted, though a
  // read still delivers them.
  EXPECT_EQ(FileSizeInRecords(file), 2);  // whole records only
  char buffer[12] = {};
  // Asks for 3 * 4 = 12 bytes and gets 10. The position then stands at 10, the file's size, so
  // AtEndOfFile holds even though the last record is incomplete.
  ReadRecords(file, buffer, 3);
  EXPECT_EQ(TakeFileResult(), kResultShortRead);
  EXPECT_EQ(std::string(buffer, 10), "0123456789");
  EXPECT_TRUE(AtEndOfFile(file));
  // At the end of the file 0 of 4 bytes arrive, which gives the same code 100; there is no
  // separate code for an empty read.
  ReadRecords(file, buffer, 1);
  EXPECT_EQ(TakeFileResult(), kResultShortRead);
  Close(file);
}

// Whoever runs the tests (root included) is refused what DOS would refuse.
TEST_F(PosixFilesTest, RefusalsGiveTheirDosCodes) {
  WriteAll("READONLY.BBS", "keep me");
  ASSERT_EQ(chmod("READONLY.BBS", 0444), 0);
  ASSERT_EQ(mkdir("FOLDER", 0755), 0);
  WriteAll("PLAIN", "x");
  // A missing folder gives 2, like a missing file, while a plain file used as a folder gives 3. A
  // folder itself gives 5 both ways: opened for reading it is refused for not being a regular
  // file, and opened for writing the system refuses it.
  struct Case {
    const char* label;
    const char* name;
    bool create;
    int result;
  } const cases[] = {
      {"create over read-only", "READONLY.BBS", true, 5},
      {"create over read-only, other case", "readonly.bbs", true, 5},
      {"open a directory", "FOLDER", false, 5},
      {"create over a directory", "FOLDER", true, 5},
      {"open missing", "USERLOG.BBS", false, 2},
      {"open in a missing directory", "NODIR/USERLOG.BBS", false, 2},
      {"create in a missing directory", "NODIR/USERLOG.DBF", true, 2},
      {"open through a file", "PLAIN/USERLOG.BBS", false, 3},
  };
  for (const Case& c : cases) {
    BlockFile file;
    if (c.create) {
      CreateOrTruncate(file, c.name, 1);
    } else {
      OpenExisting(file, c.name, 1);
    }
    EXPECT_EQ(TakeFileResult(), c.result) << c.label;
    // A refused open closes its descriptor and leaves the handle at -1, so the caller has nothing
    // to close.
    EXPECT_EQ(file.handle, -1) << c.label;
  }
  EXPECT_EQ(ReadAll("READONLY.BBS"), "keep me");  // never truncated, not even for a moment
}

// The user log and the template are only ever read: a file that grants no
// write access, as on a CD image or a read-only mount, opens and reads all
// the same, and nothing can be written through it.
TEST_F(PosixFilesTest, ReadOnlyFilesOpenForReadingOnly) {
  WriteAll("READONLY.BBS", "0123456789");
  ASSERT_EQ(chmod("READONLY.BBS", 0444), 0);
  WriteAll("WRITABLE.BBS", "abcd");
  for (const char* name : {"READONLY.BBS", "readonly.bbs", "WRITABLE.BBS"}) {
    BlockFile file;
    OpenExisting(file, name, 2);
    ASSERT_EQ(TakeFileResult(), kResultOk) << name;
    EXPECT_EQ(FileSizeInRecords(file), name[0] == 'W' ? 2 : 5) << name;
    char buffer[4] = {};
    ReadRecords(file, buffer, 2);
    EXPECT_EQ(TakeFileResult(), kResultOk) << name;
    EXPECT_EQ(std::string(buffer, 4), name[0] == 'W' ? "abcd" : "0123") << name;
    // The file is open, so this write reaches the descriptor and fails there, even for the file
    // that grants write access. The test asks only for some failure, not for a particular code.
    WriteRecords(file, "xy", 1);
    EXPECT_NE(TakeFileResult(), kResultOk) << name;
    Close(file);
    EXPECT_EQ(TakeFileResult(), kResultOk) << name;
  }
  EXPECT_EQ(ReadAll("READONLY.BBS"), "0123456789");
  EXPECT_EQ(ReadAll("WRITABLE.BBS"), "abcd");
}

// A named pipe is refused, as anything but a regular file is, and at once:
// the open must not wait for a writer. In a child, so that a wait would end
// in the alarm instead of a hung test.
TEST_F(PosixFilesTest, ANamedPipeIsRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo("USERLOG.BBS", 0644), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // If the open did wait, SIGALRM would kill the child after ten seconds and WIFEXITED below
    // would be false.
    alarm(10);
    BlockFile file;
    OpenExisting(file, "USERLOG.BBS", 512);
    // A result code fits the 8 bits of an exit status. _exit leaves without running the exit
    // handlers and stream buffers copied from the parent.
    _exit(TakeFileResult());
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), kResultAccessDenied);
}

TEST_F(PosixFilesTest, CreateEmptiesAnExistingFile) {
  WriteAll("USERLOG.DBF", "old contents");
  BlockFile file;
  CreateOrTruncate(file, "USERLOG.DBF", 1);
  ASSERT_EQ(TakeFileResult(), kResultOk);
  // Shorter than the old contents on purpose: without the truncation, the tail of the old text
  // would follow these three bytes.
  WriteRecords(file, "new", 3);
  EXPECT_EQ(TakeFileResult(), kResultOk);
  Close(file);
  EXPECT_EQ(ReadAll("USERLOG.DBF"), "new");
}

TEST_F(PosixFilesTest, NamesAreFoundWithoutRegardToCaseExactFirst) {
  WriteAll("userlog.bbs", "lower");
  BlockFile file;
  char buffer[5] = {};
  OpenExisting(file, "USERLOG.BBS", 5);
  ASSERT_EQ(TakeFileResult(), kResultOk);
  ReadRecords(file, buffer, 1);
  EXPECT_EQ(std::string(buffer, 5), "lower");
  Close(file);

  // Both spellings now exist, and the exact one must win whatever order the folder lists them in.
  WriteAll("USERLOG.BBS", "upper");
  OpenExisting(file, "USERLOG.BBS", 5);
  ASSERT_EQ(TakeFileResult(), kResultOk);
  ReadRecords(file, buffer, 1);
  EXPECT_EQ(std::string(buffer, 5), "upper");
  Close(file);
}

TEST_F(PosixFilesTest, OutputReplacesAnyCaseOrIsCreatedAsNamed) {
  BlockFile file;
  CreateOrTruncate(file, "USERLOG.DBF", 1);
  ASSERT_EQ(TakeFileResult(), kResultOk);
  Close(file);
  EXPECT_TRUE(Exists("USERLOG.DBF"));
  EXPECT_FALSE(Exists("userlog.dbf"));
  // Leaves only the lower-case spelling, so that the next create has to find it by listing the
  // folder instead of making a second file.
  ASSERT_EQ(rename("USERLOG.DBF", "userlog.dbf"), 0);

  WriteAll("userlog.dbf", "old");
  CreateOrTruncate(file, "USERLOG.DBF", 1);
  ASSERT_EQ(TakeFileResult(), kResultOk);
  WriteRecords(file, "xy", 2);
  Close(file);
  EXPECT_FALSE(Exists("USERLOG.DBF"));
  EXPECT_EQ(ReadAll("userlog.dbf"), "xy");
}

TEST_F(PosixFilesTest, OutputOnAFullDeviceOpensThenFailsToWrite) {
  // The link's own name is found and the open follows it to the device. Not being a regular file,
  // it is not truncated, so the lack of space shows only at the write.
  ASSERT_EQ(symlink("/dev/full", "USERLOG.DBF"), 0);
  BlockFile file;
  CreateOrTruncate(file, "USERLOG.DBF", 1);
  ASSERT_EQ(TakeFileResult(), kResultOk);
  WriteRecords(file, "x", 1);
  EXPECT_EQ(TakeFileResult(), kResultShortWrite);
  Close(file);
  EXPECT_EQ(TakeFileResult(), kResultOk);
}

// The file-size limit must end in a failed write, not in SIGXFSZ, and the
// bytes that fitted stay. In a child, so the limit does not outlive the test.
TEST_F(PosixFilesTest, WriteBeyondTheFileSizeLimitGives101AndKeepsWhatFitted) {
  // Lies between one record and two: of the 3 * 512 = 1536 bytes, the first 1000 are stored and
  // the write of the remaining 536 fails.
  constexpr rlim_t kLimit = 1000;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct rlimit limit = {kLimit, kLimit};
    // 200 and 201 are no result codes of the layer, so a failed preparation cannot pass for the
    // expected 101.
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(200);
    BlockFile file;
    CreateOrTruncate(file, "USERLOG.DBF", 512);
    if (TakeFileResult() != kResultOk) _exit(201);
    static char records[3 * 512];
    WriteRecords(file, records, 3);
    _exit(TakeFileResult());
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), kResultShortWrite);
  EXPECT_EQ(ReadAll("USERLOG.DBF").size(), kLimit);
}

TEST_F(PosixFilesTest, SizesBeyondTwoGibibytes) {
  // 3 GiB and one record more, 6291457 records of 512 bytes; the byte size does not fit a signed
  // 32-bit number.
  constexpr off_t kSize = 3LL * 1024 * 1024 * 1024 + 512;
  const int fd = open("USERLOG.BBS", O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, kSize), 0);  // sparse: no disk space needed
  close(fd);
  BlockFile file;
  OpenExisting(file, "USERLOG.BBS", 512);
  ASSERT_EQ(TakeFileResult(), kResultOk);
  EXPECT_EQ(FileSizeInRecords(file), kSize / 512);
  EXPECT_FALSE(AtEndOfFile(file));
  Close(file);
}

TEST_F(PosixFilesTest, FileThatIsNotOpen) {
  BlockFile file;
  char buffer[1];
  // The handle is tested before the buffer is touched, so the buffer needs no contents.
  ReadRecords(file, buffer, 1);
  EXPECT_EQ(TakeFileResult(), kResultNotOpen);
  WriteRecords(file, buffer, 1);
  EXPECT_EQ(TakeFileResult(), kResultNotOpen);
  Close(file);
  EXPECT_EQ(TakeFileResult(), kResultNotOpen);
  EXPECT_EQ(file.handle, -1);
}

TEST_F(PosixFilesTest, QueriesOnAFileThatIsNotOpenAreRuntimeErrors) {
  BlockFile file;
  // EXPECT_EXIT runs the call in a child process, since RuntimeError does not return. The pattern
  // is anchored at both ends, so the report must be all that reaches standard error.
  EXPECT_EXIT(FileSizeInRecords(file), ::testing::ExitedWithCode(103),
              "^Runtime error 103 at FileSizeInRecords\\.\n$");
  EXPECT_EXIT(AtEndOfFile(file), ::testing::ExitedWithCode(103),
              "^Runtime error 103 at AtEndOfFile\\.\n$");
}

TEST_F(PosixFilesTest, FindFirstEntrySeesEveryKindOfEntry) {
  WriteAll("UL_BLANK.DBF", "");
  WriteAll(".hidden", "");
  WriteAll("readonly", "");
  ASSERT_EQ(chmod("readonly", 0444), 0);
  ASSERT_EQ(mkdir("Subdir", 0755), 0);
  WriteAll("Subdir/inner.txt", "");
  // Only the last component is matched in any case, so the folder is spelt exactly where an entry
  // in it is to be found. A pattern ending in a slash has no last component and matches nothing.
  struct Case {
    const char* pattern;
    bool found;
  } const cases[] = {
      {"UL_BLANK.DBF", true}, {"ul_blank.dbf", true},     {"*.DBF", true},
      {"U?_BLANK.*", true},   {".HIDDEN", true},          {"READONLY", true},
      {"SUBDIR", true},       {"Subdir/INNER.TXT", true}, {"Subdir/*.TXT", true},
      {"USERLOG.BBS", false}, {"*.BBS", false},           {"nodir/UL_BLANK.DBF", false},
      {"subdir/", false},     {"UL_BLANK.DBF/x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FindFirstEntry(c.pattern), c.found) << c.pattern;
}

}  // namespace
}  // namespace platform
