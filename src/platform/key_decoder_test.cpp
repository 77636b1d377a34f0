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
      {"Esc then a letter", "\x1bx", false, {27, 'x'}},
      {"Esc then Ctrl-C", "\x1b\x03", false, {27, 3}},
      {"Esc Esc", "\x1b\x1b", true, {27, 27}},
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

}  // namespace
}  // namespace platform
