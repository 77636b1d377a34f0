#include "conversion/run.h"

#include <cstdint>

#include "conversion/dbf_layout.h"
#include "conversion/field_map.h"
#include "conversion/file_names.h"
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

constexpr std::uint8_t kDosEndOfFileMark = 0x1A;

// After a short read: true when the log held exactly one byte more than its
// whole records, and that byte is the end-of-file mark DOS tools leave
// behind a file they copied. Every read before was whole, so the position
// past the last whole record tells how many bytes this one delivered.
bool OnlyEndMarkWasLeft() {
  const std::int64_t delivered = InputFile.position % static_cast<std::int64_t>(kUserRecordSize);
  return delivered == 1 && UserRecord[0] == kDosEndOfFileMark && platform::AtEndOfFile(InputFile);
}

}  // namespace

void InitRun(const NamedFiles& named) {
  NameRunFiles(named);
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
    BoundedText<60> after(" holds more than ");
    after.Append(IntToText(kMaxHeaderRecordCount));
    after.Append(" records");
    FatalStop(FailureKind::kIoError, ExitCode::kFileError, InputName, after);
  }
  UserCount = users;
}

bool ReadUserRecord() {
  platform::ReadRecords(InputFile, UserRecord, platform::kOneRecord);
  if (auto code = platform::TakeFileResult()) {
    if (code == platform::kResultShortRead && OnlyEndMarkWasLeft()) return false;
    IoFailure(code, InputName);
  }
  return true;
}

void CloseOutputAndInput() {
  platform::Close(OutputFile);
  if (auto code = platform::TakeFileResult()) IoFailure(code, OutputName);
  platform::Close(InputFile);
  if (auto code = platform::TakeFileResult()) IoFailure(code, InputName);
}

void ConversionRun(const NamedFiles& named) {
  platform::StartConsole();
  StartToolkit();
  InitRun(named);
  PaintStatusScreen();
  CheckInputsExist();
  OpenInput();
  CountUsers();
  CopyTemplateHeader();
  // From here on the table holds its header and then whole records.
  platform::NoteTableForSignals(AsCString(OutputName).chars, OutputFile, kTemplateHeaderSize,
                                kDbfRecordSize);
  ShowUserCount();
  ShowConverting();
  // Only the end test ends the loop: a short last record is read, fails and
  // is reported, whatever UserCount says, unless it is the lone DOS
  // end-of-file mark. The platform ends the process itself should the test
  // fail, so it has no result check.
  while (!platform::AtEndOfFile(InputFile)) {
    if (!ReadUserRecord()) break;
    DecodeUserRecord();
    EncodeUserRecord();
  }
  WriteEndOfFile();
  // The user log may have grown while it was read: the header states what
  // the table holds. The user-count line keeps the number it showed.
  CorrectRecordCount();
  ShowSummary();
  CloseOutputAndInput();
  ParkCursor();
  CursorNormal();
  platform::ExitProcess(static_cast<std::uint8_t>(ExitCode::kSuccess));
}

}  // namespace tallyvane
