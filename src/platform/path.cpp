// The host-neutral part of paths: storing one whole or not at all, and
// splitting and joining them by the host's own syntax (path_syntax.h).
#include <cstring>

#include "platform/path_syntax.h"
#include "platform/platform.h"

namespace platform {

Path& Path::operator=(const char* text) {
  const std::size_t length = std::strlen(text);
  if (length > kMaxPathLength) {
    chars[0] = '\0';
    return *this;
  }
  std::memcpy(chars, text, length + 1);
  return *this;
}

const char* LastComponent(const char* path) {
  const char* component = path;
  for (std::size_t i = 0; path[i] != '\0'; ++i) {
    if (ClosesFolderPart(path, i)) component = path + i + 1;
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
  const bool separate = folder_length != 0 && !ClosesFolderPart(folder, folder_length - 1);
  const char separator = JoiningSeparator(folder);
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

}  // namespace platform
