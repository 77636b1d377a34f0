/*
 * Passes the arguments to RunCommandLine, whose result becomes the exit status.
 */
#include "conversion/command_line.h"

int main(int argc, char** argv) { return tallyvane::RunCommandLine(argc, argv); }
