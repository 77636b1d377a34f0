#include "platform/posix/system_error.h"

#include <cerrno>

#include "platform/platform.h"

namespace platform::posix {
namespace {

// The DOS error numbers the table gives.
constexpr std::uint8_t kFileNotFound = 2;
constexpr std::uint8_t kPathNotFound = 3;
constexpr std::uint8_t kTooManyOpenFiles = 4;
constexpr std::uint8_t kAccessDenied = 5;
constexpr std::uint8_t kInvalidHandle = 6;
constexpr std::uint8_t kInsufficientMemory = 8;
constexpr std::uint8_t kInvalidAccessCode = 12;

// Device failures, numbered as the DOS critical errors they resemble.
constexpr std::uint8_t kDeviceIoFailure = kResultDeviceFailure;  // 150
constexpr std::uint8_t kUnknownUnit = 151;
constexpr std::uint8_t kDriveNotReady = 152;
constexpr std::uint8_t kUnknownCommand = 153;
constexpr std::uint8_t kSeekError = 156;
constexpr std::uint8_t kGeneralFailure = 162;

struct ErrorRow {
  int error;
  std::uint8_t result;
};

// clang-format off
constexpr ErrorRow kErrorTable[] = {
    {ENOENT, kFileNotFound},
    {ENOTDIR, kPathNotFound},
    {ENAMETOOLONG, kPathNotFound},
    {ELOOP, kPathNotFound},
    {EMFILE, kTooManyOpenFiles},
    {ENFILE, kTooManyOpenFiles},
    {EACCES, kAccessDenied},
    {EPERM, kAccessDenied},
    {EROFS, kAccessDenied},
    {EISDIR, kAccessDenied},
    {EEXIST, kAccessDenied},
    {ETXTBSY, kAccessDenied},
    {EBADF, kInvalidHandle},
    {ENOMEM, kInsufficientMemory},
    {EINVAL, kInvalidAccessCode},
    {ENOSPC, kResultShortWrite},
    {EFBIG, kResultShortWrite},
    {EDQUOT, kResultShortWrite},
    {EIO, kDeviceIoFailure},
    {ENXIO, kUnknownUnit},
    {ENODEV, kDriveNotReady},
    {EBUSY, kDriveNotReady},
    {ENOTTY, kUnknownCommand},
    {ESPIPE, kSeekError},
};
// clang-format on

}  // namespace

int LastSystemError() { return errno; }

std::uint8_t ResultFromSystemError(int error) {
  for (const ErrorRow& row : kErrorTable) {
    if (row.error == error) return row.result;
  }
  return kGeneralFailure;
}

std::uint8_t ResultOfLastFailure() { return ResultFromSystemError(LastSystemError()); }

}  // namespace platform::posix
