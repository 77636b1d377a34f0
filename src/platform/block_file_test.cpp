// The block files as the conversion uses them, on whichever host the tests
// are built for: what every host's file layer must give alike. Each host's
// own refusals and limits are tested beside its layer.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "file_contents.h"
#include "platform/platform.h"
#include "scratch_directory.h"

namespace platform {
namespace {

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

}  // namespace
}  // namespace platform
