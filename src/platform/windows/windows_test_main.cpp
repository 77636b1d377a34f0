// The unit tests' main on Windows: a crash in a test ends the binary with
// the crash code rather than, as it can under Wine, with 0.
#include <gtest/gtest.h>

#include "platform/windows/windows_internal.h"

int main(int argc, char** argv) {
  platform::windows::EndCrashesWithFixedCode();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
