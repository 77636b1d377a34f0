// How one 512-byte TBBS user record becomes one 838-byte dBase record.
//
// kFields is the whole mapping: for each of the 125 output fields its width,
// its formatting rule and where in the user record its value comes from.
// Field positions are not written down anywhere; they are the running sum of
// the widths, so the encoder and the template generator (which describes the
// same fields in the template header) can never disagree about them.
//
// DecodeUserRecord and EncodeUserRecord are the two steps the record loop
// runs per record. Neither allocates; both poll the abort key first.
#ifndef TALLYVANE_CONVERSION_FIELD_MAP_H_
#define TALLYVANE_CONVERSION_FIELD_MAP_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "conversion/dbf_layout.h"
#include "conversion/field_primitives.h"
#include "status/run_state.h"
#include "textui/bounded_text.h"

namespace tallyvane {

inline constexpr std::size_t kDeletionFlagPosition = 0;
inline constexpr char kRecordNotDeleted = ' ';
inline constexpr std::size_t kFirstFieldPosition = 1;  // behind the deletion flag
inline constexpr std::size_t kMaxSourcePieces = 3;     // field 46 gathers three ranges

enum class FieldRule : std::uint8_t { kText, kNumber, kLogical, kRaw };

enum class SourceKind : std::uint8_t {
  kToken,           // token `token` (from 1) of the NUL-separated text area pieces[0]
  kChars,           // the bytes of pieces[0..piece_count), as they are
  kUnsignedByte,    // the byte at `offset`
  kBitPattern,      // BitPattern of the byte at `offset`
  kFlag,            // the byte at `offset` AND `mask` is not zero
  kPackedBits,      // (the byte at `offset` >> `shift`) AND `mask`
  kCounterByte,     // the byte at `offset`, plus 1 (in 8 bits) when above 9
  kWord16,          // Word16 at `offset`
  kWord16MsbFirst,  // the big-endian pair at `offset`
  kLong32,          // Long32 at `offset`
  kDate,            // DateText at `offset`
  kTime,            // TimeText at `offset`
  kRawByte,         // the byte at `offset` itself
};

// What a field's name and description say beyond its kind and offset.
enum class SourceDetail : std::uint8_t {
  kNone,
  kToken,  // the token number: name suffix _<n>, described as ", text token <n>"
  kMask,   // the bits read: name suffix _<mask in place, hex>, described by mask and shift
};
// What each kind of source means: the rule its value takes, and how
// make_template names and describes a field of that kind. kSourceKinds
// holds one row per kind, in SourceKind order.
struct SourceKindTraits {
  SourceKind kind;          // the kind of this row, which is also its place
  FieldRule rule;           // the formatting rule of every field of this kind
  char type_letter;         // the dBase field type in the template
  const char* name_prefix;  // a field name is the prefix, the offset (3 digits), the detail
  std::uint8_t byte_count;  // the bytes read from `offset`; 0: the pieces say
  SourceDetail detail;
  const char* reading;  // how the bytes are read, behind their offsets
};

// Dates and times are C, not D: the user log never validates them, and a
// never-set group (19000000) as a dBase date stops or misleads most of
// today's readers.
inline constexpr SourceKindTraits kSourceKinds[] = {
    {SourceKind::kToken, FieldRule::kText, 'C', "TXT", 0, SourceDetail::kToken, ""},
    {SourceKind::kChars, FieldRule::kText, 'C', "CHR", 0, SourceDetail::kNone, ", as they are"},
    {SourceKind::kUnsignedByte, FieldRule::kNumber, 'N', "NUM", 1, SourceDetail::kNone, ""},
    {SourceKind::kBitPattern, FieldRule::kText, 'C', "BIT", 1, SourceDetail::kNone,
     ", bits 7 to 0 as X or ."},
    {SourceKind::kFlag, FieldRule::kLogical, 'L', "FLG", 1, SourceDetail::kMask, ""},
    {SourceKind::kPackedBits, FieldRule::kNumber, 'N', "PKD", 1, SourceDetail::kMask, ""},
    {SourceKind::kCounterByte, FieldRule::kNumber, 'N', "CNT", 1, SourceDetail::kNone,
     ", plus 1 when above 9"},
    {SourceKind::kWord16, FieldRule::kNumber, 'N', "W", 2, SourceDetail::kNone, ""},
    {SourceKind::kWord16MsbFirst, FieldRule::kNumber, 'N', "WBE", 2, SourceDetail::kNone,
     ", most significant first"},
    {SourceKind::kLong32, FieldRule::kNumber, 'N', "L", 4, SourceDetail::kNone, ", signed"},
    {SourceKind::kDate, FieldRule::kText, 'C', "DAT", 3, SourceDetail::kNone, ": month, day, year"},
    {SourceKind::kTime, FieldRule::kText, 'C', "TIM", 2, SourceDetail::kNone, ": hour, minute"},
    {SourceKind::kRawByte, FieldRule::kRaw, 'C', "RAW", 1, SourceDetail::kNone, ", as it is"},
};

constexpr const SourceKindTraits& TraitsOf(SourceKind kind) {
  return kSourceKinds[static_cast<std::size_t>(kind)];
}

constexpr bool EveryKindInItsPlace() {
  std::size_t place = 0;
  for (const SourceKindTraits& traits : kSourceKinds) {
    if (static_cast<std::size_t>(traits.kind) != place++) return false;
  }
  return place == static_cast<std::size_t>(SourceKind::kRawByte) + 1;
}
static_assert(EveryKindInItsPlace(), "kSourceKinds has one row per kind, in SourceKind order");

struct ByteRange {
  std::int16_t first = 0;  // inclusive
  std::int16_t last = 0;   // inclusive
};
// A range of no bytes (first past last): the pieces a source does not use.
inline constexpr ByteRange kNoRange = {1, 0};

struct FieldSource {
  SourceKind kind = SourceKind::kUnsignedByte;
  std::uint16_t offset = 0;  // the byte read, or the first of them
  std::uint8_t mask = 0;     // kFlag, kPackedBits
  std::uint8_t shift = 0;    // kPackedBits
  std::uint8_t token = 0;    // kToken
  std::uint8_t piece_count = 0;
  ByteRange pieces[kMaxSourcePieces] = {};  // kToken (the area), kChars
};

struct FieldEntry {
  std::uint8_t number;  // 1 to 125, the field's place in the record
  std::uint8_t width;   // 1 to 64
  FieldRule rule;
  FieldSource source;
};

// Source builders, so that the table reads like the description of the
// record. Their short names are for the table alone, hence a namespace of
// their own.
namespace field_sources {

constexpr FieldSource TokenOf(std::int16_t first, std::int16_t last, std::uint8_t token) {
  FieldSource s;
  s.kind = SourceKind::kToken;
  s.offset = static_cast<std::uint16_t>(first);
  s.token = token;
  s.piece_count = 1;
  s.pieces[0] = {first, last};
  return s;
}
constexpr FieldSource Chars(ByteRange a, ByteRange b = kNoRange, ByteRange c = kNoRange) {
  FieldSource s;
  s.kind = SourceKind::kChars;
  s.offset = static_cast<std::uint16_t>(a.first);
  s.pieces[0] = a;
  s.pieces[1] = b;
  s.pieces[2] = c;
  s.piece_count = static_cast<std::uint8_t>(1 + (b.first <= b.last) + (c.first <= c.last));
  return s;
}
constexpr FieldSource At(SourceKind kind, std::uint16_t offset) {
  FieldSource s;
  s.kind = kind;
  s.offset = offset;
  return s;
}
constexpr FieldSource FlagOf(std::uint16_t offset, std::uint8_t mask) {
  FieldSource s = At(SourceKind::kFlag, offset);
  s.mask = mask;
  return s;
}
constexpr FieldSource PackedBits(std::uint16_t offset, std::uint8_t shift, std::uint8_t mask) {
  FieldSource s = At(SourceKind::kPackedBits, offset);
  s.shift = shift;
  s.mask = mask;
  return s;
}
constexpr FieldSource Byte(std::uint16_t o) { return At(SourceKind::kUnsignedByte, o); }
constexpr FieldSource Bits(std::uint16_t o) { return At(SourceKind::kBitPattern, o); }
constexpr FieldSource Counter(std::uint16_t o) { return At(SourceKind::kCounterByte, o); }
constexpr FieldSource Word(std::uint16_t o) { return At(SourceKind::kWord16, o); }
constexpr FieldSource WordMsbFirst(std::uint16_t o) { return At(SourceKind::kWord16MsbFirst, o); }
constexpr FieldSource Long(std::uint16_t o) { return At(SourceKind::kLong32, o); }
constexpr FieldSource Date(std::uint16_t o) { return At(SourceKind::kDate, o); }
constexpr FieldSource Time(std::uint16_t o) { return At(SourceKind::kTime, o); }
constexpr FieldSource RawByte(std::uint16_t o) { return At(SourceKind::kRawByte, o); }

}  // namespace field_sources

// The 125 fields in record order: number, width, rule, source. The table
// has a namespace of its own, where the builders' short names are in scope.
namespace field_table {
using namespace field_sources;
inline constexpr std::array<FieldEntry, kFieldCount> kFields = {{
    {1, 30, FieldRule::kText, TokenOf(0, 49, 1)},
    {2, 30, FieldRule::kText, TokenOf(0, 49, 1)},
    {3, 30, FieldRule::kText, TokenOf(0, 49, 2)},
    {4, 8, FieldRule::kText, Chars({50, 57})},
    {5, 3, FieldRule::kNumber, Byte(58)},
    {6, 8, FieldRule::kText, Bits(59)},
    {7, 8, FieldRule::kText, Bits(60)},
    {8, 3, FieldRule::kNumber, Byte(61)},
    {9, 1, FieldRule::kLogical, FlagOf(62, 0x01)},
    {10, 1, FieldRule::kLogical, FlagOf(62, 0x02)},
    {11, 1, FieldRule::kLogical, FlagOf(62, 0x04)},
    {12, 1, FieldRule::kLogical, FlagOf(62, 0x40)},
    {13, 3, FieldRule::kNumber, Byte(63)},
    {14, 6, FieldRule::kText, Chars({64, 66}, {130, 132})},
    {15, 5, FieldRule::kNumber, Word(67)},
    {16, 1, FieldRule::kNumber, Byte(69)},
    {17, 5, FieldRule::kNumber, Word(70)},
    {18, 1, FieldRule::kLogical, FlagOf(72, 0x01)},
    {19, 1, FieldRule::kLogical, FlagOf(72, 0x02)},
    {20, 1, FieldRule::kLogical, FlagOf(72, 0x04)},
    {21, 1, FieldRule::kLogical, FlagOf(72, 0x08)},
    {22, 1, FieldRule::kLogical, FlagOf(72, 0x10)},
    {23, 1, FieldRule::kLogical, FlagOf(72, 0x20)},
    {24, 1, FieldRule::kLogical, FlagOf(72, 0x40)},
    {25, 3, FieldRule::kNumber, Byte(73)},
    {26, 8, FieldRule::kText, Date(74)},
    {27, 4, FieldRule::kText, Time(77)},
    {28, 8, FieldRule::kText, Date(79)},
    {29, 4, FieldRule::kText, Time(82)},
    {30, 8, FieldRule::kText, Date(84)},
    {31, 4, FieldRule::kText, Time(87)},
    {32, 8, FieldRule::kText, Date(89)},
    {33, 4, FieldRule::kText, Time(92)},
    {34, 8, FieldRule::kText, Date(94)},
    {35, 4, FieldRule::kText, Time(97)},
    {36, 8, FieldRule::kText, Date(99)},
    {37, 4, FieldRule::kText, Time(102)},
    {38, 8, FieldRule::kText, Date(104)},
    {39, 4, FieldRule::kText, Time(107)},
    {40, 8, FieldRule::kText, Date(109)},
    {41, 4, FieldRule::kText, Time(112)},
    {42, 8, FieldRule::kText, Date(114)},
    {43, 4, FieldRule::kText, Time(117)},
    {44, 8, FieldRule::kText, Date(119)},
    {45, 4, FieldRule::kText, Time(122)},
    {46, 8, FieldRule::kText, Chars({124, 127}, {159, 161}, {241, 241})},
    {47, 8, FieldRule::kText, Bits(128)},
    {48, 8, FieldRule::kText, Bits(129)},
    {49, 5, FieldRule::kNumber, WordMsbFirst(133)},
    {50, 10, FieldRule::kNumber, Long(135)},
    {51, 10, FieldRule::kNumber, Long(139)},
    {52, 10, FieldRule::kNumber, Long(143)},
    {53, 3, FieldRule::kNumber, Byte(147)},
    {54, 3, FieldRule::kNumber, Byte(148)},
    {55, 5, FieldRule::kNumber, Word(149)},
    {56, 5, FieldRule::kNumber, Word(151)},
    {57, 5, FieldRule::kNumber, Word(153)},
    {58, 2, FieldRule::kNumber, Byte(155)},
    {59, 5, FieldRule::kNumber, Word(156)},
    {60, 2, FieldRule::kNumber, Byte(158)},
    {61, 5, FieldRule::kNumber, Word(162)},
    {62, 2, FieldRule::kNumber, Byte(164)},
    {63, 10, FieldRule::kNumber, Long(165)},
    {64, 3, FieldRule::kNumber, Counter(169)},
    {65, 64, FieldRule::kText, TokenOf(170, 233, 1)},
    {66, 5, FieldRule::kNumber, Word(234)},
    {67, 5, FieldRule::kNumber, Word(236)},
    {68, 1, FieldRule::kLogical, FlagOf(238, 0x80)},
    {69, 1, FieldRule::kLogical, FlagOf(238, 0x40)},
    {70, 2, FieldRule::kNumber, Byte(239)},
    {71, 2, FieldRule::kNumber, Byte(240)},
    {72, 1, FieldRule::kNumber, PackedBits(242, 0, 0x03)},
    {73, 1, FieldRule::kNumber, PackedBits(242, 0, 0x10)},
    {74, 1, FieldRule::kNumber, PackedBits(242, 5, 0x03)},
    {75, 1, FieldRule::kLogical, FlagOf(242, 0x80)},
    {76, 8, FieldRule::kText, Date(243)},
    {77, 1, FieldRule::kLogical, FlagOf(246, 0x01)},
    {78, 1, FieldRule::kLogical, FlagOf(246, 0x02)},
    {79, 1, FieldRule::kRaw, RawByte(247)},
    {80, 5, FieldRule::kNumber, Word(250)},
    {81, 10, FieldRule::kNumber, Long(252)},
    {82, 30, FieldRule::kText, TokenOf(256, 383, 1)},
    {83, 30, FieldRule::kText, TokenOf(256, 383, 2)},
    {84, 30, FieldRule::kText, TokenOf(256, 383, 3)},
    {85, 30, FieldRule::kText, TokenOf(256, 383, 4)},
    {86, 30, FieldRule::kText, TokenOf(256, 383, 5)},
    {87, 30, FieldRule::kText, TokenOf(256, 383, 6)},
    {88, 30, FieldRule::kText, TokenOf(256, 383, 7)},
    {89, 5, FieldRule::kNumber, Word(386)},
    {90, 2, FieldRule::kNumber, Byte(388)},
    {91, 5, FieldRule::kNumber, Word(389)},
    {92, 2, FieldRule::kNumber, Byte(391)},
    {93, 5, FieldRule::kNumber, Word(392)},
    {94, 2, FieldRule::kNumber, Byte(394)},
    {95, 5, FieldRule::kNumber, Word(395)},
    {96, 2, FieldRule::kNumber, Byte(397)},
    {97, 5, FieldRule::kNumber, Word(398)},
    {98, 2, FieldRule::kNumber, Byte(400)},
    {99, 5, FieldRule::kNumber, Word(401)},
    {100, 2, FieldRule::kNumber, Byte(403)},
    {101, 5, FieldRule::kNumber, Word(404)},
    {102, 2, FieldRule::kNumber, Byte(406)},
    {103, 5, FieldRule::kNumber, Word(407)},
    {104, 2, FieldRule::kNumber, Byte(409)},
    {105, 5, FieldRule::kNumber, Word(410)},
    {106, 2, FieldRule::kNumber, Byte(412)},
    {107, 5, FieldRule::kNumber, Word(413)},
    {108, 2, FieldRule::kNumber, Byte(415)},
    {109, 5, FieldRule::kNumber, Word(416)},
    {110, 2, FieldRule::kNumber, Byte(418)},
    {111, 5, FieldRule::kNumber, Word(419)},
    {112, 2, FieldRule::kNumber, Byte(421)},
    {113, 5, FieldRule::kNumber, Word(422)},
    {114, 2, FieldRule::kNumber, Byte(424)},
    {115, 5, FieldRule::kNumber, Word(425)},
    {116, 2, FieldRule::kNumber, Byte(427)},
    {117, 5, FieldRule::kNumber, Word(428)},
    {118, 2, FieldRule::kNumber, Byte(430)},
    {119, 5, FieldRule::kNumber, Word(431)},
    {120, 2, FieldRule::kNumber, Byte(433)},
    {121, 5, FieldRule::kNumber, Word(434)},
    {122, 2, FieldRule::kNumber, Byte(436)},
    {123, 5, FieldRule::kNumber, Word(437)},
    {124, 2, FieldRule::kNumber, Byte(439)},
    {125, 8, FieldRule::kText, Date(440)},
}};
}  // namespace field_table
using field_table::kFields;

constexpr bool EveryRuleIsItsKinds() {
  for (const FieldEntry& f : kFields) {
    if (f.rule != TraitsOf(f.source.kind).rule) return false;
  }
  return true;
}
static_assert(EveryRuleIsItsKinds(), "a field's rule is the rule of its source's kind");

// The DbfRecord position of each field: the deletion flag, then the widths of
// the fields before it. Index i belongs to kFields[i]; the entry behind the
// last field is the record length.
constexpr std::array<std::size_t, kFieldCount + 1> FieldPositions() {
  std::array<std::size_t, kFieldCount + 1> positions = {};
  std::size_t position = kFirstFieldPosition;
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    positions[i] = position;
    position += kFields[i].width;
  }
  positions[kFieldCount] = position;
  return positions;
}
inline constexpr std::array<std::size_t, kFieldCount + 1> kFieldPositions = FieldPositions();
static_assert(kFieldPositions[kFieldCount] == kDbfRecordSize,
              "the fields and the deletion flag fill the record exactly");

// The type of one decoded field's value, by its rule and source: a text
// of at most the field's width, the number its source holds (8 bits, 16
// bits, or signed 32 bits), a flag, or one raw byte.
template <std::size_t I>
constexpr auto DecodedValueOf() {
  constexpr FieldEntry entry = kFields[I];
  if constexpr (entry.rule == FieldRule::kText) {
    return BoundedText<entry.width>();
  } else if constexpr (entry.rule == FieldRule::kLogical) {
    return bool{};
  } else if constexpr (entry.rule == FieldRule::kRaw ||
                       TraitsOf(entry.source.kind).byte_count == 1) {
    return std::uint8_t{};
  } else if constexpr (TraitsOf(entry.source.kind).byte_count == 2) {
    return std::uint16_t{};
  } else {
    return std::int32_t{};
  }
}
template <std::size_t I>
using DecodedValue = decltype(DecodedValueOf<I>());

// The types a decoded value takes. The values of one type are kept side by
// side, in table order, so that a stretch of fields alike can be decoded
// and encoded by a loop rather than field by field.
template <typename... T>
struct TypeList {};
using DecodedTypes = TypeList<bool, std::uint8_t, std::uint16_t, std::int32_t, BoundedText<4>,
                              BoundedText<6>, BoundedText<8>, BoundedText<30>, BoundedText<64>>;

// The fields of `indices` whose value is a T.
template <typename T, std::size_t... J>
constexpr std::size_t CountOfValuesIn(std::index_sequence<J...> /*indices*/) {
  return (std::size_t{0} + ... + std::size_t{std::is_same_v<DecodedValue<J>, T>});
}
// The fields before field I (all of them for kFieldCount) whose value is a T.
template <typename T, std::size_t I = kFieldCount>
constexpr std::size_t CountOfValuesOf() {
  return CountOfValuesIn<T>(std::make_index_sequence<I>());
}

// Field I's place among the values of its type.
template <std::size_t I>
inline constexpr std::size_t kSlotOf = CountOfValuesOf<DecodedValue<I>, I>();

template <typename T>
using ValuesOf = std::array<T, CountOfValuesOf<T>()>;

template <typename List>
struct DecodedValues;
template <typename... T>
struct DecodedValues<TypeList<T...>> {
  static_assert((CountOfValuesOf<T>() + ...) == kFieldCount,
                "every field's value has its type in the list");
  using type = std::tuple<ValuesOf<T>...>;
};

// The values of the record decoded last, each of the type its field takes,
// held together in a few hundred bytes. Written only by DecodeUserRecord,
// read by EncodeUserRecord.
struct DecodedUserRecord {
  typename DecodedValues<DecodedTypes>::type values;
};
extern DecodedUserRecord DecodedUser;

// The value of field I; with `step`, that of the field `step` places behind
// it among the values of its type.
template <std::size_t I>
DecodedValue<I>& ValueOf(std::size_t step = 0) {
  return std::get<ValuesOf<DecodedValue<I>>>(DecodedUser.values)[kSlotOf<I> + step];
}

// AbortCheck, then every value of DecodedUser from UserRecord. Uses WorkText.
void DecodeUserRecord();

// AbortCheck, then all 838 bytes of DbfRecord from DecodedUser, one block
// write (IoFailure on failure), RecordsWritten + 1 and ShowProgress.
void EncodeUserRecord();

}  // namespace tallyvane

#endif  // TALLYVANE_CONVERSION_FIELD_MAP_H_
