#include "conversion/command_line.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "conversion/run.h"
#include "platform/platform.h"
#include "status/exit_codes.h"

#ifndef TALLYVANE_VERSION
#error "the build gives TALLYVANE_VERSION, the version of the project"
#endif

namespace tallyvane {

namespace {

// The text is the same on every host but for a few words the platform
// gives: where the installed template lies, what ends a run with 255, an
// example and where the manual is.
constexpr const char kUsageHead[] =
    "Usage: tallyvane [-o TABLE] [-t TEMPLATE] [LOG]\n"
    "Exports the user log of a TBBS bulletin-board system to a dBase III table.\n"
    "\n"
    "  LOG              the user log, 512 bytes per user, or a folder that holds\n"
    "                   USERLOG.BBS (without it: USERLOG.BBS in the current folder)\n"
    "  -o, --output TABLE\n"
    "                   the table to create or replace, or a folder to write\n"
    "                   USERLOG.DBF in (without it: USERLOG.DBF in the current\n"
    "                   folder, wherever the log is)\n"
    "  -t, --template TEMPLATE\n"
    "                   the blank template (without it: UL_BLANK.DBF in the log's\n"
    "                   folder, else the one installed with the program)\n"
    "  --               ends the options\n"
    "  -h, --help, /?   prints this text\n"
    "  --version        prints the version\n"
    "\n"
    "Names are found in any case. The user log and the template are only read,\n"
    "so an archive on read-only media converts where it lies. Esc or Ctrl-C\n"
    "stops a run.\n";

constexpr const char kExitCodes[] =
    "\n"
    "Exit status:\n"
    "  0    every record converted\n"
    "  1    the template or the user log does not exist\n"
    "  2    the template has the wrong length or a wrong byte sum\n"
    "  4    a file operation failed (the message says which, on what file)\n"
    "  9    stopped with Esc or Ctrl-C\n"
    "  64   the command line cannot be read\n";

constexpr const char kVersion[] = "tallyvane " TALLYVANE_VERSION "\n";

// The whole usage text, made once from its parts.
char usage[2048];

bool Is(const char* argument, const char* question) { return std::strcmp(argument, question) == 0; }

// The rest of `argument` after `prefix`; nullptr when it does not start so.
const char* AfterPrefix(const char* argument, const char* prefix) {
  const std::size_t length = std::strlen(prefix);
  return std::strncmp(argument, prefix, length) == 0 ? argument + length : nullptr;
}

void Print(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

constexpr const char* kLog = "the user log";
constexpr const char* kTable = "the table";
constexpr const char* kTemplate = "the template";

// A command line being read, from left to right, until the first question
// or the first fault. Each step below answers whether to go on.
struct Reading {
  int argc;
  const char* const* argv;
  int index;  // the argument being read
  CommandLine& line;
};

bool Ask(Reading& r, CommandLineRequest request) {
  r.line.request = request;
  return false;
}

bool Fault(Reading& r, const char* format, const char* argument, const char* other = "") {
  r.line.request = CommandLineRequest::kUsageError;
  std::snprintf(r.line.problem, sizeof r.line.problem, format, argument, other);
  return false;
}

// A name must name something, once, and leave room for the name of the file
// the run may look for inside it.
bool Name(Reading& r, const char* what, const char* name, const char*& slot) {
  constexpr std::size_t kLongestName = platform::kMaxPathLength - 16;
  if (slot != nullptr) return Fault(r, "%s is named twice: '%s'", what, name);
  if (*name == '\0') return Fault(r, "%s is named by an empty argument", what);
  if (std::strlen(name) > kLongestName) return Fault(r, "%s has too long a name", what);
  slot = name;
  return true;
}

bool Operand(Reading& r, const char* argument) {
  if (r.line.files.log != nullptr) {
    return Fault(r, "one user log only, but '%s' follows '%s'", argument, r.line.files.log);
  }
  return Name(r, kLog, argument, r.line.files.log);
}

// The value of `option`: `joined` when the argument carried one, else the
// next argument.
bool Value(Reading& r, const char* option, const char* joined, const char* what,
           const char*& slot) {
  if (joined != nullptr) return Name(r, what, joined, slot);
  if (r.index + 1 >= r.argc) return Fault(r, "option '%s' needs a value", option);
  return Name(r, what, r.argv[++r.index], slot);
}

bool LongOption(Reading& r, const char* argument) {
  NamedFiles& files = r.line.files;
  if (Is(argument, "--help")) return Ask(r, CommandLineRequest::kUsage);
  if (Is(argument, "--version")) return Ask(r, CommandLineRequest::kVersion);
  if (Is(argument, "--output")) return Value(r, argument, nullptr, kTable, files.table);
  if (Is(argument, "--template")) {
    return Value(r, argument, nullptr, kTemplate, files.template_file);
  }
  if (const char* value = AfterPrefix(argument, "--output=")) {
    return Name(r, kTable, value, files.table);
  }
  if (const char* value = AfterPrefix(argument, "--template=")) {
    return Name(r, kTemplate, value, files.template_file);
  }
  for (const char* question : {"--help", "--version"}) {
    const char* rest = AfterPrefix(argument, question);
    if (rest != nullptr && *rest == '=') return Fault(r, "option '%s' takes no value", question);
  }
  return Fault(r, "unknown option '%s'", argument);
}

// A letter after a single '-': -o and -t take the rest of the argument, or
// else the next argument, as their value.
bool ShortOption(Reading& r, const char* argument) {
  const char* rest = argument[2] != '\0' ? argument + 2 : nullptr;
  switch (argument[1]) {
    case 'h':
      return Ask(r, CommandLineRequest::kUsage);
    case 'o':
      return Value(r, "-o", rest, kTable, r.line.files.table);
    case 't':
      return Value(r, "-t", rest, kTemplate, r.line.files.template_file);
    default: {
      const char option[] = {'-', argument[1], '\0'};
      return Fault(r, "unknown option '%s'", option);
    }
  }
}

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  Reading r{argc, argv, 1, line};
  bool options_ended = false;
  for (; r.index < argc; ++r.index) {
    const char* argument = argv[r.index];
    bool go_on = true;
    if (options_ended || argument[0] != '-' || Is(argument, "-")) {
      go_on = !options_ended && Is(argument, "/?") ? Ask(r, CommandLineRequest::kUsage)
                                                   : Operand(r, argument);
    } else if (Is(argument, "--")) {
      options_ended = true;
    } else if (argument[1] == '-') {
      go_on = LongOption(r, argument);
    } else {
      go_on = ShortOption(r, argument);
    }
    if (!go_on) break;
  }
  return line;
}

const char* UsageText() {
  if (usage[0] == '\0') {
    const platform::UsageWords& words = platform::HostUsageWords();
    std::snprintf(usage, sizeof usage, "%s%s%s  255  %s\n%s%s", kUsageHead,
                  words.installed_template, kExitCodes, words.break_exit, words.example,
                  words.manual);
  }
  return usage;
}

const char* VersionText() { return kVersion; }

int RunCommandLine(int argc, const char* const* argv) {
  // Before anything opens a file, so that no data file can take the place of
  // a standard stream the program was started without.
  platform::OpenMissingStandardStreams();
  const CommandLine line = ReadCommandLine(argc, argv);
  switch (line.request) {
    case CommandLineRequest::kUsage:
      Print(UsageText());
      return static_cast<int>(ExitCode::kSuccess);
    case CommandLineRequest::kVersion:
      Print(kVersion);
      return static_cast<int>(ExitCode::kSuccess);
    case CommandLineRequest::kUsageError:
      std::fprintf(stderr, "tallyvane: %s\nTry 'tallyvane --help'.\n", line.problem);
      std::fflush(stderr);
      return static_cast<int>(ExitCode::kUsage);
    case CommandLineRequest::kConvert:
      break;
  }
  ConversionRun(line.files);
}

}  // namespace tallyvane
