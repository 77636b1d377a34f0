// Paths in the page: its files are bare names in memory, handed in by the
// worker, with no folder to hold them and no installed copy of anything. A
// '/' still parts a name from a folder that does not exist, so that such a
// path is looked for and not found.
#include "platform/path_syntax.h"
#include "platform/platform.h"

namespace platform {

bool ClosesFolderPart(const char* path, std::size_t index) { return path[index] == '/'; }

char JoiningSeparator(const char*) { return '/'; }

bool InstalledDataFolder(Path&) { return false; }

// The page passes no command line, so the usage text is never asked for
// there; its words still say how the page differs.
const UsageWords& HostUsageWords() {
  static const UsageWords words = {
      "In the page the user log is the file chosen in it, and the template the\n"
      "one the page holds.\n",
      "interrupted\n",
      "",
      "More in the README.\n",
  };
  return words;
}

}  // namespace platform
