#include "status/run_state.h"

namespace tallyvane {

BoundedText<kFileNameLength> InputName;
BoundedText<kFileNameLength> TemplateName;
BoundedText<kFileNameLength> OutputName;

std::int64_t UserCount = 0;
std::int64_t RecordsWritten = 0;
std::uint16_t TemplateChecksum = 0;

platform::BlockFile InputFile;
platform::BlockFile TemplateFile;
platform::BlockFile OutputFile;

std::uint8_t UserRecord[kUserRecordSize];
std::uint8_t DbfRecord[kDbfRecordSize];
BoundedText<kWorkTextLength> WorkText;

}  // namespace tallyvane
