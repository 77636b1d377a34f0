#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "platform/posix/posix_internal.h"
#include "platform/test_seams.h"

namespace platform {
namespace {

std::string written;
void Capture(const char* bytes, std::size_t count) { written.append(bytes, count); }

// The presenter on a terminal the test describes, its bytes captured.
class PresenterTest : public ::testing::Test {
 protected:
  void Start(bool live, int columns = 80, int rows = 25) {
    written.clear();
    test_seams::ScreenUnderTest setup;
    setup.live = live;
    setup.columns = columns;
    setup.rows = rows;
    setup.sink = Capture;
    test_seams::StartScreenUnderTest(setup);
  }
  void TearDown() override {
    test_seams::StopScreenUnderTest();
    SetTextColor(7);
    SetTextBackground(0);
  }
  static void Store(int column, int row, const char* text, std::uint8_t attribute) {
    std::uint8_t* page = video.screen_page(kColorSegment);
    for (int i = 0; text[i] != '\0'; ++i) {
      page[((row - 1) * kScreenColumns + column - 1 + i) * kBytesPerCell] =
          static_cast<std::uint8_t>(text[i]);
      page[((row - 1) * kScreenColumns + column - 1 + i) * kBytesPerCell + 1] = attribute;
    }
    video.screen_stored();
  }
  static void CursorShape(std::uint8_t start, std::uint8_t end) {
    Registers r;
    r.set_ah(0x01);
    r.set_ch(start);
    r.set_cl(end);
    video.video_bios(r);
  }
  static std::string Tail(std::size_t n) { return written.substr(written.size() - n); }

  static inline const VideoHardware& video = test_seams::PlatformVideo();
};

TEST_F(PresenterTest, NotLiveWritesNothingButThePlainPictureAtTheEnd) {
  Start(false);
  Store(3, 2, "Hello \xDA\xC4", 0x0F);
  GotoXY(1, 23);
  CursorShape(14, 0);
  ClearScreen();
  Store(3, 2, "Hello \xDA\xC4   ", 0x0F);
  test_seams::DrawFrameNow();
  EXPECT_EQ(written, "");
  test_seams::FinishScreenNow();
  EXPECT_EQ(written, "\n  Hello ┌─\n");
  written.clear();
  test_seams::FinishScreenNow();  // the end comes once
  EXPECT_EQ(written, "");
}

TEST_F(PresenterTest, LastFrameResetsColoursAndShowsEvenAHiddenCursor) {
  Start(true);
  Store(1, 1, "X", 0x1E);
  GotoXY(1, 23);
  CursorShape(14, 0);
  test_seams::FinishScreenNow();
  EXPECT_NE(written.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(written.find("\x1b[0;93;44mX"), std::string::npos);
  EXPECT_EQ(Tail(22), "\x1b[23;1H\x1b[0m\x1b[?7h\x1b[?25h");
}

TEST_F(PresenterTest, LastFrameInAShortWindowEndsWithTheCursorRow) {
  Start(true, 80, 10);
  Store(1, 14, "row 14", 0x07);
  Store(1, 23, "row 23", 0x07);
  GotoXY(1, 23);
  test_seams::DrawFrameNow();
  EXPECT_EQ(written.find("row 14"), std::string::npos);  // clipped during the run
  written.clear();
  test_seams::FinishScreenNow();
  EXPECT_NE(written.find("\x1b[1;1H\x1b[0;37;40mrow 14"), std::string::npos);
  EXPECT_NE(written.find("\x1b[10;1H\x1b[0;37;40mrow 23"), std::string::npos);
}

TEST_F(PresenterTest, CursorShapeFromTheVideoBios) {
  struct Case {
    std::uint8_t start, end;
    bool visible;
  } const cases[] = {{14, 0, false},   {6, 7, true},  {12, 13, true},
                     {0x26, 7, false}, {8, 7, false}, {7, 7, true}};
  Start(true);
  test_seams::DrawFrameNow();
  for (const Case& c : cases) {
    CursorShape(6, 7);
    GotoXY(2, 2);
    test_seams::DrawFrameNow();
    written.clear();
    CursorShape(c.start, c.end);
    GotoXY(1, 23);  // a change of place, so a frame is drawn either way
    test_seams::DrawFrameNow();
    EXPECT_EQ(written.find("\x1b[?25h") != std::string::npos, c.visible)
        << int(c.start) << "-" << int(c.end);
  }
}

TEST_F(PresenterTest, WindowChangeRepaintsEverythingAtTheNextStore) {
  Start(true);
  Store(1, 1, "kept", 0x07);
  test_seams::DrawFrameNow();
  written.clear();
  posix::NoteWindowChanged();
  EXPECT_EQ(written, "");  // nothing happens inside the signal handler
  video.screen_stored();   // no frame is due, but a resized window cannot wait
  EXPECT_NE(written.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(written.find("kept"), std::string::npos);
}

TEST_F(PresenterTest, GotoOutsideThePageIsIgnored) {
  Start(true);
  GotoXY(5, 23);
  test_seams::DrawFrameNow();
  written.clear();
  GotoXY(0, 1);
  GotoXY(81, 1);
  GotoXY(1, 0);
  GotoXY(1, 26);
  test_seams::DrawFrameNow();
  EXPECT_EQ(written, "");  // the cursor never moved
}

TEST_F(PresenterTest, ClearScreenBlanksThePageInTheColoursAndTheTerminal) {
  Start(true);
  Store(1, 1, "old", 0x07);
  test_seams::DrawFrameNow();
  written.clear();
  SetTextColor(14);
  SetTextBackground(1);
  ClearScreen();
  const std::uint8_t* page = video.screen_page(kColorSegment);
  for (int cell = 0; cell < kScreenPageBytes; cell += kBytesPerCell) {
    ASSERT_EQ(page[cell], ' ');
    ASSERT_EQ(page[cell + 1], 0x1E);
  }
  test_seams::DrawFrameNow();
  EXPECT_NE(written.find("\x1b[2J"), std::string::npos);
}

TEST(LocaleTest, UnicodeFromTheFirstSetNameOfTheLocaleEnvironment) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
  } const cases[] = {
      {nullptr, nullptr, nullptr, false},  // no locale at all
      {nullptr, nullptr, "C", false},      // LANG=C
      {nullptr, nullptr, "POSIX", false},
      {nullptr, nullptr, "C.UTF-8", true},
      {nullptr, nullptr, "en_US.utf8", true},        // glibc's spelling
      {nullptr, nullptr, "de_DE.Utf-8@euro", true},  // any case, a modifier after it
      {nullptr, "UTF-8", nullptr, true},             // a bare code set, as macOS sets it
      {nullptr, nullptr, "en_US.ISO-8859-1", false},
      {nullptr, nullptr, "en_US", false},  // the language's default code set is unknown
      {nullptr, nullptr, "en_US.UTF-16", false},
      {nullptr, nullptr, "en_US.UTF-8x", false},        // the whole code set, not a prefix
      {nullptr, nullptr, "utf8_XX.ISO-8859-1", false},  // the code set, not the language
      {"C", "C.UTF-8", "C.UTF-8", false},               // LC_ALL overrides the others
      {"C.UTF-8", "C", "C", true},
      {nullptr, "C", "C.UTF-8", false},  // LC_CTYPE overrides LANG
      {"", "", "C.UTF-8", true},         // empty counts as not set
      {"", "C.UTF-8", "C", true},
      {"", "", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(posix::LocaleNamesUtf8(c.lc_all, c.lc_ctype, c.lang), c.utf8)
        << "LC_ALL=" << (c.lc_all ? c.lc_all : "(unset)")
        << " LC_CTYPE=" << (c.lc_ctype ? c.lc_ctype : "(unset)")
        << " LANG=" << (c.lang ? c.lang : "(unset)");
  }
}

// The clock as the key checks see it: checks coming as quickly as in the
// record loop share a reading with the 15 checks behind it, and see the
// time at most those checks late; slower checks read the clock each time,
// and so does the first check after a slow stretch.
TEST(ClockReuse, QuickChecksShareAReadingAndSlowOnesReadTheClock) {
  struct Case {
    const char* name;
    std::int64_t step;  // nanoseconds between two checks
    int checks;
    int expected_reads;
  };
  const Case cases[] = {
      {"a check a microsecond", 1'000, 66, 6},       // checks 1, 2, 18, 34, 50 and 66 read
      {"a check a millisecond", 1'000'000, 20, 20},  // every one reads
      {"a check every 10 microseconds", 10'000, 40, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    posix::ClockReuse reuse;
    std::int64_t now = 1'000'000'000;
    int reads = 0;
    const auto read = [&] {
      ++reads;
      return now;
    };
    for (int i = 0; i < c.checks; ++i, now += c.step) {
      const std::int64_t seen = posix::TimeForCheck(reuse, read);
      EXPECT_LE(seen, now) << "check " << i;
      EXPECT_LE(now - seen, (posix::ClockReuse::kChecksPerReading - 1) * c.step) << "check " << i;
    }
    EXPECT_EQ(reads, c.expected_reads);
  }
}

TEST(ClockReuse, ASlowCheckAfterQuickOnesEndsTheSharing) {
  posix::ClockReuse reuse;
  std::int64_t now = 1'000'000'000;
  int reads = 0;
  const auto read = [&] {
    ++reads;
    return now;
  };
  for (int i = 0; i < 17; ++i, now += 1'000) posix::TimeForCheck(reuse, read);
  EXPECT_EQ(reads, 2);   // the first, then the second, which found the checks quick
  now += 5'000'000'000;  // a record that took five seconds
  EXPECT_EQ(posix::TimeForCheck(reuse, read), now);  // 15 checks served: it reads
  now += 1'000;
  EXPECT_EQ(posix::TimeForCheck(reuse, read), now);  // the gap was slow: it reads again
  EXPECT_EQ(reads, 4);
}

}  // namespace
}  // namespace platform
