/*
 * Translates errno into the file layer's one-byte result codes by searching a constant table from
 * the top, with one general code for any number that has no row. The current errno is fetched
 * through a single function, so a caller must ask right after the failed call, before another call
 * can overwrite it.
 */
#include "platform/posix/system_error.h"

#include <cerrno>

#include "platform/platform.h"

namespace platform::posix {
namespace {

struct ErrorRow {
  int error;
  std::uint8_t result;
};

// clang-format off
constexpr ErrorRow kErrorTable[] = {
    {ENOENT, kResultFileNotFound},
    {ENOTDIR, kResultPathNotFound},
    {ENAMETOOLONG, kResultPathNotFound},
    {ELOOP, kResultPathNotFound},
    {EMFILE, kResultTooManyOpenFiles},
    {ENFILE, kResultTooManyOpenFiles},
    {EACCES, kResultAccessDenied},
    {EPERM, kResultAccessDenied},
    {EROFS, kResultAccessDenied},
    {EISDIR, kResultAccessDenied},
    {EEXIST, kResultAccessDenied},
    {ETXTBSY, kResultAccessDenied},
    {EBADF, kResultInvalidHandle},
    {ENOMEM, kResultInsufficientMemory},
    {EINVAL, kResultInvalidAccessCode},
    {ENOSPC, kResultShortWrite},
    {EFBIG, kResultShortWrite},
    {EDQUOT, kResultShortWrite},
    {EIO, kResultDeviceFailure},
    {ENXIO, kResultUnknownUnit},
    {ENODEV, kResultDriveNotReady},
    {EBUSY, kResultDriveNotReady},
    {ENOTTY, kResultUnknownCommand},
    {ESPIPE, kResultSeekError},
};
// clang-format on

}  // namespace

int LastSystemError() { return errno; }

std::uint8_t ResultFromSystemError(int error) {
  for (const ErrorRow& row : kErrorTable) {
    if (row.error == error) return row.result;
  }
  // An error of 0 has no row either, so asking when errno was never set still gives a failure
  // code.
  return kResultGeneralFailure;
}

std::uint8_t ResultOfLastFailure() { return ResultFromSystemError(LastSystemError()); }

}  // namespace platform::posix
