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

const char* LastComponent(const char* path) {
  const char* last = std::strrchr(path, kSeparator);
  return last == nullptr ? path : last + 1;
}

void FolderOf(const char* path, Path& folder) {
  const std::size_t length = static_cast<std::size_t>(LastComponent(path) - path);
  std::memcpy(folder.chars, path, length);
  folder.chars[length] = '\0';
}

bool JoinPath(const char* folder, const char* name, Path& path) {
  const std::size_t folder_length = std::strlen(folder);
  const bool separate = folder_length != 0 && folder[folder_length - 1] != kSeparator;
  const std::size_t length = folder_length + (separate ? 1 : 0) + std::strlen(name);
  if (length > kMaxPathLength) {
    path.chars[0] = '\0';
    return false;
  }
  char* end = path.chars;
  std::memmove(end, folder, folder_length);  // `folder` may be `path` itself
  end += folder_length;
  if (separate) *end++ = kSeparator;
  std::strcpy(end, name);
  return true;
}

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
