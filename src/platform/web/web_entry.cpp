// The entry points the page's worker calls besides main: it puts the user
// log and the template into the in-memory files before the run, posts the
// keys typed during it, and reads the table back after it.
#include <emscripten.h>

#include <cstdint>

#include "platform/cp437.h"
#include "platform/web/web_internal.h"

extern "C" {

// The number of the file of that name, emptied or made new; -1 when the
// table of files is full or the name is not a DOS name.
EMSCRIPTEN_KEEPALIVE int tallyvane_make_file(const char* name) {
  return platform::web::MakeMemoryFile(name);
}

// The number of the file of that name (any case), or -1.
EMSCRIPTEN_KEEPALIVE int tallyvane_find_file(const char* name) {
  return platform::web::FindMemoryFile(name);
}

// Where chunk `index` of the file starts (allocated when missing), or 0
// when memory ran out.
EMSCRIPTEN_KEEPALIVE std::uint8_t* tallyvane_file_chunk(int file, std::uint32_t index) {
  return platform::web::MemoryFileChunk(file, index);
}

EMSCRIPTEN_KEEPALIVE std::uint32_t tallyvane_chunk_bytes() {
  return static_cast<std::uint32_t>(platform::web::kChunkBytes);
}

// Sizes are doubles for JavaScript's numbers: a file holds at most 4 GiB.
EMSCRIPTEN_KEEPALIVE double tallyvane_file_size(int file) {
  return static_cast<double>(platform::web::MemoryFileSize(file));
}

EMSCRIPTEN_KEEPALIVE void tallyvane_set_file_size(int file, double size) {
  platform::web::SetMemoryFileSize(file, static_cast<std::int64_t>(size));
}

EMSCRIPTEN_KEEPALIVE void tallyvane_key(int code) {
  platform::web::QueueKey(static_cast<std::uint8_t>(code));
}

// The UTF-8 glyph of a code page 437 code, as the terminal hosts show it.
EMSCRIPTEN_KEEPALIVE const char* tallyvane_glyph(int code) {
  return platform::Cp437Glyph(static_cast<std::uint8_t>(code));
}

}  // extern "C"
