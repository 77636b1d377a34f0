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

// Out of line on purpose: inlined, its buffers would give every number
// field a stack frame of its own.
[[gnu::noinline]] void PutSignedOrTooWideNumber(char* field, std::uint8_t width,
                                                std::int32_t value) {
  // A longer text keeps its leading characters, by the justifier's rule.
  IntToText(value).WriteRightAligned(field, width, kFieldFill);
}

template <std::uint8_t kWidth>
void PutNumberFieldOfWidth(std::size_t start, std::int32_t value) {
  static_assert(kWidth >= 1 && kWidth <= 10, "a 32-bit value needs at most 10 places");
  using platform::decimal_internal::kPowersOfTen;
  const bool negative = value < 0;
  const std::uint32_t magnitude =
      negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  // The digits fit when they leave a place for the sign of a negative value
  // (10^10 is above every 32-bit magnitude, so a width of 10 takes them all).
  if (magnitude >= kPowersOfTen[kWidth - negative]) {
    PutSignedOrTooWideNumber(reinterpret_cast<char*>(DbfRecord) + start, kWidth, value);
    return;
  }
  // Straight into the field, and the fill over the digits there: a copy
  // from a buffer of its own would read back several small stores at once,
  // which waits for them.
  char* const field = reinterpret_cast<char*>(DbfRecord) + start;
  platform::WriteDigits<kWidth>(magnitude, field + kWidth);
  // Place i is in front of the number when the magnitude has fewer digits
  // than the places from i on: its zero becomes the fill, in arithmetic
  // rather than in a branch that would follow the value. The last place
  // always holds a digit.
  std::size_t places_in_front = 0;
#pragma GCC unroll 10
  for (std::size_t i = 0; i + 1 < kWidth; ++i) {
    const int in_front = static_cast<int>(magnitude < kPowersOfTen[kWidth - 1 - i]);
    field[i] = static_cast<char>(field[i] + in_front * (kFieldFill - '0'));
    places_in_front += static_cast<std::size_t>(in_front);
  }
  // A negative value that fits has at least one place in front: the sign
  // takes the one next to the digits.
  if constexpr (kWidth > 1) {
    if (negative) field[places_in_front - 1] = '-';
  }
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
