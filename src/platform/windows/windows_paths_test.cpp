/*
 * Checks how Windows paths are split into folder and last component, joined again, and how the
 * program's own folder is found. The folder part keeps the separator or drive colon that closes
 * it, which lets a join restore the path exactly.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace platform {
namespace {

TEST(WindowsPaths, SplitAtEitherSlashAndADrivesColon) {
  const struct {
    const char* path;
    const char* folder;
    const char* last;
  } cases[] = {
      {"USERLOG.BBS", "", "USERLOG.BBS"},
      {"E:\\BBS1", "E:\\", "BBS1"},
      {"E:BBS1", "E:", "BBS1"},
      {"D:\\tables\\bbs1.dbf", "D:\\tables\\", "bbs1.dbf"},
      {"bbs/USERLOG.BBS", "bbs/", "USERLOG.BBS"},
      {"\\\\server\\share\\x.bbs", "\\\\server\\share\\", "x.bbs"},
      {"a:b", "a:", "b"},
      {"ab:c", "", "ab:c"},  // a colon is a drive's only after one letter
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_STREQ(LastComponent(c.path), c.last);
    Path folder;
    FolderOf(c.path, folder);
    EXPECT_STREQ(folder.chars, c.folder);
    // "E:" and "BBS1" must give "E:BBS1": a backslash added after the colon would name a different
    // place, the drive's root.
    Path again;
    ASSERT_TRUE(JoinPath(folder.chars, c.last, again));
    EXPECT_STREQ(again.chars, c.path);
  }
}

// The last separator in the folder decides: "Z:/tmp\bbs1" holds both kinds and goes on with a
// backslash.
TEST(WindowsPaths, AJoinGoesOnWithTheFoldersOwnSeparator) {
  const struct {
    const char* folder;
    const char* joined;
  } joins[] = {
      {"", "N"},
      {"E:", "E:N"},
      {"E:\\", "E:\\N"},
      {"BBS1", "BBS1\\N"},
      {"E:\\BBS1", "E:\\BBS1\\N"},
      {"/tmp/bbs1", "/tmp/bbs1/N"},
      {"Z:/tmp\\bbs1", "Z:/tmp\\bbs1\\N"},
  };
  for (const auto& j : joins) {
    Path path;
    ASSERT_TRUE(JoinPath(j.folder, "N", path));
    EXPECT_STREQ(path.chars, j.joined) << j.folder;
  }
}

TEST(WindowsPaths, TheInstalledDataLieBesideTheProgram) {
  Path folder;
  ASSERT_TRUE(InstalledDataFolder(folder));
  const std::string data = folder.chars;
  ASSERT_FALSE(data.empty());
  EXPECT_EQ(data.back(), '\\') << data;
  Path program;
  // The test program must itself be named unit_tests.exe, or lie beside a file of that name.
  ASSERT_TRUE(JoinPath(folder.chars, "unit_tests.exe", program));
  EXPECT_TRUE(FindFirstEntry(program.chars)) << program.chars;
}

}  // namespace
}  // namespace platform
