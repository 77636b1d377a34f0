#include "textui/text_helpers.h"

#include <cstddef>

#include "platform/platform.h"

namespace tallyvane {

bool FileExists(const Text255& name) { return platform::FindFirstEntry(AsCString(name).chars); }

bool FileExists(const platform::Path& path) { return platform::FindFirstEntry(path.chars); }

std::int64_t FileSizeOf(const Text255& name) {
  platform::Path path;
  path = AsCString(name).chars;
  return FileSizeOf(path);
}

std::int64_t FileSizeOf(const platform::Path& path) {
  // A handle of our own, so that a caller's open handle of the same file
  // keeps its position.
  platform::BlockFile file;
  platform::OpenExisting(file, path.chars, platform::kByteRecordSize);
  if (platform::TakeFileResult() != platform::kResultOk) return -1;
  const std::int64_t size = platform::FileSizeInRecords(file);
  // Once the open has worked the answer is the measured length; whatever the
  // measuring or the closing leaves behind is consumed so that the caller's
  // next file operation reads only its own result.
  platform::TakeFileResult();
  platform::Close(file);
  platform::TakeFileResult();
  return size;
}

}  // namespace tallyvane
