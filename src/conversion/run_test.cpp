#include "conversion/run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "conversion/dbf_layout.h"
#include "fake_files.h"
#include "fake_video.h"
#include "file_contents.h"
#include "platform/end_reports.h"
#include "platform/platform.h"
#include "platform/test_seams.h"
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

// ---------------------------------------------------------------------------
// The whole run on the fake files, with one call failing
// ---------------------------------------------------------------------------

using test_support::FakeFiles;
using test_support::FakeVideo;
using test_support::FileCall;

const fs::path kGolden = fs::path(TALLYVANE_SOURCE_DIR) / "tests" / "fixtures" / "golden";
constexpr int kGoldenUsers = 5;
constexpr std::size_t kNoTable = static_cast<std::size_t>(-1);  // USERLOG.DBF never created
constexpr const char kSummary[] = "No Errors: a total of 5 records were output";
// Row 20 inside the " Errors / Status " box: columns 13 to 70.
constexpr std::size_t kMessageColumn = 13;
constexpr std::size_t kMessageRoom = 58;

// Every result code a host's file layer can give, and the message the run
// shows for it; "@" stands for the name of the file that failed.
struct HostCode {
  std::uint8_t code;
  const char* message;
};
constexpr HostCode kHostCodes[] = {
    {2, "File: @ not found"},
    {3, "Path not found: @"},
    {4, "Too many files open"},
    {5, "File access denied: @"},
    {6, "File handle error"},
    {8, "unknown I/O error (8) filename: @"},
    {12, "Invalid file access code"},
    {15, "Invalid drive number: @"},  // Windows only
    {100, "Program Error: Tried to read beyond eof"},
    {101, "The disk seems to be full!!"},
    {103, "Program Error: File not open"},
    {150, "unknown I/O error (150) filename: @"},
    {151, "unknown I/O error (151) filename: @"},
    {152, "unknown I/O error (152) filename: @"},
    {153, "unknown I/O error (153) filename: @"},
    {154, "unknown I/O error (154) filename: @"},  // Windows only, from here to 161
    {156, "unknown I/O error (156) filename: @"},
    {158, "unknown I/O error (158) filename: @"},
    {160, "unknown I/O error (160) filename: @"},
    {161, "unknown I/O error (161) filename: @"},
    {162, "unknown I/O error (162) filename: @"},
};

// How the run ends when the call fails.
enum class Ending {
  kStops,         // IoFailure: the message, exit code 4, every file closed
  kCompletes,     // the failure is not the run's to report: exit code 0
  kRuntimeError,  // the platform's report, with the code as the exit code
};

// One call of the run, the nth of its operation on its file, and what the
// run has left when that call fails.
struct FailingCall {
  const char* label;
  FileCall call;
  const char* file;
  int nth;
  Ending ending;
  std::size_t table;   // bytes in USERLOG.DBF at the end; kNoTable: never created
  bool after_summary;  // the summary stood on row 20 before the message
};

// The header goes out in 40 chunks (the first of 133 bytes, then 100 each),
// each read from the template and then written; then each record takes an
// end test, a read and a write. The log is opened twice: once to convert it,
// once more to measure it by name, and that second handle is closed first.
constexpr std::size_t kHeader = kTemplateHeaderSize;
constexpr std::size_t kBeforeLastChunk = kTemplateHeaderSize - 100;
constexpr std::size_t kBeforeLastRecord = kTemplateHeaderSize + 4 * kDbfRecordSize;
constexpr std::size_t kAllRecords = kTemplateHeaderSize + 5 * kDbfRecordSize;
constexpr std::size_t kWholeTable = kAllRecords + 1;
const FailingCall kFailingCalls[] = {
    {"OpeningTheLog", FileCall::kOpen, "USERLOG.BBS", 1, Ending::kStops, kNoTable, false},
    {"OpeningTheLogToMeasureIt", FileCall::kOpen, "USERLOG.BBS", 2, Ending::kCompletes, kWholeTable,
     false},
    {"MeasuringTheLog", FileCall::kSize, "USERLOG.BBS", 1, Ending::kRuntimeError, kNoTable, false},
    {"ClosingTheMeasuredLog", FileCall::kClose, "USERLOG.BBS", 1, Ending::kCompletes, kWholeTable,
     false},
    {"OpeningTheTemplate", FileCall::kOpen, "UL_BLANK.DBF", 1, Ending::kStops, kNoTable, false},
    {"MeasuringTheTemplate", FileCall::kSize, "UL_BLANK.DBF", 1, Ending::kRuntimeError, kNoTable,
     false},
    {"CreatingTheTable", FileCall::kCreate, "USERLOG.DBF", 1, Ending::kStops, kNoTable, false},
    {"ReadingTheFirstHeaderChunk", FileCall::kRead, "UL_BLANK.DBF", 1, Ending::kStops, 0, false},
    {"WritingTheFirstHeaderChunk", FileCall::kWrite, "USERLOG.DBF", 1, Ending::kStops, 0, false},
    {"ReadingTheLastHeaderChunk", FileCall::kRead, "UL_BLANK.DBF", 40, Ending::kStops,
     kBeforeLastChunk, false},
    {"WritingTheLastHeaderChunk", FileCall::kWrite, "USERLOG.DBF", 40, Ending::kStops,
     kBeforeLastChunk, false},
    {"ClosingTheTemplate", FileCall::kClose, "UL_BLANK.DBF", 1, Ending::kStops, kHeader, false},
    {"TheFirstEndTest", FileCall::kEndTest, "USERLOG.BBS", 1, Ending::kRuntimeError, kHeader,
     false},
    {"ReadingTheFirstRecord", FileCall::kRead, "USERLOG.BBS", 1, Ending::kStops, kHeader, false},
    {"WritingTheFirstRecord", FileCall::kWrite, "USERLOG.DBF", 41, Ending::kStops, kHeader, false},
    {"ReadingTheLastRecord", FileCall::kRead, "USERLOG.BBS", 5, Ending::kStops, kBeforeLastRecord,
     false},
    {"WritingTheLastRecord", FileCall::kWrite, "USERLOG.DBF", 45, Ending::kStops, kBeforeLastRecord,
     false},
    {"TheLastEndTest", FileCall::kEndTest, "USERLOG.BBS", 6, Ending::kRuntimeError, kAllRecords,
     false},
    {"WritingTheEndOfFileByte", FileCall::kWrite, "USERLOG.DBF", 46, Ending::kStops, kAllRecords,
     false},
    {"ClosingTheTable", FileCall::kClose, "USERLOG.DBF", 1, Ending::kStops, kWholeTable, true},
    {"ClosingTheLog", FileCall::kClose, "USERLOG.BBS", 2, Ending::kStops, kWholeTable, true},
};

void PrintTo(const FailingCall& failing, std::ostream* out) { *out << failing.label; }

// What the run is to leave behind. The dying run checks it itself, at its
// exit, and says on stderr what differs.
struct Outcome {
  std::string row20;  // what row 20 holds inside the box, from the message's column
  bool all_closed;
  std::size_t table;  // bytes of USERLOG.DBF, the golden table's first ones
  std::string golden_table;
};
const Outcome* expected_outcome = nullptr;

void CheckOutcome() {
  const Outcome& expected = *expected_outcome;
  const FakeFiles& files = FakeFiles::Current();
  std::string differences;
  std::string row = FakeVideo::Current().Row(20).substr(kMessageColumn - 1, kMessageRoom);
  row.erase(row.find_last_not_of(' ') + 1);
  if (row != expected.row20) differences += "row 20 says [" + row + "]\n";
  if (expected.all_closed && !files.OpenNames().empty()) {
    differences += "still open: " + files.OpenNames().front() + "\n";
  }
  const auto table = files.files.find("USERLOG.DBF");
  if (expected.table == kNoTable) {
    if (table != files.files.end()) differences += "USERLOG.DBF was created\n";
  } else if (table == files.files.end()) {
    differences += "no USERLOG.DBF\n";
  } else if (table->second != expected.golden_table.substr(0, expected.table)) {
    differences += "USERLOG.DBF holds " + std::to_string(table->second.size()) +
                   " bytes, not the golden table's first " + std::to_string(expected.table) + "\n";
  }
  std::fprintf(stderr, "%s", differences.empty() ? "RUN AS EXPECTED\n" : differences.c_str());
}

// A message written over the summary leaves the summary's tail visible.
std::string Over(const std::string& below, const std::string& line) {
  return below.size() > line.size() ? line + below.substr(line.size()) : line;
}

std::string Worded(const char* message, const std::string& file) {
  std::string text = message;
  if (const std::size_t at = text.find('@'); at != std::string::npos) text.replace(at, 1, file);
  return text;
}

class RunOnFakeFilesDeathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A VGA: no waiting for the retrace.
    video_.answers_video_state = true;
    video_.answers_alternate_select = true;
    files_.files["USERLOG.BBS"] = test_support::ReadAll(kGolden / "USERLOG.BBS");
    files_.files["UL_BLANK.DBF"] =
        test_support::ReadAll(fs::path(TALLYVANE_SOURCE_DIR) / "data" / "UL_BLANK.DBF");
    outcome_.golden_table = test_support::ReadAll(kGolden / "USERLOG.DBF");
    ASSERT_EQ(files_.files["USERLOG.BBS"].size(), kGoldenUsers * kUserRecordSize);
    ASSERT_EQ(outcome_.golden_table.size(), kWholeTable);
    expected_outcome = &outcome_;
  }

  // The program from its start to its exit, in the dying child.
  static void Run() {
    std::atexit(CheckOutcome);
    platform::test_seams::SkipConsoleStart();
    ConversionRun();
  }

  FakeVideo video_;
  FakeFiles files_;
  Outcome outcome_;
};

TEST_F(RunOnFakeFilesDeathTest, ACompleteRunOpensTheLogTwiceAndTheTemplateOnceAndCreatesTheTable) {
  outcome_.row20 = kSummary;
  outcome_.all_closed = true;
  outcome_.table = kWholeTable;
  EXPECT_EXIT(
      {
        std::atexit([] {
          const FakeFiles& files = FakeFiles::Current();
          const std::vector<std::string> opened = {"USERLOG.BBS", "USERLOG.BBS", "UL_BLANK.DBF"};
          const std::vector<std::string> created = {"USERLOG.DBF"};
          if (files.opened == opened && files.created == created) std::fprintf(stderr, "NAMES\n");
        });
        Run();
      },
      ::testing::ExitedWithCode(0), "RUN AS EXPECTED\nNAMES\n");
}

class FailingCallDeathTest : public RunOnFakeFilesDeathTest,
                             public ::testing::WithParamInterface<FailingCall> {};

TEST_P(FailingCallDeathTest, EveryResultCodeOfTheCallEndsTheRunAsItShould) {
  const FailingCall& failing = GetParam();
  outcome_.table = failing.table;
  for (const HostCode& host : kHostCodes) {
    SCOPED_TRACE("result code " + std::to_string(host.code));
    files_.FailCall(failing.call, failing.file, failing.nth, host.code);
    switch (failing.ending) {
      case Ending::kStops:
        outcome_.row20 = Over(failing.after_summary ? kSummary : "",
                              "<< ERROR >> " + Worded(host.message, failing.file));
        outcome_.all_closed = true;
        EXPECT_EXIT(Run(), ::testing::ExitedWithCode(4), "RUN AS EXPECTED\n");
        break;
      case Ending::kCompletes:
        outcome_.row20 = kSummary;
        outcome_.all_closed = true;
        EXPECT_EXIT(Run(), ::testing::ExitedWithCode(0), "RUN AS EXPECTED\n");
        break;
      case Ending::kRuntimeError: {
        // No message on the status screen, and no file closed by the run.
        outcome_.row20 = "";
        outcome_.all_closed = false;
        const std::string place =
            failing.call == FileCall::kSize ? "FileSizeInRecords" : "AtEndOfFile";
        EXPECT_EXIT(Run(), ::testing::ExitedWithCode(host.code),
                    "Runtime error " + std::to_string(host.code) + " at " + place +
                        "\\.\nRUN AS EXPECTED\n");
        break;
      }
    }
    files_.ClearFailures();
  }
}

INSTANTIATE_TEST_SUITE_P(EveryCall, FailingCallDeathTest, ::testing::ValuesIn(kFailingCalls),
                         [](const ::testing::TestParamInfo<FailingCall>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
}  // namespace tallyvane
