// PLACEHOLDER until the helpers land: just enough to link.
#include "textui/text_helpers.h"
namespace tallyvane {
Text255 LeftJustify(const Text255& t, std::uint8_t, char) { return t; }
Text255 RightJustify(const Text255& t, std::uint8_t, char) { return t; }
BoundedText<20> IntToText(std::int64_t) { return "0"; }
bool FileExists(const Text255&) { return true; }
std::int64_t FileSizeOf(const Text255&) { return 0; }
}
