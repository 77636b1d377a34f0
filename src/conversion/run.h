// One conversion run, from the console's start to the process exit: checks
// that the template and the user log exist, opens and counts the user log,
// has the template header copied, converts every record and ends.
#ifndef TALLYVANE_CONVERSION_RUN_H_
#define TALLYVANE_CONVERSION_RUN_H_

#include "conversion/file_names.h"

namespace tallyvane {

// The program, on the files the command line names. Ends the process: 0
// after a complete conversion, otherwise inside FatalStop (1, 2, 4 or 9) or
// the platform's run-time error report.
[[noreturn]] void ConversionRun(const NamedFiles& named = {});

// The steps of the run, in their order; each works on the run-wide records.
void InitRun(const NamedFiles& named);  // names, counters, cursor parked and hidden
void CheckInputsExist();                // template first, then the user log
void OpenInput();                       // the user log, record size 512
void CountUsers();                      // UserCount from the user log's size
bool ReadUserRecord();                  // one record into UserRecord; false at a lone DOS end mark
void CloseOutputAndInput();             // output first, then input

}  // namespace tallyvane

#endif  // TALLYVANE_CONVERSION_RUN_H_
