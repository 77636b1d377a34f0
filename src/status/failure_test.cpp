#include "status/failure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "fake_video.h"
#include "platform/platform.h"
#include "platform/test_seams.h"
#include "scratch_directory.h"
#include "status/run_state.h"
#include "textui/screen.h"

namespace tallyvane {
namespace {

using test_support::FakeVideo;
using test_support::kRowBytes;

// The dying process cannot tell the test what it drew, so it says so on
// stderr, where a death test can match it:
//   ROW20[<80 characters>] ROW21[<80 characters>] ATTR<hex of column 13, row 20>
// and, once the cursor shape is set (after the closes), which of the three
// files are still open and the shape.
void ReportRows() {
  const FakeVideo& video = FakeVideo::Current();
  for (int row = 20; row <= 21; ++row)
    std::fprintf(stderr, "ROW%d[%s] ", row, video.Row(row).c_str());
  std::fprintf(stderr, "ATTR%02X\n", video.Attr(13, 20));
}

void ReportCursor(platform::Registers& r) {
  if (r.ah() != 0x01) return;
  std::fprintf(stderr, "OPEN%d%d%d SHAPE%d-%d\n", TemplateFile.handle != -1,
               OutputFile.handle != -1, InputFile.handle != -1, r.ch(), r.cl());
}

// A regular expression matching `s` literally.
std::string Literal(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (std::strchr(".[]{}()\\*+?^$|", c) != nullptr) out += '\\';
    out += c;
  }
  return out;
}

// What stderr shows when `line` was written at column 13 of row 20 on a blank
// page: 68 cells on row 20, the rest from column 1 of row 21.
std::string ExpectedReport(const std::string& line, std::uint8_t attr = 0x0F) {
  std::string rows(160, ' ');
  rows.replace(12, line.size() > 148 ? 148 : line.size(), line.substr(0, 148));
  char attr_hex[3];
  std::snprintf(attr_hex, sizeof attr_hex, "%02X", attr);
  return Literal("ROW20[" + rows.substr(0, 80) + "] ROW21[" + rows.substr(80) + "] ATTR") +
         attr_hex + "\nOPEN000 SHAPE6-7\n";
}

class FailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_.after_store = ReportRows;
    fake_.after_bios = ReportCursor;
  }

  FakeVideo fake_;
};

TEST_F(FailureTest, FatalStopWordsEachKindAndEndsWithItsExitCode) {
  const std::string checksum = std::to_string(ExpectedTemplateChecksum);
  struct Case {
    FailureKind kind;
    ExitCode exit_code;
    std::string text;
    std::string line;  // as it stands from column 13 of row 20
  };
  const Case cases[] = {
      {FailureKind::kMissingFile, ExitCode::kMissingFile, "UL_BLANK.DBF",
       "<< ERROR >> Unable to find file \"UL_BLANK.DBF\""},
      // 70 characters: the last two reach columns 1 and 2 of row 21.
      {FailureKind::kTemplateLength, ExitCode::kBadTemplate, "0",
       "<< ERROR >> UL_BLANK.DBF is incorrect length, should be 4034, but is 0"},
      {FailureKind::kTemplateLength, ExitCode::kBadTemplate, "4294967296",
       "<< ERROR >> UL_BLANK.DBF is incorrect length, should be 4034, but is 4294967296"},
      {FailureKind::kTemplateChecksum, ExitCode::kBadTemplate, "12345",
       "<< ERROR >> UL_BLANK.DBF checksum is invalid, should be " + checksum + ", but is 12345"},
      {FailureKind::kProgramError, ExitCode::kFileError, "File not open",
       "<< ERROR >> Program Error: File not open"},
      {FailureKind::kIoError, ExitCode::kFileError, "Too many files open",
       "<< ERROR >> Too many files open"},
      {FailureKind::kAbort, ExitCode::kAborted, "Abort requested by user......",
       "Abort requested by user......"},
      // Only the first 60 characters of the text are kept.
      {FailureKind::kIoError, ExitCode::kFileError, std::string(60, 'a') + "bcdefghij",
       "<< ERROR >> " + std::string(60, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const BoundedText<60> text = BoundedText<60>::FromBytes(c.text.data(), c.text.size());
    EXPECT_EXIT(FatalStop(c.kind, c.exit_code, text),
                ::testing::ExitedWithCode(static_cast<int>(c.exit_code)), ExpectedReport(c.line));
  }
}

TEST_F(FailureTest, FatalStopCursorShapeFollowsTheAdapter) {
  VideoState.screen_segment = platform::kMonochromeSegment;
  EXPECT_EXIT(FatalStop(FailureKind::kIoError, ExitCode::kFileError, "x"),
              ::testing::ExitedWithCode(4), "SHAPE12-13\n");
}

TEST_F(FailureTest, FatalStopDoesNotClearTheRowFirst) {
  // A shorter message over the summary line leaves its tail visible.
  const std::string summary = "No Errors: a total of 12345 records were output and more text";
  for (std::size_t i = 0; i < summary.size(); ++i)
    fake_.page()[19 * kRowBytes + (12 + i) * 2] = summary[i];
  const std::string message = "<< ERROR >> File handle error";
  EXPECT_EXIT(FatalStop(FailureKind::kIoError, ExitCode::kFileError, "File handle error"),
              ::testing::ExitedWithCode(4),
              ExpectedReport(message + summary.substr(message.size())));
}

// Closing needs files the platform really opened, so this case runs in a
// directory of its own.
TEST_F(FailureTest, FatalStopClosesTheThreeFilesAndIgnoresCloseFailures) {
  const test_support::ScratchDirectory scratch("failure");
  for (const char* name : {"UL_BLANK.DBF", "USERLOG.DBF", "USERLOG.BBS"}) {
    std::ofstream(name) << "x";
  }

  EXPECT_EXIT(
      {
        platform::OpenExisting(TemplateFile, "UL_BLANK.DBF", 1);
        platform::OpenExisting(OutputFile, "USERLOG.DBF", 1);
        platform::OpenExisting(InputFile, "USERLOG.BBS", 1);
        if (platform::TakeFileResult() != 0 || TemplateFile.handle == -1 ||
            OutputFile.handle == -1 || InputFile.handle == -1) {
          std::fprintf(stderr, "the files could not be opened\n");
          platform::ExitProcess(77);
        }
        FatalStop(FailureKind::kMissingFile, ExitCode::kMissingFile, "USERLOG.BBS");
      },
      ::testing::ExitedWithCode(1), "OPEN000 SHAPE6-7\n");

  // A close that fails (a handle the platform never gave out, a file
  // already closed) neither stops the stop nor changes its message.
  EXPECT_EXIT(
      {
        TemplateFile.handle = 9999;
        OutputFile.handle = -1;
        InputFile.handle = 9998;
        FatalStop(FailureKind::kMissingFile, ExitCode::kMissingFile, "USERLOG.BBS");
      },
      ::testing::ExitedWithCode(1),
      Literal("ROW20[            << ERROR >> Unable to find file \"USERLOG.BBS\""));
}

TEST_F(FailureTest, IoFailureWordsEveryCodeOfTheTable) {
  const char* const input = "USERLOG.BBS";
  const char* const output = "USERLOG.DBF";
  struct Case {
    std::uint8_t code;
    const char* name;
    std::string line;
  };
  const Case cases[] = {
      {2, input, "<< ERROR >> File: USERLOG.BBS not found"},
      {3, input, "<< ERROR >> Path not found: USERLOG.BBS"},
      {4, input, "<< ERROR >> Too many files open"},
      {5, output, "<< ERROR >> File access denied: USERLOG.DBF"},
      {6, input, "<< ERROR >> File handle error"},
      {12, input, "<< ERROR >> Invalid file access code"},
      {15, input, "<< ERROR >> Invalid drive number: USERLOG.BBS"},
      {16, input, "<< ERROR >> Can't remove current directory: USERLOG.BBS"},
      {17, input, "<< ERROR >> Can't rename across drives"},
      {100, input, "<< ERROR >> Program Error: Tried to read beyond eof"},
      {101, output, "<< ERROR >> The disk seems to be full!!"},
      {102, input, "<< ERROR >> Program Error: File not assigned"},
      {103, input, "<< ERROR >> Program Error: File not open"},
      {104, input, "<< ERROR >> Program Error: File not open for input"},
      {105, output, "<< ERROR >> Program Error: File not open for output"},
      {106, input, "<< ERROR >> Invalid numeric format in input file USERLOG.BBS"},
      {150, output, "<< ERROR >> unknown I/O error (150) filename: USERLOG.DBF"},
      {1, input, "<< ERROR >> unknown I/O error (1) filename: USERLOG.BBS"},
      {7, input, "<< ERROR >> unknown I/O error (7) filename: USERLOG.BBS"},
      {255, input, "<< ERROR >> unknown I/O error (255) filename: USERLOG.BBS"},
      // The longest text of the table, 57 characters, is not cut; a name
      // keeps its first 20 characters.
      {106, "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
       "<< ERROR >> Invalid numeric format in input file ABCDEFGHIJKLMNOPQRST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string name = c.name;
    EXPECT_EXIT(IoFailure(c.code, BoundedText<20>::FromBytes(name.data(), name.size())),
                ::testing::ExitedWithCode(4), ExpectedReport(c.line));
  }
}

// The keys are typed through the platform's test seam into the same decoder
// that reads the controlling terminal; tests/e2e/test_keyboard.py types them
// into a real pseudo-terminal.
TEST_F(FailureTest, AbortCheckStopsOnEscOrCtrlCAndConsumesOneKeyPerCheck) {
  const std::string stopped = ExpectedReport("Abort requested by user......");
  struct Case {
    const char* label;
    std::string typed;
    int checks_survived;  // checks that return before the one that stops; -1: none stops
  };
  const Case cases[] = {
      {"Esc", "\x1b", 0},
      {"Ctrl-C", "\x03", 0},
      {"Esc behind two other keys", "xy\x1b", 2},
      {"an arrow key is two codes, neither stops", "\x1b[A", -1},
      {"F12 then Esc", "\x1b[24~\x1b", 2},
      // NUL is Ctrl-2, the pair 0, 3: its second code is judged on its own.
      {"a pair whose second code is 3", std::string(1, '\0'), 1},
      {"ordinary keys only", "q\r ", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const auto checks = [&c] {
      platform::test_seams::TypeKeys(c.typed.data(), c.typed.size());
      // Where nothing stops, more checks than there are codes.
      const int survive =
          c.checks_survived < 0 ? 2 * static_cast<int>(c.typed.size()) : c.checks_survived;
      for (int i = 0; i < survive; ++i) AbortCheck();
      std::fprintf(stderr, "SURVIVED\n");
      AbortCheck();
      std::exit(c.checks_survived < 0 ? 0 : 100);  // the last check should not return
    };
    if (c.checks_survived < 0) {
      EXPECT_EXIT(checks(), ::testing::ExitedWithCode(0), "SURVIVED");
    } else {
      EXPECT_EXIT(checks(), ::testing::ExitedWithCode(9), "SURVIVED\n" + stopped);
    }
  }
}

// With no key waiting a check neither blocks nor stops nor draws.
TEST_F(FailureTest, AbortCheckReturnsAtOnceWhenNoKeyIsWaiting) {
  for (int i = 0; i < 3; ++i) AbortCheck();
  for (int i = 0; i < platform::kScreenPageBytes; i += 2) {
    ASSERT_EQ(fake_.page()[i], ' ') << "cell " << i / 2;
  }
}

}  // namespace
}  // namespace tallyvane
