#include "conversion/command_line.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  platform::OpenMissingStandardStreams();
  return tallyvane::RunCommandLine(argc, argv);
}
