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

#include "conversion/dbf_layout.h"
#include "conversion/field_map.h"
#include "status/run_state.h"

namespace {

using tallyvane::FieldEntry;
using tallyvane::FieldSource;
using tallyvane::kFieldCount;
using tallyvane::kFields;
using tallyvane::SourceDetail;
using tallyvane::SourceKindTraits;
using tallyvane::TraitsOf;

// The values of the file header.
constexpr std::uint8_t kDbase3Version = 0x03;  // dBase III without memo file
constexpr std::uint8_t kUpdateDate[3] = {95, 3, 18};
constexpr std::uint8_t kCodePage437 = 0x01;  // readers decode the texts as cp437

constexpr std::size_t kMaxNameChars = 10;
static_assert(kMaxNameChars < tallyvane::kDescriptorNameLength, "a name keeps a NUL behind it");

using TemplateImage = std::array<std::uint8_t, tallyvane::kTemplateFileSize>;

// The bits a mask source reads, where they lie in the byte.
unsigned MaskInPlace(const FieldSource& s) {
  return static_cast<unsigned>((s.mask << s.shift) & 0xFF);
}

// The user record names none of its fields, so each name says where its
// value comes from: a kind, the byte offset and, where needed, the token
// number or the mask.
std::string BaseName(const FieldSource& s) {
  const SourceKindTraits& traits = TraitsOf(s.kind);
  char name[32];
  switch (traits.detail) {
    case SourceDetail::kNone:
      std::snprintf(name, sizeof name, "%s%03u", traits.name_prefix, s.offset);
      break;
    case SourceDetail::kToken:
      std::snprintf(name, sizeof name, "%s%03u_%u", traits.name_prefix, s.offset, s.token);
      break;
    case SourceDetail::kMask:
      std::snprintf(name, sizeof name, "%s%03u_%02X", traits.name_prefix, s.offset, MaskInPlace(s));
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
  using namespace tallyvane;
  TemplateImage image = {};
  image[kVersionOffset] = kDbase3Version;
  std::memcpy(&image[kUpdateDateOffset], kUpdateDate, sizeof kUpdateDate);
  static_assert(kRecordCountOffset + kRecordCountBytes <= kHeaderLengthOffset, "count left at 0");
  PutWord(image, kHeaderLengthOffset, kTemplateHeaderSize);
  PutWord(image, kRecordLengthOffset, kDbfRecordSize);
  image[kLanguageDriverOffset] = kCodePage437;

  const auto names = FieldNames();
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    std::uint8_t* descriptor = &image[kDbfFileHeaderSize + i * kDbfDescriptorSize];
    std::memcpy(descriptor, names[i].data(), names[i].size());
    descriptor[kDescriptorTypeOffset] =
        static_cast<std::uint8_t>(TraitsOf(kFields[i].source.kind).type_letter);
    descriptor[kDescriptorWidthOffset] = kFields[i].width;
    descriptor[kDescriptorDecimalsOffset] = 0;
  }
  image[kHeaderTerminatorOffset] = kHeaderTerminator;
  // What an empty dBase III table ends with; the converter never reads it.
  image[kTemplateHeaderSize] = kEndOfFileByte;
  return image;
}

std::string Span(int first, int last) {
  char text[32];
  if (first == last) {
    std::snprintf(text, sizeof text, "%d", first);
  } else {
    std::snprintf(text, sizeof text, "%d-%d", first, last);
  }
  return text;
}

// The source bytes as doc/table.md's table gives them: the offsets, then how
// they are read.
std::string SourceBytes(const FieldEntry& entry) {
  const FieldSource& s = entry.source;
  const SourceKindTraits& traits = TraitsOf(s.kind);
  std::string text;
  if (traits.byte_count == 0) {
    for (std::size_t p = 0; p < s.piece_count; ++p) {
      if (p > 0) text += ", ";
      text += Span(s.pieces[p].first, s.pieces[p].last);
    }
  } else {
    text = Span(s.offset, s.offset + traits.byte_count - 1);
  }
  char detail[64] = "";
  switch (traits.detail) {
    case SourceDetail::kNone:
      break;
    case SourceDetail::kToken:
      std::snprintf(detail, sizeof detail, ", text token %u", s.token);
      break;
    case SourceDetail::kMask:
      if (s.shift == 0) {
        std::snprintf(detail, sizeof detail, " AND %02Xh", s.mask);
      } else {
        std::snprintf(detail, sizeof detail, " shifted right %u, AND %02Xh", s.shift, s.mask);
      }
      break;
  }
  return text + detail + traits.reading;
}

void PrintFieldTable() {
  const auto names = FieldNames();
  std::printf("| Field | Name | Type | Width | Source bytes |\n");
  std::printf("|---:|---|:-:|---:|---|\n");
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    std::printf("| %u | %s | %c | %u | %s |\n", kFields[i].number, names[i].c_str(),
                TraitsOf(kFields[i].source.kind).type_letter, kFields[i].width,
                SourceBytes(kFields[i]).c_str());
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
                TraitsOf(kFields[i].source.kind).type_letter, kFields[i].width,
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
