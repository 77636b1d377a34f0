/*
 * Checks path handling with '/' as the separator: splitting and rejoining, the length limit, and
 * the data folder found from the running executable. The first two tests work on strings alone;
 * the last depends on where the test binary lies.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace platform {
namespace {

TEST(PosixPaths, SplitAndJoinAtSlashes) {
  const struct {
    const char* path;
    const char* folder;
    const char* last;
  } cases[] = {
      {"USERLOG.BBS", "", "USERLOG.BBS"},
      {"bbs/USERLOG.BBS", "bbs/", "USERLOG.BBS"},
      {"/media/cdrom/BBS1", "/media/cdrom/", "BBS1"},
      {"/x", "/", "x"},
      {"bbs/", "bbs/", ""},
      {"a\\b", "", "a\\b"},  // a backslash is a character of a name here
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_STREQ(LastComponent(c.path), c.last);
    Path folder;
    // The folder part keeps its closing slash, so joining it with the last component gives back
    // the exact input.
    FolderOf(c.path, folder);
    EXPECT_STREQ(folder.chars, c.folder);
    Path again;
    ASSERT_TRUE(JoinPath(folder.chars, c.last, again));
    EXPECT_STREQ(again.chars, c.path);
  }
  // A slash is added only when the folder is neither empty nor already closed by one.
  const struct {
    const char* folder;
    const char* joined;
  } joins[] = {{"", "N"}, {"bbs", "bbs/N"}, {"bbs/", "bbs/N"}, {"/", "/N"}, {".", "./N"}};
  for (const auto& j : joins) {
    Path path;
    ASSERT_TRUE(JoinPath(j.folder, "N", path));
    EXPECT_STREQ(path.chars, j.joined) << j.folder;
  }
}

TEST(PosixPaths, APathIsKeptWholeOrNotAtAll) {
  // With "/N" this makes exactly kMaxPathLength characters, the longest that fits; "/NN" is one
  // too many and empties the path left by the earlier join.
  const std::string longest(kMaxPathLength - 2, 'f');
  Path path;
  EXPECT_TRUE(JoinPath(longest.c_str(), "N", path));
  EXPECT_EQ(std::string(path.chars), longest + "/N");
  EXPECT_FALSE(JoinPath(longest.c_str(), "NN", path));
  EXPECT_STREQ(path.chars, "");
  path = (longest + "xx").c_str();
  EXPECT_EQ(std::string(path.chars).size(), kMaxPathLength);
  path = (longest + "xxx").c_str();
  EXPECT_STREQ(path.chars, "");
}

TEST(PosixPaths, TheInstalledDataLieInShareBesideTheProgramsBinFolder) {
  Path folder;
  ASSERT_TRUE(InstalledDataFolder(folder));
  // The test program itself is the running executable.
  const std::string data = folder.chars;
  // The suffix is 16 characters, so a longer path keeps the substr start from wrapping below zero.
  ASSERT_GT(data.size(), std::string("/share/tallyvane").size());
  EXPECT_EQ(data.substr(data.size() - 16), "/share/tallyvane") << data;
  EXPECT_EQ(data[0], '/') << data;
  EXPECT_EQ(data.find("/../"), std::string::npos) << data;
}

}  // namespace
}  // namespace platform
