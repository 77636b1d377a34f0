// The small text and file helpers shared by the conversion and the status
// screen: the decimal text of an integer, and two questions about a file by
// name that leave nothing open behind them. The two fixed-width justifiers
// are BoundedText's own, WriteLeftAligned and WriteRightAligned.
//
// None of them writes to the screen or reports an error; a failed file query
// is answered with a value.
#ifndef TALLYVANE_TEXTUI_TEXT_HELPERS_H_
#define TALLYVANE_TEXTUI_TEXT_HELPERS_H_

#include <cstddef>
#include <cstdint>

#include "platform/decimal.h"
#include "platform/platform.h"
#include "textui/bounded_text.h"

namespace tallyvane {

// The shortest decimal text of `value`: a minus sign for a negative value, no
// plus sign, no blanks, no separators. Takes every 32-bit value and, so that
// no file size can overflow on its way to a message, every 64-bit one too.
// Inline, as the record loop formats some seventy numbers per record.
constexpr BoundedText<platform::kMaxDecimalLength> IntToText(std::int64_t value) {
  char digits[platform::kMaxDecimalLength];
  char* const end = digits + platform::kMaxDecimalLength;
  const std::size_t length = platform::FormatDecimal(value, end);
  return BoundedText<platform::kMaxDecimalLength>::FromBytes(end - length, length);
}

// True when the current directory holds an entry matching `name` (wildcards
// * and ?), directories and hidden entries included. False on any error.
// The form with a path looks in the path's folder.
bool FileExists(const Text255& name);
bool FileExists(const platform::Path& path);

// The size in bytes of the named file, opened for reading on a handle of its
// own and closed again; -1 when it cannot be opened. Leaves no file result
// code pending and does not touch any other handle of the same file.
std::int64_t FileSizeOf(const Text255& name);
std::int64_t FileSizeOf(const platform::Path& path);

// A path is a C string already; this lets it go where a text's C string
// goes.
inline const platform::Path& AsCString(const platform::Path& path) { return path; }

}  // namespace tallyvane

#endif  // TALLYVANE_TEXTUI_TEXT_HELPERS_H_
