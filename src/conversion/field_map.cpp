#include "conversion/field_map.h"

#include <utility>

#include "conversion/output_file.h"
#include "status/failure.h"
#include "status/status_screen.h"

namespace tallyvane {

DecodedUserRecord DecodedUser;

namespace {

// The counter byte of field 64 skips a value after 9: above this it is
// output one higher.
constexpr std::uint8_t kCounterAdjustAbove = 9;

// Stretches of the table where a group of fields repeats at even steps: the
// same kinds, widths and masks, each repeat's sources the same number of
// bytes further into the user record. A run is decoded and encoded by a
// loop over its repeats, a fraction of the code of its fields written out
// one by one: code the processor fetches afresh for every record, as the
// two system calls between records leave little of it in its caches. A
// loop takes a few instructions more than the fields written out, so only
// the longest stretches are runs. A run of tokens takes the tokens of one
// area in turn, from the first; ranges of characters are never in a run.
struct FieldRun {
  std::size_t first;    // the number of the run's first field
  std::size_t group;    // the fields a repeat takes
  std::size_t repeats;  // 2 or more
};
constexpr FieldRun kRuns[] = {
    {26, 2, 10},  // fields 26 to 45: ten dates, each with a time
    {82, 1, 7},   // fields 82 to 88: the seven tokens of the area 256 to 383
    {89, 2, 18},  // fields 89 to 124: eighteen 16-bit numbers, each with a byte
};

// Where field index I stands in the runs: the run's place in kRuns and its
// repeat, or no run.
struct RunPlace {
  std::size_t run = std::size(kRuns);  // std::size(kRuns): in no run
  std::size_t repeat = 0;
  std::size_t member = 0;  // the place in the group
};
constexpr RunPlace RunPlaceOf(std::size_t i) {
  for (std::size_t r = 0; r < std::size(kRuns); ++r) {
    const std::size_t first = kRuns[r].first - 1;
    if (i >= first && i < first + kRuns[r].group * kRuns[r].repeats) {
      return {r, (i - first) / kRuns[r].group, (i - first) % kRuns[r].group};
    }
  }
  return {};
}

// The bytes a repeat's sources lie behind the repeat before; 0 outside a run.
constexpr std::size_t SourceStepOf(std::size_t i) {
  const RunPlace place = RunPlaceOf(i);
  if (place.run == std::size(kRuns)) return 0;
  const std::size_t first = kRuns[place.run].first - 1;
  return kFields[first + kRuns[place.run].group].source.offset - kFields[first].source.offset;
}

// The record bytes a repeat's fields lie behind the repeat before.
constexpr std::size_t PositionStepOf(std::size_t i) {
  const RunPlace place = RunPlaceOf(i);
  if (place.run == std::size(kRuns)) return 0;
  const std::size_t first = kRuns[place.run].first - 1;
  return kFieldPositions[first + kRuns[place.run].group] - kFieldPositions[first];
}

// Whether two token sources read the same text area.
constexpr bool SameArea(const FieldSource& a, const FieldSource& b) {
  return a.pieces[0].first == b.pieces[0].first && a.pieces[0].last == b.pieces[0].last;
}

// Whether field index I, in a run, is what its group's member in the run's
// first repeat is: the same rule, kind, width, mask and shift, its source
// SourceStepOf bytes further on for each repeat before it.
constexpr bool RepeatsItsGroup(std::size_t i) {
  const RunPlace place = RunPlaceOf(i);
  const FieldRun run = kRuns[place.run];
  const FieldEntry& field = kFields[i];
  const FieldEntry& model = kFields[run.first - 1 + place.member];
  const FieldSource& s = field.source;
  const FieldSource& m = model.source;
  if (field.width != model.width || field.rule != model.rule || s.kind != m.kind ||
      s.mask != m.mask || s.shift != m.shift) {
    return false;
  }
  if (s.kind == SourceKind::kToken) {
    // The tokens of one area in turn, the first of them the area's first.
    return m.token == 1 && s.token == m.token + place.repeat && SameArea(s, m);
  }
  return s.kind != SourceKind::kChars && s.offset == m.offset + place.repeat * SourceStepOf(i);
}

constexpr bool EveryRunIsEven() {
  for (std::size_t r = 0; r < std::size(kRuns); ++r) {
    if (kRuns[r].group < 1 || kRuns[r].repeats < 2) return false;
    if (r > 0 && kRuns[r].first < kRuns[r - 1].first + kRuns[r - 1].group * kRuns[r - 1].repeats) {
      return false;
    }
    if (kRuns[r].first - 1 + kRuns[r].group * kRuns[r].repeats > kFieldCount) return false;
  }
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (RunPlaceOf(i).run != std::size(kRuns) && !RepeatsItsGroup(i)) return false;
  }
  return true;
}
static_assert(EveryRunIsEven(), "each run repeats its group at even steps, in table order");

// A repeat's values lie one place behind the repeat before's among the
// values of their type (a group takes each type once), so that ValueOf
// finds them by the repeat.
template <std::size_t... I>
constexpr bool EveryRunsValuesFollowOn(std::index_sequence<I...>) {
  constexpr auto follows = []<std::size_t J>(std::integral_constant<std::size_t, J>) {
    constexpr RunPlace place = RunPlaceOf(J);
    if constexpr (place.run == std::size(kRuns)) {
      return true;
    } else {
      constexpr std::size_t model = kRuns[place.run].first - 1 + place.member;
      return kSlotOf<J> == kSlotOf<model> + place.repeat;
    }
  };
  return (follows(std::integral_constant<std::size_t, I>()) && ...);
}
static_assert(EveryRunsValuesFollowOn(std::make_index_sequence<kFieldCount>()),
              "a run's values of one type lie side by side");

// The token field before field I in table order; kFieldCount for the first.
constexpr std::size_t PreviousTokenField(std::size_t i) {
  while (i-- > 0) {
    if (kFields[i].source.kind == SourceKind::kToken) return i;
  }
  return kFieldCount;
}

// Whether field I names the token of the token field before it (2 that of 1).
constexpr bool SharesTheTokenBefore(std::size_t i) {
  const std::size_t previous = PreviousTokenField(i);
  if (kFields[i].source.kind != SourceKind::kToken || previous == kFieldCount) return false;
  const FieldSource& s = kFields[i].source;
  const FieldSource& p = kFields[previous].source;
  return s.token == p.token && SameArea(s, p);
}

// Token `token` of field I's text area into `text`; in a run, the token
// `repeat` tokens behind it. Fields take their tokens in table order, so
// what WorkText holds when field I is decoded is known here: the area is
// loaded only when the token field before took another area or a later
// token (a run's, for its first repeat), consecutive tokens of one area
// share that load, and a field naming the token of the field before (2
// that of 1) is left to CopySharedTokens.
template <std::size_t I>
[[gnu::always_inline]] inline void TakeToken(DecodedValue<I>& text, std::size_t repeat) {
  constexpr FieldSource source = kFields[I].source;
  constexpr ByteRange area = source.pieces[0];
  static_assert(source.token >= 1, "tokens count from 1");
  const auto load_area = [&] {
    WorkText.Clear();
    AppendByteRange(WorkText, area.first, area.last);
  };
  if constexpr (RunPlaceOf(I).run != std::size(kRuns)) {
    if (repeat == 0) load_area();
  } else {
    constexpr std::size_t previous = PreviousTokenField(I);
    constexpr bool area_held = previous < kFieldCount &&
                               SameArea(kFields[previous].source, source) &&
                               kFields[previous].source.token <= source.token;
    std::uint8_t taken = 0;
    if constexpr (area_held) {
      if constexpr (SharesTheTokenBefore(I)) return;
      taken = kFields[previous].source.token;
    } else {
      load_area();
    }
    for (; taken + 1 < source.token; ++taken) SkipToken();
  }
  NextTokenOfLength<kFields[I].width>(text);
}

// The fields that share the token before them get its value, once the pass
// has taken it: a copy read straight behind the stores that made the token
// would wait for them to be written.
template <std::size_t... I>
void CopySharedTokens(std::index_sequence<I...>) {
  const auto copy = []<std::size_t J>(std::integral_constant<std::size_t, J>) {
    if constexpr (SharesTheTokenBefore(J)) {
      static_assert(kFields[PreviousTokenField(J)].width == kFields[J].width,
                    "a shared token fits both");
      ValueOf<J>() = ValueOf<PreviousTokenField(J)>();
    }
  };
  (copy(std::integral_constant<std::size_t, I>()), ...);
}

// The length of the texts of a date, a time or a bit picture; 0 for the
// sources that give no text.
constexpr std::size_t FixedTextLength(SourceKind kind) {
  switch (kind) {
    case SourceKind::kDate:
      return kDateTextLength;
    case SourceKind::kTime:
      return kTimeTextLength;
    case SourceKind::kBitPattern:
      return kBitPatternLength;
    default:
      return 0;
  }
}

// The length of every text of a field's source: a date's, a time's or a bit
// picture's, or the bytes of its ranges; 0 for a token, whose length varies.
constexpr std::size_t TextLengthOf(const FieldSource& source) {
  if (source.kind != SourceKind::kChars) return FixedTextLength(source.kind);
  std::size_t length = 0;
  for (std::size_t i = 0; i < source.piece_count; ++i) {
    length += static_cast<std::size_t>(source.pieces[i].last - source.pieces[i].first + 1);
  }
  return length;
}

// Field I of the table, decoded; in a run, the field `repeat` repeats
// behind it. One function per field, so that its source and width are
// constants where the primitives run.
template <std::size_t I>
[[gnu::always_inline]] inline void DecodeField(std::size_t repeat) {
  constexpr FieldEntry entry = kFields[I];
  constexpr FieldSource source = entry.source;
  constexpr SourceKind kind = source.kind;
  DecodedValue<I>& value = ValueOf<I>(repeat);
  const std::size_t offset = source.offset + repeat * SourceStepOf(I);
  const std::uint8_t byte = UserRecord[offset];
  if constexpr (kind == SourceKind::kToken) {
    TakeToken<I>(value, repeat);
  } else if constexpr (kind == SourceKind::kChars) {
    // Every range is copied whole; the field is as wide as they are.
    static_assert(TextLengthOf(source) == entry.width, "the ranges fill their field");
    value.Clear();
    for (std::size_t i = 0; i < source.piece_count; ++i) {
      AppendByteRange(value, source.pieces[i].first, source.pieces[i].last);
    }
  } else if constexpr (kind == SourceKind::kUnsignedByte || kind == SourceKind::kRawByte) {
    value = byte;
  } else if constexpr (kind == SourceKind::kBitPattern) {
    WriteBitPattern(value.template Overwrite<kBitPatternLength>(), offset);
  } else if constexpr (kind == SourceKind::kFlag) {
    value = (byte & source.mask) != 0;
  } else if constexpr (kind == SourceKind::kPackedBits) {
    value = static_cast<std::uint8_t>((byte >> source.shift) & source.mask);
  } else if constexpr (kind == SourceKind::kCounterByte) {
    // Within 8 bits, so 255 becomes 0.
    value = byte > kCounterAdjustAbove ? static_cast<std::uint8_t>(byte + 1) : byte;
  } else if constexpr (kind == SourceKind::kWord16) {
    value = Word16(offset);
  } else if constexpr (kind == SourceKind::kWord16MsbFirst) {
    value = Word16MsbFirst(offset);
  } else if constexpr (kind == SourceKind::kLong32) {
    value = Long32(offset);
  } else if constexpr (kind == SourceKind::kDate) {
    WriteDateText(value.template Overwrite<kDateTextLength>(), offset);
  } else {
    static_assert(kind == SourceKind::kTime, "every kind has its reader");
    WriteTimeText(value.template Overwrite<kTimeTextLength>(), offset);
  }
  // A token may be longer than its field, and keeps its front (the text
  // type holds no more); a date, a time or a bit picture never is, as the
  // table's widths are checked here.
  static_assert(FixedTextLength(kind) <= entry.width, "the text fits its field");
}

// True for the sources whose value is one byte, 0 to 255.
constexpr bool IsByteValue(SourceKind kind) {
  return kind == SourceKind::kUnsignedByte || kind == SourceKind::kPackedBits ||
         kind == SourceKind::kCounterByte;
}

// True for the sources whose value is 16 bits, 0 to 65535.
constexpr bool IsWordValue(SourceKind kind) {
  return kind == SourceKind::kWord16 || kind == SourceKind::kWord16MsbFirst;
}

// Field I of the table, from DecodedUser into its place in DbfRecord; in a
// run, the field `repeat` repeats behind it.
template <std::size_t I>
[[gnu::always_inline]] inline void EncodeField(std::size_t repeat) {
  constexpr FieldEntry entry = kFields[I];
  const std::size_t position = kFieldPositions[I] + repeat * PositionStepOf(I);
  const DecodedValue<I>& value = ValueOf<I>(repeat);
  if constexpr (entry.rule == FieldRule::kText) {
    // Every field but a token's is exactly as wide as its text, and a token
    // is kept blank-filled to its field's width.
    static_assert(
        TextLengthOf(entry.source) == entry.width || entry.source.kind == SourceKind::kToken,
        "a text fills its field");
    PutFullTextField<entry.width>(position, value);
  } else if constexpr (entry.rule == FieldRule::kNumber) {
    if constexpr (IsByteValue(entry.source.kind)) {
      PutByteNumberField<entry.width>(position, value);
    } else if constexpr (IsWordValue(entry.source.kind)) {
      PutWordNumberField<entry.width>(position, value);
    } else {
      PutLongNumberField<entry.width>(position, value);
    }
  } else if constexpr (entry.rule == FieldRule::kLogical) {
    PutLogicalField(position, value);
  } else {
    static_assert(entry.rule == FieldRule::kRaw, "every rule has its writer");
    PutRawField(position, value);
  }
}

// The two passes over the table: Pass::Field<I>(repeat) is DecodeField or
// EncodeField.
struct Decoding {
  template <std::size_t I>
  [[gnu::always_inline]] static void Field(std::size_t repeat) {
    DecodeField<I>(repeat);
  }
};
struct Encoding {
  template <std::size_t I>
  [[gnu::always_inline]] static void Field(std::size_t repeat) {
    EncodeField<I>(repeat);
  }
};

// Field index I's part of a pass: the field, or the loop over the run it
// starts, or nothing for the other fields of a run. The loops take two
// repeats a turn, which halves what the turns cost for a little more code.
template <typename Pass, std::size_t I, std::size_t... G>
[[gnu::always_inline]] inline void PassGroup(std::size_t repeat, std::index_sequence<G...>) {
  (Pass::template Field<I + G>(repeat), ...);
}
template <typename Pass, std::size_t I>
[[gnu::always_inline]] inline void PassStep() {
  constexpr RunPlace place = RunPlaceOf(I);
  if constexpr (place.run == std::size(kRuns)) {
    Pass::template Field<I>(0);
  } else if constexpr (place.repeat == 0 && place.member == 0) {
    constexpr FieldRun run = kRuns[place.run];
#pragma GCC unroll 2
    for (std::size_t repeat = 0; repeat < run.repeats; ++repeat) {
      PassGroup<Pass, I>(repeat, std::make_index_sequence<run.group>());
    }
  }
}

// Every field in table order.
template <typename Pass, std::size_t... I>
void PassOverFields(std::index_sequence<I...>) {
  (PassStep<Pass, I>(), ...);
}

}  // namespace

void DecodeUserRecord() {
  AbortCheck();
  // Table order loads each text area once, before the fields that take its
  // tokens; no other source reads WorkText.
  PassOverFields<Decoding>(std::make_index_sequence<kFieldCount>());
  CopySharedTokens(std::make_index_sequence<kFieldCount>());
}

void EncodeUserRecord() {
  AbortCheck();
  DbfRecord[kDeletionFlagPosition] = kRecordNotDeleted;
  PassOverFields<Encoding>(std::make_index_sequence<kFieldCount>());
  WriteDbfRecord();
  // Counted only once the write has returned, so the screen never shows a
  // record that is not on disk.
  ++RecordsWritten;
  ShowProgress();
}

}  // namespace tallyvane
