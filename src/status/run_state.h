// The run-wide records: the three file names, the run counters, the three
// open files and the two record buffers. They live for the whole process and
// are defined once, in run_state.cpp; nothing is allocated per record.
//
// The conversion writes them and status/ reads them (the screen shows the
// counters, FatalStop closes the files and words the template's checksum),
// so they sit here, the lower of the two layers, and every include runs
// downward.
#ifndef TALLYVANE_STATUS_RUN_STATE_H_
#define TALLYVANE_STATUS_RUN_STATE_H_

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "textui/bounded_text.h"

namespace tallyvane {

inline constexpr std::size_t kUserRecordSize = 512;  // one user of the user log
inline constexpr std::size_t kDbfRecordSize = 838;   // deletion flag + 125 fields
inline constexpr std::size_t kWorkTextLength = 240;

// The paths of the three files, set by InitRun and never changed: the bare
// names below without arguments, else as the command line gives them or
// composed from it. A message on the screen names a file by the last
// component of its path, the line on standard error by the whole path.
extern platform::Path InputName;     // "USERLOG.BBS"
extern platform::Path TemplateName;  // "UL_BLANK.DBF"
extern platform::Path OutputName;    // "USERLOG.DBF"

// Whole 512-byte records in the input; set once by CountUsers, which refuses
// a log of more than the header's 32-bit count can state.
extern std::int64_t UserCount;
// Records written so far; EncodeUserRecord adds 1 after each write. Wide
// enough for any log, also one that grows while it is read.
extern std::int64_t RecordsWritten;
// 16-bit wrapping byte sum of the template header; only CopyTemplateHeader adds.
extern std::uint16_t TemplateChecksum;
// The sum of the first 4,033 bytes of the shipped template, data/UL_BLANK.DBF,
// which TemplateChecksum must reach. A unit test regenerates the template and
// checks both.
inline constexpr std::uint16_t ExpectedTemplateChecksum = 59357;

// The three files of the run. FatalStop closes all three.
extern platform::BlockFile InputFile;     // opened by OpenInput
extern platform::BlockFile TemplateFile;  // open only inside CopyTemplateHeader
extern platform::BlockFile OutputFile;    // created by CopyTemplateHeader

// The user record read last; offsets count from 0.
extern std::uint8_t UserRecord[kUserRecordSize];
// The output record being built; the header chunks pass through it first.
extern std::uint8_t DbfRecord[kDbfRecordSize];
// The tokenizer's source, later the failure message.
extern BoundedText<kWorkTextLength> WorkText;

}  // namespace tallyvane

#endif  // TALLYVANE_STATUS_RUN_STATE_H_
