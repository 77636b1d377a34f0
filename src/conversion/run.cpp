// PLACEHOLDER until the run lands: just enough to link.
#include "conversion/run.h"
#include "platform/platform.h"
namespace tallyvane {
void ConversionRun() { platform::ExitProcess(0); }
void InitRun() {}
void CheckInputsExist() {}
void OpenInput() {}
void CountUsers() {}
void ReadUserRecord() {}
void CloseOutputAndInput() {}
}
