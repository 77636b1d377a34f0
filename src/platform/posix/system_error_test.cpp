#include "platform/posix/system_error.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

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

// Real calls that fail, each read at once: the code is that of the call
// just made, not of an earlier one.
TEST(SystemError, LastFailureIsTheFailedCallsOwn) {
  struct Case {
    const char* call;
    int (*fail)();
    int result;
  };
  const Case cases[] = {
      {"close of no descriptor", [] { return close(-1); }, 6},
      {"open of a missing file", [] { return open("/nonexistent-tallyvane", O_RDONLY); }, 2},
      {"open below a file", [] { return open("/dev/null/x", O_RDONLY); }, 3},
      {"open of a directory for writing", [] { return open("/", O_WRONLY); }, 5},
      {"close of no descriptor again", [] { return close(-1); }, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    ASSERT_EQ(c.fail(), -1);
    EXPECT_EQ(ResultOfLastFailure(), c.result);
  }
}

}  // namespace
}  // namespace platform::posix
