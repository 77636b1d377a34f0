#include "platform/posix/system_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace platform::posix {
namespace {

TEST(SystemError, ErrorNumbersBecomeResultCodes) {
  struct Case {
    int error;
    int result;
  };
  // clang-format off
  const Case cases[] = {
      {ENOENT, 2},   {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {ELOOP, 3},   {EMFILE, 4},
      {ENFILE, 4},   {EACCES, 5},  {EPERM, 5},        {EROFS, 5},   {EISDIR, 5},
      {EBADF, 6},    {ENOSPC, 101}, {EFBIG, 101},     {EDQUOT, 101}, {EIO, 150},
      {ENXIO, 151},  {ENODEV, 152}, {ESPIPE, 156},
      {EPROTO, 162},  // anything the table does not know is a general failure
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(ResultFromSystemError(c.error), c.result) << "errno " << c.error;
  }
}

TEST(SystemError, NoErrorNumberGivesSuccess) {
  for (int error = 0; error < 200; ++error) {
    EXPECT_NE(ResultFromSystemError(error), 0) << "errno " << error;
  }
}

TEST(SystemError, LastFailureIsReadFromTheFailedCall) {
  errno = ENOSPC;
  EXPECT_EQ(LastSystemError(), ENOSPC);
  EXPECT_EQ(ResultOfLastFailure(), 101);
}

}  // namespace
}  // namespace platform::posix
