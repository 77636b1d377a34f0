#include "conversion/field_primitives.h"

#include <cstring>

#include "status/run_state.h"

namespace tallyvane {

namespace {

// A number the quick forms do not take: a longer text keeps its leading
// characters, by the justifier's rule. Out of line on purpose: inlined, its
// buffers would give every number field a stack frame of its own.
[[gnu::noinline]] void PutSignedOrTooWideNumber(char* field, std::uint8_t width,
                                                std::int32_t value) {
  IntToText(value).WriteRightAligned(field, width, kFieldFill);
}

}  // namespace

template <std::uint8_t kWidth>
void PutNumberFieldOfWidth(std::size_t start, std::int32_t value) {
  static_assert(kWidth >= 1 && kWidth <= 10, "a 32-bit value needs at most 10 places");
  using platform::decimal_internal::kPowersOfTen;
  char* const field = reinterpret_cast<char*>(DbfRecord) + start;
  // The common case first: a value without a sign that fits (every one,
  // in a width of 10).
  if (value >= 0 && static_cast<std::uint64_t>(value) < kPowersOfTen[kWidth]) {
    platform::WriteBlankPaddedDigits<kWidth>(static_cast<std::uint32_t>(value), field + kWidth);
    return;
  }
  // A negative value fits when its digits leave a place for the sign, which
  // goes next to the first of them.
  const std::uint32_t magnitude = 0u - static_cast<std::uint32_t>(value);
  if (value < 0 && magnitude < kPowersOfTen[kWidth - 1]) {
    platform::WriteBlankPaddedDigits<kWidth>(magnitude, field + kWidth);
    field[kWidth - 1 - platform::DecimalLength(magnitude)] = '-';
    return;
  }
  PutSignedOrTooWideNumber(field, kWidth, value);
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
