#include "conversion/run.h"

#include <cstdint>

#include "conversion/dbf_layout.h"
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
  // The header states the count in 32 bits. A log of more records (over
  // 2 TiB) cannot be described truly, so it is refused before the table is
  // replaced, as a file that cannot be converted.
  if (users > kMaxHeaderRecordCount) {
    Text255 text(InputName);
    text.Append(" holds more than ");
    text.Append(IntToText(kMaxHeaderRecordCount));
    text.Append(" records");
    FatalStop(FailureKind::kIoError, ExitCode::kFileError, text);
  }
  UserCount = users;
}

void ReadUserRecord() {
  platform::ReadRecords(InputFile, UserRecord, platform::kOneRecord);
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
