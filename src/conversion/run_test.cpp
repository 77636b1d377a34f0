#include "conversion/run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/end_reports.h"
#include "platform/platform.h"
#include "scratch_directory.h"
#include "status/run_state.h"

namespace tallyvane {
namespace {

namespace fs = std::filesystem;

class CountUsersTest : public ::testing::Test {
 protected:
  void SetUp() override { InputName = "USERLOG.BBS"; }
  void TearDown() override {
    platform::Close(InputFile);
    platform::TakeFileResult();
  }
  // A log of `size` bytes; sparse, so that huge sizes cost no disk.
  void MakeLog(std::uintmax_t size) {
    std::ofstream(dir_ / "USERLOG.BBS", std::ios::binary);
    std::error_code error;
    fs::resize_file(dir_ / "USERLOG.BBS", size, error);
    ASSERT_FALSE(error) << "cannot make a log of " << size << " bytes: " << error.message();
  }
  test_support::ScratchDirectory scratch_{"run"};
  const fs::path& dir_ = scratch_.path();
};

TEST_F(CountUsersTest, CountsWholeRecords) {
  const struct {
    std::uintmax_t size;
    std::int64_t users;
  } cases[] = {
      {0, 0},
      {511, 0},
      {512, 1},
      {300 * 512 + 17, 300},
      // Beyond 2 GiB and 4 GiB: no 32-bit size on the way.
      {std::uintmax_t{3} << 30, 6291456},
      {(std::uintmax_t{5} << 30) + 100, 10485760},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("log of " + std::to_string(c.size) + " bytes");
    MakeLog(c.size);
    OpenInput();
    CountUsers();
    EXPECT_EQ(UserCount, c.users);
    platform::Close(InputFile);
    ASSERT_EQ(platform::TakeFileResult(), 0);
  }
}

TEST_F(CountUsersTest, CountsPast31And32BitsUpToWhatTheHeaderStates) {
  const struct {
    std::uintmax_t records;
  } cases[] = {
      {(std::uintmax_t{1} << 31) + 1},  // past the signed 32-bit range
      {(std::uintmax_t{1} << 32) - 1},  // the most the header can state
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.records) + " records");
    MakeLog(c.records * 512);
    OpenInput();
    CountUsers();
    EXPECT_EQ(UserCount, static_cast<std::int64_t>(c.records));
    platform::Close(InputFile);
    ASSERT_EQ(platform::TakeFileResult(), 0);
  }
}

TEST_F(CountUsersTest, RefusesALogOfMoreRecordsThanTheHeaderStates) {
  MakeLog((std::uintmax_t{1} << 32) * 512);  // 2^32 records
  OpenInput();
  // The dying process tells its message on stderr, as the run does when its
  // output is not a terminal.
  const auto report_message = [] {
    const platform::RunMessageLine line = platform::TakeRunMessageLine();
    std::fwrite(line.bytes, 1, line.length, stderr);
  };
  EXPECT_EXIT(
      {
        std::atexit(report_message);
        CountUsers();
      },
      ::testing::ExitedWithCode(4),
      "^tallyvane: USERLOG\\.BBS holds more than 4294967295 records\n$");
}

TEST_F(CountUsersTest, TakesTheOpenFileWhenTheNameCannotBeOpenedAgain) {
  MakeLog(7 * 512 + 3);
  OpenInput();
  // The open handle survives; a second opening by name cannot.
  fs::remove(dir_ / "USERLOG.BBS");
  CountUsers();
  EXPECT_EQ(UserCount, 7);
}

}  // namespace
}  // namespace tallyvane
