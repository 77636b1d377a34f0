/*
 * Checks the shipped template against its generator and the field table, then runs the header copy
 * on real files in a scratch directory. The copy takes its input from globals (TemplateName,
 * OutputName, UserCount) and adds to TemplateChecksum, so a test sets these before it calls
 * CopyTemplateHeader. That call leaves OutputFile open; the test closes it before it reads the
 * finished table. Files are written under dir_ but named to the code by bare name, which works
 * only while the scratch directory is the current one.
 */
#include "conversion/output_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "conversion/dbf_layout.h"
#include "conversion/field_map.h"
#include "file_contents.h"
#include "platform/platform.h"
#include "scratch_directory.h"
#include "status/run_state.h"

namespace tallyvane {
namespace {

namespace fs = std::filesystem;

const fs::path kShippedTemplate = fs::path(TALLYVANE_SOURCE_DIR) / "data" / "UL_BLANK.DBF";

using test_support::ReadAll;
using test_support::WriteAll;

// The cast keeps a byte such as FFh at 255; as a plain char it would be -1 where char is signed.
std::uint8_t At(const std::string& bytes, std::size_t i) {
  return static_cast<std::uint8_t>(bytes[i]);
}

// Low byte first: the bytes C1h 0Fh give 193 + 15 x 256 = 4033.
unsigned Word(const std::string& bytes, std::size_t i) {
  return At(bytes, i) | At(bytes, i + 1) << 8;
}

// googletest builds a new fixture object for each test. dir_ refers into scratch_, so scratch_ has
// to stay declared, and thus constructed, before it.
class ScratchDir : public ::testing::Test {
 protected:
  test_support::ScratchDirectory scratch_{"output_file"};
  const fs::path& dir_ = scratch_.path();
};

using Template = ScratchDir;

TEST_F(Template, GeneratorRebuildsTheShippedFileAndItsChecksum) {
  const std::string command =
      std::string(TALLYVANE_MAKE_TEMPLATE) + " " + (dir_ / "T.DBF").string();
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string generated = ReadAll(dir_ / "T.DBF");
  const std::string shipped = ReadAll(kShippedTemplate);
  ASSERT_EQ(shipped.size(), static_cast<std::size_t>(kTemplateFileSize));
  EXPECT_TRUE(generated == shipped) << "data/UL_BLANK.DBF is out of date: regenerate it";

  // The same 16-bit sum that the copy keeps in TemplateChecksum, wrapping at 65536. It covers the
  // 4,033 header bytes and leaves out the end-of-file byte behind them.
  std::uint16_t sum = 0;
  for (std::size_t i = 0; i < kTemplateHeaderSize; ++i) {
    sum = static_cast<std::uint16_t>(sum + At(shipped, i));
  }
  EXPECT_EQ(ExpectedTemplateChecksum, sum);
}

// The field tables of doc/table.md and the manual page are what users read the
// table by: each must be the generator's, row for row.
TEST_F(Template, TableDocumentAndManualPageListTheGeneratorsFieldTable) {
  const struct {
    const char* document;
    const char* option;
  } kTables[] = {{"doc/table.md", "--field-table"}, {"doc/tallyvane.1", "--man-field-table"}};
  for (const auto& table : kTables) {
    SCOPED_TRACE(table.document);
    const fs::path printed = dir_ / "table.txt";
    const std::string command =
        std::string(TALLYVANE_MAKE_TEMPLATE) + " " + table.option + " > " + printed.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string generated = ReadAll(printed);
    const std::string document = ReadAll(fs::path(TALLYVANE_SOURCE_DIR) / table.document);
    // The first printed line finds the table in the document. From there as many bytes are
    // compared as the generator printed, so the text before and after the table is free to change.
    const std::size_t begins = document.find(generated.substr(0, generated.find('\n')));
    ASSERT_NE(begins, std::string::npos) << table.document << " has no field table";
    EXPECT_EQ(document.substr(begins, generated.size()), generated)
        << table.document << "'s field table is out of date: paste make_template " << table.option;
  }
}

TEST(TemplateHeader, DescribesTheFieldTable) {
  const std::string t = ReadAll(kShippedTemplate);
  ASSERT_EQ(t.size(), static_cast<std::size_t>(kTemplateFileSize));
  EXPECT_EQ(At(t, kVersionOffset), 0x03);  // dBase III
  EXPECT_EQ(At(t, kUpdateDateOffset), 95);
  EXPECT_EQ(At(t, kUpdateDateOffset + 1), 3);
  EXPECT_EQ(At(t, kUpdateDateOffset + 2), 18);
  EXPECT_EQ(t.substr(kRecordCountOffset, kRecordCountBytes), std::string(4, '\0'));  // no records
  EXPECT_EQ(Word(t, kHeaderLengthOffset), 4033u);
  EXPECT_EQ(Word(t, kRecordLengthOffset), 838u);
  // Starts behind the two bytes of the record length and runs to the first field descriptor.
  for (std::size_t i = kRecordLengthOffset + 2; i < kDbfFileHeaderSize; ++i) {
    EXPECT_EQ(At(t, i), i == kLanguageDriverOffset ? 0x01 : 0x00) << "reserved byte " << i;
  }
  EXPECT_EQ(At(t, kHeaderTerminatorOffset), 0x0D);
  EXPECT_EQ(At(t, kTemplateHeaderSize), 0x1A);

  std::set<std::string> names;
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    const FieldEntry& f = kFields[i];
    SCOPED_TRACE("field " + std::to_string(f.number));
    const std::string d = t.substr(kDbfFileHeaderSize + kDbfDescriptorSize * i, kDbfDescriptorSize);
    // Without a NUL, find gives npos and the name becomes the whole descriptor, which the length
    // check below then reports.
    const std::string name = d.substr(0, d.find('\0'));
    ASSERT_FALSE(name.empty());
    EXPECT_LE(name.size(), 10u);
    EXPECT_TRUE(name[0] >= 'A' && name[0] <= 'Z') << name;
    for (char c : name) {
      EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') << name;
    }
    // The name is filled up with NULs to its full length, so no stray bytes may follow the first
    // NUL.
    EXPECT_EQ(d.substr(name.size(), kDescriptorNameLength - name.size()),
              std::string(kDescriptorNameLength - name.size(), '\0'));
    EXPECT_TRUE(names.insert(name).second) << "name " << name << " used twice";

    // Rules other than Number and Logical all make a character field.
    const char expected_type = f.rule == FieldRule::kNumber    ? 'N'
                               : f.rule == FieldRule::kLogical ? 'L'
                                                               : 'C';
    EXPECT_EQ(d[kDescriptorTypeOffset], expected_type);
    EXPECT_EQ(d.substr(kDescriptorTypeOffset + 1, 4), std::string(4, '\0'));
    EXPECT_EQ(At(d, kDescriptorWidthOffset), f.width);
    EXPECT_EQ(At(d, kDescriptorDecimalsOffset), 0);  // no decimals
    EXPECT_EQ(d.substr(kDescriptorDecimalsOffset + 1), std::string(14, '\0'));
  }
  // The dates are characters: a never-set date would stop a dBase-date reader.
  for (int date_field : {26, 28, 30, 32, 34, 36, 38, 40, 42, 44, 76, 125}) {
    // Field numbers count from 1 and descriptors from 0, so field 26 is found 25 descriptors
    // behind the file header.
    const std::string d =
        t.substr(kDbfFileHeaderSize + kDbfDescriptorSize * (date_field - 1), kDbfDescriptorSize);
    EXPECT_EQ(d[kDescriptorTypeOffset], 'C') << "field " << date_field;
    EXPECT_EQ(At(d, kDescriptorWidthOffset), 8) << "field " << date_field;
  }
}

using CopyHeader = ScratchDir;

TEST_F(CopyHeader, CopiesTheHeaderWithTheRecordCountAndEndsWithTheEofByte) {
  const std::string shipped = ReadAll(kShippedTemplate);
  WriteAll(dir_ / "UL_BLANK.DBF", shipped);
  TemplateName = "UL_BLANK.DBF";
  OutputName = "USERLOG.DBF";
  // The copy adds to this sum without clearing it, so a value left by an earlier copy would make
  // the comparison at its end fail.
  TemplateChecksum = 0;
  // 300 is 1 x 256 + 44, hence the bytes 2C 01 00 00 expected below. It needs two bytes, so a
  // wrong byte order would show.
  UserCount = 300;
  CopyTemplateHeader();
  // Each chunk is summed before the record count is put in, so a count of 300 does not disturb the
  // sum.
  EXPECT_EQ(TemplateChecksum, ExpectedTemplateChecksum);
  WriteEndOfFile();
  platform::Close(OutputFile);
  ASSERT_EQ(platform::TakeFileResult(), 0);

  const std::string out = ReadAll(dir_ / "USERLOG.DBF");
  ASSERT_EQ(out.size(), static_cast<std::size_t>(kTemplateFileSize));
  EXPECT_EQ(out.substr(kRecordCountOffset, kRecordCountBytes), std::string("\x2C\x01\x00\x00", 4));
  EXPECT_TRUE(out.substr(0, kRecordCountOffset) == shipped.substr(0, kRecordCountOffset));
  constexpr std::size_t kBehindCount = kRecordCountOffset + kRecordCountBytes;
  EXPECT_TRUE(out.substr(kBehindCount, kTemplateHeaderSize - kBehindCount) ==
              shipped.substr(kBehindCount, kTemplateHeaderSize - kBehindCount));
  EXPECT_EQ(At(out, kTemplateHeaderSize), kEndOfFileByte);
  // The template is closed again: closing it once more is refused.
  platform::Close(TemplateFile);
  EXPECT_EQ(platform::TakeFileResult(), platform::kResultNotOpen);
}

TEST_F(CopyHeader, RecordCountIsLittleEndian) {
  // The last two counts do not fit a signed 32-bit integer: the header's four bytes are unsigned,
  // up to 4294967295.
  const struct {
    std::int64_t count;
    const char* bytes;
  } cases[] = {{0, "\x00\x00\x00\x00"},          {1, "\x01\x00\x00\x00"},
               {0x01020304, "\x04\x03\x02\x01"}, {2147483647, "\xFF\xFF\xFF\x7F"},
               {2147483648, "\x00\x00\x00\x80"}, {4294967295, "\xFF\xFF\xFF\xFF"}};
  WriteAll(dir_ / "UL_BLANK.DBF", ReadAll(kShippedTemplate));
  TemplateName = "UL_BLANK.DBF";
  OutputName = "USERLOG.DBF";
  for (const auto& c : cases) {
    TemplateChecksum = 0;
    UserCount = c.count;
    CopyTemplateHeader();
    platform::Close(OutputFile);
    ASSERT_EQ(platform::TakeFileResult(), 0);
    // The length is given because the expected bytes contain NULs, at which a plain C string would
    // end.
    EXPECT_EQ(ReadAll(dir_ / "USERLOG.DBF").substr(kRecordCountOffset, kRecordCountBytes),
              std::string(c.bytes, 4))
        << "count " << c.count;
  }
}

// A user log that grew while it was read: the header is put right at the
// end, in place, and only when the count differs.
TEST_F(CopyHeader, RecordCountIsCorrectedToTheRecordsWritten) {
  // Equal counts return without a write. In the last case 4294967296 cut to 32 bits would be 0, so
  // the count is held at the largest value instead.
  const struct {
    std::int64_t users, written;
    const char* bytes;
  } cases[] = {
      {3, 3, "\x03\x00\x00\x00"},
      {3, 5, "\x05\x00\x00\x00"},
      {0, 300, "\x2C\x01\x00\x00"},
      {4294967295, 4294967296, "\xFF\xFF\xFF\xFF"},  // the most the header states
  };
  WriteAll(dir_ / "UL_BLANK.DBF", ReadAll(kShippedTemplate));
  TemplateName = "UL_BLANK.DBF";
  OutputName = "USERLOG.DBF";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.users) + " users, " + std::to_string(c.written) + " written");
    TemplateChecksum = 0;
    UserCount = c.users;
    CopyTemplateHeader();
    // Read while OutputFile is still open, so the comparison below relies on written bytes
    // reaching the file without a close.
    const std::string header = ReadAll(dir_ / "USERLOG.DBF");
    WriteEndOfFile();
    RecordsWritten = c.written;
    CorrectRecordCount();
    WriteEndOfFile();  // goes on at the end, not behind the count
    platform::Close(OutputFile);
    ASSERT_EQ(platform::TakeFileResult(), 0);
    const std::string out = ReadAll(dir_ / "USERLOG.DBF");
    // The header and the two end-of-file bytes: the correction itself must not lengthen the file.
    ASSERT_EQ(out.size(), kTemplateHeaderSize + 2);
    EXPECT_EQ(out.substr(kRecordCountOffset, kRecordCountBytes), std::string(c.bytes, 4));
    EXPECT_TRUE(out.substr(0, kRecordCountOffset) == header.substr(0, kRecordCountOffset));
    constexpr std::size_t kBehindCount = kRecordCountOffset + kRecordCountBytes;
    EXPECT_TRUE(out.substr(kBehindCount, kTemplateHeaderSize - kBehindCount) ==
                header.substr(kBehindCount));
    EXPECT_EQ(out.substr(kTemplateHeaderSize), "\x1A\x1A");
  }
  // A global that would otherwise carry the last case's count into later tests of the same
  // process.
  RecordsWritten = 0;
}

// The stops end the process, so each runs in a child of the test.
using CopyHeaderDeathTest = ScratchDir;

TEST_F(CopyHeaderDeathTest, WrongLengthStopsBeforeTheOutputIsTouched) {
  const std::string shipped = ReadAll(kShippedTemplate);
  const std::string old_output = "an older table";
  // An empty file, and one byte less and one more than the 4,034 accepted. The last two keep the
  // whole header intact, so only the length check can turn them away.
  for (std::size_t size : {std::size_t{0}, kTemplateHeaderSize, kTemplateHeaderSize + 2}) {
    SCOPED_TRACE("template of " + std::to_string(size) + " bytes");
    std::string bytes = shipped;
    bytes.resize(size, '\x1A');
    WriteAll(dir_ / "UL_BLANK.DBF", bytes);
    WriteAll(dir_ / "USERLOG.DBF", old_output);
    TemplateName = "UL_BLANK.DBF";
    OutputName = "USERLOG.DBF";
    // The child's changes to files outlive it, so the parent can look at the table afterwards. The
    // empty pattern accepts whatever is written to stderr.
    EXPECT_EXIT(CopyTemplateHeader(), ::testing::ExitedWithCode(2), "");
    EXPECT_EQ(ReadAll(dir_ / "USERLOG.DBF"), old_output);
  }
}

TEST_F(CopyHeaderDeathTest, ChangedHeaderByteStopsAfterTheWholeHeaderIsWritten) {
  std::string bytes = ReadAll(kShippedTemplate);
  // Flipping the lowest bit moves the sum by exactly 1, up or down, so it cannot match by chance.
  // The length stays right, which lets the run get as far as the checksum.
  bytes[4000] = static_cast<char>(bytes[4000] ^ 0x01);
  WriteAll(dir_ / "UL_BLANK.DBF", bytes);
  TemplateName = "UL_BLANK.DBF";
  OutputName = "USERLOG.DBF";
  // The globals are set inside the statement, so they change in the child only.
  EXPECT_EXIT(
      {
        TemplateChecksum = 0;
        UserCount = 0;
        CopyTemplateHeader();
      },
      ::testing::ExitedWithCode(2), "");
  const std::string out = ReadAll(dir_ / "USERLOG.DBF");
  // The checksum is compared after the last chunk, so the full header is already written, but no
  // end-of-file byte follows it.
  EXPECT_EQ(out.size(), kTemplateHeaderSize);
  // The whole header can be compared, count included, because a UserCount of 0 writes the same
  // four zero bytes the template holds.
  EXPECT_TRUE(out == bytes.substr(0, kTemplateHeaderSize));
}

TEST_F(CopyHeader, ChangedLastByteIsNotDetected) {
  std::string bytes = ReadAll(kShippedTemplate);
  // This byte lies just behind the last chunk: it counts towards the length but is neither read,
  // summed nor copied.
  bytes[kTemplateHeaderSize] = 'Z';
  WriteAll(dir_ / "UL_BLANK.DBF", bytes);
  TemplateName = "UL_BLANK.DBF";
  OutputName = "USERLOG.DBF";
  TemplateChecksum = 0;
  UserCount = 0;
  CopyTemplateHeader();  // returns: accepted
  platform::Close(OutputFile);
  ASSERT_EQ(platform::TakeFileResult(), 0);
  // The output stops at the header, since the end-of-file byte comes from WriteEndOfFile, which is
  // not called here.
  EXPECT_EQ(ReadAll(dir_ / "USERLOG.DBF").size(), kTemplateHeaderSize);
}

}  // namespace
}  // namespace tallyvane
