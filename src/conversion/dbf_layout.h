// The layout of the dBase III table Tallyvane writes, USERLOG.DBF, and of
// its template UL_BLANK.DBF: a 32-byte file header, one 32-byte descriptor
// per field, a terminator byte; then the records; then one end-of-file byte.
// Offsets count from 0; multi-byte numbers are least significant byte first.
// Shared by the output file code, make_template and the tests.
#ifndef TALLYVANE_CONVERSION_DBF_LAYOUT_H_
#define TALLYVANE_CONVERSION_DBF_LAYOUT_H_

#include <cstddef>
#include <cstdint>

namespace tallyvane {

inline constexpr std::size_t kFieldCount = 125;

// The header, as the sum of its parts.
inline constexpr std::size_t kDbfFileHeaderSize = 32;
inline constexpr std::size_t kDbfDescriptorSize = 32;  // one per field
inline constexpr std::size_t kHeaderTerminatorOffset =
    kDbfFileHeaderSize + kFieldCount * kDbfDescriptorSize;
inline constexpr std::size_t kTemplateHeaderSize = kHeaderTerminatorOffset + 1;  // 4,033
// The template: the header and the end-of-file byte of a table of no records.
inline constexpr std::int64_t kTemplateFileSize = kTemplateHeaderSize + 1;  // 4,034
static_assert(kTemplateHeaderSize == 4033 && kTemplateFileSize == 4034);

// The file header.
inline constexpr std::size_t kVersionOffset = 0;
inline constexpr std::size_t kUpdateDateOffset = 1;   // year - 1900, month, day
inline constexpr std::size_t kRecordCountOffset = 4;  // 32-bit; 0 in the template
inline constexpr std::size_t kRecordCountBytes = 4;
// The most records that count can state.
inline constexpr std::int64_t kMaxHeaderRecordCount = 0xFFFFFFFF;
inline constexpr std::size_t kHeaderLengthOffset = 8;     // 16-bit
inline constexpr std::size_t kRecordLengthOffset = 10;    // 16-bit
inline constexpr std::size_t kLanguageDriverOffset = 29;  // the code page of the texts

// A field descriptor.
inline constexpr std::size_t kDescriptorNameLength = 11;  // at most 10 characters, NUL-padded
inline constexpr std::size_t kDescriptorTypeOffset = 11;  // C, N or L
inline constexpr std::size_t kDescriptorWidthOffset = 16;
inline constexpr std::size_t kDescriptorDecimalsOffset = 17;

// Markers.
inline constexpr std::uint8_t kHeaderTerminator = 0x0D;  // behind the last descriptor
inline constexpr std::uint8_t kEndOfFileByte = 0x1A;     // behind the last record

}  // namespace tallyvane

#endif  // TALLYVANE_CONVERSION_DBF_LAYOUT_H_
