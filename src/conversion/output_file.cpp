// PLACEHOLDER until the output file lands: just enough to link.
#include "conversion/output_file.h"
namespace tallyvane {
const std::uint16_t ExpectedTemplateChecksum = 0;
void CopyTemplateHeader() {}
void OpenTemplate() {}
void CreateOutput() {}
void CloseTemplate() {}
void WriteDbfRecord() {}
void WriteEndOfFile() {}
}
