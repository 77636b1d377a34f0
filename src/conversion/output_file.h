// The output table "USERLOG.DBF": the template check and header copy, one
// record write per user and the end-of-file byte.
#ifndef TALLYVANE_CONVERSION_OUTPUT_FILE_H_
#define TALLYVANE_CONVERSION_OUTPUT_FILE_H_

#include <cstddef>
#include <cstdint>

namespace tallyvane {

inline constexpr std::int64_t kTemplateFileSize = 4034;   // header + one last byte
inline constexpr std::size_t kTemplateHeaderSize = 4033;  // copied to the output
inline constexpr std::uint8_t kEndOfFileByte = 0x1A;

// The 16-bit byte sum of the first 4,033 bytes of the shipped template,
// data/UL_BLANK.DBF. A unit test regenerates the template and checks both.
inline constexpr std::uint16_t ExpectedTemplateChecksum = 59357;

// Validates the template by length, creates the output, copies the header
// with UserCount as record count, closes the template and validates its
// checksum. Stops the run through FatalStop or IoFailure on any failure.
void CopyTemplateHeader();
void OpenTemplate();
void CreateOutput();
void CloseTemplate();

// Appends the 838 bytes of DbfRecord to the output; IoFailure on failure.
void WriteDbfRecord();
// Appends the byte 1Ah to the output; IoFailure on failure.
void WriteEndOfFile();

}  // namespace tallyvane

#endif  // TALLYVANE_CONVERSION_OUTPUT_FILE_H_
