// Paths in the page: its files are bare names in memory, handed in by the
// worker, with no folder to hold them and no installed copy of anything. A
// '/' still parts a name from a folder that does not exist, so that such a
// path is looked for and not found.
#include <cstring>

#include "platform/platform.h"

namespace platform {

const char* LastComponent(const char* path) {
  const char* last = std::strrchr(path, '/');
  return last == nullptr ? path : last + 1;
}

void FolderOf(const char* path, Path& folder) {
  const std::size_t length = static_cast<std::size_t>(LastComponent(path) - path);
  std::memcpy(folder.chars, path, length);
  folder.chars[length] = '\0';
}

bool JoinPath(const char* folder, const char* name, Path& path) {
  const std::size_t folder_length = std::strlen(folder);
  const bool separate = folder_length != 0 && folder[folder_length - 1] != '/';
  const std::size_t length = folder_length + (separate ? 1 : 0) + std::strlen(name);
  if (length > kMaxPathLength) {
    path.chars[0] = '\0';
    return false;
  }
  char* end = path.chars;
  std::memmove(end, folder, folder_length);  // `folder` may be `path` itself
  end += folder_length;
  if (separate) *end++ = '/';
  std::strcpy(end, name);
  return true;
}

bool InstalledDataFolder(Path&) { return false; }

// The page passes no command line, so the usage text is never asked for
// there; its words still say how the page differs.
const UsageWords& HostUsageWords() {
  static const UsageWords words = {
      "In the page the user log and the template are the files chosen in it.\n",
      "interrupted\n",
      "",
      "More in the README.\n",
  };
  return words;
}

}  // namespace platform
