// The block files as the conversion uses them, on whichever host the tests
// are built for: what every host's file layer must give alike. Each host's
// own refusals and limits are tested beside its layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "file_contents.h"
#include "platform/platform.h"
#include "scratch_directory.h"

namespace platform {
namespace {

using tallyvane::test_support::ReadAll;
using tallyvane::test_support::WriteAll;

// Each test runs in a fresh, empty current directory, as the program does.
class BlockFileTest : public ::testing::Test {
 protected:
  void SetUp() override { TakeFileResult(); }

  tallyvane::test_support::ScratchDirectory scratch_{"block_file"};
};

TEST_F(BlockFileTest, RecordsGoOutAndComeBackWhole) {
  BlockFile file;
  CreateOrTruncate(file, "USERLOG.DBF", 4);
  ASSERT_EQ(TakeFileResult(), kResultOk);
  WriteRecords(file, "aaaabbbbcccc", 3);
  EXPECT_EQ(TakeFileResult(), kResultOk);
  Close(file);
  EXPECT_EQ(TakeFileResult(), kResultOk);
  EXPECT_EQ(file.handle, -1);

  OpenExisting(file, "USERLOG.DBF", 4);
  ASSERT_EQ(TakeFileResult(), kResultOk);
  EXPECT_EQ(FileSizeInRecords(file), 3);
  char buffer[13] = {};
  ReadRecords(file, buffer, 2);
  EXPECT_EQ(TakeFileResult(), kResultOk);
  EXPECT_EQ(std::string(buffer), "aaaabbbb");
  EXPECT_FALSE(AtEndOfFile(file));
  ReadRecords(file, buffer, 1);
  EXPECT_EQ(TakeFileResult(), kResultOk);
  EXPECT_TRUE(AtEndOfFile(file));
  // Past the end: nothing arrives, and that is a short read.
  ReadRecords(file, buffer, 1);
  EXPECT_EQ(TakeFileResult(), kResultShortRead);
  Close(file);
  EXPECT_EQ(TakeFileResult(), kResultOk);
  Close(file);
  EXPECT_EQ(TakeFileResult(), kResultNotOpen);
}

// The end test asks the system only once the position reaches the size it
// saw last; records appended meanwhile, or after the end was reached, are
// still read.
TEST_F(BlockFileTest, EndTestSeesRecordsAppendedWhileReading) {
  WriteAll("USERLOG.BBS", "aaaabbbb");
  BlockFile file;
  OpenExisting(file, "USERLOG.BBS", 4);
  ASSERT_EQ(TakeFileResult(), kResultOk);
  char buffer[5] = {};
  EXPECT_FALSE(AtEndOfFile(file));
  ReadRecords(file, buffer, 1);
  std::ofstream("USERLOG.BBS", std::ios::binary | std::ios::app) << "cccc";
  EXPECT_FALSE(AtEndOfFile(file));
  ReadRecords(file, buffer, 1);
  EXPECT_EQ(std::string(buffer), "bbbb");
  EXPECT_FALSE(AtEndOfFile(file));  // at the size first seen, short of the new one
  ReadRecords(file, buffer, 1);
  EXPECT_EQ(TakeFileResult(), kResultOk);
  EXPECT_EQ(std::string(buffer), "cccc");
  EXPECT_TRUE(AtEndOfFile(file));
  EXPECT_TRUE(AtEndOfFile(file));

  std::ofstream("USERLOG.BBS", std::ios::binary | std::ios::app) << "dddd";
  EXPECT_FALSE(AtEndOfFile(file));
  ReadRecords(file, buffer, 1);
  EXPECT_EQ(TakeFileResult(), kResultOk);
  EXPECT_EQ(std::string(buffer), "dddd");
  EXPECT_TRUE(AtEndOfFile(file));
  Close(file);
}

// A file being read is never emptied, by whatever name or link a create
// reaches it: the table can never be made over its own user log.
TEST_F(BlockFileTest, AFileBeingReadIsNeverEmptied) {
  WriteAll("USERLOG.BBS", "the log");
  std::filesystem::create_hard_link("USERLOG.BBS", "LINKED.DBF");
  BlockFile log;
  OpenExisting(log, "USERLOG.BBS", 1);
  ASSERT_EQ(TakeFileResult(), kResultOk);
  for (const char* name : {"USERLOG.BBS", "userlog.bbs", "./USERLOG.BBS", "LINKED.DBF"}) {
    BlockFile table;
    CreateOrTruncate(table, name, 1);
    EXPECT_EQ(TakeFileResult(), kResultAccessDenied) << name;
    EXPECT_EQ(table.handle, -1) << name;
  }
  EXPECT_EQ(ReadAll("USERLOG.BBS"), "the log");
  Close(log);
  ASSERT_EQ(TakeFileResult(), kResultOk);
  // Once it is closed it is a file like any other.
  BlockFile table;
  CreateOrTruncate(table, "LINKED.DBF", 1);
  EXPECT_EQ(TakeFileResult(), kResultOk);
  Close(table);
  EXPECT_EQ(ReadAll("USERLOG.BBS"), "");
}

// Paths lead through folders, and a folder's files are found in any case.
TEST_F(BlockFileTest, PathsLeadIntoFolders) {
  std::filesystem::create_directory("BBS1");
  WriteAll("BBS1/userlog.bbs", "abcd");
  EXPECT_TRUE(IsFolder("BBS1"));
  EXPECT_TRUE(IsFolder("BBS1/"));
  EXPECT_FALSE(IsFolder("BBS1/userlog.bbs"));
  EXPECT_FALSE(IsFolder("NOWHERE"));
  EXPECT_TRUE(FindFirstEntry("BBS1/USERLOG.BBS"));
  BlockFile log;
  OpenExisting(log, "BBS1/USERLOG.BBS", 4);
  ASSERT_EQ(TakeFileResult(), kResultOk);
  EXPECT_EQ(FileSizeInRecords(log), 1);
  Close(log);
  EXPECT_EQ(TakeFileResult(), kResultOk);
}

// The header's record count is put right at the end of a run: over the
// bytes at that place, and the transfers go on where they had reached.
TEST_F(BlockFileTest, WriteAtAPositionLeavesTheTransfersWhereTheyWere) {
  BlockFile file;
  CreateOrTruncate(file, "USERLOG.DBF", 1);
  ASSERT_EQ(TakeFileResult(), kResultOk);
  WriteRecords(file, "0123456789", 10);
  WriteRecordsAt(file, 4, "abcd", 4);
  EXPECT_EQ(TakeFileResult(), kResultOk);
  WriteRecords(file, "!", 1);
  EXPECT_EQ(TakeFileResult(), kResultOk);
  EXPECT_EQ(file.position, 11);
  Close(file);
  EXPECT_EQ(ReadAll("USERLOG.DBF"), "0123abcd89!");

  WriteRecordsAt(file, 0, "x", 1);  // closed
  EXPECT_EQ(TakeFileResult(), kResultNotOpen);
}

}  // namespace
}  // namespace platform
