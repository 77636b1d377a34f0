// The host-neutral part of a path: storing one whole or not at all.
#include <cstring>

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

}  // namespace platform
