// Whole files in and out as strings of bytes, for unit tests that set up
// the files a test reads or look at what it wrote.
#ifndef TALLYVANE_TESTS_SUPPORT_FILE_CONTENTS_H_
#define TALLYVANE_TESTS_SUPPORT_FILE_CONTENTS_H_

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tallyvane::test_support {

// The bytes of the file; empty when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes the file hold exactly `bytes`, replacing what it held.
inline void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tallyvane::test_support

#endif  // TALLYVANE_TESTS_SUPPORT_FILE_CONTENTS_H_
