#include "conversion/field_primitives.h"

#include <cstring>

#include "status/run_state.h"

namespace tallyvane {

Text255 ByteRangeText(std::int16_t from, std::int16_t to) {
  if (from > to) return Text255();
  return Text255::FromBytes(UserRecord + from, static_cast<std::size_t>(to - from + 1));
}

TokenText NextToken() {
  const void* separator = std::memchr(WorkText.data(), kTokenSeparator, WorkText.size());
  const std::size_t length =
      separator == nullptr
          ? WorkText.size()
          : static_cast<std::size_t>(static_cast<const char*>(separator) - WorkText.data());
  // The token's tail beyond 64 characters is dropped along with the rest of
  // the token, so the next call starts behind the separator in every case.
  const TokenText token = TokenText::FromBytes(WorkText.data(), length);
  WorkText.DropFront(separator == nullptr ? length : length + 1);
  return token;
}

void PutSignedOrTooWideNumber(char* field, std::uint8_t width, std::int32_t value) {
  // A longer text keeps its leading characters, by the justifier's rule.
  IntToText(value).WriteRightAligned(field, width, kFieldFill);
}

template <std::uint8_t kWidth>
void PutNumberFieldOfWidth(std::size_t start, std::int32_t value) {
  PutNumberField(start, kWidth, value);
}
template void PutNumberFieldOfWidth<1>(std::size_t, std::int32_t);
template void PutNumberFieldOfWidth<2>(std::size_t, std::int32_t);
template void PutNumberFieldOfWidth<3>(std::size_t, std::int32_t);
template void PutNumberFieldOfWidth<4>(std::size_t, std::int32_t);
template void PutNumberFieldOfWidth<5>(std::size_t, std::int32_t);
template void PutNumberFieldOfWidth<6>(std::size_t, std::int32_t);
template void PutNumberFieldOfWidth<7>(std::size_t, std::int32_t);
template void PutNumberFieldOfWidth<8>(std::size_t, std::int32_t);
template void PutNumberFieldOfWidth<9>(std::size_t, std::int32_t);
template void PutNumberFieldOfWidth<10>(std::size_t, std::int32_t);

}  // namespace tallyvane
