// The output table "USERLOG.DBF": the template check and header copy, one
// record write per user and the end-of-file byte.
#ifndef TALLYVANE_CONVERSION_OUTPUT_FILE_H_
#define TALLYVANE_CONVERSION_OUTPUT_FILE_H_

#include "conversion/dbf_layout.h"

namespace tallyvane {

// Validates the template by length, creates the output, copies the header
// with UserCount as record count, closes the template and validates its
// checksum. Stops the run through FatalStop or IoFailure on any failure.
void CopyTemplateHeader();
void OpenTemplate();
void CreateOutput();
void CloseTemplate();

// Appends the 838 bytes of DbfRecord to the output; IoFailure on failure.
void WriteDbfRecord();
// Appends the byte 1Ah to the output; IoFailure on failure.
void WriteEndOfFile();
// After the last record of a complete run: when RecordsWritten differs from
// the UserCount in the header (records were added to the user log while it
// was read), writes RecordsWritten there instead, or, past what the header
// can state, the most it can. IoFailure on failure.
void CorrectRecordCount();

}  // namespace tallyvane

#endif  // TALLYVANE_CONVERSION_OUTPUT_FILE_H_
