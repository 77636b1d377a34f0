#include "conversion/run.h"

#include <cstdint>
#include <limits>

#include "conversion/field_map.h"
#include "conversion/output_file.h"
#include "platform/platform.h"
#include "status/exit_codes.h"
#include "status/failure.h"
#include "status/run_state.h"
#include "status/status_screen.h"
#include "textui/screen.h"
#include "textui/text_helpers.h"

namespace tallyvane {

namespace {

constexpr std::uint16_t kOneRecord = 1;

}  // namespace

void InitRun() {
  InputName = "USERLOG.BBS";
  TemplateName = "UL_BLANK.DBF";
  OutputName = "USERLOG.DBF";
  RecordsWritten = 0;
  TemplateChecksum = 0;
  ParkCursor();
  CursorHidden();
}

void CheckInputsExist() {
  if (!FileExists(TemplateName)) {
    FatalStop(FailureKind::kMissingFile, ExitCode::kMissingFile, TemplateName);
  }
  if (!FileExists(InputName)) {
    FatalStop(FailureKind::kMissingFile, ExitCode::kMissingFile, InputName);
  }
}

void OpenInput() {
  platform::OpenExisting(InputFile, AsCString(InputName).chars, kUserRecordSize);
  if (auto code = platform::TakeFileResult()) IoFailure(code, InputName);
}

void CountUsers() {
  std::int64_t users = 0;
  const std::int64_t size = FileSizeOf(InputName);
  if (size < 0) {
    // The system refused a second opening of the user log. Its own handle is
    // open, and its size in whole records is the same number; without this
    // the header would claim 0 records while every record is converted.
    // Like the template's size query it has no result check: the platform
    // ends the process itself should an open file's size be unobtainable.
    users = platform::FileSizeInRecords(InputFile);
  } else {
    users = size / static_cast<std::int64_t>(kUserRecordSize);
  }
  // The header holds an unsigned 32-bit count and the screen a signed one.
  // A log of more than 2^31 - 1 users (a terabyte) cannot be described
  // truly either way; the largest count is nearer the truth than a wrapped,
  // negative one.
  constexpr std::int64_t kMaxUserCount = std::numeric_limits<std::int32_t>::max();
  UserCount = static_cast<std::int32_t>(users > kMaxUserCount ? kMaxUserCount : users);
}

void ReadUserRecord() {
  platform::ReadRecords(InputFile, UserRecord, kOneRecord);
  if (auto code = platform::TakeFileResult()) IoFailure(code, InputName);
}

void CloseOutputAndInput() {
  platform::Close(OutputFile);
  if (auto code = platform::TakeFileResult()) IoFailure(code, OutputName);
  platform::Close(InputFile);
  if (auto code = platform::TakeFileResult()) IoFailure(code, InputName);
}

void ConversionRun() {
  platform::StartConsole();
  StartToolkit();
  InitRun();
  PaintStatusScreen();
  CheckInputsExist();
  OpenInput();
  CountUsers();
  CopyTemplateHeader();
  ShowUserCount();
  ShowConverting();
  // Only the end test ends the loop: a short last record is read, fails and
  // is reported, whatever UserCount says. The platform ends the process
  // itself should the test fail, so it has no result check.
  while (!platform::AtEndOfFile(InputFile)) {
    ReadUserRecord();
    DecodeUserRecord();
    EncodeUserRecord();
  }
  WriteEndOfFile();
  ShowSummary();
  CloseOutputAndInput();
  ParkCursor();
  CursorNormal();
  platform::ExitProcess(static_cast<std::uint8_t>(ExitCode::kSuccess));
}

}  // namespace tallyvane
