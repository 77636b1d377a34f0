#include "platform/windows/system_error.h"

#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>

namespace platform::windows {
namespace {

TEST(WindowsSystemError, ErrorCodesBecomeResultCodes) {
  struct Case {
    unsigned long error;
    int result;
  };
  // The codes seen from the file calls, and the DOS numbers they keep.
  // clang-format off
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND, 2},     {ERROR_PATH_NOT_FOUND, 3},   {ERROR_INVALID_NAME, 2},
      {ERROR_FILENAME_EXCED_RANGE, 3}, {ERROR_TOO_MANY_OPEN_FILES, 4},
      {ERROR_ACCESS_DENIED, 5},      {ERROR_SHARING_VIOLATION, 5}, {ERROR_LOCK_VIOLATION, 5},
      {ERROR_INVALID_HANDLE, 6},     {ERROR_NOT_ENOUGH_MEMORY, 8}, {ERROR_INVALID_ACCESS, 12},
      {ERROR_INVALID_DRIVE, 15},
      {ERROR_DISK_FULL, 101},        {ERROR_HANDLE_DISK_FULL, 101}, {ERROR_HANDLE_EOF, 100},
      {ERROR_WRITE_PROTECT, 150},    {ERROR_NOT_READY, 152},      {ERROR_CRC, 154},
      {ERROR_SEEK, 156},             {ERROR_WRITE_FAULT, 160},    {ERROR_READ_FAULT, 161},
      {ERROR_GEN_FAILURE, 162},
      {ERROR_NETNAME_DELETED, 162},  // anything the table does not know is a general failure
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(ResultFromSystemError(c.error), c.result) << "error " << c.error;
  }
}

TEST(WindowsSystemError, NoErrorCodeGivesSuccess) {
  for (unsigned long error = 0; error < 2000; ++error) {
    EXPECT_NE(ResultFromSystemError(error), 0) << "error " << error;
  }
}

}  // namespace
}  // namespace platform::windows
