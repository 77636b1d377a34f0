#include "textui/text_helpers.h"

#include <cstddef>

#include "platform/platform.h"

namespace tallyvane {

namespace {

// The file layer counts the length of a plain byte file in records of one byte.
constexpr std::uint16_t kByteRecordSize = 1;
// The longest decimal text of a 64-bit value: the minus sign and 19 digits.
constexpr std::size_t kMaxDecimalDigits = 20;

// `size` copies of `fill`; the justifiers copy the text over part of it.
Text255 FillText(std::uint8_t size, char fill) {
  Text255 result;
  for (std::uint8_t i = 0; i < size; ++i) result.Append(fill);
  return result;
}

}  // namespace

Text255 LeftJustify(const Text255& text, std::uint8_t size, char fill) {
  Text255 result = text;
  result.KeepFront(size);
  while (result.size() < size) result.Append(fill);
  return result;
}

Text255 RightJustify(const Text255& text, std::uint8_t size, char fill) {
  // A text too long for its field keeps its leading characters, as in
  // LeftJustify: the field map relies on 255 in two places reading "25".
  if (text.size() >= size) {
    Text255 result = text;
    result.KeepFront(size);
    return result;
  }
  Text255 result = FillText(static_cast<std::uint8_t>(size - text.size()), fill);
  result.Append(text);
  return result;
}

BoundedText<20> IntToText(std::int64_t value) {
  // Work on the magnitude as unsigned so that the most negative value has
  // one too.
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  char digits[kMaxDecimalDigits];
  std::size_t first = kMaxDecimalDigits;
  do {
    digits[--first] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[--first] = '-';
  return BoundedText<20>::FromBytes(digits + first, kMaxDecimalDigits - first);
}

bool FileExists(const Text255& name) {
  const auto c = AsCString(name);
  return platform::FindFirstEntry(c.chars);
}

std::int64_t FileSizeOf(const Text255& name) {
  const auto c = AsCString(name);
  // A handle of our own, so that a caller's open handle of the same file
  // keeps its position.
  platform::BlockFile file;
  platform::OpenExisting(file, c.chars, kByteRecordSize);
  if (platform::TakeFileResult() != platform::kResultOk) return -1;
  const std::int64_t size = platform::FileSizeInRecords(file);
  // Once the open has worked the answer is the measured length; whatever the
  // measuring or the closing leaves behind is consumed so that the caller's
  // next file operation reads only its own result.
  platform::TakeFileResult();
  platform::Close(file);
  platform::TakeFileResult();
  return size;
}

}  // namespace tallyvane
