// A fresh, empty directory made the current one for the life of the object,
// for unit tests of code that looks file names up in the current directory,
// as the program does. The name is unique, so the same test may run at once
// from several builds. On destruction the previous directory is current
// again and the scratch one is removed, read-only entries included.
#ifndef TALLYVANE_TESTS_SUPPORT_SCRATCH_DIRECTORY_H_
#define TALLYVANE_TESTS_SUPPORT_SCRATCH_DIRECTORY_H_

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace tallyvane::test_support {

class ScratchDirectory {
 public:
  explicit ScratchDirectory(const std::string& label) : previous_(std::filesystem::current_path()) {
    std::random_device random;
    do {
      path_ =
          std::filesystem::temp_directory_path() /
          ("tallyvane_" + label + "_" + std::to_string(random()) + "_" + std::to_string(random()));
    } while (!std::filesystem::create_directory(path_));
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    // Tests make entries read-only on purpose; give them back before removing.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

}  // namespace tallyvane::test_support

#endif  // TALLYVANE_TESTS_SUPPORT_SCRATCH_DIRECTORY_H_
