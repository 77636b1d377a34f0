#include "platform/key_decoder.h"

namespace platform {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kDel = 0x7F;        // what most terminals send for Backspace
constexpr std::uint8_t kBackspace = 0x08;  // what the others send
constexpr std::uint8_t kSpace = 0x20;
constexpr std::uint8_t kCsiIntroducer = '[';
constexpr std::uint8_t kSs3Introducer = 'O';
constexpr std::uint8_t kLinuxFunctionKey = '[';  // ESC [ [ A .. E: the Linux console's F1-F5
constexpr std::uint8_t kFirstControl = 0x20;     // bytes below this interrupt a sequence
constexpr std::uint8_t kLastParameter = 0x3F;    // 0x20-0x2F intermediates, 0x30-0x3F parameters
constexpr std::uint8_t kFirstFinal = 0x40;
constexpr std::uint8_t kLastFinal = 0x7E;
constexpr std::size_t kIntroducerIndex = 1;  // sequence[1] is '[' or 'O'
constexpr std::size_t kFirstParameterIndex = 2;

void Push(KeyDecoder& d, std::uint8_t code) { PushKey(d.keys, code); }

void PushExtended(KeyDecoder& d, std::uint8_t scan) {
  Push(d, kKeyExtended);
  Push(d, scan);
}

// A byte outside any escape sequence. The PC keyboard gives 8 for Backspace
// and 0 + 3 for Ctrl-2, where terminals send DEL and NUL.
void PushPlain(KeyDecoder& d, std::uint8_t byte) {
  if (byte == 0) {
    PushExtended(d, kScanCtrl2);
  } else if (byte == kDel) {
    Push(d, kKeyBackspace);
  } else {
    Push(d, byte);
  }
}

struct KeyRow {
  int name;  // the final letter, or the number of the CSI n ~ form
  std::uint8_t scan;
};

// Keys named by a final letter alone: CSI A, CSI 1;5A, SS3 A, SS3 P ...
// clang-format off
constexpr KeyRow kLetterKeys[] = {
    {'A', kScanUp},   {'B', kScanDown}, {'C', kScanRight}, {'D', kScanLeft},
    {'H', kScanHome}, {'F', kScanEnd},
    {'P', kScanF1},   {'Q', kScanF1 + 1}, {'R', kScanF1 + 2}, {'S', kScanF1 + 3},
    {'Z', kScanShiftTab},
};

// Keys of the CSI n ~ form, by n: VT220 and xterm numbering, with rxvt's
// Home (7) and End (8).
constexpr KeyRow kTildeKeys[] = {
    {1, kScanHome},      {2, kScanInsert},     {3, kScanDelete},     {4, kScanEnd},
    {5, kScanPageUp},    {6, kScanPageDown},   {7, kScanHome},       {8, kScanEnd},
    {11, kScanF1},       {12, kScanF1 + 1},    {13, kScanF1 + 2},    {14, kScanF1 + 3},
    {15, kScanF1 + 4},   {17, kScanF1 + 5},    {18, kScanF1 + 6},    {19, kScanF1 + 7},
    {20, kScanF1 + 8},   {21, kScanF1 + 9},    {23, kScanF11},       {24, kScanF12},
};
// clang-format on

// The Alt keys, by what the key sends alone and with Shift (US layout): the
// PC's Alt takes no notice of Shift, so Alt+! is Alt+1. Letters, digits,
// minus and equals have their own scan codes; the other punctuation keys,
// Enter and Backspace give their key's scan code with Alt. '[' and 'O'
// never get here: after ESC they start an escape sequence. Alt+Space has
// a character on the PC: the space.
struct AltRow {
  std::uint8_t alone, shifted;
  std::uint8_t scan;
};

// clang-format off
constexpr AltRow kAltKeys[] = {
    {'q', 'Q', 16}, {'w', 'W', 17}, {'e', 'E', 18}, {'r', 'R', 19}, {'t', 'T', 20},
    {'y', 'Y', 21}, {'u', 'U', 22}, {'i', 'I', 23}, {'o', 'O', 24}, {'p', 'P', 25},
    {'a', 'A', 30}, {'s', 'S', 31}, {'d', 'D', 32}, {'f', 'F', 33}, {'g', 'G', 34},
    {'h', 'H', 35}, {'j', 'J', 36}, {'k', 'K', 37}, {'l', 'L', 38},
    {'z', 'Z', 44}, {'x', 'X', 45}, {'c', 'C', 46}, {'v', 'V', 47}, {'b', 'B', 48},
    {'n', 'N', 49}, {'m', 'M', 50},
    {'1', '!', 120}, {'2', '@', 121}, {'3', '#', 122}, {'4', '$', 123}, {'5', '%', 124},
    {'6', '^', 125}, {'7', '&', 126}, {'8', '*', 127}, {'9', '(', 128}, {'0', ')', 129},
    {'-', '_', 130}, {'=', '+', 131},
    {'[', '{', 26},  {']', '}', 27},  {';', ':', 39},  {'\'', '"', 40}, {'`', '~', 41},
    {'\\', '|', 43}, {',', '<', 51},  {'.', '>', 52},  {'/', '?', 53},
    {'\r', '\n', kScanAltEnter},  // LF: Enter typed while the terminal still made CR LF
    {kDel, kBackspace, kScanAltBackspace},
};
// clang-format on

// ESC then `byte`: pushes the Alt key it makes and answers true, or pushes
// nothing and answers false.
bool PushAltKey(KeyDecoder& d, std::uint8_t byte) {
  if (byte == kSpace) {
    Push(d, kSpace);
    return true;
  }
  for (const AltRow& row : kAltKeys) {
    if (row.alone == byte || row.shifted == byte) {
      PushExtended(d, row.scan);
      return true;
    }
  }
  return false;
}

template <std::size_t N>
std::uint8_t ScanOf(const KeyRow (&table)[N], int name) {
  for (const KeyRow& row : table) {
    if (row.name == name) return row.scan;
  }
  return 0;
}

// The first numeric parameter, or -1 when there is none; -2 for a private
// parameter string (ESC [ < ..., ESC [ ? ...), which no key sends.
int FirstParameter(const KeyDecoder& d) {
  int value = -1;
  for (std::size_t i = kFirstParameterIndex; i < d.sequence_length; ++i) {
    const std::uint8_t b = d.sequence[i];
    if (b >= '0' && b <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (b - '0');
      if (value > 999) return -2;
    } else if (b == ';') {
      break;
    } else if (b >= '<' && b <= '?') {
      return -2;
    } else {
      break;
    }
  }
  return value;
}

void FinishSequence(KeyDecoder& d, std::uint8_t final_byte) {
  const int first = FirstParameter(d);
  std::uint8_t scan = 0;
  if (first != -2) {
    if (final_byte == '~') {
      if (d.sequence[kIntroducerIndex] == kCsiIntroducer) scan = ScanOf(kTildeKeys, first);
    } else if (first <= 1 || d.sequence[kIntroducerIndex] == kSs3Introducer) {
      // After SS3 a number can only be a modifier (old xterms: ESC O 2 P).
      scan = ScanOf(kLetterKeys, final_byte);
    }
  }
  if (scan != 0) PushExtended(d, scan);
  d.sequence_length = 0;
}

void FinishLinuxFunctionKey(KeyDecoder& d, std::uint8_t final_byte) {
  if (final_byte >= 'A' && final_byte <= 'E') {
    PushExtended(d, static_cast<std::uint8_t>(kScanF1 + final_byte - 'A'));
  }
  d.sequence_length = 0;
}

void Keep(KeyDecoder& d, std::uint8_t byte) {
  // An overlong sequence is still swallowed to its final byte; only the
  // bytes that name a key matter, and they come first.
  if (d.sequence_length < kMaxSequenceLength) d.sequence[d.sequence_length++] = byte;
}

}  // namespace

void FeedKeyByte(KeyDecoder& d, std::uint8_t byte) {
  if (d.sequence_length == 0) {
    if (byte == kEsc) {
      Keep(d, byte);
    } else {
      PushPlain(d, byte);
    }
    return;
  }
  if (d.sequence_length == 1) {
    if (byte == kCsiIntroducer || byte == kSs3Introducer) {
      Keep(d, byte);
      return;
    }
    d.sequence_length = 0;
    if (PushAltKey(d, byte)) return;
    // ESC then anything else: the Esc key, then that byte on its own.
    Push(d, kKeyEscape);
    FeedKeyByte(d, byte);
    return;
  }
  if (byte < kFirstControl || byte > kLastFinal) {
    // A control byte (Ctrl-C, another ESC) cannot be part of a key's
    // sequence: the broken sequence is dropped and the byte counts.
    d.sequence_length = 0;
    FeedKeyByte(d, byte);
    return;
  }
  const bool csi = d.sequence[kIntroducerIndex] == kCsiIntroducer;
  if (csi && d.sequence_length == kFirstParameterIndex && byte == kLinuxFunctionKey) {
    Keep(d, byte);
    return;
  }
  if (csi && d.sequence_length > kFirstParameterIndex &&
      d.sequence[kFirstParameterIndex] == kLinuxFunctionKey) {
    FinishLinuxFunctionKey(d, byte);
    return;
  }
  if (byte <= kLastParameter) {
    Keep(d, byte);
    return;
  }
  if (byte >= kFirstFinal) FinishSequence(d, byte);
}

void ResolveLoneEscape(KeyDecoder& d) {
  if (!EscapeIsPending(d)) return;
  d.sequence_length = 0;
  Push(d, kKeyEscape);
}

void PushKey(KeyQueue& queue, std::uint8_t code) {
  if (queue.count == kKeyQueueSize) return;
  queue.codes[(queue.head + queue.count) % kKeyQueueSize] = code;
  ++queue.count;
}

std::uint8_t TakeKey(KeyQueue& queue) {
  if (queue.count == 0) return 0;
  const std::uint8_t code = queue.codes[queue.head];
  queue.head = (queue.head + 1) % kKeyQueueSize;
  --queue.count;
  return code;
}

std::size_t KeyRoom(const KeyQueue& queue) { return kKeyQueueSize - queue.count; }

std::uint8_t TakeKey(KeyDecoder& d) { return TakeKey(d.keys); }

std::size_t KeyRoom(const KeyDecoder& d) { return KeyRoom(d.keys); }

std::size_t ByteRoom(const KeyDecoder& d) {
  // A byte gives at most two codes now (NUL: 0, 3; a key's final byte or an
  // Alt key: 0 and the scan code), or three when it turns a pending ESC into
  // the Esc key (ESC NUL: 27, 0, 3). So one code is kept back for a pending
  // ESC, which also covers the Esc key that a pending ESC left by the last
  // byte gives when its wait runs out.
  std::size_t room = KeyRoom(d);
  if (EscapeIsPending(d)) {
    if (room == 0) return 0;
    --room;
  }
  return room / 2;
}

std::size_t FeedKeyBytes(KeyDecoder& d, const std::uint8_t* bytes, std::size_t count) {
  std::size_t taken = 0;
  while (taken < count && ByteRoom(d) > 0) FeedKeyByte(d, bytes[taken++]);
  return taken;
}

}  // namespace platform
