// One conversion run, from the console's start to the process exit: checks
// that the template and the user log exist, opens and counts the user log,
// has the template header copied, converts every record and ends.
#ifndef TALLYVANE_CONVERSION_RUN_H_
#define TALLYVANE_CONVERSION_RUN_H_

namespace tallyvane {

// The program. Ends the process: 0 after a complete conversion, otherwise
// inside FatalStop (1, 2, 4 or 9) or the platform's run-time error report.
[[noreturn]] void ConversionRun();

// The steps of the run, in their order; each works on the run-wide records.
void InitRun();              // names, counters, cursor parked and hidden
void CheckInputsExist();     // template first, then the user log
void OpenInput();            // the user log, record size 512
void CountUsers();           // UserCount from the user log's size
void ReadUserRecord();       // one record into UserRecord
void CloseOutputAndInput();  // output first, then input

}  // namespace tallyvane

#endif  // TALLYVANE_CONVERSION_RUN_H_
