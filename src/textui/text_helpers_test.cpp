/*
 * Checks IntToText, FileExists and FileSizeOf against tables of expected answers. The integer
 * cases need no files, while the file cases create their entries by relative name in a scratch
 * directory and then ask the helpers about the same names. The pending file result is state shared
 * by every platform file call, so the tests take it after the operations they check, and one left
 * untaken would be blamed on a later step.
 */
#include "textui/text_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

#include "file_contents.h"
#include "platform/platform.h"
#include "scratch_directory.h"

namespace tallyvane {
namespace {

using test_support::WriteAll;

template <std::size_t N>
std::string Str(const BoundedText<N>& t) {
  return std::string(t.data(), t.size());
}

TEST(TextHelpers, IntToTextGivesShortestDecimal) {
  struct Case {
    std::int64_t value;
    const char* text;
  };
  // The last row has no positive counterpart in 64 bits, so a formatter that simply negated its
  // input would overflow there.
  const Case cases[] = {
      {0, "0"},
      {-1, "-1"},
      {7, "7"},
      {10, "10"},
      {255, "255"},
      {-32768, "-32768"},
      {65535, "65535"},
      {std::numeric_limits<std::int32_t>::max(), "2147483647"},
      {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
      {std::int64_t{2147483648}, "2147483648"},  // a 2 GiB file size
      {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Str(IntToText(c.value)), c.text);
  }
}

// Runs each test in a fresh directory of its own, since the helpers look
// names up in the current directory.
class FileHelpersTest : public ::testing::Test {
 protected:
  // Drops a result left pending before the test, so that later checks see only codes from their
  // own operations.
  void SetUp() override { platform::TakeFileResult(); }

  test_support::ScratchDirectory scratch_{"helpers"};
};

TEST_F(FileHelpersTest, FileExistsForEveryKindOfEntry) {
  std::filesystem::create_directory("SUBDIR");
  WriteAll(".HIDDEN", "h");
  WriteAll("RDONLY.TXT", "r");
  std::filesystem::permissions("RDONLY.TXT", std::filesystem::perms::owner_read);
  WriteAll("DATA.BBS", "d");

  struct Case {
    const char* name;
    bool exists;
  };
  // The last row names a file that exists here but under a folder that does not, so the folder
  // part must count.
  const Case cases[] = {
      {"SUBDIR", true}, {".HIDDEN", true},         {"RDONLY.TXT", true}, {"DATA.BBS", true},
      {"*.BBS", true},  {"D?TA.*", true},          {"*", true},          {"MISSING.TXT", false},
      {"*.DBF", false}, {"NODIR/DATA.BBS", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileExists(c.name), c.exists);
  }
}

TEST_F(FileHelpersTest, FileSizeOfAnswersBytesOrMinusOneAndLeavesNothingPending) {
  WriteAll("EMPTY.BBS", "");
  WriteAll("FIVE.BBS", "12345");
  // One byte past 1024, so a size measured in larger records could not come out exact.
  WriteAll("BIG.BBS", std::string(1025, 'x'));
  WriteAll("RDONLY.TXT", "read only");
  std::filesystem::permissions("RDONLY.TXT", std::filesystem::perms::owner_read);
  std::filesystem::create_directory("SUBDIR");

  struct Case {
    const char* name;
    std::int64_t size;
  };
  const Case cases[] = {
      {"EMPTY.BBS", 0},    {"FIVE.BBS", 5},   {"BIG.BBS", 1025},
      {"MISSING.BBS", -1}, {"RDONLY.TXT", 9}, {"SUBDIR", -1},  // read-only: read all the same
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileSizeOf(c.name), c.size);
    // This matters most after the -1 rows, where the failed open sets a code that FileSizeOf
    // itself must take.
    EXPECT_EQ(platform::TakeFileResult(), platform::kResultOk) << "a result code stayed pending";
  }
}

TEST_F(FileHelpersTest, FileSizeOfLeavesTheCallersHandleWhereItWas) {
  WriteAll("HELD.BBS", "ABCDEFGHIJ");
  platform::BlockFile held;
  // With a record size of 1, the counts given to ReadRecords are bytes: the first read takes "ABC"
  // and leaves the position at 3.
  platform::OpenExisting(held, "HELD.BBS", 1);
  ASSERT_EQ(platform::TakeFileResult(), platform::kResultOk);
  char first[3] = {};
  platform::ReadRecords(held, first, sizeof first);
  ASSERT_EQ(platform::TakeFileResult(), platform::kResultOk);
  const int handle = held.handle;

  EXPECT_EQ(FileSizeOf("HELD.BBS"), 10);

  EXPECT_EQ(held.handle, handle);
  char next[2] = {};
  // Reading on from offset 3 gives "DE"; a moved position would give other bytes or a short read.
  platform::ReadRecords(held, next, sizeof next);
  EXPECT_EQ(platform::TakeFileResult(), platform::kResultOk);
  EXPECT_EQ(std::string(next, 2), "DE");
  platform::Close(held);
  EXPECT_EQ(platform::TakeFileResult(), platform::kResultOk);
}

}  // namespace
}  // namespace tallyvane
