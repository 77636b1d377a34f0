// A fresh, empty directory made the current one for the life of the object,
// for unit tests of code that looks file names up in the current directory,
// as the program does. The name is unique, so the same test may run at once
// from several builds. On destruction the previous directory is current
// again and the scratch one is removed, read-only entries included.
//
// On Windows a death test's child is a new run of the test binary that
// starts the test afresh: it takes its parent's directory (named in the
// environment) instead of making one, and leaves it to the parent.
#ifndef TALLYVANE_TESTS_SUPPORT_SCRATCH_DIRECTORY_H_
#define TALLYVANE_TESTS_SUPPORT_SCRATCH_DIRECTORY_H_

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace tallyvane::test_support {

class ScratchDirectory {
 public:
  explicit ScratchDirectory(const std::string& label) : previous_(std::filesystem::current_path()) {
#ifdef _WIN32
    variable_ = "TALLYVANE_SCRATCH_" + label;
    if (const char* parents = std::getenv(variable_.c_str())) {
      if (*parents != '\0' && std::filesystem::is_directory(parents)) {
        path_ = parents;
        owned_ = false;
        std::filesystem::current_path(path_);
        return;
      }
    }
#endif
    std::random_device random;
    do {
      path_ =
          std::filesystem::temp_directory_path() /
          ("tallyvane_" + label + "_" + std::to_string(random()) + "_" + std::to_string(random()));
    } while (!std::filesystem::create_directory(path_));
    std::filesystem::current_path(path_);
#ifdef _WIN32
    _putenv_s(variable_.c_str(), path_.string().c_str());
#endif
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    if (!owned_) return;
#ifdef _WIN32
    _putenv_s(variable_.c_str(), "");
#endif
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
  bool owned_ = true;
#ifdef _WIN32
  std::string variable_;
#endif
};

}  // namespace tallyvane::test_support

#endif  // TALLYVANE_TESTS_SUPPORT_SCRATCH_DIRECTORY_H_
