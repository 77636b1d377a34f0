// The texts the end of the process may write to standard error, made the
// same way on every host: the run's one message as a searchable line, the
// line of a run ended by a signal or a console event, and the run-time error
// report. Each host only decides when to write them and through which handle.
//
// Fixed buffers, no allocation.
#ifndef TALLYVANE_PLATFORM_END_REPORTS_H_
#define TALLYVANE_PLATFORM_END_REPORTS_H_

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace platform {

// The longest run-time error report; a longer one is cut there.
inline constexpr std::size_t kMaxRuntimeReportLength = 160;

// What the line of the run's message starts with, before the message.
inline constexpr char kRunMessagePrefix[] = "tallyvane: ";
inline constexpr std::size_t kRunMessagePrefixLength = sizeof(kRunMessagePrefix) - 1;

// The line NoteRunMessage kept last (kRunMessagePrefix, the message, '\n'),
// handed out once: afterwards, and before any message, its length is 0.
struct RunMessageLine {
  const char* bytes;
  std::size_t length;
};
RunMessageLine TakeRunMessageLine();

// The page row of the message NoteRunMessage kept last, also once its line
// was taken; 0 before any message.
int RunMessageRow();

// The longest line of a run ended from outside; a longer one is cut there.
inline constexpr std::size_t kMaxStopReportLength = 320;

// What NoteTableForSignals was told; `file` is null before it was called.
struct StopReportTable {
  const char* name;
  const BlockFile* file;
  std::int64_t records_start;  // the bytes before the first record
  std::int64_t record_size;
};
const StopReportTable& TableForStopReport();

// The whole records a table of `table_bytes` bytes holds; 0 for one that
// does not reach its first record.
std::int64_t RecordsInTable(const StopReportTable& table, std::int64_t table_bytes);

// The line of a run ended from outside by `cause`, into `report`; returns
// its length. With `records` of 0 or more, "tallyvane: stopped by <cause>;
// <table> holds <records> records"; before the table was noted, "tallyvane:
// stopped by <cause> before the table was written"; with `records` below 0
// (its size unknown), "tallyvane: stopped by <cause>". Async-signal-safe:
// no allocation, no locale, no lock.
std::size_t FormatStopReport(const char* cause, std::int64_t records,
                             char (&report)[kMaxStopReportLength]);

// "Runtime error <code> at <place>.\n" into `report`; returns its length.
std::size_t FormatRuntimeErrorReport(std::uint8_t code, const char* place,
                                     char (&report)[kMaxRuntimeReportLength]);

}  // namespace platform

#endif  // TALLYVANE_PLATFORM_END_REPORTS_H_
