#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

std::vector<int> Decode(const std::string& bytes, bool then_silence) {
  KeyDecoder decoder;
  std::vector<int> codes;
  for (char b : bytes) {
    FeedKeyByte(decoder, static_cast<std::uint8_t>(b));
    while (KeyWaiting(decoder)) codes.push_back(TakeKey(decoder));
  }
  if (then_silence) ResolveLoneEscape(decoder);
  while (KeyWaiting(decoder)) codes.push_back(TakeKey(decoder));
  return codes;
}

struct KeyCase {
  const char* label;
  std::string bytes;
  bool then_silence;  // no more bytes come within the Esc wait
  std::vector<int> codes;
};

TEST(KeyDecoder, TerminalBytesBecomePcKeyCodes) {
  // clang-format off
  const KeyCase cases[] = {
      {"plain letters", "xy", false, {'x', 'y'}},
      {"Ctrl-C", "\x03", false, {3}},
      {"Enter", "\r", false, {13}},
      {"Backspace as DEL", "\x7f", false, {8}},
      {"Ctrl-2 as NUL", std::string(1, '\0'), false, {0, 3}},
      {"lone Esc after the wait", "\x1b", true, {27}},
      {"lone Esc still waiting", "\x1b", false, {}},
      {"Esc then Ctrl-C", "\x1b\x03", false, {27, 3}},
      {"Esc then Tab", "\x1b\t", false, {27, 9}},
      {"Esc then Ctrl-2", std::string("\x1b\0", 2), false, {27, 0, 3}},
      {"Esc then a high byte", "\x1b\xe9", false, {27, 0xE9}},
      {"Esc Esc", "\x1b\x1b", true, {27, 27}},
      {"Alt+x", "\x1bx", false, {0, 45}},
      {"Alt+Space is a space", "\x1b ", false, {' '}},
      {"Alt+x then Esc", "\x1bx\x1b", true, {0, 45, 27}},
      {"Esc Alt+x", "\x1b\x1bx", false, {27, 0, 45}},
      {"Alt+[ starts a sequence", "\x1b[", true, {}},
      {"Up", "\x1b[A", false, {0, 72}},
      {"Down", "\x1b[B", false, {0, 80}},
      {"Right", "\x1b[C", false, {0, 77}},
      {"Left", "\x1b[D", false, {0, 75}},
      {"Home CSI H", "\x1b[H", false, {0, 71}},
      {"End CSI F", "\x1b[F", false, {0, 79}},
      {"Up in application mode", "\x1bOA", false, {0, 72}},
      {"Home SS3 H", "\x1bOH", false, {0, 71}},
      {"Ctrl-Up", "\x1b[1;5A", false, {0, 72}},
      {"Shift-End", "\x1b[1;2F", false, {0, 79}},
      {"Home ~", "\x1b[1~", false, {0, 71}},
      {"Ins", "\x1b[2~", false, {0, 82}},
      {"Del", "\x1b[3~", false, {0, 83}},
      {"End ~", "\x1b[4~", false, {0, 79}},
      {"PgUp", "\x1b[5~", false, {0, 73}},
      {"PgDn", "\x1b[6~", false, {0, 81}},
      {"rxvt Home", "\x1b[7~", false, {0, 71}},
      {"rxvt End", "\x1b[8~", false, {0, 79}},
      {"Ctrl-Del", "\x1b[3;5~", false, {0, 83}},
      {"F1 SS3", "\x1bOP", false, {0, 59}},
      {"F4 SS3", "\x1bOS", false, {0, 62}},
      {"Shift-F1 old SS3", "\x1bO2P", false, {0, 59}},
      {"Shift-F1 CSI", "\x1b[1;2P", false, {0, 59}},
      {"F1 vt220", "\x1b[11~", false, {0, 59}},
      {"F5", "\x1b[15~", false, {0, 63}},
      {"F6", "\x1b[17~", false, {0, 64}},
      {"F10", "\x1b[21~", false, {0, 68}},
      {"F11", "\x1b[23~", false, {0, 133}},
      {"F12", "\x1b[24~", false, {0, 134}},
      {"Ctrl-F12", "\x1b[24;5~", false, {0, 134}},
      {"Linux console F1", "\x1b[[A", false, {0, 59}},
      {"Linux console F5", "\x1b[[E", false, {0, 63}},
      {"Shift-Tab", "\x1b[Z", false, {0, 15}},
      {"unknown CSI swallowed", "\x1b[99~x", false, {'x'}},
      {"unknown final swallowed", "\x1b[5u", false, {}},
      {"SGR mouse report swallowed", "\x1b[<0;10;5M", false, {}},
      {"unknown SS3 swallowed", "\x1bOj", false, {}},
      {"unknown Linux key swallowed", "\x1b[[Z", false, {}},
      {"cursor report is not F3", "\x1b[24;80R", false, {}},
      {"Ctrl-C breaks a sequence", "\x1b[1\x03", false, {3}},
      {"Esc breaks a sequence", "\x1b[1\x1b", true, {27}},
      {"overlong sequence ends at its final byte", "\x1b[1;2;3;4;5;6;7;8;9;10;11A" "z", false, {0, 72, 'z'}},
      {"overlong unknown sequence swallowed", "\x1b[9;2;3;4;5;6;7;8;9;10;11A" "z", false, {'z'}},
      {"keys around an arrow", "a\x1b[Bb", false, {'a', 0, 80, 'b'}},
      {"arrow then Esc", "\x1b[A\x1b", true, {0, 72, 27}},
      {"high bytes pass", "\xc3\xa9", false, {0xC3, 0xA9}},
  };
  // clang-format on
  for (const KeyCase& c : cases) {
    EXPECT_EQ(Decode(c.bytes, c.then_silence), c.codes) << c.label;
  }
}

// Alt and a key: ESC at once followed by what the key sends alone. On the
// PC every one of them is 0 and the Alt key's scan code, Shift or not.
TEST(KeyDecoder, AltKeysAreZeroAndTheirScanCode) {
  struct Row {
    std::string alone;    // a row of keys of a US keyboard, their scan codes in a run
    std::string shifted;  // the same keys with Shift; a blank where none is sent
    int first_scan;
  };
  const Row rows[] = {
      {"qwertyuiop", "QWERTYUI P", 16},  // Alt+Shift+O: ESC O starts SS3
      {"asdfghjkl", "ASDFGHJKL", 30},
      {"zxcvbnm", "ZXCVBNM", 44},
      {"1234567890-=", "!@#$%^&*()_+", 120},
      {"[]", " }", 26},  // Alt+[: ESC [ starts CSI
      {";'`", ":\"~", 39},
      {"\\", "|", 43},
      {",./", "<>?", 51},
      {"\r", "\n", kScanAltEnter},        // LF: typed while the terminal still turned CR into LF
      {"\x7f", "\b", kScanAltBackspace},  // Backspace as DEL or as Ctrl-H
  };
  for (const Row& row : rows) {
    for (std::size_t i = 0; i < row.alone.size(); ++i) {
      const std::vector<int> alt = {0, row.first_scan + static_cast<int>(i)};
      for (char key : {row.alone[i], row.shifted[i]}) {
        if (key == ' ' || key == '[' || key == 'O') continue;
        EXPECT_EQ(Decode(std::string("\x1b") + key, false), alt) << "Alt+" << key;
      }
    }
  }
}

// Whatever follows an ESC at once, the operator's abort keys come only from
// an Esc or a Ctrl-C of their own.
TEST(KeyDecoder, NoAltKeyIsAnAbortKey) {
  for (int byte = 0x20; byte < 0x7F; ++byte) {
    if (byte == '[' || byte == 'O') continue;
    const std::vector<int> codes = Decode(std::string("\x1b") + static_cast<char>(byte), true);
    ASSERT_FALSE(codes.empty()) << byte;
    EXPECT_NE(codes[0], 27) << byte;
    EXPECT_NE(codes[0], 3) << byte;
  }
  for (char key : {'\r', '\n', '\x7f', '\b'}) {  // Enter, Backspace
    EXPECT_EQ(Decode(std::string("\x1b") + key, true).size(), 2u) << int{key};
  }
}

TEST(KeyDecoder, EscThenAKeyAfterTheWaitIsEscThenTheKey) {
  KeyDecoder decoder;
  FeedKeyByte(decoder, 0x1B);
  ResolveLoneEscape(decoder);
  FeedKeyByte(decoder, 'x');
  EXPECT_EQ(TakeKey(decoder), 27);
  EXPECT_EQ(TakeKey(decoder), 'x');
  EXPECT_FALSE(KeyWaiting(decoder));
}

TEST(KeyDecoder, EscapePendingOnlyWhileAloneAtTheEnd) {
  KeyDecoder decoder;
  EXPECT_FALSE(EscapeIsPending(decoder));
  FeedKeyByte(decoder, 0x1B);
  EXPECT_TRUE(EscapeIsPending(decoder));
  EXPECT_FALSE(KeyWaiting(decoder));
  FeedKeyByte(decoder, '[');
  EXPECT_FALSE(EscapeIsPending(decoder));
  ResolveLoneEscape(decoder);  // a sequence under way is no Esc key
  EXPECT_FALSE(KeyWaiting(decoder));
  FeedKeyByte(decoder, 'A');
  EXPECT_EQ(TakeKey(decoder), 0);
  EXPECT_EQ(TakeKey(decoder), 72);
}

TEST(KeyDecoder, QueueKeepsOrderAcrossItsWrapAndReportsRoom) {
  KeyDecoder decoder;
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < kKeyQueueSize; ++i)
      FeedKeyByte(decoder, static_cast<std::uint8_t>('a' + i % 26));
    EXPECT_EQ(KeyRoom(decoder), 0u);
    FeedKeyByte(decoder, '!');  // no room: lost, not overwriting
    for (std::size_t i = 0; i < kKeyQueueSize; ++i) {
      ASSERT_EQ(TakeKey(decoder), 'a' + i % 26) << "round " << round << " key " << i;
    }
    EXPECT_FALSE(KeyWaiting(decoder));
    EXPECT_EQ(KeyRoom(decoder), kKeyQueueSize);
    FeedKeyByte(decoder, 'q');  // shift the ring's start
    TakeKey(decoder);
  }
}

// Takes keys as the run's checks do, a few at a time, while the reader
// feeds what the decoder has room for and keeps the rest for later.
std::vector<int> DecodeThroughTheReader(const std::string& bytes, std::size_t keys_per_turn) {
  KeyDecoder decoder;
  std::vector<int> codes;
  const auto* next = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t left = bytes.size();
  while (left > 0) {
    const std::size_t taken = FeedKeyBytes(decoder, next, left);
    EXPECT_LE(taken, left);
    if (!KeyWaiting(decoder)) {
      EXPECT_GT(taken, 0u) << "an empty queue must take bytes";
    }
    next += taken;
    left -= taken;
    for (std::size_t i = 0; i < keys_per_turn && KeyWaiting(decoder); ++i) {
      codes.push_back(TakeKey(decoder));
    }
  }
  ResolveLoneEscape(decoder);
  while (KeyWaiting(decoder)) codes.push_back(TakeKey(decoder));
  return codes;
}

std::string Repeat(const std::string& bytes, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += bytes;
  return out;
}

// A fuzzer's find: a lone Esc pending, then 32 NULs in one read. Each NUL is
// 0, 3 and the first one also makes the Esc key: 65 codes for a 64-code
// queue, and the last NUL's 3 was lost, leaving a lone 0 behind.
TEST(KeyReader, NeverTakesMoreBytesThanTheQueueHasRoomFor) {
  const std::string head = "\x4f\x42\x1b\x4f\x50\x1b\x62\x50\x1b\x4f\x1b";
  KeyDecoder decoder;
  std::vector<int> codes;
  const auto* h = reinterpret_cast<const std::uint8_t*>(head.data());
  ASSERT_EQ(FeedKeyBytes(decoder, h, head.size()), head.size());
  while (KeyWaiting(decoder)) codes.push_back(TakeKey(decoder));
  EXPECT_EQ(codes, (std::vector<int>{'O', 'B', 0, 59, 0, 48, 'P'}));  // ESC O ESC: ESC pending
  ASSERT_TRUE(EscapeIsPending(decoder));

  const std::uint8_t nuls[32] = {};
  const std::size_t taken = FeedKeyBytes(decoder, nuls, sizeof nuls);
  EXPECT_EQ(taken, 31u);  // 1 + 31 * 2 = 63 codes
  codes.clear();
  while (KeyWaiting(decoder)) codes.push_back(TakeKey(decoder));
  EXPECT_EQ(FeedKeyBytes(decoder, nuls + taken, sizeof nuls - taken), sizeof nuls - taken);
  while (KeyWaiting(decoder)) codes.push_back(TakeKey(decoder));
  std::vector<int> expected = {27};
  for (int i = 0; i < 32; ++i) expected.insert(expected.end(), {0, 3});
  EXPECT_EQ(codes, expected);
}

// Whatever the bytes and however slowly the keys are taken, the reader gives
// the keys that a decoder emptied after every byte gives: none is lost.
TEST(KeyReader, LosesNoKeyHoweverFullTheQueue) {
  const std::string nul(1, '\0');
  const std::string streams[] = {
      Repeat(nul, 200),
      Repeat("\x1b" + nul, 100),                         // 27, 0, 3 from two bytes
      Repeat("\x1b", 150),                               // each ESC the Esc key of the one before
      Repeat("\x1bx", 100),                              // Alt+x
      Repeat("\x1b[A", 70) + "\x1b",                     // arrows, then a lone Esc
      Repeat("a\x1b\x1b" + nul + "\x1b[24~\x1bOP", 20),  // a mix
  };
  for (const std::string& stream : streams) {
    const std::vector<int> expected = Decode(stream, true);
    for (std::size_t keys_per_turn : {1u, 2u, 5u, 64u}) {
      EXPECT_EQ(DecodeThroughTheReader(stream, keys_per_turn), expected)
          << stream.size() << " bytes, " << keys_per_turn << " keys a turn";
    }
  }
}

TEST(KeyReader, ByteRoomKeepsOneCodeBackForAPendingEscape) {
  KeyDecoder decoder;
  EXPECT_EQ(ByteRoom(decoder), kKeyQueueSize / 2);
  FeedKeyByte(decoder, 0x1B);
  EXPECT_EQ(ByteRoom(decoder), (kKeyQueueSize - 1) / 2);
  for (std::size_t i = 0; i + 1 < kKeyQueueSize; ++i) FeedKeyByte(decoder, 0x1B);
  EXPECT_EQ(KeyRoom(decoder), 1u);  // 63 Esc keys, and one ESC pending
  EXPECT_EQ(ByteRoom(decoder), 0u);
  const std::uint8_t more = 'x';
  EXPECT_EQ(FeedKeyBytes(decoder, &more, 1), 0u);
  ResolveLoneEscape(decoder);  // the room kept back
  EXPECT_EQ(KeyRoom(decoder), 0u);
}

}  // namespace
}  // namespace platform
