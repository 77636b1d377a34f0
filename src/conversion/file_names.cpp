/*
 * Settles the three global paths of a run, InputName, OutputName and TemplateName, the log's first
 * because the search for a template starts from the folder that InputName lies in.
 */
#include "conversion/file_names.h"

#include "platform/platform.h"
#include "status/run_state.h"
#include "textui/text_helpers.h"

namespace tallyvane {

namespace {

constexpr const char kInputName[] = "USERLOG.BBS";
constexpr const char kTemplateName[] = "UL_BLANK.DBF";
constexpr const char kOutputName[] = "USERLOG.DBF";

// `given` itself, or `name` inside it when it is a folder; `name` alone
// when nothing is given.
void NameFileOrFolder(platform::Path& path, const char* given, const char* name) {
  if (given == nullptr) {
    path = name;
  } else if (platform::IsFolder(given)) {
    platform::JoinPath(given, name, path);
  } else {
    path = given;
  }
}

// The path in the log's folder goes into TemplateName before any test, so it is what remains when
// neither place has the file. The installed one replaces it only once it is known to exist.
void FindTemplate() {
  platform::Path log_folder;
  platform::FolderOf(InputName.chars, log_folder);
  platform::JoinPath(log_folder.chars, kTemplateName, TemplateName);
  if (FileExists(TemplateName)) return;
  platform::Path data_folder;
  platform::Path installed;
  if (platform::InstalledDataFolder(data_folder) &&
      platform::JoinPath(data_folder.chars, kTemplateName, installed) && FileExists(installed)) {
    TemplateName = installed.chars;
  }
}

}  // namespace

void NameRunFiles(const NamedFiles& named) {
  NameFileOrFolder(InputName, named.log, kInputName);
  NameFileOrFolder(OutputName, named.table, kOutputName);
  if (named.template_file != nullptr) {
    TemplateName = named.template_file;
  } else {
    FindTemplate();
  }
}

}  // namespace tallyvane
