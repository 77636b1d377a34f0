// Any 4,000-byte page, any cursor and any view through the screen renderer,
// twice: a first frame that paints everything, then one that draws only what
// changed on a page with some cells changed (or a second view). The frames
// are played on a model terminal of the window's size.
//
// No crash; valid UTF-8 when the view says the terminal speaks it, plain
// ASCII when not; every character drawn after a cursor move and inside the
// window, with autowrap off, and nothing but the renderer's own sequences.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/platform.h"
#include "platform/screen_renderer.h"

namespace {

using platform::CursorState;
using platform::RenderBuffer;
using platform::ScreenView;

constexpr std::size_t kSetupBytes = 24;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "screen fuzzer: %s\n", what);
  std::abort();
}

// Reads the input front to back; past its end every byte is 0.
struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  std::uint8_t Byte() { return at < size ? data[at++] : 0; }
  int Int() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | Byte();
    return static_cast<int>(value);
  }
};

// Views mostly near the page's size, so the clipping paths get exercised,
// and sometimes any int at all.
int Dimension(Reader& in) {
  const std::uint8_t kind = in.Byte();
  const int raw = in.Int();
  return (kind & 0x80) ? raw : static_cast<int>(static_cast<std::int8_t>(kind)) + (raw & 0x3F);
}

ScreenView ReadView(Reader& in) {
  ScreenView view;
  view.columns = Dimension(in);
  view.rows = Dimension(in);
  view.first_row = Dimension(in);
  view.utf8 = (in.Byte() & 1) != 0;
  return view;
}

// Length of the UTF-8 sequence at `bytes`, or 0 when it is not a valid one
// (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t Utf8Length(const std::uint8_t* bytes, std::size_t left) {
  const std::uint8_t lead = bytes[0];
  std::size_t length;
  std::uint32_t point;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, point = lead & 0x07;
  } else {
    return 0;
  }
  if (left < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return 0;
    point = point << 6 | (bytes[i] & 0x3F);
  }
  if ((length == 3 && point < 0x800) || (length == 4 && point < 0x10000)) return 0;
  if ((point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) return 0;
  return length;
}

// Plays a frame on a terminal of the view's window.
void Play(const RenderBuffer& out, const ScreenView& view) {
  const std::uint8_t* bytes = reinterpret_cast<const std::uint8_t*>(out.bytes);
  if (out.size == platform::kRenderBufferSize) Fail("a frame filled the whole buffer");
  int row = 0, column = 0;  // unknown until the first move
  bool autowrap = true;
  for (std::size_t i = 0; i < out.size;) {
    if (bytes[i] == 0x1B) {
      if (i + 1 >= out.size || bytes[i + 1] != '[') Fail("an escape that is not CSI");
      std::size_t end = i + 2;
      long first = 0, second = 0;
      bool after_semicolon = false, private_mode = false;
      for (; end < out.size && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E); ++end) {
        const std::uint8_t b = bytes[end];
        if (b == '?' && end == i + 2) {
          private_mode = true;
        } else if (b == ';') {
          after_semicolon = true;
        } else if (b >= '0' && b <= '9') {
          long& n = after_semicolon ? second : first;
          n = n * 10 + (b - '0');
          if (n > 1000000) Fail("a huge parameter");
        } else {
          Fail("a parameter byte the renderer never sends");
        }
      }
      if (end == out.size) Fail("a sequence cut off");
      const std::uint8_t final_byte = bytes[end];
      if (final_byte == 'H') {
        if (private_mode || !after_semicolon) Fail("a malformed cursor move");
        if (first < 1 || first > view.rows || second < 1 || second > view.columns) {
          Fail("a cursor move outside the window");
        }
        row = static_cast<int>(first);
        column = static_cast<int>(second);
      } else if (private_mode && (final_byte == 'h' || final_byte == 'l')) {
        if (first == 7) autowrap = final_byte == 'h';
        if (first != 7 && first != 25) Fail("a mode the renderer never sets");
      } else if (final_byte != 'm' && !(final_byte == 'J' && first == 2)) {
        Fail("a sequence the renderer never sends");
      }
      i = end + 1;
      continue;
    }
    const std::size_t length = view.utf8 ? Utf8Length(bytes + i, out.size - i) : 1;
    if (length == 0) Fail("invalid UTF-8");
    if (!view.utf8 && (bytes[i] < 0x20 || bytes[i] > 0x7E)) Fail("not printable ASCII");
    if (view.utf8 && bytes[i] < 0x20) Fail("a control character drawn");
    if (row == 0) Fail("a character drawn before any cursor move");
    if (autowrap) Fail("a character drawn with autowrap on");
    if (column > view.columns || row > view.rows) Fail("a character drawn outside the window");
    ++column;
    i += length;
  }
  if (!autowrap) Fail("a frame that leaves autowrap off");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  const ScreenView first_view = ReadView(in);
  CursorState cursor;
  cursor.column = static_cast<std::int8_t>(in.Byte());
  cursor.row = static_cast<std::int8_t>(in.Byte());
  cursor.visible = (in.Byte() & 1) != 0;
  const bool second_view_differs = (in.Byte() & 1) != 0;
  in.at = kSetupBytes < size ? kSetupBytes : size;

  static std::uint8_t page[platform::kScreenPageBytes];
  for (std::uint8_t& cell : page) cell = in.Byte();
  // The rest: a second view, then cells to change as (offset, value) pairs.
  const ScreenView second_view = second_view_differs ? ReadView(in) : first_view;

  static platform::DrawnScreen drawn;
  drawn = platform::DrawnScreen();
  static auto out = std::make_unique<RenderBuffer>();
  out->size = 0;
  platform::RenderFrame(page, cursor, first_view, drawn, *out);
  Play(*out, first_view);

  while (in.at + 3 <= in.size) {
    const std::size_t offset = (in.Byte() << 8 | in.Byte()) % platform::kScreenPageBytes;
    page[offset] = in.Byte();
  }
  out->size = 0;
  platform::RenderFrame(page, cursor, second_view, drawn, *out);
  Play(*out, second_view);
  return 0;
}
