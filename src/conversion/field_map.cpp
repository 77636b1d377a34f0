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

// The token field before field I in table order; kFieldCount for the first.
constexpr std::size_t PreviousTokenField(std::size_t i) {
  while (i-- > 0) {
    if (kFields[i].source.kind == SourceKind::kToken) return i;
  }
  return kFieldCount;
}

// Token `token` of field I's text area into `text`. Fields take their tokens
// in table order, so what WorkText holds when field I is decoded is known
// here: the area is loaded only when the token field before took another
// area or a later token, consecutive tokens of one area share that load,
// and a field naming the token of the field before (1 and 2) copies its
// value.
template <std::size_t I>
[[gnu::always_inline]] inline void TakeToken(DecodedValue<I>& text) {
  constexpr FieldSource source = kFields[I].source;
  constexpr std::size_t previous = PreviousTokenField(I);
  constexpr ByteRange area = source.pieces[0];
  static_assert(source.token >= 1, "tokens count from 1");
  constexpr bool area_held = previous < kFieldCount &&
                             kFields[previous].source.pieces[0].first == area.first &&
                             kFields[previous].source.pieces[0].last == area.last &&
                             kFields[previous].source.token <= source.token;
  std::uint8_t taken = 0;
  if constexpr (area_held) {
    if constexpr (kFields[previous].source.token == source.token) {
      static_assert(kFields[previous].width == kFields[I].width, "a shared token fits both");
      text = std::get<previous>(DecodedUser.values);
      return;
    }
    taken = kFields[previous].source.token;
  } else {
    WorkText.Clear();
    AppendByteRange(WorkText, area.first, area.last);
  }
  for (; taken + 1 < source.token; ++taken) SkipToken();
  NextTokenOfLength<kFields[I].width>(text);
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

// Field I of the table, decoded. One function per field, so that its source
// and width are constants where the primitives run.
template <std::size_t I>
void DecodeField() {
  constexpr FieldEntry entry = kFields[I];
  constexpr FieldSource source = entry.source;
  constexpr SourceKind kind = source.kind;
  DecodedValue<I>& value = std::get<I>(DecodedUser.values);
  const std::uint8_t byte = UserRecord[source.offset];
  if constexpr (kind == SourceKind::kToken) {
    TakeToken<I>(value);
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
    WriteBitPattern(value.template Overwrite<kBitPatternLength>(), source.offset);
  } else if constexpr (kind == SourceKind::kFlag) {
    value = (byte & source.mask) != 0;
  } else if constexpr (kind == SourceKind::kPackedBits) {
    value = static_cast<std::uint8_t>((byte >> source.shift) & source.mask);
  } else if constexpr (kind == SourceKind::kCounterByte) {
    // Within 8 bits, so 255 becomes 0.
    value = byte > kCounterAdjustAbove ? static_cast<std::uint8_t>(byte + 1) : byte;
  } else if constexpr (kind == SourceKind::kWord16) {
    value = Word16(source.offset);
  } else if constexpr (kind == SourceKind::kWord16MsbFirst) {
    value = Word16MsbFirst(source.offset);
  } else if constexpr (kind == SourceKind::kLong32) {
    value = Long32(source.offset);
  } else if constexpr (kind == SourceKind::kDate) {
    WriteDateText(value.template Overwrite<kDateTextLength>(), source.offset);
  } else {
    static_assert(kind == SourceKind::kTime, "every kind has its reader");
    WriteTimeText(value.template Overwrite<kTimeTextLength>(), source.offset);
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

// Field I of the table, from DecodedUser into its place in DbfRecord.
template <std::size_t I>
void EncodeField() {
  constexpr FieldEntry entry = kFields[I];
  constexpr std::size_t position = kFieldPositions[I];
  const DecodedValue<I>& value = std::get<I>(DecodedUser.values);
  if constexpr (entry.rule == FieldRule::kText) {
    // Every field but a token's is exactly as wide as its text.
    if constexpr (TextLengthOf(entry.source) == entry.width) {
      PutFullTextField<entry.width>(position, value);
    } else {
      PutTextField<entry.width>(position, value);
    }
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

// Every field in table order.
template <std::size_t... I>
void DecodeFields(std::index_sequence<I...>) {
  (DecodeField<I>(), ...);
}
template <std::size_t... I>
void EncodeFields(std::index_sequence<I...>) {
  (EncodeField<I>(), ...);
}

}  // namespace

void DecodeUserRecord() {
  AbortCheck();
  // Table order loads each text area once, before the fields that take its
  // tokens; no other source reads WorkText.
  DecodeFields(std::make_index_sequence<kFieldCount>());
}

void EncodeUserRecord() {
  AbortCheck();
  DbfRecord[kDeletionFlagPosition] = kRecordNotDeleted;
  EncodeFields(std::make_index_sequence<kFieldCount>());
  WriteDbfRecord();
  // Counted only once the write has returned, so the screen never shows a
  // record that is not on disk.
  ++RecordsWritten;
  ShowProgress();
}

}  // namespace tallyvane
