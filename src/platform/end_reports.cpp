/*
 * Builds the closing lines of a run in static buffers and in arrays the caller supplies. The
 * NoteRunMessage functions fill one shared line, each replacing the last, and TakeRunMessageLine
 * hands it out and marks it empty. NoteTableForSignals stores what FormatStopReport later names,
 * so it has to run first for a record count to appear. Both report formatters append piece by
 * piece and return a length, as their output has no closing NUL.
 */
#include "platform/end_reports.h"

#include <cstring>

#include "platform/decimal.h"
#include "platform/platform.h"

namespace platform {
namespace {

constexpr std::size_t kMaxMessageLength = 255;
// A message that names a path: the path, and the message's own words.
constexpr std::size_t kMaxNamingLength = kMaxPathLength + kMaxMessageLength;

// Sized for the longest naming message: prefix, path, 255 characters of words and the newline.
char run_message[kRunMessagePrefixLength + kMaxNamingLength + 1];
std::size_t run_message_length = 0;  // the prefix, the message and '\n'; 0 when none
int run_message_row = 0;

// The table a signal's report names; written before the handlers can need it.
char table_name[kMaxMessageLength + 1];
// A null file means no table was noted yet; the record size starts at 1 so that RecordsInTable can
// divide by it.
StopReportTable table = {table_name, nullptr, 0, 1};

// Stops at N characters and leaves `length` there, so once the buffer is full later calls add
// nothing.
template <std::size_t N>
void AppendText(char (&buffer)[N], std::size_t& length, const char* text) {
  for (; *text != '\0' && length < N; ++text) buffer[length++] = *text;
}

}  // namespace

void NoteRunMessage(const char* message, std::uint8_t row) {
  run_message_row = row;
  std::size_t length = kRunMessagePrefixLength;
  std::memcpy(run_message, kRunMessagePrefix, length);
  for (std::size_t i = 0; message[i] != '\0' && i < kMaxMessageLength; ++i) {
    run_message[length++] = message[i];
  }
  run_message[length++] = '\n';
  run_message_length = length;
}

// Head and tail share one limit of 255 while the path has its own: after a head of 200 characters,
// 55 of the tail are kept however long the path is.
void NoteRunMessageNaming(const char* head, const char* path, const char* tail, std::uint8_t row) {
  run_message_row = row;
  std::size_t length = kRunMessagePrefixLength;
  std::memcpy(run_message, kRunMessagePrefix, length);
  std::size_t words = 0;  // of head and tail, together
  for (; *head != '\0' && words < kMaxMessageLength; ++words) run_message[length++] = *head++;
  for (std::size_t i = 0; path[i] != '\0' && i < kMaxPathLength; ++i) {
    run_message[length++] = path[i];
  }
  for (; *tail != '\0' && words < kMaxMessageLength; ++words) run_message[length++] = *tail++;
  run_message[length++] = '\n';
  run_message_length = length;
}

int RunMessageRow() { return run_message_row; }

// The bytes are not copied: the line points into the static buffer, and the next noted message
// overwrites it.
RunMessageLine TakeRunMessageLine() {
  const RunMessageLine line{run_message, run_message_length};
  run_message_length = 0;
  return line;
}

// The name is copied but the file is kept by address.
void NoteTableForSignals(const char* name, const BlockFile& file, std::int64_t records_start,
                         std::uint16_t record_size) {
  std::size_t i = 0;
  for (; name[i] != '\0' && i < kMaxMessageLength; ++i) table_name[i] = name[i];
  table_name[i] = '\0';
  table.records_start = records_start;
  // A size of 0 becomes 1, as RecordsInTable divides by it.
  table.record_size = record_size == 0 ? 1 : record_size;
  // Set last, because FormatStopReport reads a non-null file as the sign that a table was noted.
  table.file = &file;
}

const StopReportTable& TableForStopReport() { return table; }

std::int64_t RecordsInTable(const StopReportTable& t, std::int64_t table_bytes) {
  // Without this, a size well short of the first record would give a negative count.
  if (table_bytes <= t.records_start) return 0;
  return (table_bytes - t.records_start) / t.record_size;
}

std::size_t FormatStopReport(const char* cause, std::int64_t records,
                             char (&report)[kMaxStopReportLength]) {
  std::size_t length = 0;
  AppendText(report, length, kRunMessagePrefix);
  AppendText(report, length, "stopped by ");
  AppendText(report, length, cause);
  if (table.file == nullptr) {
    AppendText(report, length, " before the table was written\n");
    return length;
  }
  if (records >= 0) {
    // One more than the longest number, for the NUL at which AppendText stops.
    char digits[kMaxDecimalLength + 1];
    char* const end = digits + kMaxDecimalLength;
    *end = '\0';
    const std::size_t digit_count = FormatDecimal(records, end);
    AppendText(report, length, "; ");
    AppendText(report, length, table_name);
    AppendText(report, length, " holds ");
    // The digits end just before `end`, so the text starts digit_count characters back.
    AppendText(report, length, end - digit_count);
    AppendText(report, length, records == 1 ? " record" : " records");
  }
  AppendText(report, length, "\n");
  return length;
}

std::size_t FormatRuntimeErrorReport(std::uint8_t code, const char* place,
                                     char (&report)[kMaxRuntimeReportLength]) {
  std::size_t length = 0;
  char digits[kMaxDecimalLength + 1];
  char* const end = digits + kMaxDecimalLength;
  *end = '\0';
  const std::size_t digit_count = FormatDecimal(code, end);
  AppendText(report, length, "Runtime error ");
  AppendText(report, length, end - digit_count);
  AppendText(report, length, " at ");
  AppendText(report, length, place);
  AppendText(report, length, ".\n");
  return length;
}

}  // namespace platform
