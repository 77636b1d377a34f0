/*
 * Runs the block-file operations on real files in a scratch folder and checks the result codes,
 * the bytes left on disk and the state of the handle. An operation's code is picked up through
 * TakeFileResult right after the call, before the next one can leave its own. Tests that mark a
 * file read-only put its attributes back to normal at the end.
 */
#define WIN32_LEAN_AND_MEAN
#include "platform/windows/windows_files.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <string>

#include "file_contents.h"
#include "platform/platform.h"
#include "scratch_directory.h"

namespace platform {
namespace {

using tallyvane::test_support::ReadAll;
using tallyvane::test_support::WriteAll;

// Each test runs in a fresh, empty current directory, as the program does.
class WindowsFilesTest : public ::testing::Test {
 protected:
  // A code left from before the test would otherwise be taken for that of its first operation.
  void SetUp() override { TakeFileResult(); }

  // A failed ASSERT_TRUE returns from this helper only; the calling test goes on.
  static void MakeReadOnly(const char* name) {
    ASSERT_TRUE(SetFileAttributesA(name, FILE_ATTRIBUTE_READONLY)) << name;
  }

  tallyvane::test_support::ScratchDirectory scratch_{"windows_files"};
};

// The file holds 516 bytes and two records ask for 1024: the first transfer brings 516, the next
// brings none, and the read ends short with "tail" at offset 512.
TEST_F(WindowsFilesTest, AShortReadKeepsTheBytesThatArrived) {
  WriteAll("USERLOG.BBS", std::string(512, 'a') + "tail");
  BlockFile file;
  OpenExisting(file, "USERLOG.BBS", 512);
  ASSERT_EQ(TakeFileResult(), kResultOk);
  char buffer[1024] = {};
  ReadRecords(file, buffer, 2);
  EXPECT_EQ(TakeFileResult(), kResultShortRead);
  EXPECT_EQ(std::string(buffer + 512, 4), "tail");
  Close(file);
}

// The attributes are passed in directly, so no file is needed. One refusing bit is enough,
// whatever other bits are set beside it.
TEST_F(WindowsFilesTest, AttributesThatRefuseWriting) {
  EXPECT_EQ(windows::WriteRefusal(FILE_ATTRIBUTE_NORMAL), kResultOk);
  EXPECT_EQ(windows::WriteRefusal(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN), kResultOk);
  EXPECT_EQ(windows::WriteRefusal(FILE_ATTRIBUTE_READONLY), kResultAccessDenied);
  EXPECT_EQ(windows::WriteRefusal(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE),
            kResultAccessDenied);
  EXPECT_EQ(windows::WriteRefusal(FILE_ATTRIBUTE_DIRECTORY), kResultAccessDenied);
}

// Windows refuses these itself, but Wine lets an administrator (root)
// through: the layer must refuse them for every user, before a byte is lost.
TEST_F(WindowsFilesTest, AReadOnlyFileIsNotReplacedAndKeptWhole) {
  const std::string earlier = "an earlier export\x1a";
  WriteAll("USERLOG.DBF", earlier);
  MakeReadOnly("USERLOG.DBF");
  BlockFile file;
  CreateOrTruncate(file, "USERLOG.DBF", 838);
  EXPECT_EQ(TakeFileResult(), kResultAccessDenied);
  // The create detaches the file first and attaches nothing on a refusal, so the handle stays at
  // -1.
  EXPECT_EQ(file.handle, -1);
  // Another case of the name is the same file.
  CreateOrTruncate(file, "userlog.dbf", 838);
  EXPECT_EQ(TakeFileResult(), kResultAccessDenied);
  EXPECT_EQ(ReadAll("USERLOG.DBF"), earlier);
  // DeleteFile refuses a file marked read-only, so the mark comes off once the contents are
  // checked.
  SetFileAttributesA("USERLOG.DBF", FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsFilesTest, AReadOnlyFileIsReadButNeverWritten) {
  WriteAll("USERLOG.BBS", std::string(512, 'u'));
  MakeReadOnly("USERLOG.BBS");
  BlockFile file;
  OpenExisting(file, "USERLOG.BBS", 512);
  ASSERT_EQ(TakeFileResult(), kResultOk);
  char buffer[512];
  ReadRecords(file, buffer, 1);
  EXPECT_EQ(TakeFileResult(), kResultOk);
  EXPECT_EQ(std::string(buffer, 512), std::string(512, 'u'));
  WriteRecords(file, buffer, 1);
  EXPECT_EQ(TakeFileResult(), kResultAccessDenied);  // opened for reading only
  Close(file);
  EXPECT_EQ(ReadAll("USERLOG.BBS"), std::string(512, 'u'));
  SetFileAttributesA("USERLOG.BBS", FILE_ATTRIBUTE_NORMAL);
}

// CreateFileA denies access to a folder opened as a file. That is not "file not found", so
// CreateOrTruncate does not go on to try CREATE_NEW.
TEST_F(WindowsFilesTest, AFolderIsNoFile) {
  ASSERT_TRUE(CreateDirectoryA("USERLOG.DBF", nullptr));
  BlockFile file;
  CreateOrTruncate(file, "USERLOG.DBF", 838);
  EXPECT_EQ(TakeFileResult(), kResultAccessDenied);
  OpenExisting(file, "USERLOG.DBF", 838);
  EXPECT_EQ(TakeFileResult(), kResultAccessDenied);
  EXPECT_EQ(file.handle, -1);
}

TEST_F(WindowsFilesTest, CreatingTruncatesAnExistingFileOfAnyCase) {
  WriteAll("userlog.dbf", "an earlier export");
  BlockFile file;
  // With records of one byte, the count of 3 below is the length of "new". Had the 17 old bytes
  // not been cut off, the file would read "newearlier export".
  CreateOrTruncate(file, "USERLOG.DBF", 1);
  ASSERT_EQ(TakeFileResult(), kResultOk);
  WriteRecords(file, "new", 3);
  EXPECT_EQ(TakeFileResult(), kResultOk);
  Close(file);
  EXPECT_EQ(ReadAll("userlog.dbf"), "new");
  WIN32_FIND_DATAA entry;
  const HANDLE search = FindFirstFileA("*.DBF", &entry);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_STREQ(entry.cFileName, "userlog.dbf");  // kept its own name
  FindClose(search);
}

// A missing file gives 2 and a missing folder gives 3. Only the first lets CreateOrTruncate make a
// new file, so the create below fails as well.
TEST_F(WindowsFilesTest, MissingNamesGiveTheDosCodes) {
  BlockFile file;
  OpenExisting(file, "USERLOG.BBS", 512);
  EXPECT_EQ(TakeFileResult(), 2);
  OpenExisting(file, "NOFOLDER\\USERLOG.BBS", 512);
  EXPECT_EQ(TakeFileResult(), 3);
  CreateOrTruncate(file, "NOFOLDER\\USERLOG.DBF", 838);
  EXPECT_EQ(TakeFileResult(), 3);
  EXPECT_EQ(file.handle, -1);
}

// Both calls return before they touch the buffer, which can therefore stay uninitialised.
TEST_F(WindowsFilesTest, OperationsOnAClosedFileGive103) {
  BlockFile file;
  char buffer[4];
  ReadRecords(file, buffer, 1);
  EXPECT_EQ(TakeFileResult(), kResultNotOpen);
  WriteRecords(file, buffer, 1);
  EXPECT_EQ(TakeFileResult(), kResultNotOpen);
}

TEST_F(WindowsFilesTest, SizesBeyondThirtyTwoBitsOfRecords) {
  // A sparse file of 2^31 + 1 records of 512 bytes.
  const HANDLE handle = CreateFileA("USERLOG.BBS", GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  DWORD ignored = 0;
  // The outcome is not looked at: whether the size can be set decides if the test runs.
  DeviceIoControl(handle, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
  LARGE_INTEGER size;
  size.QuadPart = ((std::int64_t{1} << 31) + 1) * 512;
  const bool made = SetFilePointerEx(handle, size, nullptr, FILE_BEGIN) && SetEndOfFile(handle);
  // This handle shares nothing, so OpenExisting would meet a sharing violation while it is open.
  CloseHandle(handle);
  if (!made) GTEST_SKIP() << "no sparse file of 1 TiB here";
  BlockFile file;
  OpenExisting(file, "USERLOG.BBS", 512);
  ASSERT_EQ(TakeFileResult(), kResultOk);
  // 1,099,511,628,288 bytes / 512 = 2,147,483,649 records, two more than a signed 32-bit count can
  // hold.
  EXPECT_EQ(FileSizeInRecords(file), (std::int64_t{1} << 31) + 1);
  // Position and last seen size both start at 0, so this call asks the system for the size.
  EXPECT_FALSE(AtEndOfFile(file));
  Close(file);
}

TEST_F(WindowsFilesTest, TheDirectorySearchSeesEveryKindOfEntry) {
  WriteAll("USERLOG.BBS", "");
  ASSERT_TRUE(CreateDirectoryA("ARCHIVE", nullptr));
  WriteAll("HIDDEN.TXT", "");
  SetFileAttributesA("HIDDEN.TXT", FILE_ATTRIBUTE_HIDDEN);
  // Names without a wildcard can be answered by their attributes alone; the patterns further down
  // need the directory search.
  EXPECT_TRUE(FindFirstEntry("USERLOG.BBS"));
  EXPECT_TRUE(FindFirstEntry("userlog.bbs"));
  EXPECT_TRUE(FindFirstEntry("ARCHIVE"));
  EXPECT_TRUE(FindFirstEntry("hidden.txt"));
  EXPECT_TRUE(FindFirstEntry("*.BBS"));
  EXPECT_TRUE(FindFirstEntry("USERLOG.?BS"));
  EXPECT_FALSE(FindFirstEntry("UL_BLANK.DBF"));
  EXPECT_FALSE(FindFirstEntry("*.DBF"));
  EXPECT_FALSE(FindFirstEntry(""));
}

}  // namespace
}  // namespace platform
