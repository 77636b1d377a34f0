/*
 * Both comparisons walk the strings in place, folding case one character at a time, so nothing is
 * copied. NameMatches tries the whole pattern first and, only if that fails, tries it again
 * without a final ".*".
 */
#include "platform/name_match.h"

#include <cstring>

namespace platform {
namespace {

char Folded(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Matches pattern[0, pattern_end) against the whole of name. Iterative with
// one backtrack point: each '*' only ever needs the latest one.
bool Matches(const char* pattern, std::size_t pattern_end, const char* name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = pattern_end;  // none yet
  std::size_t star_name = 0;
  while (name[n] != '\0') {
    if (p < pattern_end && pattern[p] == '*') {
      star = p++;
      star_name = n;
    } else if (p < pattern_end && (pattern[p] == '?' || Folded(pattern[p]) == Folded(name[n]))) {
      ++p;
      ++n;
    } else if (star != pattern_end) {
      // Gives the latest '*' one more character and retries after it: "*b" on "ab" fails at 'a',
      // then resumes at 'b'.
      p = star + 1;
      n = ++star_name;
    } else {
      return false;
    }
  }
  while (p < pattern_end && pattern[p] == '*') ++p;
  return p == pattern_end;
}

}  // namespace

bool SameNameAnyCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (Folded(*a) != Folded(*b)) return false;
  }
  // At least one string has ended, so a mere prefix compares unequal.
  return *a == *b;
}

bool NameMatches(const char* pattern, const char* name) {
  const std::size_t length = std::strlen(pattern);
  if (Matches(pattern, length, name)) return true;
  const bool any_extension =
      length >= 2 && pattern[length - 2] == '.' && pattern[length - 1] == '*';
  // Without the dot test, "A.B.*" would also accept "a.b".
  return any_extension && std::strchr(name, '.') == nullptr && Matches(pattern, length - 2, name);
}

}  // namespace platform
