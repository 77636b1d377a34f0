// The console in a browser: the program runs in a Web Worker, the page
// draws the text page that the worker posts to it and posts the keys typed
// back. The run is the one synchronous run of every host; it gives the
// worker's event loop a turn (an Asyncify sleep) now and then while it polls
// the keyboard, which is when the page's key messages come in.
#include <emscripten.h>

#include "platform/end_reports.h"
#include "platform/key_decoder.h"
#include "platform/pc_video.h"
#include "platform/platform.h"
#include "platform/screen_renderer.h"
#include "platform/web/web_internal.h"

// The worker's side of the page (worker.js) receives what the run posts.
// clang-format off
EM_JS(void, tallyvane_post_frame, (const std::uint8_t* page, int column, int row, int visible), {
  Module["tallyvaneFrame"](HEAPU8.slice(page, page + 4000), column, row, visible !== 0);
});
EM_JS(void, tallyvane_post_end, (int code, const char* report, int report_length,
                                 const char* picture, int picture_length), {
  Module["tallyvaneEnd"](code, UTF8ToString(report, report_length),
                         UTF8ToString(picture, picture_length));
});
// clang-format on

namespace platform {
namespace {

// At most ~30 frames a second, and as often a turn for the page's keys: a
// worker that never yields never hears of Esc.
constexpr double kFrameIntervalMilliseconds = 1000.0 / 30;
constexpr double kYieldIntervalMilliseconds = 1000.0 / 30;
constexpr unsigned kReadKeyWaitMilliseconds = 10;

KeyQueue keys;
bool started = false;
double last_frame = 0;
double last_yield = 0;
RenderBuffer picture;

void PostFrame() {
  tallyvane_post_frame(ScreenPage, ScreenCursor.column, ScreenCursor.row,
                       ScreenCursor.visible ? 1 : 0);
  last_frame = emscripten_get_now();
}

}  // namespace

namespace web {

void QueueKey(std::uint8_t code) { PushKey(keys, code); }

void PresentIfDue() {
  if (started && emscripten_get_now() - last_frame >= kFrameIntervalMilliseconds) PostFrame();
}

void YieldIfDue() {
  const double now = emscripten_get_now();
  if (now - last_yield < kYieldIntervalMilliseconds) return;
  emscripten_sleep(0);
  last_yield = emscripten_get_now();
}

void PostEnd(std::uint8_t code, const char* report, std::size_t report_length) {
  if (started) PostFrame();
  started = false;
  picture.size = 0;
  RenderPlainPicture(ScreenPage, true, picture);
  tallyvane_post_end(code, report, static_cast<int>(report_length), picture.bytes,
                     static_cast<int>(picture.size));
}

}  // namespace web

void StartConsole() {
  if (started) return;
  ResetPcVideo();
  started = true;
  last_frame = 0;
  last_yield = emscripten_get_now();
}

bool KeyPressed() {
  web::PresentIfDue();
  if (keys.count > 0) return true;
  web::YieldIfDue();
  return keys.count > 0;
}

std::uint8_t ReadKey() {
  while (keys.count == 0) {
    web::PresentIfDue();
    emscripten_sleep(kReadKeyWaitMilliseconds);
  }
  return TakeKey(keys);
}

void PresentStoredCells() { web::PresentIfDue(); }
void PresentClearedScreen() { web::PresentIfDue(); }

// A page has no standard streams to be missing.
void OpenMissingStandardStreams() {}

void ExitProcess(std::uint8_t code) {
  const RunMessageLine line = TakeRunMessageLine();
  // The line as the other hosts write it to standard error, without its
  // program name and its newline: the page shows the message itself.
  const bool whole = line.length > kRunMessagePrefixLength;
  web::PostEnd(code, whole ? line.bytes + kRunMessagePrefixLength : "",
               whole ? line.length - kRunMessagePrefixLength - 1 : 0);
  emscripten_force_exit(code);
  __builtin_unreachable();
}

void RuntimeError(std::uint8_t code, const char* place) {
  char report[kMaxRuntimeReportLength];
  std::size_t length = FormatRuntimeErrorReport(code, place, report);
  if (length > 0 && report[length - 1] == '\n') --length;
  web::PostEnd(code, report, length);
  emscripten_force_exit(code);
  __builtin_unreachable();
}

}  // namespace platform
