#include "conversion/field_primitives.h"

#include <cstring>

#include "status/run_state.h"

namespace tallyvane {

Text255 ByteRangeText(std::int16_t from, std::int16_t to) {
  if (from > to) return Text255();
  return Text255::FromBytes(UserRecord + from, static_cast<std::size_t>(to - from + 1));
}

namespace {

// The length of WorkText's text in front of its first NUL; all of it when
// there is none.
std::size_t NextTokenLength() {
  const void* separator = std::memchr(WorkText.data(), kTokenSeparator, WorkText.size());
  return separator == nullptr
             ? WorkText.size()
             : static_cast<std::size_t>(static_cast<const char*>(separator) - WorkText.data());
}

}  // namespace

void NextToken(TokenText& token) {
  const std::size_t length = NextTokenLength();
  // The token's tail beyond 64 characters is dropped along with the rest of
  // the token, so the next call starts behind the separator in every case
  // (a last token without one empties WorkText).
  token.Clear();
  token.Append(WorkText.data(), length);
  WorkText.DropFront(length + 1);
}

void SkipToken() { WorkText.DropFront(NextTokenLength() + 1); }

void PutSignedOrTooWideNumber(char* field, std::uint8_t width, std::int32_t value) {
  // A longer text keeps its leading characters, by the justifier's rule.
  IntToText(value).WriteRightAligned(field, width, kFieldFill);
}

}  // namespace tallyvane
