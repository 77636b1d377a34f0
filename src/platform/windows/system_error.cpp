#include "platform/windows/system_error.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/platform.h"

namespace platform::windows {
namespace {

// The DOS error numbers the table gives.
constexpr std::uint8_t kFileNotFound = 2;
constexpr std::uint8_t kPathNotFound = 3;
constexpr std::uint8_t kTooManyOpenFiles = 4;
constexpr std::uint8_t kAccessDenied = 5;
constexpr std::uint8_t kInvalidHandle = 6;
constexpr std::uint8_t kInsufficientMemory = 8;
constexpr std::uint8_t kInvalidAccessCode = 12;
constexpr std::uint8_t kInvalidDrive = 15;

// Device failures, numbered as the DOS critical errors they resemble.
constexpr std::uint8_t kWriteProtected = kResultDeviceFailure;  // 150
constexpr std::uint8_t kUnknownUnit = 151;
constexpr std::uint8_t kDriveNotReady = 152;
constexpr std::uint8_t kUnknownCommand = 153;
constexpr std::uint8_t kCrcError = 154;
constexpr std::uint8_t kSeekError = 156;
constexpr std::uint8_t kSectorNotFound = 158;
constexpr std::uint8_t kWriteFault = 160;
constexpr std::uint8_t kReadFault = 161;
constexpr std::uint8_t kGeneralFailure = 162;

struct ErrorRow {
  unsigned long error;
  std::uint8_t result;
};

// clang-format off
constexpr ErrorRow kErrorTable[] = {
    {ERROR_FILE_NOT_FOUND, kFileNotFound},
    {ERROR_INVALID_NAME, kFileNotFound},          // a wildcard in a name: no such file
    {ERROR_PATH_NOT_FOUND, kPathNotFound},
    {ERROR_BAD_PATHNAME, kPathNotFound},
    {ERROR_FILENAME_EXCED_RANGE, kPathNotFound},
    {ERROR_DIRECTORY, kPathNotFound},
    {ERROR_TOO_MANY_OPEN_FILES, kTooManyOpenFiles},
    {ERROR_ACCESS_DENIED, kAccessDenied},         // read-only, or a folder opened as a file
    {ERROR_SHARING_VIOLATION, kAccessDenied},     // another program holds the file
    {ERROR_LOCK_VIOLATION, kAccessDenied},
    {ERROR_WRITE_PROTECT, kWriteProtected},
    {ERROR_FILE_EXISTS, kAccessDenied},
    {ERROR_ALREADY_EXISTS, kAccessDenied},
    {ERROR_INVALID_HANDLE, kInvalidHandle},
    {ERROR_NOT_ENOUGH_MEMORY, kInsufficientMemory},
    {ERROR_OUTOFMEMORY, kInsufficientMemory},
    {ERROR_INVALID_ACCESS, kInvalidAccessCode},
    {ERROR_INVALID_PARAMETER, kInvalidAccessCode},
    {ERROR_INVALID_DRIVE, kInvalidDrive},
    {ERROR_DISK_FULL, kResultShortWrite},
    {ERROR_HANDLE_DISK_FULL, kResultShortWrite},
    {ERROR_FILE_TOO_LARGE, kResultShortWrite},
    {ERROR_HANDLE_EOF, kResultShortRead},
    {ERROR_BAD_UNIT, kUnknownUnit},
    {ERROR_NOT_READY, kDriveNotReady},
    {ERROR_BAD_COMMAND, kUnknownCommand},
    {ERROR_CRC, kCrcError},
    {ERROR_SEEK, kSeekError},
    {ERROR_NEGATIVE_SEEK, kSeekError},
    {ERROR_SECTOR_NOT_FOUND, kSectorNotFound},
    {ERROR_WRITE_FAULT, kWriteFault},
    {ERROR_READ_FAULT, kReadFault},
    {ERROR_IO_DEVICE, kGeneralFailure},
    {ERROR_GEN_FAILURE, kGeneralFailure},
};
// clang-format on

}  // namespace

unsigned long LastSystemError() { return GetLastError(); }

std::uint8_t ResultFromSystemError(unsigned long error) {
  for (const ErrorRow& row : kErrorTable) {
    if (row.error == error) return row.result;
  }
  return kGeneralFailure;
}

std::uint8_t ResultOfLastFailure() { return ResultFromSystemError(LastSystemError()); }

}  // namespace platform::windows
