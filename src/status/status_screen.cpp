// PLACEHOLDER until the status screen lands: just enough to link.
#include "status/status_screen.h"
namespace tallyvane {
void PaintStatusScreen() {}
void ShowUserCount() {}
void ShowConverting() {}
void ShowProgress() {}
void ShowSummary() {}
}
