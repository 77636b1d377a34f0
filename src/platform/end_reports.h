// The two texts the end of the process may write to standard error, made the
// same way on every host: the run's one message as a searchable line, and the
// run-time error report. Each host only decides when to write them and
// through which handle.
//
// Fixed buffers, no allocation.
#ifndef TALLYVANE_PLATFORM_END_REPORTS_H_
#define TALLYVANE_PLATFORM_END_REPORTS_H_

#include <cstddef>
#include <cstdint>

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

// "Runtime error <code> at <place>.\n" into `report`; returns its length.
std::size_t FormatRuntimeErrorReport(std::uint8_t code, const char* place,
                                     char (&report)[kMaxRuntimeReportLength]);

}  // namespace platform

#endif  // TALLYVANE_PLATFORM_END_REPORTS_H_
