// File names compared as DOS compares them: without regard to the case of
// the letters A to Z, and patterns with the wildcards '*' (any run of
// characters) and '?' (any one character).
#ifndef TALLYVANE_PLATFORM_NAME_MATCH_H_
#define TALLYVANE_PLATFORM_NAME_MATCH_H_

namespace platform {

// True when the two names are equal but for the case of ASCII letters.
bool SameNameAnyCase(const char* a, const char* b);

// True when `name` matches `pattern`, case aside. As in DOS, a pattern
// ending in ".*" also matches the names without an extension ("*.*" matches
// every name, "README.*" matches "README").
bool NameMatches(const char* pattern, const char* name);

}  // namespace platform

#endif  // TALLYVANE_PLATFORM_NAME_MATCH_H_
