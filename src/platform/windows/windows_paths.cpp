// Paths as Windows writes them: components separated by '\' or '/', a
// drive letter and its colon in front ("E:\BBS1", "E:BBS1"), or a share
// (\\server\share\...). The ZIP's folder holds the program and its data
// side by side.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstring>

#include "platform/platform.h"

namespace platform {
namespace {

constexpr char kSeparator = '\\';

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveColon(const char* path, std::size_t i) {
  return i == 1 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// The separator that a path the user wrote already uses, a backslash when
// it has none: "/media/bbs" goes on with '/', "E:\BBS1" and "BBS1" with a
// backslash.
char SeparatorOf(const char* path) {
  char separator = kSeparator;
  for (const char* c = path; *c != '\0'; ++c) {
    if (IsSeparator(*c)) separator = *c;
  }
  return separator;
}

}  // namespace

const char* LastComponent(const char* path) {
  const char* component = path;
  for (std::size_t i = 0; path[i] != '\0'; ++i) {
    if (IsSeparator(path[i]) || IsDriveColon(path, i)) component = path + i + 1;
  }
  return component;
}

void FolderOf(const char* path, Path& folder) {
  const std::size_t length = static_cast<std::size_t>(LastComponent(path) - path);
  std::memcpy(folder.chars, path, length);
  folder.chars[length] = '\0';
}

bool JoinPath(const char* folder, const char* name, Path& path) {
  const std::size_t folder_length = std::strlen(folder);
  const bool separate = folder_length != 0 && !IsSeparator(folder[folder_length - 1]) &&
                        !IsDriveColon(folder, folder_length - 1);
  const char separator = SeparatorOf(folder);
  const std::size_t length = folder_length + (separate ? 1 : 0) + std::strlen(name);
  if (length > kMaxPathLength) {
    path.chars[0] = '\0';
    return false;
  }
  char* end = path.chars;
  std::memmove(end, folder, folder_length);  // `folder` may be `path` itself
  end += folder_length;
  if (separate) *end++ = separator;
  std::strcpy(end, name);
  return true;
}

bool InstalledDataFolder(Path& folder) {
  Path program;
  const DWORD length = GetModuleFileNameA(nullptr, program.chars, kMaxPathLength + 1);
  if (length == 0 || length > kMaxPathLength) return false;
  FolderOf(program.chars, folder);
  return !folder.empty();
}

}  // namespace platform
