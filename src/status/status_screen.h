// The one full-screen display of a run: the title box, the " Progress " box
// and the " Errors / Status " box, and the few lines written into them as the
// run advances. Nothing is ever erased or redrawn.
#ifndef TALLYVANE_STATUS_STATUS_SCREEN_H_
#define TALLYVANE_STATUS_STATUS_SCREEN_H_

namespace tallyvane {

void PaintStatusScreen();  // the whole fixed layout, on a cleared screen
void ShowUserCount();      // row 12: the number of users found
void ShowConverting();     // rows 15 and 16: the converting line and the counter's label
void ShowProgress();       // the 8-cell record counter at column 43, row 16
void ShowSummary();        // row 20: the total of records output

// Moves the cursor to column 1, row 23, below the " Errors / Status " box,
// where it stands during the run and when the process ends.
void ParkCursor();

}  // namespace tallyvane

#endif  // TALLYVANE_STATUS_STATUS_SCREEN_H_
