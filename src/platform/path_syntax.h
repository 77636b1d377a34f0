// How the host writes a path, for the path functions that every host shares
// (path.cpp). Each host defines these two in its own paths file; nothing
// outside the platform layer sees them.
#ifndef TALLYVANE_PLATFORM_PATH_SYNTAX_H_
#define TALLYVANE_PLATFORM_PATH_SYNTAX_H_

#include <cstddef>

namespace platform {

// True when the character at `index` of `path` closes a folder part: a
// separator, and on Windows also a drive's colon ("E:BBS1").
// REQUIRES: index < strlen(path).
bool ClosesFolderPart(const char* path, std::size_t index);

// The separator that JoinPath puts between `folder` and a name.
char JoiningSeparator(const char* folder);

}  // namespace platform

#endif  // TALLYVANE_PLATFORM_PATH_SYNTAX_H_
