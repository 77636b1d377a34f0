// make_template: writes the blank dBase III table UL_BLANK.DBF that ships
// with Tallyvane, from the same field table the converter encodes with.
//
//   make_template OUTPUT.DBF      writes the 4,034-byte template
//   make_template --field-table   prints the field table as Markdown rows
//   make_template --man-field-table   prints it for the manual page
//
// The converter never reads the field descriptors; it accepts the template
// by its length and byte sum. So whatever this writes must be regenerated
// into data/UL_BLANK.DBF and ExpectedTemplateChecksum set to its sum; a unit
// test runs this tool and holds both to it.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "conversion/field_map.h"
#include "conversion/output_file.h"

namespace {

using tallyvane::FieldEntry;
using tallyvane::FieldRule;
using tallyvane::FieldSource;
using tallyvane::kFieldCount;
using tallyvane::kFields;
using tallyvane::SourceKind;

constexpr std::size_t kFileHeaderSize = 32;
constexpr std::size_t kDescriptorSize = 32;
constexpr std::size_t kTerminatorOffset = kFileHeaderSize + kFieldCount * kDescriptorSize;
static_assert(kTerminatorOffset + 1 == tallyvane::kTemplateHeaderSize,
              "file header, descriptors and terminator make the header");

// File header.
constexpr std::size_t kVersionOffset = 0;
constexpr std::uint8_t kDbase3Version = 0x03;  // dBase III without memo file
constexpr std::size_t kUpdateDateOffset = 1;   // year - 1900, month, day
constexpr std::uint8_t kUpdateDate[3] = {95, 3, 18};
constexpr std::size_t kRecordCountOffset = 4;    // 32-bit; 0 in a blank table
constexpr std::size_t kHeaderLengthOffset = 8;   // 16-bit, least significant first
constexpr std::size_t kRecordLengthOffset = 10;  // 16-bit, least significant first
constexpr std::size_t kLanguageDriverOffset = 29;
constexpr std::uint8_t kCodePage437 = 0x01;  // readers decode the texts as cp437
constexpr std::uint8_t kHeaderTerminator = 0x0D;

// Field descriptor.
constexpr std::size_t kNameLength = 11;  // at most 10 characters, NUL-padded
constexpr std::size_t kMaxNameChars = 10;
static_assert(kMaxNameChars < kNameLength, "a name keeps a NUL behind it");
constexpr std::size_t kTypeOffset = 11;
constexpr std::size_t kWidthOffset = 16;
constexpr std::size_t kDecimalsOffset = 17;

using TemplateImage = std::array<std::uint8_t, tallyvane::kTemplateFileSize>;

// Dates are C(8), not D: the user log never validates them, and a never-set
// group (19000000) as a dBase date stops or misleads most of today's readers.
char TypeLetter(FieldRule rule) {
  switch (rule) {
    case FieldRule::kNumber:
      return 'N';
    case FieldRule::kLogical:
      return 'L';
    case FieldRule::kText:
    case FieldRule::kRaw:
      break;
  }
  return 'C';
}

// The user record names none of its fields, so each name says where its
// value comes from: a kind, the byte offset and, where needed, the token
// number or the mask.
std::string BaseName(const FieldSource& s) {
  char name[32];
  switch (s.kind) {
    case SourceKind::kToken:
      std::snprintf(name, sizeof name, "TXT%03u_%u", s.offset, s.token);
      break;
    case SourceKind::kChars:
      std::snprintf(name, sizeof name, "CHR%03u", s.offset);
      break;
    case SourceKind::kUnsignedByte:
      std::snprintf(name, sizeof name, "NUM%03u", s.offset);
      break;
    case SourceKind::kBitPattern:
      std::snprintf(name, sizeof name, "BIT%03u", s.offset);
      break;
    case SourceKind::kFlag:
      std::snprintf(name, sizeof name, "FLG%03u_%02X", s.offset, s.mask);
      break;
    case SourceKind::kPackedBits:  // the mask where the bits lie in the byte
      std::snprintf(name, sizeof name, "PKD%03u_%02X", s.offset,
                    static_cast<unsigned>((s.mask << s.shift) & 0xFF));
      break;
    case SourceKind::kCounterByte:
      std::snprintf(name, sizeof name, "CNT%03u", s.offset);
      break;
    case SourceKind::kWord16:
      std::snprintf(name, sizeof name, "W%03u", s.offset);
      break;
    case SourceKind::kWord16MsbFirst:
      std::snprintf(name, sizeof name, "WBE%03u", s.offset);
      break;
    case SourceKind::kLong32:
      std::snprintf(name, sizeof name, "L%03u", s.offset);
      break;
    case SourceKind::kDate:
      std::snprintf(name, sizeof name, "DAT%03u", s.offset);
      break;
    case SourceKind::kTime:
      std::snprintf(name, sizeof name, "TIM%03u", s.offset);
      break;
    case SourceKind::kRawByte:
      std::snprintf(name, sizeof name, "RAW%03u", s.offset);
      break;
  }
  return name;
}

// Field 2 repeats field 1's source; a repeat gets B, then C, ... behind it.
std::array<std::string, kFieldCount> FieldNames() {
  std::array<std::string, kFieldCount> names;
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    const std::string base = BaseName(kFields[i].source);
    int repeats = 0;
    for (std::size_t j = 0; j < i; ++j) {
      if (BaseName(kFields[j].source) == base) ++repeats;
    }
    names[i] = repeats == 0 ? base : base + static_cast<char>('A' + repeats);
  }
  return names;
}

void PutWord(TemplateImage& image, std::size_t offset, std::size_t value) {
  image[offset] = static_cast<std::uint8_t>(value & 0xFF);
  image[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

TemplateImage BuildTemplate() {
  TemplateImage image = {};
  image[kVersionOffset] = kDbase3Version;
  std::memcpy(&image[kUpdateDateOffset], kUpdateDate, sizeof kUpdateDate);
  static_assert(kRecordCountOffset + 4 <= kHeaderLengthOffset, "count left at 0");
  PutWord(image, kHeaderLengthOffset, tallyvane::kTemplateHeaderSize);
  PutWord(image, kRecordLengthOffset, tallyvane::kDbfRecordSize);
  image[kLanguageDriverOffset] = kCodePage437;

  const auto names = FieldNames();
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    std::uint8_t* descriptor = &image[kFileHeaderSize + i * kDescriptorSize];
    std::memcpy(descriptor, names[i].data(), names[i].size());
    descriptor[kTypeOffset] = static_cast<std::uint8_t>(TypeLetter(kFields[i].rule));
    descriptor[kWidthOffset] = kFields[i].width;
    descriptor[kDecimalsOffset] = 0;
  }
  image[kTerminatorOffset] = kHeaderTerminator;
  // What an empty dBase III table ends with; the converter never reads it.
  image[tallyvane::kTemplateHeaderSize] = tallyvane::kEndOfFileByte;
  return image;
}

std::string SourceBytes(const FieldEntry& entry) {
  const FieldSource& s = entry.source;
  const unsigned o = s.offset;
  char text[96];
  switch (s.kind) {
    case SourceKind::kToken:
      std::snprintf(text, sizeof text, "%d-%d, text token %u", s.pieces[0].first, s.pieces[0].last,
                    s.token);
      return text;
    case SourceKind::kChars: {
      std::string joined;
      for (std::size_t p = 0; p < s.piece_count; ++p) {
        if (p > 0) joined += ", ";
        if (s.pieces[p].first == s.pieces[p].last) {
          std::snprintf(text, sizeof text, "%d", s.pieces[p].first);
        } else {
          std::snprintf(text, sizeof text, "%d-%d", s.pieces[p].first, s.pieces[p].last);
        }
        joined += text;
      }
      return joined + ", as they are";
    }
    case SourceKind::kUnsignedByte:
      std::snprintf(text, sizeof text, "%u", o);
      break;
    case SourceKind::kBitPattern:
      std::snprintf(text, sizeof text, "%u, bits 7 to 0 as X or .", o);
      break;
    case SourceKind::kFlag:
      std::snprintf(text, sizeof text, "%u AND %02Xh", o, s.mask);
      break;
    case SourceKind::kPackedBits:
      if (s.shift == 0) {
        std::snprintf(text, sizeof text, "%u AND %02Xh", o, s.mask);
      } else {
        std::snprintf(text, sizeof text, "%u shifted right %u, AND %02Xh", o, s.shift, s.mask);
      }
      break;
    case SourceKind::kCounterByte:
      std::snprintf(text, sizeof text, "%u, plus 1 when above 9", o);
      break;
    case SourceKind::kWord16:
      std::snprintf(text, sizeof text, "%u-%u", o, o + 1);
      break;
    case SourceKind::kWord16MsbFirst:
      std::snprintf(text, sizeof text, "%u-%u, most significant first", o, o + 1);
      break;
    case SourceKind::kLong32:
      std::snprintf(text, sizeof text, "%u-%u, signed", o, o + 3);
      break;
    case SourceKind::kDate:
      std::snprintf(text, sizeof text, "%u-%u: month, day, year", o, o + 2);
      break;
    case SourceKind::kTime:
      std::snprintf(text, sizeof text, "%u-%u: hour, minute", o, o + 1);
      break;
    case SourceKind::kRawByte:
      std::snprintf(text, sizeof text, "%u, as it is", o);
      break;
  }
  return text;
}

void PrintFieldTable() {
  const auto names = FieldNames();
  std::printf("| Field | Name | Type | Width | Source bytes |\n");
  std::printf("|---:|---|:-:|---:|---|\n");
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    std::printf("| %u | %s | %c | %u | %s |\n", kFields[i].number, names[i].c_str(),
                TypeLetter(kFields[i].rule), kFields[i].width, SourceBytes(kFields[i]).c_str());
  }
}

// For doc/tallyvane.1: an example block, so that man, groff and mandoc show
// it as it is without a table preprocessor. A hyphen is written \- so that
// every formatter prints it as the ASCII one.
std::string ManText(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '-') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

void PrintManFieldTable() {
  const auto names = FieldNames();
  std::printf(".\\\" The field table, as make_template --man-field-table prints it\n");
  std::printf(".EX\n");
  std::printf("Field Name       Type Width  Source bytes\n");
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    std::printf("%5u %-10s  %c  %5u  %s\n", kFields[i].number, names[i].c_str(),
                TypeLetter(kFields[i].rule), kFields[i].width,
                ManText(SourceBytes(kFields[i])).c_str());
  }
  std::printf(".EE\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_template OUTPUT.DBF | --field-table | --man-field-table\n");
    return 2;
  }
  if (std::strcmp(argv[1], "--field-table") == 0) {
    PrintFieldTable();
    return 0;
  }
  if (std::strcmp(argv[1], "--man-field-table") == 0) {
    PrintManFieldTable();
    return 0;
  }
  for (const auto& name : FieldNames()) {
    if (name.size() > kMaxNameChars) {
      std::fprintf(stderr, "make_template: field name %s is too long\n", name.c_str());
      return 1;
    }
  }
  const TemplateImage image = BuildTemplate();
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(image.data(), 1, image.size(), out) == image.size();
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
