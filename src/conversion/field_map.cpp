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

// Which text area WorkText holds, how many tokens were taken from it and
// where the last one went, so that consecutive fields of one area share a
// single load and fields naming the same token (1 and 2) share its value.
struct TokenCursor {
  std::int16_t area_first = -1;
  std::int16_t area_last = -1;
  std::uint8_t taken = 0;
  const TokenText* last = nullptr;
};

void TakeToken(TokenCursor& cursor, const FieldSource& source, TokenText& value) {
  const ByteRange& area = source.pieces[0];
  if (area.first != cursor.area_first || area.last != cursor.area_last ||
      source.token < cursor.taken) {
    WorkText.Clear();
    AppendByteRange(WorkText, area.first, area.last);
    cursor.area_first = area.first;
    cursor.area_last = area.last;
    cursor.taken = 0;
    cursor.last = nullptr;
  }
  if (source.token == cursor.taken && cursor.last != nullptr) {
    value = *cursor.last;
    return;
  }
  while (cursor.taken < source.token) {
    value = NextToken();
    ++cursor.taken;
  }
  cursor.last = &value;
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

// Field I of the table, decoded. One function per field, so that its source
// and width are constants where the primitives run.
template <std::size_t I>
void DecodeField(TokenCursor& cursor) {
  constexpr FieldEntry entry = kFields[I];
  constexpr FieldSource source = entry.source;
  FieldValue& value = DecodedUser.values[I];
  const std::uint8_t byte = UserRecord[source.offset];
  switch (source.kind) {
    case SourceKind::kToken:
      TakeToken(cursor, source, value.text);
      break;
    case SourceKind::kChars:
      value.text.Clear();
      for (std::size_t i = 0; i < source.piece_count; ++i) {
        AppendByteRange(value.text, source.pieces[i].first, source.pieces[i].last);
      }
      break;
    case SourceKind::kUnsignedByte:
      value.number = byte;
      break;
    case SourceKind::kBitPattern:
      value.text = BitPattern(source.offset);
      break;
    case SourceKind::kFlag:
      value.flag = (byte & source.mask) != 0;
      break;
    case SourceKind::kPackedBits:
      value.number = (byte >> source.shift) & source.mask;
      break;
    case SourceKind::kCounterByte:
      // Within 8 bits, so 255 becomes 0.
      value.number = byte > kCounterAdjustAbove ? static_cast<std::uint8_t>(byte + 1) : byte;
      break;
    case SourceKind::kWord16:
      value.number = Word16(source.offset);
      break;
    case SourceKind::kWord16MsbFirst:
      value.number = Word16MsbFirst(source.offset);
      break;
    case SourceKind::kLong32:
      value.number = Long32(source.offset);
      break;
    case SourceKind::kDate:
      value.text = DateText(source.offset);
      break;
    case SourceKind::kTime:
      value.text = TimeText(source.offset);
      break;
    case SourceKind::kRawByte:
      value.byte = byte;
      break;
  }
  // A token or a raw range may be longer than its field; a date, a time or
  // a bit picture never is, as the table's widths are checked here.
  if constexpr (source.kind == SourceKind::kToken || source.kind == SourceKind::kChars) {
    value.text.KeepFront(entry.width);
  } else {
    static_assert(FixedTextLength(source.kind) <= entry.width, "the text fits its field");
  }
}

// True for the sources whose value is one byte, 0 to 255.
constexpr bool IsByteValue(SourceKind kind) {
  return kind == SourceKind::kUnsignedByte || kind == SourceKind::kPackedBits ||
         kind == SourceKind::kCounterByte;
}

// Field I of the table, from DecodedUser into its place in DbfRecord.
template <std::size_t I>
void EncodeField() {
  constexpr FieldEntry entry = kFields[I];
  constexpr std::size_t position = kFieldPositions[I];
  const FieldValue& value = DecodedUser.values[I];
  switch (entry.rule) {
    case FieldRule::kText:
      PutTextField(position, entry.width, value.text);
      break;
    case FieldRule::kNumber:
      if constexpr (IsByteValue(entry.source.kind)) {
        PutByteNumberField<entry.width>(position, static_cast<std::uint8_t>(value.number));
      } else {
        PutNumberFieldOfWidth<entry.width>(position, value.number);
      }
      break;
    case FieldRule::kLogical:
      PutLogicalField(position, value.flag);
      break;
    case FieldRule::kRaw:
      PutRawField(position, value.byte);
      break;
  }
}

// Every field in table order.
template <std::size_t... I>
void DecodeFields(TokenCursor& cursor, std::index_sequence<I...>) {
  (DecodeField<I>(cursor), ...);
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
  TokenCursor cursor;
  DecodeFields(cursor, std::make_index_sequence<kFieldCount>());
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
