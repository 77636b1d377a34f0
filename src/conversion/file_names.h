// The three files of a run, from what the command line names: the user log
// (a file, or a folder that holds USERLOG.BBS), the table (a file, or a
// folder for USERLOG.DBF) and the template. Without arguments they are the
// bare names in the current folder, as the program always used them.
#ifndef TALLYVANE_CONVERSION_FILE_NAMES_H_
#define TALLYVANE_CONVERSION_FILE_NAMES_H_

namespace tallyvane {

// The paths the command line gives, each nullptr where it gives none.
struct NamedFiles {
  const char* log = nullptr;
  const char* table = nullptr;
  const char* template_file = nullptr;
};

// Sets InputName, OutputName and TemplateName from `named`. A named folder
// gets the file's own name inside it; the table without -o is USERLOG.DBF
// in the current folder, wherever the log is. The template without -t is
// UL_BLANK.DBF in the log's folder, else the installed one; when neither
// exists, the one in the log's folder, which the run then reports missing.
void NameRunFiles(const NamedFiles& named);

}  // namespace tallyvane

#endif  // TALLYVANE_CONVERSION_FILE_NAMES_H_
