// A crash must never pass for success, under Wine least of all, where a
// crashed process can end with 0. Each case runs this test binary again on
// a test that crashes, and reads its exit code.
#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/windows/windows_internal.h"

namespace platform::windows {
namespace {

// Run only from CrashExit.EndsWithTheCrashCode.
TEST(CrashExit, DISABLED_AccessViolation) {
  volatile int* nowhere = nullptr;
  *nowhere = 1;
}

TEST(CrashExit, DISABLED_Abort) { std::abort(); }

DWORD RunThisBinary(const std::string& test) {
  char self[MAX_PATH];
  if (GetModuleFileNameA(nullptr, self, MAX_PATH) == 0) return ~0UL;
  std::string command = std::string("\"") + self +
                        "\" --gtest_also_run_disabled_tests --gtest_filter=CrashExit." + test;
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return ~0UL;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = ~0UL;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

TEST(CrashExit, EndsWithTheCrashCode) {
  // Several runs each: the exit code of a crash under Wine varied from run
  // to run without the filter.
  for (const char* test : {"DISABLED_AccessViolation", "DISABLED_Abort"}) {
    for (int run = 0; run < 5; ++run) {
      EXPECT_EQ(RunThisBinary(test), kCrashExitCode) << test << ", run " << run;
    }
  }
}

}  // namespace
}  // namespace platform::windows
