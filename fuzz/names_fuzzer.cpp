// Any pattern and name through the name matcher: the input up to its first
// NUL is the pattern, the rest up to the next NUL the name, cut to 255
// bytes, the longest name a directory entry can have. No crash; the same
// answer as a plain dynamic-programming matcher, and as with the letters'
// case turned about; and time linear in the input: the matcher keeps one
// backtrack point, so for names of bounded length its work grows with the
// pattern's length only, long runs of '*' included, where a matcher that
// tried every way a '*' can match would take exponential time.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/name_match.h"

namespace {

constexpr std::size_t kLongestName = 255;  // NAME_MAX
// Generous: a linear matcher takes well under a microsecond per byte even
// under the sanitizers; a quadratic or exponential one on a long input
// takes far longer.
constexpr double kAllowedMicroseconds = 2000.0;
constexpr double kAllowedMicrosecondsPerByte = 10.0;
constexpr int kTimings = 3;  // the fastest of these counts, to ride out a busy machine

[[noreturn]] void Fail(const char* what, const std::string& pattern, const std::string& name) {
  std::fprintf(stderr, "names fuzzer: %s (pattern of %zu bytes, name of %zu bytes)\n", what,
               pattern.size(), name.size());
  std::abort();
}

char Folded(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

char CaseTurned(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return c;
}

// matches[i][j]: pattern[0, i) matches name[0, j).
bool Reference(const std::string& pattern, std::size_t pattern_length, const std::string& name) {
  std::vector<char> row(name.size() + 1, 0), next(name.size() + 1, 0);
  row[0] = 1;
  for (std::size_t i = 0; i < pattern_length; ++i) {
    const char p = pattern[i];
    next.assign(name.size() + 1, 0);
    if (p == '*') {
      char any = 0;
      for (std::size_t j = 0; j <= name.size(); ++j)
        next[j] = any = static_cast<char>(any | row[j]);
    } else {
      for (std::size_t j = 0; j < name.size(); ++j) {
        if (row[j] && (p == '?' || Folded(p) == Folded(name[j]))) next[j + 1] = 1;
      }
    }
    row.swap(next);
  }
  return row[name.size()] != 0;
}

// DOS: a pattern ending in ".*" also matches a name without an extension.
bool ReferenceMatches(const std::string& pattern, const std::string& name) {
  if (Reference(pattern, pattern.size(), name)) return true;
  const std::size_t n = pattern.size();
  return n >= 2 && pattern[n - 2] == '.' && pattern[n - 1] == '*' &&
         name.find('.') == std::string::npos && Reference(pattern, n - 2, name);
}

double MicrosecondsFor(const std::string& pattern, const std::string& name, bool& answer) {
  const auto start = std::chrono::steady_clock::now();
  answer = platform::NameMatches(pattern.c_str(), name.c_str());
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::micro>(end - start).count();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const char* end = bytes + size;
  const char* split = static_cast<const char*>(std::memchr(bytes, 0, size));
  const std::string pattern(bytes, split ? split : end);
  std::string name;
  if (split != nullptr) {
    const char* name_end = static_cast<const char*>(std::memchr(split + 1, 0, end - split - 1));
    name.assign(split + 1, name_end ? name_end : end);
  }
  if (name.size() > kLongestName) name.resize(kLongestName);

  bool answer = false;
  double fastest = MicrosecondsFor(pattern, name, answer);
  const double allowed =
      kAllowedMicroseconds + kAllowedMicrosecondsPerByte * (pattern.size() + name.size());
  for (int i = 1; i < kTimings && fastest > allowed; ++i) {
    bool again = false;
    const double time = MicrosecondsFor(pattern, name, again);
    if (time < fastest) fastest = time;
  }
  if (fastest > allowed) Fail("slower than linear", pattern, name);

  if (answer != ReferenceMatches(pattern, name)) Fail("a wrong answer", pattern, name);
  std::string turned_pattern = pattern, turned_name = name;
  for (char& c : turned_pattern) c = CaseTurned(c);
  for (char& c : turned_name) c = CaseTurned(c);
  if (platform::NameMatches(turned_pattern.c_str(), name.c_str()) != answer ||
      platform::NameMatches(pattern.c_str(), turned_name.c_str()) != answer) {
    Fail("an answer that depends on case", pattern, name);
  }
  if (platform::SameNameAnyCase(pattern.c_str(), turned_pattern.c_str()) != true) {
    Fail("a name differs from itself in another case", pattern, name);
  }
  return 0;
}
