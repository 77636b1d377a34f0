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

// The part of a message that names a file, for the line on standard error:
// the words before the name, the file's whole path, the words after it.
struct PathNote {
  const char* head;
  const char* path;
  const char* tail;
};

[[noreturn]] void Stop(FailureKind kind, ExitCode exit_code, const BoundedText<60>& text,
                       const PathNote* note) {
  ComposeMessage(kind, text);
  if (note != nullptr) {
    platform::NoteRunMessageNaming(note->head, note->path, note->tail, kMessageRow);
  } else {
    platform::NoteRunMessage(AsCString(WorkText).chars, kMessageRow);
  }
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

// IoFailure for `name`; `path`, when given, is the file's whole path for
// the line on standard error.
[[noreturn]] void WordIoFailure(std::uint8_t code, const BoundedText<20>& name, const char* path) {
  BoundedText<60> text;
  for (const IoWording& wording : kIoWordings) {
    if (wording.code != code) continue;
    text.Append(wording.head);
    if (wording.with_name) text.Append(name);
    text.Append(wording.tail);
    const PathNote note{wording.head, path, wording.tail};
    Stop(wording.kind, ExitCode::kFileError, text,
         wording.with_name && path != nullptr ? &note : nullptr);
  }
  // A code the table does not know, such as a device failure from 150 up.
  text.Append("unknown I/O error (");
  text.Append(IntToText(code));
  text.Append(") filename: ");
  const auto head = AsCString(text);
  text.Append(name);
  const PathNote note{head.chars, path, ""};
  Stop(FailureKind::kIoError, ExitCode::kFileError, text, path != nullptr ? &note : nullptr);
}

}  // namespace

void FatalStop(FailureKind kind, ExitCode exit_code, const BoundedText<60>& text) {
  Stop(kind, exit_code, text, nullptr);
}

void FatalStop(FailureKind kind, ExitCode exit_code, const platform::Path& path,
               const BoundedText<60>& after) {
  BoundedText<60> text(platform::LastComponent(path.chars));
  text.Append(after);
  const auto tail = AsCString(after);
  const PathNote missing{"Unable to find file \"", path.chars, "\""};
  const PathNote named{"", path.chars, tail.chars};
  switch (kind) {
    case FailureKind::kMissingFile:
      Stop(kind, exit_code, text, &missing);
    case FailureKind::kIoError:
      Stop(kind, exit_code, text, &named);
    default:
      Stop(kind, exit_code, text, nullptr);
  }
}

void IoFailure(std::uint8_t code, const BoundedText<20>& name) {
  WordIoFailure(code, name, nullptr);
}

void IoFailure(std::uint8_t code, const platform::Path& path) {
  WordIoFailure(code, platform::LastComponent(path.chars), path.chars);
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
