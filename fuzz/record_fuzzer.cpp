// Any 512 bytes as a user record, through DecodeUserRecord and
// EncodeUserRecord into DbfRecord. The record is then read as a dBase reader
// reads it: by the field descriptors of the shipped data/UL_BLANK.DBF, not by
// the code's own field table, so the two are checked against each other.
//
// For every input: 838 bytes with the deletion flag a blank; the fields laid
// end to end as the descriptors say; every N field blanks then digits, with
// at most one leading minus, exactly its width; every L field T or F. Where a
// field's name says where its value comes from (see doc/table.md's field
// table), the value is checked against the user record's bytes too: FLG a
// bit, BIT a bit picture, NUM a byte's decimal, DAT and TIM two-digit groups,
// TXT a token (no NUL), RAW and CHR the first byte copied.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "conversion/field_map.h"
#include "platform/platform.h"
#include "status/run_state.h"

namespace {

constexpr std::size_t kHeaderPrefixSize = 32;
constexpr std::size_t kDescriptorSize = 32;
constexpr std::uint8_t kDescriptorsEnd = 0x0D;
constexpr std::size_t kRecordLengthOffset = 10;

struct Descriptor {
  std::string name;
  char type;
  int width;
  int decimals;
};

std::vector<Descriptor> descriptors;

[[noreturn]] void Fail(const char* what, const Descriptor* field = nullptr) {
  std::fprintf(stderr, "record fuzzer: %s%s%s\n", what, field ? " in field " : "",
               field ? field->name.c_str() : "");
  std::abort();
}

std::vector<std::uint8_t> ReadShippedTemplate() {
  const std::string path = std::string(TALLYVANE_SOURCE_DIR) + "/data/UL_BLANK.DBF";
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) Fail("cannot open data/UL_BLANK.DBF");
  std::vector<std::uint8_t> bytes;
  int c;
  while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<std::uint8_t>(c));
  std::fclose(file);
  return bytes;
}

void ReadDescriptors() {
  const std::vector<std::uint8_t> header = ReadShippedTemplate();
  const std::size_t record_length =
      header.at(kRecordLengthOffset) | header.at(kRecordLengthOffset + 1) << 8;
  if (record_length != tallyvane::kDbfRecordSize) Fail("the template's record length is not 838");
  std::size_t total = 1;  // the deletion flag
  for (std::size_t at = kHeaderPrefixSize; header.at(at) != kDescriptorsEnd;
       at += kDescriptorSize) {
    Descriptor d;
    for (std::size_t i = 0; i < 11 && header.at(at + i) != 0; ++i) d.name += char(header[at + i]);
    d.type = static_cast<char>(header.at(at + 11));
    d.width = header.at(at + 16);
    d.decimals = header.at(at + 17);
    total += d.width;
    descriptors.push_back(d);
  }
  if (descriptors.size() != tallyvane::kFieldCount) Fail("the template has not 125 fields");
  if (total != record_length) Fail("the descriptors' widths do not add up to the record length");
}

// The three digits after the kind, e.g. 62 for "FLG062_01".
int OffsetIn(const std::string& name) { return std::atoi(name.substr(3, 3).c_str()); }

std::string Decimal(unsigned value) { return std::to_string(value); }

// As a number too wide for its field is stored: right-aligned, or its
// leading digits.
std::string Fitted(const std::string& digits, int width) {
  if (static_cast<int>(digits.size()) >= width) return digits.substr(0, width);
  return std::string(width - digits.size(), ' ') + digits;
}

std::string TwoDigits(std::uint8_t value) {
  std::string text = Decimal(value);
  if (text.size() < 2) text = "0" + text;
  return text.substr(0, 2);
}

void CheckNumber(const Descriptor& d, const std::string& text) {
  if (d.decimals != 0) Fail("an N field with decimals", &d);
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && text[i] == '-') ++i;
  const std::size_t first_digit = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i != text.size() || first_digit == text.size()) Fail("an N field that is not a number", &d);
}

void CheckFromName(const Descriptor& d, const std::string& text, const std::uint8_t* user) {
  const std::string kind = d.name.substr(0, 3);
  const int offset = OffsetIn(d.name);
  if (kind == "FLG") {
    const unsigned mask = std::strtoul(d.name.substr(7).c_str(), nullptr, 16);
    if (text != ((user[offset] & mask) ? "T" : "F")) Fail("a flag that is not its bit", &d);
  } else if (kind == "BIT") {
    std::string picture;
    for (int bit = 7; bit >= 0; --bit) picture += (user[offset] >> bit & 1) ? 'X' : '.';
    if (text != picture) Fail("a bit picture that is not its byte", &d);
  } else if (kind == "NUM") {
    if (text != Fitted(Decimal(user[offset]), d.width)) Fail("a byte's number is wrong", &d);
  } else if (kind == "DAT") {
    const std::string date =
        "19" + TwoDigits(user[offset + 2]) + TwoDigits(user[offset]) + TwoDigits(user[offset + 1]);
    if (text != date) Fail("a date that is not its group", &d);
  } else if (kind == "TIM") {
    if (text != TwoDigits(user[offset]) + TwoDigits(user[offset + 1])) {
      Fail("a time that is not its group", &d);
    }
  } else if (kind == "TXT") {
    // A token ends at the first NUL, so a NUL here is a field run past it.
    if (text.find('\0') != std::string::npos) Fail("a text field holds a NUL", &d);
  } else if (kind == "RAW" || kind == "CHR") {
    if (static_cast<std::uint8_t>(text[0]) != user[offset]) Fail("a copied byte differs", &d);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ReadDescriptors();
  // EncodeUserRecord writes each record to the output: let it go nowhere.
  // The output is opened by bare name, in a scratch folder made current
  // just for that; the corpus folders are named from the one before.
  char here[4096];
  char scratch[] = "/tmp/tallyvane-fuzz-record.XXXXXX";
  if (getcwd(here, sizeof here) == nullptr || mkdtemp(scratch) == nullptr || chdir(scratch) != 0) {
    Fail("no scratch folder");
  }
  if (symlink("/dev/null", "USERLOG.DBF") != 0) Fail("no output link");
  tallyvane::OutputName = "USERLOG.DBF";
  platform::CreateOrTruncate(tallyvane::OutputFile, "USERLOG.DBF", 1);
  if (platform::TakeFileResult() != 0) Fail("cannot open the output");
  unlink("USERLOG.DBF");
  if (chdir(here) != 0) Fail("cannot go back");
  rmdir(scratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tallyvane;
  std::memset(UserRecord, 0, sizeof UserRecord);
  std::memcpy(UserRecord, data, size < kUserRecordSize ? size : kUserRecordSize);
  // The fill pattern shows any byte the encoder leaves unwritten.
  std::memset(DbfRecord, 0xA5, sizeof DbfRecord);
  RecordsWritten = 0;
  DecodeUserRecord();
  EncodeUserRecord();

  static_assert(sizeof DbfRecord == 838);
  if (DbfRecord[0] != ' ') Fail("the deletion flag is not a blank");
  std::size_t position = 1;
  for (const Descriptor& d : descriptors) {
    const std::string text(reinterpret_cast<const char*>(DbfRecord) + position, d.width);
    position += d.width;
    switch (d.type) {
      case 'N':
        CheckNumber(d, text);
        break;
      case 'L':
        if (text != "T" && text != "F") Fail("an L field that is not T or F", &d);
        break;
      case 'C':
        break;
      default:
        Fail("a field of a type the table does not use", &d);
    }
    CheckFromName(d, text, UserRecord);
  }
  if (position != kDbfRecordSize) Fail("the fields do not fill the record");
  return 0;
}
