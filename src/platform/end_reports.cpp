#include "platform/end_reports.h"

#include <cstring>

#include "platform/decimal.h"
#include "platform/platform.h"

namespace platform {
namespace {

constexpr std::size_t kMaxMessageLength = 255;
// A message that names a path: the path, and the message's own words.
constexpr std::size_t kMaxNamingLength = kMaxPathLength + kMaxMessageLength;

char run_message[kRunMessagePrefixLength + kMaxNamingLength + 1];
std::size_t run_message_length = 0;  // the prefix, the message and '\n'; 0 when none

void AppendText(char* buffer, std::size_t& length, const char* text) {
  for (; *text != '\0' && length < kMaxRuntimeReportLength; ++text) buffer[length++] = *text;
}

}  // namespace

void NoteRunMessage(const char* message) {
  std::size_t length = kRunMessagePrefixLength;
  std::memcpy(run_message, kRunMessagePrefix, length);
  for (std::size_t i = 0; message[i] != '\0' && i < kMaxMessageLength; ++i) {
    run_message[length++] = message[i];
  }
  run_message[length++] = '\n';
  run_message_length = length;
}

void NoteRunMessageNaming(const char* head, const char* path, const char* tail) {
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

RunMessageLine TakeRunMessageLine() {
  const RunMessageLine line{run_message, run_message_length};
  run_message_length = 0;
  return line;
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
