/*
 * Runs the wildcard comparison over a table of patterns, names and expected results, and the plain
 * comparison through direct calls. No state passes between rows, so their order does not matter.
 */
#include "platform/name_match.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct MatchCase {
  const char* pattern;
  const char* name;
  bool matches;
};

// In "*a*b*c" against "xaybzcd" the 'c' matches but 'd' is left over; the last '*' then grows to
// the end of the name, leaving 'c' unmatched.
TEST(NameMatch, WildcardsWithoutRegardToCase) {
  const MatchCase cases[] = {
      {"USERLOG.BBS", "USERLOG.BBS", true},
      {"USERLOG.BBS", "userlog.bbs", true},
      {"USERLOG.BBS", "UserLog.Bbs", true},
      {"USERLOG.BBS", "USERLOG.BB", false},
      {"USERLOG.BBS", "USERLOG.BBSX", false},
      {"*", "anything", true},
      {"*", ".hidden", true},
      {"*.DBF", "ul_blank.dbf", true},
      {"*.DBF", "ul_blank.dbt", false},
      {"U?_BLANK.DBF", "UL_BLANK.DBF", true},
      {"U?_BLANK.DBF", "U_BLANK.DBF", false},
      {"*LOG*", "userlog.bbs", true},
      {"*a*b*c", "xaybzc", true},
      {"*a*b*c", "xaybzcd", false},
      {"a**b", "ab", true},
      {"??", "abc", false},
      {"*.*", "README", true},  // DOS: "*.*" is every name
      {"README.*", "readme", true},
      {"README.*", "readme.txt", true},
      {"README.*", "readmex", false},
      {"*.*", "a.b.c", true},
      {"", "", true},
      {"", "a", false},
      {"\xe9t\xe9", "\xc9T\xc9", false},  // only A-Z fold
  };
  for (const MatchCase& c : cases) {
    // EXPECT rather than ASSERT, so one failing row does not hide the later ones.
    EXPECT_EQ(NameMatches(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
  }
}

TEST(NameMatch, SameNameAnyCase) {
  EXPECT_TRUE(SameNameAnyCase("USERLOG.DBF", "userlog.dbf"));
  EXPECT_TRUE(SameNameAnyCase("", ""));
  // The loop stops at the end of the first name, where the terminator differs from '2'.
  EXPECT_FALSE(SameNameAnyCase("USERLOG.DBF", "userlog.dbf2"));
  EXPECT_FALSE(SameNameAnyCase("USERLOG", "USERLOG.DBF"));
  EXPECT_FALSE(SameNameAnyCase("*", "x"));  // no wildcards here
}

}  // namespace
}  // namespace platform
