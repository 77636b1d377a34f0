// The keyboard: the console's input buffer, read without waiting.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/key_decoder.h"
#include "platform/platform.h"
#include "platform/test_seams.h"
#include "platform/windows/key_events.h"
#include "platform/windows/windows_internal.h"

namespace platform {
namespace {

constexpr DWORD kEventsPerRead = 16;
// Each look at the console's input is a call to the console's own process:
// after one that found nothing, the next waits this long. Keys already
// taken in are still judged one per check.
constexpr int kPollsPerSecond = 1000;
constexpr DWORD kReadKeyWaitMilliseconds = 10;
// Line input, echo and Ctrl-C processing off: Ctrl-C is the key 3. Window,
// mouse and focus events are left out of the queue.
constexpr DWORD kRawInputMode = ENABLE_EXTENDED_FLAGS;

HANDLE input = INVALID_HANDLE_VALUE;
DWORD saved_mode = 0;
volatile LONG mode_changed = 0;  // read by the break handler's thread

KeyQueue keys;  // decoded from the key events, not yet taken

std::int64_t poll_interval = 0;
std::int64_t next_poll = 0;

std::int64_t Now() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return counter.QuadPart;
}

std::size_t Room() { return KeyRoom(keys); }

void Queue(const windows::KeyEvent& event) {
  const windows::KeyCodes codes = windows::DecodeKeyEvent(event);
  const std::uint16_t repeats = event.repeat_count == 0 ? 1 : event.repeat_count;
  for (std::uint16_t r = 0; r < repeats && codes.count <= Room(); ++r) {
    for (std::size_t i = 0; i < codes.count; ++i) PushKey(keys, codes.codes[i]);
  }
}

// Takes in the events that are waiting, as many as the queue has room for.
void ReadWaitingEvents() {
  if (input == INVALID_HANDLE_VALUE) return;
  // Peeking sees every event. Under Wine the handle is not signalled for
  // keys typed before the run, and GetNumberOfConsoleInputEvents alone has
  // been seen to miss keys.
  INPUT_RECORD records[kEventsPerRead];
  DWORD peeked = 0;
  while (Room() >= windows::kMaxCodesPerPress && PeekConsoleInputW(input, records, 1, &peeked) &&
         peeked > 0) {
    DWORD wanted = static_cast<DWORD>(Room() / windows::kMaxCodesPerPress);
    if (wanted > kEventsPerRead) wanted = kEventsPerRead;
    DWORD got = 0;
    if (!ReadConsoleInputW(input, records, wanted, &got) || got == 0) return;
    for (DWORD i = 0; i < got; ++i) {
      if (records[i].EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
      windows::KeyEvent event;
      event.key_down = key.bKeyDown != FALSE;
      event.repeat_count = key.wRepeatCount;
      event.virtual_key = key.wVirtualKeyCode;
      event.scan_code = key.wVirtualScanCode;
      event.character = key.uChar.UnicodeChar;
      event.control_state = key.dwControlKeyState;
      Queue(event);
    }
  }
}

}  // namespace

namespace windows {

void StartKeyboard() {
  if (input != INVALID_HANDLE_VALUE) return;
  // The console's own input, as a PC's keyboard has nothing to do with
  // whatever stdin is.
  const HANDLE handle =
      CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  if (!GetConsoleMode(handle, &saved_mode)) {
    CloseHandle(handle);
    return;
  }
  input = handle;
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  poll_interval = frequency.QuadPart / kPollsPerSecond;
  next_poll = 0;
  // Keys typed ahead of the run stay queued: the buffer is not flushed.
  if (SetConsoleMode(input, kRawInputMode)) {
    InterlockedExchange(&mode_changed, 1);
  }
}

void RestoreKeyboardMode() {
  if (InterlockedCompareExchange(&mode_changed, 0, 0) == 0 || input == INVALID_HANDLE_VALUE) return;
  SetConsoleMode(input, saved_mode);
}

void StopKeyboard() {
  RestoreKeyboardMode();
  InterlockedExchange(&mode_changed, 0);
  if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
  input = INVALID_HANDLE_VALUE;
}

}  // namespace windows

bool KeyPressed() {
  windows::PresentIfDue();
  if (keys.count > 0) return true;
  if (input == INVALID_HANDLE_VALUE) return false;
  const std::int64_t now = Now();
  if (now < next_poll) return false;
  ReadWaitingEvents();
  if (keys.count == 0) next_poll = now + poll_interval;
  return keys.count > 0;
}

std::uint8_t ReadKey() {
  while (!KeyPressed()) {
    // Not signalled for every key under Wine: wait a little, then look again.
    if (input == INVALID_HANDLE_VALUE ||
        WaitForSingleObject(input, kReadKeyWaitMilliseconds) == WAIT_FAILED) {
      return 0;
    }
  }
  return TakeKey(keys);
}

namespace test_seams {

// The bytes as a terminal would send them, decoded as the terminal
// keyboard does, into this keyboard's queue.
void TypeKeys(const char* bytes, std::size_t count) {
  KeyDecoder decoder;
  for (std::size_t i = 0; i < count; ++i) {
    FeedKeyByte(decoder, static_cast<std::uint8_t>(bytes[i]));
  }
  if (EscapeIsPending(decoder)) ResolveLoneEscape(decoder);
  while (KeyWaiting(decoder)) PushKey(keys, TakeKey(decoder));
}

}  // namespace test_seams

}  // namespace platform
