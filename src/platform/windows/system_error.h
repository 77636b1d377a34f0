// Windows' error codes, read in this one place and turned into the file
// layer's result codes: the DOS error numbers for the conditions DOS knows
// (Windows keeps DOS's numbers 2 to 17 for them), 101 for a full disk, and a
// small fixed set from 150 up for device failures.
#ifndef TALLYVANE_PLATFORM_WINDOWS_SYSTEM_ERROR_H_
#define TALLYVANE_PLATFORM_WINDOWS_SYSTEM_ERROR_H_

#include <cstdint>

namespace platform::windows {

// GetLastError() of the call that just failed. Nothing else in the system
// reads it.
unsigned long LastSystemError();

// The result code for an error code. Never 0: an error code the table does
// not know is a general device failure.
std::uint8_t ResultFromSystemError(unsigned long error);

// ResultFromSystemError(LastSystemError()).
std::uint8_t ResultOfLastFailure();

}  // namespace platform::windows

#endif  // TALLYVANE_PLATFORM_WINDOWS_SYSTEM_ERROR_H_
