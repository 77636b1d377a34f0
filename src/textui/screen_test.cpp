#include "textui/screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fake_video.h"
#include "platform/platform.h"
#include "platform/test_seams.h"

namespace tallyvane {
namespace {

constexpr char kBlank = ' ';
using test_support::kBlankAttr;

class ScreenTest : public ::testing::Test {
 protected:
  // A fresh page and adapter, for the next case of a table.
  void Reset() { fake_.Reset(); }

  std::string Row(int row) const { return fake_.Row(row); }
  std::uint8_t Attr(int column, int row) const { return fake_.Attr(column, row); }
  bool GuardsIntact() const { return fake_.GuardsIntact(); }
  // Every row blank except those in `except` (1-based), whose text is given.
  void ExpectBlankExcept(const std::vector<std::pair<int, std::string>>& except) const {
    for (int row = 1; row <= platform::kScreenRows; ++row) {
      std::string expected(80, kBlank);
      for (const auto& [r, text] : except) {
        if (r == row) expected = text;
      }
      EXPECT_EQ(Row(row), expected) << "row " << row;
    }
  }

  test_support::FakeVideo fake_;
};

std::string Letters(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('!' + i % 90);
  return s;
}

Text255 T(const std::string& s) { return Text255::FromBytes(s.data(), s.size()); }

TEST(Screen, TextAttrPacksWithoutMasking) {
  struct Case {
    std::uint8_t fg, bg, attr;
  };
  const Case cases[] = {
      {15, 0, 0x0F},      {14, 1, 0x1E}, {7, 8, 0x87}, {0, 0, 0x00},
      {15, 15, 0xFF},     {16, 0, 0x10},  // a foreground above 15 sets a background bit
      {0, 16, 0x00},                      // a background above 15 loses the bits past bit 7
      {0x21, 0x01, 0x31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.fg} << " on " << int{c.bg});
    EXPECT_EQ(TextAttr(c.fg, c.bg), c.attr);
  }
}

TEST(Screen, ReplicateCountsAboveEightyGiveOneCharacter) {
  struct Case {
    std::uint8_t count;
    std::size_t length;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {79, 79}, {80, 80}, {81, 1}, {255, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.count});
    const BoundedText<80> text = Replicate(c.count, '\xC4');
    EXPECT_EQ(std::string(text.data(), text.size()), std::string(c.length, '\xC4'));
  }
}

TEST_F(ScreenTest, WriteAtStoresCharacterAndAttributeIntoTheSegmentInUse) {
  VideoState.screen_segment = platform::kMonochromeSegment;
  WriteAt(10, 3, 14, 1, "Hi");
  EXPECT_EQ(fake_.segments, std::vector<std::uint16_t>{platform::kMonochromeSegment});
  EXPECT_EQ(fake_.stored_calls, 1);
  ExpectBlankExcept({{3, std::string(9, ' ') + "Hi" + std::string(69, ' ')}});
  EXPECT_EQ(Attr(10, 3), 0x1E);
  EXPECT_EQ(Attr(11, 3), 0x1E);
  EXPECT_EQ(Attr(9, 3), kBlankAttr);
  EXPECT_EQ(Attr(12, 3), kBlankAttr);
  EXPECT_TRUE(fake_.bios.empty()) << "a write must not touch the cursor";
  EXPECT_TRUE(fake_.events.empty());
  EXPECT_TRUE(GuardsIntact());
}

TEST_F(ScreenTest, WriteAtKeepsEightyCharactersAndWrapsToTheNextRow) {
  const std::string hundred = Letters(100);
  WriteAt(1, 1, 15, 0, T(hundred));
  ExpectBlankExcept({{1, hundred.substr(0, 80)}});

  Reset();
  WriteAt(75, 5, 15, 0, "ABCDEFGHIJ");
  ExpectBlankExcept({{5, std::string(74, ' ') + "ABCDEF"}, {6, "GHIJ" + std::string(76, ' ')}});
  EXPECT_EQ(Attr(80, 5), 0x0F);
  EXPECT_EQ(Attr(4, 6), 0x0F);
  EXPECT_EQ(Attr(5, 6), kBlankAttr);
  EXPECT_EQ(fake_.stored_calls, 1) << "one notice per write, not per cell";

  Reset();
  WriteAt(1, 1, 15, 0, "");
  ExpectBlankExcept({});
}

TEST_F(ScreenTest, WriteCenteredStartsAtFortyMinusHalfTheLength) {
  struct Case {
    std::size_t length;
    int first_column;
  };
  const Case cases[] = {{10, 35}, {11, 35}, {33, 24}, {67, 7}, {19, 31}, {79, 1}, {1, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    Reset();
    const std::string text = Letters(c.length);
    WriteCentered(4, 10, 0, T(text));
    std::string expected(80, ' ');
    expected.replace(c.first_column - 1, c.length, text);
    ExpectBlankExcept({{4, expected}});
    EXPECT_EQ(Attr(c.first_column, 4), 0x0A);
  }
  Reset();
  WriteCentered(4, 10, 0, "");
  ExpectBlankExcept({});
  EXPECT_TRUE(GuardsIntact());
}

TEST_F(ScreenTest, NoCellOutsideThePageIsEverWritten) {
  const std::string eighty = Letters(80);
  // An 80-character text centres at column 0: on row 1 its first cell would
  // lie before the page and is dropped; further down it lands at the end of
  // the row above, as the page layout has it.
  WriteCentered(1, 15, 0, T(eighty));
  ExpectBlankExcept({{1, eighty.substr(1) + " "}});
  EXPECT_TRUE(GuardsIntact());

  Reset();
  WriteCentered(5, 15, 0, T(eighty));
  ExpectBlankExcept({{4, std::string(79, ' ') + eighty[0]}, {5, eighty.substr(1) + " "}});

  struct Case {
    const char* name;
    std::uint8_t column, row;
    std::size_t length;
  };
  const Case outside[] = {
      {"row 0", 1, 0, 80},
      {"row 26", 1, 26, 80},
      {"row 255", 255, 255, 80},
      {"column 0 row 0", 0, 0, 1},
  };
  for (const Case& c : outside) {
    SCOPED_TRACE(c.name);
    Reset();
    WriteAt(c.column, c.row, 15, 0, T(Letters(c.length)));
    ExpectBlankExcept({});
    EXPECT_TRUE(GuardsIntact());
  }

  // Past the last cell of the page: only what fits is stored.
  Reset();
  WriteAt(75, 25, 15, 0, "ABCDEFGHIJ");
  ExpectBlankExcept({{25, std::string(74, ' ') + "ABCDEF"}});
  EXPECT_TRUE(GuardsIntact());

  // A long text from row 0 runs on into row 1 once it reaches the page.
  Reset();
  const std::string long_text = Letters(85);
  WriteCells(1, 0, 0x0F, T(long_text));
  ExpectBlankExcept({{1, long_text.substr(80) + std::string(75, ' ')}});
  EXPECT_TRUE(GuardsIntact());
}

TEST_F(ScreenTest, DrawBoxUsesTheCharactersOfEveryStyle) {
  struct Case {
    BoxStyle style;
    const char* chars;  // top left, top right, bottom left, bottom right, horizontal, vertical
  };
  const Case cases[] = {
      {0, "      "},
      {1, "\xDA\xBF\xC0\xD9\xC4\xB3"},
      {2, "\xC9\xBB\xC8\xBC\xCD\xBA"},
      {3, "\xD6\xB7\xD3\xBD\xC4\xBA"},
      {4, "\xD5\xB8\xD4\xBE\xCD\xB3"},
      {5, "\x05\x05\x05\x05\x05\x05"},
      {0xB0, "\xB0\xB0\xB0\xB0\xB0\xB0"},
      {0x1B1, "\xB1\xB1\xB1\xB1\xB1\xB1"},  // the low byte only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    Reset();
    // Mark the inside so that a write there shows, also for style 0.
    for (int row = 3; row <= 4; ++row) WriteAt(4, static_cast<std::uint8_t>(row), 2, 0, "....");
    DrawBox(3, 2, 8, 5, 14, 1, c.style);
    const std::string ch = c.chars;
    const std::string pad_left(2, ' '), pad_right(72, ' ');
    ExpectBlankExcept({
        {2, pad_left + ch[0] + std::string(4, ch[4]) + ch[1] + pad_right},
        {3, pad_left + ch[5] + "...." + ch[5] + pad_right},
        {4, pad_left + ch[5] + "...." + ch[5] + pad_right},
        {5, pad_left + ch[2] + std::string(4, ch[4]) + ch[3] + pad_right},
    });
    for (int column = 3; column <= 8; ++column) {
      EXPECT_EQ(Attr(column, 2), 0x1E);
      EXPECT_EQ(Attr(column, 5), 0x1E);
    }
    EXPECT_EQ(Attr(3, 3), 0x1E);
    EXPECT_EQ(Attr(8, 4), 0x1E);
    EXPECT_EQ(Attr(4, 3), 0x02) << "the inside keeps its attribute";
    EXPECT_EQ(Attr(2, 3), kBlankAttr);
    EXPECT_EQ(Attr(9, 3), kBlankAttr);
  }
}

TEST_F(ScreenTest, DrawBoxEdgeCases) {
  const std::string s = "\xDA\xBF\xC0\xD9\xC4\xB3";
  // The title box of the status screen: 78 horizontals and 8 rows of sides.
  DrawBox(1, 1, 80, 10, 15, 0, 1);
  EXPECT_EQ(Row(1), s[0] + std::string(78, s[4]) + s[1]);
  for (int row = 2; row <= 9; ++row) {
    EXPECT_EQ(Row(row), s[5] + std::string(78, ' ') + s[5]) << "row " << row;
  }
  EXPECT_EQ(Row(10), s[2] + std::string(78, s[4]) + s[3]);
  EXPECT_EQ(Row(11), std::string(80, ' '));
  EXPECT_TRUE(GuardsIntact());

  // bottom = top + 1: no sides.
  Reset();
  DrawBox(5, 3, 9, 4, 15, 0, 1);
  ExpectBlankExcept({{3, "    " + (s[0] + std::string(3, s[4]) + s[1]) + std::string(71, ' ')},
                     {4, "    " + (s[2] + std::string(3, s[4]) + s[3]) + std::string(71, ' ')}});

  // right = left + 1: corners and sides, no edge characters.
  Reset();
  DrawBox(5, 3, 6, 5, 15, 0, 1);
  ExpectBlankExcept({{3, "    " + std::string{s[0], s[1]} + std::string(74, ' ')},
                     {4, "    " + std::string{s[5], s[5]} + std::string(74, ' ')},
                     {5, "    " + std::string{s[2], s[3]} + std::string(74, ' ')}});

  // right < left: the edge count wraps past 80 and draws a single character
  // at left + 1; bottom < top draws no sides.
  Reset();
  DrawBox(10, 4, 5, 3, 15, 0, 1);
  ExpectBlankExcept(
      {{4, "    " + std::string{s[1]} + "    " + s[0] + s[4] + std::string(69, ' ')},
       {3, "    " + std::string{s[3]} + "    " + s[2] + s[4] + std::string(69, ' ')}});
}

TEST_F(ScreenTest, DetectVideoAsksTheQuestionsInOrderUntilOneAnswers) {
  struct Case {
    const char* name;
    std::uint8_t mode;
    bool answers_video_state, answers_alternate_select, answers_ega;
    std::uint16_t segment;
    bool snow;
    std::size_t bios_calls;
    std::uint8_t cursor_start, cursor_end;
  };
  const Case cases[] = {
      {"mode 7", 7, true, true, true, platform::kMonochromeSegment, false, 1, 12, 13},
      {"VGA, first question", 3, true, true, true, platform::kColorSegment, false, 2, 6, 7},
      {"VGA, second question", 3, false, true, true, platform::kColorSegment, false, 3, 6, 7},
      {"EGA", 3, false, false, true, platform::kColorSegment, false, 4, 6, 7},
      {"CGA", 3, false, false, false, platform::kColorSegment, true, 4, 6, 7},
      {"CGA in mode 2", 2, false, false, false, platform::kColorSegment, true, 4, 6, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    VideoState = VideoStateRecord{0x1234, !c.snow};  // so that both fields must be set
    fake_.mode = c.mode;
    fake_.answers_video_state = c.answers_video_state;
    fake_.answers_alternate_select = c.answers_alternate_select;
    fake_.answers_ega_information = c.answers_ega;
    DetectVideo();
    EXPECT_EQ(VideoState.screen_segment, c.segment);
    EXPECT_EQ(VideoState.snow_check, c.snow);
    ASSERT_EQ(fake_.bios.size(), c.bios_calls);

    const std::vector<platform::Registers>& q = fake_.bios;
    EXPECT_EQ(q[0].ah(), 0x0F);
    if (q.size() > 1) {
      EXPECT_EQ(q[1].ah(), 0x1C);
      EXPECT_EQ(q[1].al(), 0x00);
      EXPECT_EQ(q[1].cx, 0x0007);
    }
    if (q.size() > 2) {
      EXPECT_EQ(q[2].ah(), 0x12);
      EXPECT_EQ(q[2].al(), 0x00);
      EXPECT_EQ(q[2].bl(), 0x32);
    }
    if (q.size() > 3) {
      EXPECT_EQ(q[3].ah(), 0x12);
      EXPECT_EQ(q[3].bl(), 0x10);
      EXPECT_EQ(q[3].cx, 0xFFFF);
    }

    CursorNormal();
    ASSERT_EQ(fake_.bios.size(), c.bios_calls + 1);
    EXPECT_EQ(fake_.bios.back().ah(), 0x01);
    EXPECT_EQ(fake_.bios.back().ch(), c.cursor_start);
    EXPECT_EQ(fake_.bios.back().cl(), c.cursor_end);
  }
}

// The adapter every terminal stands in for: the platform's own table must
// lead the toolkit to the colour page without the snow check (a CGA's wait
// for a retrace on every cell), and give the colour cursor.
TEST_F(ScreenTest, ThePlatformsOwnVideoIsAColourAdapterWithoutSnow) {
  platform::Video() = platform::test_seams::PlatformVideo();
  VideoState = VideoStateRecord{platform::kMonochromeSegment, true};
  StartToolkit();
  EXPECT_EQ(VideoState.screen_segment, platform::kColorSegment);
  EXPECT_FALSE(VideoState.snow_check);

  // Each question on its own, as a BIOS that answers only one of them would
  // have it: every one must find the adapter to be at least an EGA.
  for (const char* question : {"video state", "alternate select", "EGA information"}) {
    SCOPED_TRACE(question);
    const platform::VideoHardware& own = platform::test_seams::PlatformVideo();
    platform::VideoHardware& v = platform::Video();
    v = own;
    static const platform::VideoHardware* platform_video;
    static std::string asked;
    platform_video = &own;
    asked = question;
    v.video_bios = [](platform::Registers& r) {
      const bool video_state = r.ah() == platform::kBiosVideoState;
      const bool alternate =
          r.ah() == platform::kBiosAlternateSelect && r.bl() == platform::kAlternateVgaQuestion;
      const bool ega =
          r.ah() == platform::kBiosAlternateSelect && r.bl() == platform::kAlternateEgaInformation;
      if ((video_state && asked != "video state") || (alternate && asked != "alternate select") ||
          (ega && asked != "EGA information")) {
        return;  // this BIOS does not know the question
      }
      platform_video->video_bios(r);
    };
    VideoState = VideoStateRecord{platform::kMonochromeSegment, true};
    DetectVideo();
    EXPECT_EQ(VideoState.screen_segment, platform::kColorSegment);
    EXPECT_FALSE(VideoState.snow_check);
  }
}

TEST_F(ScreenTest, CursorShapesGoThroughBiosServiceOne) {
  CursorHidden();
  SetCursorShape(3, 9);
  ASSERT_EQ(fake_.bios.size(), 2u);
  EXPECT_EQ(fake_.bios[0].ah(), 0x01);
  EXPECT_EQ(fake_.bios[0].ch(), 14);
  EXPECT_EQ(fake_.bios[0].cl(), 0);
  EXPECT_EQ(fake_.bios[1].ah(), 0x01);
  EXPECT_EQ(fake_.bios[1].ch(), 3);
  EXPECT_EQ(fake_.bios[1].cl(), 9);
}

TEST_F(ScreenTest, SnowCheckWaitsForARetraceBeforeEachStore) {
  VideoState.snow_check = true;
  fake_.port_script = {
      0x08,                    // cell 1: vertical retrace, store at once
      0x01, 0x00, 0x00, 0x01,  // cell 2: retrace under way, so wait for the next one
      0x09,                    // cell 3: vertical retrace wins over bit 0
      0x00, 0x08, 0x01,        // cell 4: only bit 0 ends the wait once it has begun
  };
  WriteAt(1, 1, 15, 0, "ABCD");
  // r<n>: a status read with n cells stored so far; [ and ]<n>: interrupts
  // off, and on again with n cells stored.
  EXPECT_EQ(fake_.events, "[r0]1[r1r1r1r1]2[r2]3[r3r3r3]4");
  EXPECT_EQ(Row(1).substr(0, 5), "ABCD ");
  EXPECT_EQ(fake_.stored_calls, 1);

  Reset();
  VideoState.snow_check = false;
  WriteAt(1, 1, 15, 0, "ABCD");
  EXPECT_EQ(fake_.events, "") << "without the snow check no port read and no interrupt change";
  EXPECT_EQ(Row(1).substr(0, 5), "ABCD ");
}

TEST_F(ScreenTest, StartToolkitResetsTheMouseOnlyWhenADriverIsInstalled) {
  fake_.answers_video_state = true;
  StartToolkit();
  EXPECT_TRUE(fake_.mouse_calls.empty());
  EXPECT_EQ(fake_.events, "BB") << "mode, then the first question, answered by a VGA";

  Reset();
  fake_.answers_video_state = true;
  fake_.mouse_offset = 0x1234;
  fake_.mode = 7;
  StartToolkit();
  ASSERT_EQ(fake_.mouse_calls.size(), 1u);
  EXPECT_EQ(fake_.mouse_calls[0].ax, 0x0000);
  EXPECT_EQ(fake_.events, "MB") << "the reset comes before the adapter detection";
  EXPECT_EQ(VideoState.screen_segment, platform::kMonochromeSegment);
}

}  // namespace
}  // namespace tallyvane
