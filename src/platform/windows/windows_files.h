// The part of the Windows file layer that its tests reach directly.
#ifndef TALLYVANE_PLATFORM_WINDOWS_WINDOWS_FILES_H_
#define TALLYVANE_PLATFORM_WINDOWS_WINDOWS_FILES_H_

#include <cstdint>

namespace platform::windows {

// The result code for writing through an existing entry with these file
// attributes: 5 for a read-only file or a folder, 0 otherwise.
std::uint8_t WriteRefusal(unsigned long attributes);

}  // namespace platform::windows

#endif  // TALLYVANE_PLATFORM_WINDOWS_WINDOWS_FILES_H_
