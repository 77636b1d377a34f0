#include "conversion/output_file.h"

#include "platform/platform.h"
#include "status/failure.h"
#include "status/run_state.h"
#include "textui/text_helpers.h"

namespace tallyvane {

namespace {

// The header passes through DbfRecord, the output record's buffer, so that
// it needs no buffer of its own: in chunks that fit that buffer, 100 bytes
// each but the first. The first takes the 33 bytes that 100 does not divide
// (4,033 = 33 + 40 x 100), so that the loop has a single size, and it holds
// the record count, which is put in as that chunk passes.
constexpr std::uint16_t kFirstChunkSize = 133;
constexpr std::uint16_t kChunkSize = 100;
constexpr int kChunkCount = 39;
static_assert(kFirstChunkSize + kChunkCount * kChunkSize == kTemplateHeaderSize,
              "the chunks cover the header exactly");
static_assert(kFirstChunkSize <= kDbfRecordSize && kChunkSize <= kDbfRecordSize,
              "a chunk fits the record buffer");

static_assert(kRecordCountOffset + kRecordCountBytes <= kFirstChunkSize,
              "the record count lies in the first chunk");

constexpr std::uint8_t kEndOfFile[1] = {kEndOfFileByte};

void AddToChecksum(std::uint16_t count) {
  for (std::uint16_t i = 0; i < count; ++i) {
    TemplateChecksum = static_cast<std::uint16_t>(TemplateChecksum + DbfRecord[i]);
  }
}

// REQUIRES: 0 <= records <= kMaxHeaderRecordCount; its plain 32-bit form.
void PutRecordCount(std::int64_t records, std::uint8_t* bytes) {
  auto count = static_cast<std::uint32_t>(records);
  for (std::size_t i = 0; i < kRecordCountBytes; ++i) {
    bytes[i] = static_cast<std::uint8_t>(count & 0xFF);
    count >>= 8;
  }
}

void CopyChunk(std::uint16_t size, bool holds_record_count) {
  platform::ReadRecords(TemplateFile, DbfRecord, size);
  if (auto code = platform::TakeFileResult()) IoFailure(code, TemplateName);
  // The sum covers the template's bytes as stored, before the count goes in.
  AddToChecksum(size);
  // CountUsers admits no count the header cannot state.
  if (holds_record_count) PutRecordCount(UserCount, DbfRecord + kRecordCountOffset);
  platform::WriteRecords(OutputFile, DbfRecord, size);
  if (auto code = platform::TakeFileResult()) IoFailure(code, OutputName);
}

}  // namespace

void OpenTemplate() {
  platform::OpenExisting(TemplateFile, AsCString(TemplateName).chars, platform::kByteRecordSize);
  if (auto code = platform::TakeFileResult()) IoFailure(code, TemplateName);
}

void CreateOutput() {
  platform::CreateOrTruncate(OutputFile, AsCString(OutputName).chars, platform::kByteRecordSize);
  if (auto code = platform::TakeFileResult()) IoFailure(code, OutputName);
}

void CloseTemplate() {
  platform::Close(TemplateFile);
  if (auto code = platform::TakeFileResult()) IoFailure(code, TemplateName);
}

void CopyTemplateHeader() {
  OpenTemplate();
  // No result test: the platform ends the process itself should the size of
  // an open file be unobtainable.
  const std::int64_t size = platform::FileSizeInRecords(TemplateFile);
  // Checked before the output is created, so a wrong file leaves an existing
  // table untouched.
  if (size != kTemplateFileSize) {
    FatalStop(FailureKind::kTemplateLength, ExitCode::kBadTemplate, IntToText(size));
  }
  CreateOutput();
  CopyChunk(kFirstChunkSize, true);
  for (int i = 0; i < kChunkCount; ++i) CopyChunk(kChunkSize, false);
  CloseTemplate();
  if (TemplateChecksum != ExpectedTemplateChecksum) {
    FatalStop(FailureKind::kTemplateChecksum, ExitCode::kBadTemplate, IntToText(TemplateChecksum));
  }
}

void WriteDbfRecord() {
  platform::WriteRecords(OutputFile, DbfRecord, kDbfRecordSize);
  if (auto code = platform::TakeFileResult()) IoFailure(code, OutputName);
}

void WriteEndOfFile() {
  platform::WriteRecords(OutputFile, kEndOfFile, platform::kOneRecord);
  if (auto code = platform::TakeFileResult()) IoFailure(code, OutputName);
}

void CorrectRecordCount() {
  if (RecordsWritten == UserCount) return;
  const std::int64_t records =
      RecordsWritten > kMaxHeaderRecordCount ? kMaxHeaderRecordCount : RecordsWritten;
  std::uint8_t count[kRecordCountBytes];
  PutRecordCount(records, count);
  platform::WriteRecordsAt(OutputFile, kRecordCountOffset, count, kRecordCountBytes);
  if (auto code = platform::TakeFileResult()) IoFailure(code, OutputName);
}

}  // namespace tallyvane
