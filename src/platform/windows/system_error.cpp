/*
 * Maps a Windows error code to a one-byte file-layer result by searching a fixed table, with a
 * general failure for codes that have no row. The thread's last error is fetched, passed through
 * the table and returned in one step, or a caller can pass in a code it saved earlier. The table
 * is constant and nothing is stored between calls.
 */
#include "platform/windows/system_error.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/platform.h"

namespace platform::windows {
namespace {

// Codes the interface does not name: DOS's invalid drive, and device
// failures numbered as the DOS critical errors they resemble.
constexpr std::uint8_t kResultInvalidDrive = 15;
constexpr std::uint8_t kResultCrcError = 154;
constexpr std::uint8_t kResultSectorNotFound = 158;
constexpr std::uint8_t kResultWriteFault = 160;
constexpr std::uint8_t kResultReadFault = 161;

// Several errors may share a result, so the mapping can't be reversed: a sharing violation and a
// denied access both come out as 5.
struct ErrorRow {
  unsigned long error;
  // Must not be 0, which callers would take for success.
  std::uint8_t result;
};

// clang-format off
constexpr ErrorRow kErrorTable[] = {
    {ERROR_FILE_NOT_FOUND, kResultFileNotFound},
    {ERROR_INVALID_NAME, kResultFileNotFound},          // a wildcard in a name: no such file
    {ERROR_PATH_NOT_FOUND, kResultPathNotFound},
    {ERROR_BAD_PATHNAME, kResultPathNotFound},
    {ERROR_FILENAME_EXCED_RANGE, kResultPathNotFound},
    {ERROR_DIRECTORY, kResultPathNotFound},
    {ERROR_TOO_MANY_OPEN_FILES, kResultTooManyOpenFiles},
    {ERROR_ACCESS_DENIED, kResultAccessDenied},         // read-only, or a folder opened as a file
    {ERROR_SHARING_VIOLATION, kResultAccessDenied},     // another program holds the file
    {ERROR_LOCK_VIOLATION, kResultAccessDenied},
    {ERROR_WRITE_PROTECT, kResultDeviceFailure},
    {ERROR_FILE_EXISTS, kResultAccessDenied},
    {ERROR_ALREADY_EXISTS, kResultAccessDenied},
    {ERROR_INVALID_HANDLE, kResultInvalidHandle},
    {ERROR_NOT_ENOUGH_MEMORY, kResultInsufficientMemory},
    {ERROR_OUTOFMEMORY, kResultInsufficientMemory},
    {ERROR_INVALID_ACCESS, kResultInvalidAccessCode},
    {ERROR_INVALID_PARAMETER, kResultInvalidAccessCode},
    {ERROR_INVALID_DRIVE, kResultInvalidDrive},
    {ERROR_DISK_FULL, kResultShortWrite},
    {ERROR_HANDLE_DISK_FULL, kResultShortWrite},
    {ERROR_FILE_TOO_LARGE, kResultShortWrite},
    {ERROR_HANDLE_EOF, kResultShortRead},
    {ERROR_BAD_UNIT, kResultUnknownUnit},
    {ERROR_NOT_READY, kResultDriveNotReady},
    {ERROR_BAD_COMMAND, kResultUnknownCommand},
    {ERROR_CRC, kResultCrcError},
    {ERROR_SEEK, kResultSeekError},
    {ERROR_NEGATIVE_SEEK, kResultSeekError},
    {ERROR_SECTOR_NOT_FOUND, kResultSectorNotFound},
    {ERROR_WRITE_FAULT, kResultWriteFault},
    {ERROR_READ_FAULT, kResultReadFault},
    {ERROR_IO_DEVICE, kResultDeviceFailure},
    {ERROR_GEN_FAILURE, kResultGeneralFailure},
};
// clang-format on

}  // namespace

// The value is kept per thread and later system calls may overwrite it, so read it before any
// cleanup such as closing a handle.
unsigned long LastSystemError() { return GetLastError(); }

std::uint8_t ResultFromSystemError(unsigned long error) {
  for (const ErrorRow& row : kErrorTable) {
    // No error is listed twice, so the order of rows doesn't matter.
    if (row.error == error) return row.result;
  }
  // Error 0 has no row either, so asking when nothing failed still gives 162.
  return kResultGeneralFailure;
}

std::uint8_t ResultOfLastFailure() { return ResultFromSystemError(LastSystemError()); }

}  // namespace platform::windows
