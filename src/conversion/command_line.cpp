#include "conversion/command_line.h"

#include <cstdio>
#include <cstring>

#include "conversion/run.h"
#include "platform/platform.h"

#ifndef TALLYVANE_VERSION
#error "the build gives TALLYVANE_VERSION, the version of the project"
#endif

namespace tallyvane {

namespace {

constexpr const char kUsage[] =
    "Usage: tallyvane\n"
    "Exports the user log of a TBBS bulletin-board system to a dBase III table.\n"
    "\n"
    "Run it without arguments in the folder that holds the files. It works in\n"
    "the current folder only, finds the names in any case, and shows its\n"
    "status screen while it converts; Esc or Ctrl-C stops it.\n"
    "  USERLOG.BBS   the user log, 512 bytes per user (only read)\n"
    "  UL_BLANK.DBF  the blank template that ships with it (only read)\n"
    "  USERLOG.DBF   the table, created or replaced\n"
    "\n"
    "Copy the template into the folder first. An installed one is in\n"
    "share/tallyvane/ under the installation prefix (/usr/share/tallyvane/ from\n"
    "the package, /usr/local/share/tallyvane/ after a plain cmake --install);\n"
    "in the source tree it is data/UL_BLANK.DBF.\n"
    "\n"
    "Exit status:\n"
    "  0    every record converted\n"
    "  1    the template or the user log does not exist\n"
    "  2    the template has the wrong length or a wrong byte sum\n"
    "  4    a file operation failed (the message says which, on what file)\n"
    "  9    stopped with Esc or Ctrl-C\n"
    "  255  interrupted by SIGINT\n"
    "\n"
    "  tallyvane --help (or -h, /?)   prints this text\n"
    "  tallyvane --version            prints the version\n"
    "\n"
    "More in man tallyvane.\n";

constexpr const char kVersion[] = "tallyvane " TALLYVANE_VERSION "\n";

bool Is(const char* argument, const char* question) { return std::strcmp(argument, question) == 0; }

void Print(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

}  // namespace

CommandLineRequest ReadCommandLine(int argc, const char* const* argv) {
  if (argc != 2) return CommandLineRequest::kConvert;
  const char* argument = argv[1];
  if (Is(argument, "--help") || Is(argument, "-h") || Is(argument, "/?")) {
    return CommandLineRequest::kUsage;
  }
  if (Is(argument, "--version")) return CommandLineRequest::kVersion;
  return CommandLineRequest::kConvert;
}

const char* UsageText() { return kUsage; }
const char* VersionText() { return kVersion; }

int RunCommandLine(int argc, const char* const* argv) {
  // Before anything opens a file, so that no data file can take the place of
  // a standard stream the program was started without.
  platform::OpenMissingStandardStreams();
  switch (ReadCommandLine(argc, argv)) {
    case CommandLineRequest::kUsage:
      Print(kUsage);
      return 0;
    case CommandLineRequest::kVersion:
      Print(kVersion);
      return 0;
    case CommandLineRequest::kConvert:
      break;
  }
  ConversionRun();
}

}  // namespace tallyvane
