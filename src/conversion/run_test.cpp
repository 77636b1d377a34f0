#include "conversion/run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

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
    std::int32_t users;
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

TEST_F(CountUsersTest, ClampsAtTheLargestSigned32BitCount) {
  MakeLog((std::uintmax_t{1} << 31) * 512 + 512);  // 2^31 + 1 records
  OpenInput();
  CountUsers();
  EXPECT_EQ(UserCount, 2147483647);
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
