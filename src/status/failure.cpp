#include "status/failure.h"

#include <cstddef>

#include "platform/platform.h"
#include "status/run_state.h"
#include "status/status_screen.h"
#include "textui/screen.h"
#include "textui/text_helpers.h"

namespace tallyvane {

namespace {

// Where the failure line stands: row 20, inside the " Errors / Status " box.
constexpr std::uint8_t kMessageColumn = 13;
constexpr std::uint8_t kMessageRow = 20;
constexpr std::uint8_t kMessageForeground = platform::kWhite;
constexpr std::uint8_t kMessageBackground = platform::kBlack;
constexpr const char* kErrorPrefix = "<< ERROR >> ";

constexpr std::uint8_t kConsoleTextColor = platform::kLightGrey;  // for whatever runs next

constexpr const char* kAbortText = "Abort requested by user......";

// The wording of a file result code: head, then the file name when
// `with_name`, then tail.
struct IoWording {
  std::uint8_t code;
  FailureKind kind;
  const char* head;
  bool with_name;
  const char* tail;
};

constexpr IoWording kIoWordings[] = {
    {2, FailureKind::kIoError, "File: ", true, " not found"},
    {3, FailureKind::kIoError, "Path not found: ", true, ""},
    {4, FailureKind::kIoError, "Too many files open", false, ""},
    {5, FailureKind::kIoError, "File access denied: ", true, ""},
    {6, FailureKind::kIoError, "File handle error", false, ""},
    {12, FailureKind::kIoError, "Invalid file access code", false, ""},
    {15, FailureKind::kIoError, "Invalid drive number: ", true, ""},
    {16, FailureKind::kIoError, "Can't remove current directory: ", true, ""},
    {17, FailureKind::kIoError, "Can't rename across drives", false, ""},
    {100, FailureKind::kProgramError, "Tried to read beyond eof", false, ""},
    {101, FailureKind::kIoError, "The disk seems to be full!!", false, ""},
    {102, FailureKind::kProgramError, "File not assigned", false, ""},
    {103, FailureKind::kProgramError, "File not open", false, ""},
    {104, FailureKind::kProgramError, "File not open for input", false, ""},
    {105, FailureKind::kProgramError, "File not open for output", false, ""},
    {106, FailureKind::kIoError, "Invalid numeric format in input file ", true, ""},
};

void ComposeMessage(FailureKind kind, const BoundedText<60>& text) {
  WorkText.Clear();
  switch (kind) {
    case FailureKind::kMissingFile:
      WorkText.Append("Unable to find file \"");
      WorkText.Append(text);
      WorkText.Append('"');
      return;
    case FailureKind::kTemplateLength:
      // The name and the length are fixed words of the message, whatever
      // the length check was given.
      WorkText.Append("UL_BLANK.DBF is incorrect length, should be 4034, but is ");
      WorkText.Append(text);
      return;
    case FailureKind::kTemplateChecksum:
      WorkText.Append("UL_BLANK.DBF checksum is invalid, should be ");
      WorkText.Append(IntToText(ExpectedTemplateChecksum));
      WorkText.Append(", but is ");
      WorkText.Append(text);
      return;
    case FailureKind::kProgramError:
      WorkText.Append("Program Error: ");
      WorkText.Append(text);
      return;
    case FailureKind::kIoError:
    case FailureKind::kAbort:
      break;
  }
  WorkText.Append(text);
}

// A stop must not lead back into itself, so each close's result is read and
// dropped; closing a file that was never opened or is already closed only
// leaves a code behind, which this discards too.
void CloseQuietly(platform::BlockFile& file) {
  platform::Close(file);
  platform::TakeFileResult();
}

}  // namespace

void FatalStop(FailureKind kind, ExitCode exit_code, const BoundedText<60>& text) {
  ComposeMessage(kind, text);
  platform::NoteRunMessage(AsCString(WorkText).chars);
  Text255 line;
  if (kind != FailureKind::kAbort) line.Append(kErrorPrefix);
  line.Append(WorkText);
  // Not cleared first: a shorter message leaves the tail of a longer line
  // (the summary) visible behind it.
  WriteAt(kMessageColumn, kMessageRow, kMessageForeground, kMessageBackground, line);

  CloseQuietly(TemplateFile);
  CloseQuietly(OutputFile);
  CloseQuietly(InputFile);

  ParkCursor();
  CursorNormal();
  platform::SetTextColor(kConsoleTextColor);
  platform::ExitProcess(static_cast<std::uint8_t>(exit_code));
}

void IoFailure(std::uint8_t code, const BoundedText<20>& name) {
  BoundedText<60> text;
  for (const IoWording& wording : kIoWordings) {
    if (wording.code != code) continue;
    text.Append(wording.head);
    if (wording.with_name) text.Append(name);
    text.Append(wording.tail);
    FatalStop(wording.kind, ExitCode::kFileError, text);
  }
  // A code the table does not know, such as a device failure from 150 up.
  text.Append("unknown I/O error (");
  text.Append(IntToText(code));
  text.Append(") filename: ");
  text.Append(name);
  FatalStop(FailureKind::kIoError, ExitCode::kFileError, text);
}

void AbortCheck() {
  if (!platform::KeyPressed()) return;
  // Any other key, and the 0 that leads a two-code key, is consumed here; the
  // second code of such a key is judged on its own at the next check.
  const std::uint8_t key = platform::ReadKey();
  if (key == platform::kKeyCtrlC || key == platform::kKeyEscape) {
    FatalStop(FailureKind::kAbort, ExitCode::kAborted, kAbortText);
  }
}

}  // namespace tallyvane
