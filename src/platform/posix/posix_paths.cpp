// Paths as POSIX systems write them: components separated by '/', an
// absolute path beginning with one. The installed program lies in
// <prefix>/bin and its data in <prefix>/share/tallyvane.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

#include "platform/path_syntax.h"
#include "platform/platform.h"

namespace platform {
namespace {

constexpr char kSeparator = '/';
constexpr const char kDataFolder[] = "share/tallyvane";

// The running executable's own path, every symbolic link resolved.
bool ExecutablePath(Path& path) {
#if defined(__linux__)
  const ssize_t length = readlink("/proc/self/exe", path.chars, kMaxPathLength);
  if (length <= 0 || static_cast<std::size_t>(length) >= kMaxPathLength) return false;
  path.chars[length] = '\0';
  return path.chars[0] == kSeparator;
#elif defined(__APPLE__)
  char given[kMaxPathLength + 1];
  std::uint32_t size = sizeof given;
  if (_NSGetExecutablePath(given, &size) != 0) return false;
  char real[PATH_MAX];
  if (realpath(given, real) == nullptr) return false;
  path = real;
  return !path.empty();
#else
  (void)path;
  return false;
#endif
}

// Cuts the last component, and the separator before it, off an absolute
// path: "/usr/bin/tallyvane" becomes "/usr/bin", "/x" becomes "".
void CutLastComponent(Path& path) {
  char* last = std::strrchr(path.chars, kSeparator);
  if (last != nullptr) *last = '\0';
}

}  // namespace

bool ClosesFolderPart(const char* path, std::size_t index) { return path[index] == kSeparator; }

char JoiningSeparator(const char*) { return kSeparator; }

bool InstalledDataFolder(Path& folder) {
  Path program;
  if (!ExecutablePath(program)) return false;
  CutLastComponent(program);  // the bin folder
  CutLastComponent(program);  // the prefix, "" for the root
  Path prefix;
  if (!JoinPath(program.chars, "", prefix) || prefix.empty()) prefix = "/";
  return JoinPath(prefix.chars, kDataFolder, folder);
}

}  // namespace platform
