// The host system's error numbers, read in this one place and turned into
// the file layer's result codes: the DOS error numbers for the conditions
// DOS knows (2 file not found, 3 path not found, 4 too many open files,
// 5 access denied, 6 invalid handle), 101 for a full disk or a file-size
// limit, and a small fixed set from 150 up for device failures.
#ifndef TALLYVANE_PLATFORM_POSIX_SYSTEM_ERROR_H_
#define TALLYVANE_PLATFORM_POSIX_SYSTEM_ERROR_H_

#include <cstdint>

namespace platform::posix {

// The error number of the system call that just failed. Nothing else in the
// system reads errno.
int LastSystemError();

// The result code for an error number. Never 0: an error number the table
// does not know is a general device failure.
std::uint8_t ResultFromSystemError(int error);

// ResultFromSystemError(LastSystemError()).
std::uint8_t ResultOfLastFailure();

}  // namespace platform::posix

#endif  // TALLYVANE_PLATFORM_POSIX_SYSTEM_ERROR_H_
