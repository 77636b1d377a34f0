#include "conversion/field_primitives.h"

#include <array>
#include <cstring>

#include "status/run_state.h"

namespace tallyvane {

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

namespace {

// A number the quick forms do not take: a longer text keeps its leading
// characters, by the justifier's rule. Out of line on purpose: inlined, its
// buffers would give every number field a stack frame of its own.
[[gnu::noinline]] void PutSignedOrTooWideNumber(char* field, std::uint8_t width,
                                                std::int32_t value) {
  IntToText(value).WriteRightAligned(field, width, kFieldFill);
}

// The Number rule four places at a time. Each group of four places holds
// the digits of its share of the value, 0 to 9999, from a table; the table
// puts blanks where a zero leads (four blanks for 0), and a group with
// digits to its left sets bit 4 of each place, which turns a blank (20h)
// into a zero (30h) and leaves a digit as it is. Bytes are copied as
// bytes and the bit goes into all four alike, so the text is the same on a
// host of either byte order.
constexpr std::size_t kGroupPlaces = 4;
constexpr std::uint32_t kGroupSize = 10'000;  // values of one group
constexpr char kZeroBit = '0' - kFieldFill;   // 10h
constexpr std::uint32_t kZeroBitInEveryPlace = 0x1010'1010;
static_assert(('0' & ~kZeroBit) == kFieldFill, "a zero without bit 4 is the fill");

using GroupPlaces = std::array<char, kGroupPlaces>;
constexpr std::array<GroupPlaces, kGroupSize> MakeGroupPlaces() {
  std::array<GroupPlaces, kGroupSize> groups = {};
  for (std::uint32_t value = 0; value < kGroupSize; ++value) {
    std::uint32_t rest = value;
    for (std::size_t place = kGroupPlaces; place-- > 0; rest /= 10) {
      groups[value][place] = rest == 0 ? kFieldFill : static_cast<char>('0' + rest % 10);
    }
  }
  return groups;
}
constexpr std::array<GroupPlaces, kGroupSize> kGroupPlacesOf = MakeGroupPlaces();

// Writes the last kPlaces places of `magnitude`'s text so that they end just
// before `end`, group by group from the right. REQUIRES: magnitude below
// 10^kPlaces, so that the leftmost group is all that is left of it.
template <std::size_t kPlaces>
void PutGroups(char* end, std::uint32_t magnitude) {
  if constexpr (kPlaces <= kGroupPlaces) {
    std::memcpy(end - kPlaces, kGroupPlacesOf[magnitude].data() + (kGroupPlaces - kPlaces),
                kPlaces);
  } else {
    const std::uint32_t left = magnitude / kGroupSize;
    std::uint32_t places;
    std::memcpy(&places, kGroupPlacesOf[magnitude - left * kGroupSize].data(), kGroupPlaces);
    places |= left != 0 ? kZeroBitInEveryPlace : 0;
    std::memcpy(end - kGroupPlaces, &places, kGroupPlaces);
    PutGroups<kPlaces - kGroupPlaces>(end - kGroupPlaces, left);
  }
}

// Writes the digits of `magnitude` across the kWidth places at `field`,
// blanks in front. REQUIRES: magnitude below 10^kWidth.
template <std::size_t kWidth>
void PutDigits(char* field, std::uint32_t magnitude) {
  PutGroups<kWidth>(field + kWidth, magnitude);
  // The last place shows its digit even when it is a leading zero: 0 is "0".
  field[kWidth - 1] = static_cast<char>(field[kWidth - 1] | kZeroBit);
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
    PutDigits<kWidth>(field, static_cast<std::uint32_t>(value));
    return;
  }
  // A negative value fits when its digits leave a place for the sign, which
  // goes next to the first of them.
  const std::uint32_t magnitude = 0u - static_cast<std::uint32_t>(value);
  if (value < 0 && magnitude < kPowersOfTen[kWidth - 1]) {
    PutDigits<kWidth>(field, magnitude);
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
