// Any byte stream from the terminal through the key decoder, split into
// reads as a terminal and the keyboard reader may split it: no crash, every
// byte taken in the end, only key codes of the PC keyboard out, and the same
// keys whatever the split.
//
// The keys the stream means are those of feeding it one byte at a time and
// taking every code at once, so that the queue can never run over. Each
// split then feeds the stream in reads through FeedKeyBytes, which takes
// only what the queue has room for; what it leaves stays in the terminal for
// the next read. Keys are taken between reads as a split says, at the
// latest when nothing more fits. A lone ESC is resolved only at the end: a
// wait that runs out inside the stream would change its meaning, not lose
// keys.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/key_decoder.h"

namespace {

using platform::KeyDecoder;

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kDel = 0x7F;       // arrives as Backspace (8), never itself
constexpr std::size_t kReaderChunk = 32;  // what the keyboard reader asks for at most
constexpr std::size_t kLargestRead = 2 * platform::kKeyQueueSize;

[[noreturn]] void Fail(const char* what, const char* split) {
  std::fprintf(stderr, "keys fuzzer: %s (%s)\n", what, split);
  std::abort();
}

// The second codes of the keys without a character, as key_decoder.h lists
// them: Ctrl-2, Alt+Backspace, Shift+Tab, the Alt letters and punctuation
// keys, Alt+Enter, F1 to F10, the cursor block, Alt+digits, minus and
// equals, F11 and F12.
bool IsScanCode(std::uint8_t scan) {
  using namespace platform;
  return scan == kScanCtrl2 || (scan >= kScanAltBackspace && scan <= kScanAltEnter) ||
         (scan >= 30 && scan <= 41) || (scan >= 43 && scan <= 53) ||
         (scan >= kScanF1 && scan <= kScanF1 + 9) || scan == kScanHome || scan == kScanUp ||
         scan == kScanPageUp || scan == kScanLeft || scan == kScanRight ||
         (scan >= kScanEnd && scan <= kScanDelete) || (scan >= 120 && scan <= 131) ||
         scan == kScanF11 || scan == kScanF12;
}

void CheckCodes(const std::vector<std::uint8_t>& codes, const char* split) {
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] == kDel) Fail("DEL came out as a key code", split);
    if (codes[i] != platform::kKeyExtended) continue;
    if (++i == codes.size()) Fail("a 0 without its second code", split);
    if (!IsScanCode(codes[i])) Fail("a second code no key has", split);
  }
}

void TakeAll(KeyDecoder& decoder, std::vector<std::uint8_t>& codes) {
  while (platform::KeyWaiting(decoder)) codes.push_back(platform::TakeKey(decoder));
}

std::vector<std::uint8_t> OneByteAtATime(const std::uint8_t* data, std::size_t size) {
  KeyDecoder decoder;
  std::vector<std::uint8_t> codes;
  for (std::size_t i = 0; i < size; ++i) {
    if (platform::FeedKeyBytes(decoder, data + i, 1) != 1)
      Fail("an empty queue took no byte", "one at a time");
    TakeAll(decoder, codes);
  }
  platform::ResolveLoneEscape(decoder);
  TakeAll(decoder, codes);
  return codes;
}

// How a split goes on after a read: how many bytes the next read offers, and
// how many keys are taken before it.
struct Split {
  const char* name;
  std::size_t (*read_size)(const std::uint8_t* rest, std::size_t left, std::uint64_t& state);
  std::size_t (*keys_to_take)(std::size_t waiting, std::uint64_t& state);
};

std::uint64_t Next(std::uint64_t& state) {  // xorshift64
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

// A read that ends right after each ESC, as when the rest of a key's
// sequence arrives only after the reader's wait, at most the reader's chunk.
std::size_t UpToEachEscape(const std::uint8_t* rest, std::size_t left, std::uint64_t&) {
  std::size_t n = 0;
  while (n < left && n < kReaderChunk && rest[n++] != kEsc) {
  }
  return n;
}
std::size_t ReaderChunks(const std::uint8_t*, std::size_t, std::uint64_t&) { return kReaderChunk; }
std::size_t AnySize(const std::uint8_t*, std::size_t, std::uint64_t& state) {
  return 1 + Next(state) % kLargestRead;
}
std::size_t Everything(std::size_t waiting, std::uint64_t&) { return waiting; }
std::size_t Nothing(std::size_t, std::uint64_t&) { return 0; }
std::size_t Some(std::size_t waiting, std::uint64_t& state) { return Next(state) % (waiting + 1); }

constexpr Split kSplits[] = {
    {"reads up to each ESC, all keys taken", UpToEachEscape, Everything},
    {"chunks of 32, keys taken when nothing fits", ReaderChunks, Nothing},
    {"reads of any size, some keys taken", AnySize, Some},
    {"reads up to each ESC, some keys taken", UpToEachEscape, Some},
};

std::vector<std::uint8_t> InReads(const std::uint8_t* data, std::size_t size, const Split& split,
                                  std::uint64_t seed) {
  KeyDecoder decoder;
  std::vector<std::uint8_t> codes;
  std::uint64_t state = seed | 1;
  std::size_t at = 0;
  while (at < size) {
    std::size_t offered = split.read_size(data + at, size - at, state);
    if (offered > size - at) offered = size - at;
    const bool was_empty = !platform::KeyWaiting(decoder);
    const std::size_t taken = platform::FeedKeyBytes(decoder, data + at, offered);
    if (taken > offered) Fail("took more bytes than offered", split.name);
    if (taken == 0 && was_empty && offered > 0) Fail("an empty queue took no byte", split.name);
    at += taken;
    if (taken < offered) {
      TakeAll(decoder, codes);  // nothing more fits: the program takes its keys
      continue;
    }
    std::size_t take = split.keys_to_take(decoder.keys.count, state);
    while (take-- > 0 && platform::KeyWaiting(decoder)) codes.push_back(platform::TakeKey(decoder));
  }
  platform::ResolveLoneEscape(decoder);
  TakeAll(decoder, codes);
  return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> meant = OneByteAtATime(data, size);
  CheckCodes(meant, "one at a time");
  std::uint64_t seed = 1469598103934665603ull;  // FNV-1a of the stream
  for (std::size_t i = 0; i < size; ++i) seed = (seed ^ data[i]) * 1099511628211ull;
  for (const Split& split : kSplits) {
    if (InReads(data, size, split, seed) != meant)
      Fail("other keys than the stream means", split.name);
  }
  return 0;
}
