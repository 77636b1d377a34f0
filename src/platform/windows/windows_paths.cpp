// Paths as Windows writes them: components separated by '\' or '/', a
// drive letter and its colon in front ("E:\BBS1", "E:BBS1"), or a share
// (\\server\share\...). The ZIP's folder holds the program and its data
// side by side.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/path_syntax.h"
#include "platform/platform.h"

namespace platform {
namespace {

constexpr char kSeparator = '\\';

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveColon(const char* path, std::size_t i) {
  return i == 1 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

}  // namespace

bool ClosesFolderPart(const char* path, std::size_t index) {
  return IsSeparator(path[index]) || IsDriveColon(path, index);
}

// The separator that a path the user wrote already uses, a backslash when
// it has none: "/media/bbs" goes on with '/', "E:\BBS1" and "BBS1" with a
// backslash.
char JoiningSeparator(const char* folder) {
  char separator = kSeparator;
  for (const char* c = folder; *c != '\0'; ++c) {
    if (IsSeparator(*c)) separator = *c;
  }
  return separator;
}

bool InstalledDataFolder(Path& folder) {
  Path program;
  const DWORD length = GetModuleFileNameA(nullptr, program.chars, kMaxPathLength + 1);
  if (length == 0 || length > kMaxPathLength) return false;
  FolderOf(program.chars, folder);
  return !folder.empty();
}

}  // namespace platform
