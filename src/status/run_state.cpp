/*
 * Gives the run's shared state static storage, so the counters and both record buffers are zero
 * before main.
 */
#include "status/run_state.h"

namespace tallyvane {

platform::Path InputName;
platform::Path TemplateName;
platform::Path OutputName;

std::int64_t UserCount = 0;
std::int64_t RecordsWritten = 0;
std::uint16_t TemplateChecksum = 0;

platform::BlockFile InputFile;
platform::BlockFile TemplateFile;
platform::BlockFile OutputFile;

std::uint8_t UserRecord[kUserRecordSize];
std::uint8_t DbfRecord[kDbfRecordSize];
// A failure clears this before composing its message, so the earlier text is lost.
BoundedText<kWorkTextLength> WorkText;

}  // namespace tallyvane
