// The video hardware as unit tests see it, in place of the platform's own
// for the life of the object: a blank page between two guard rows, the BIOS
// answers of the adapter a test chooses, and a log of what the toolkit did.
// Construction replaces every entry of platform::Video() and points
// VideoState at the colour page without the snow check; destruction puts
// both back. One at a time.
#ifndef TALLYVANE_TESTS_SUPPORT_FAKE_VIDEO_H_
#define TALLYVANE_TESTS_SUPPORT_FAKE_VIDEO_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "textui/screen.h"

namespace tallyvane::test_support {

inline constexpr int kRowBytes = platform::kScreenColumns * platform::kBytesPerCell;  // 160
inline constexpr int kGuardBytes = 2 * kRowBytes;  // two rows' worth on each side of the page
inline constexpr std::uint8_t kGuardByte = 0xEE;   // what the guards hold; a store there is a fault
inline constexpr std::uint8_t kBlankAttr = 0x07;   // light grey on black, as the page starts

// What the fake holds and answers; FakeVideo::Reset makes it new.
struct FakeAdapter {
  std::uint8_t memory[kGuardBytes + platform::kScreenPageBytes + kGuardBytes];
  // The BIOS answers.
  std::uint8_t mode = 3;
  bool answers_video_state = false;       // service 1Ch, as a VGA does
  bool answers_alternate_select = false;  // service 12h with BL 32h, as a VGA does
  bool answers_ega_information = false;   // service 12h with BL 10h, as an EGA does
  // Port 3DAh: the scripted values, then 08h (vertical retrace) for ever.
  std::vector<std::uint8_t> port_script;
  std::size_t port_next = 0;
  std::uint16_t mouse_offset = 0;  // the interrupt 33h vector; 0: no driver
  // What the toolkit did.
  std::vector<std::uint16_t> segments;  // asked of screen_page
  int stored_calls = 0;
  std::vector<platform::Registers> bios;  // registers as handed to the BIOS
  std::vector<platform::Registers> mouse_calls;
  // Mouse calls, BIOS calls, interrupt changes and port reads, in order:
  // M, B, [ and ]<n>, r<n>, where <n> counts the cells of row 1 stored so far.
  std::string events;
  // Called after each store notice and each BIOS call, when set: a test
  // whose process ends (a death test) reports what it sees from here.
  void (*after_store)() = nullptr;
  void (*after_bios)(platform::Registers& registers) = nullptr;
};

class FakeVideo : public FakeAdapter {
 public:
  FakeVideo() : saved_video_(platform::Video()), saved_state_(VideoState) {
    current_ = this;
    platform::VideoHardware& v = platform::Video();
    v.video_bios = Bios;
    v.read_status_port = Port;
    v.disable_interrupts = Disable;
    v.enable_interrupts = Enable;
    v.mouse_vector_offset = MouseOffset;
    v.mouse_interrupt = Mouse;
    v.screen_page = Page;
    v.screen_stored = Stored;
    Reset();
  }
  ~FakeVideo() {
    platform::Video() = saved_video_;
    VideoState = saved_state_;
    current_ = nullptr;
  }
  FakeVideo(const FakeVideo&) = delete;
  FakeVideo& operator=(const FakeVideo&) = delete;

  // A fresh blank page, guards and adapter, for the next case of a table.
  void Reset() {
    static_cast<FakeAdapter&>(*this) = FakeAdapter{};
    std::memset(memory, kGuardByte, sizeof memory);
    for (int i = 0; i < platform::kScreenPageBytes; i += platform::kBytesPerCell) {
      page()[i] = ' ';
      page()[i + 1] = kBlankAttr;
    }
    VideoState = VideoStateRecord{platform::kColorSegment, false};
  }

  static FakeVideo& Current() { return *current_; }

  std::uint8_t* page() { return memory + kGuardBytes; }
  const std::uint8_t* page() const { return memory + kGuardBytes; }

  // The 80 characters of a row, counted from 1.
  std::string Row(int row) const {
    std::string s;
    for (int c = 0; c < platform::kScreenColumns; ++c) {
      s += static_cast<char>(page()[(row - 1) * kRowBytes + c * platform::kBytesPerCell]);
    }
    return s;
  }
  std::uint8_t Attr(int column, int row) const {
    return page()[(row - 1) * kRowBytes + (column - 1) * platform::kBytesPerCell + 1];
  }
  bool GuardsIntact() const {
    for (int i = 0; i < kGuardBytes; ++i) {
      if (memory[i] != kGuardByte) return false;
      if (memory[kGuardBytes + platform::kScreenPageBytes + i] != kGuardByte) return false;
    }
    return true;
  }

 private:
  int CellsStoredOnRowOne() const {
    int n = 0;
    for (int i = 0; i < platform::kScreenColumns; ++i) {
      if (page()[i * platform::kBytesPerCell] != ' ') ++n;
    }
    return n;
  }

  static std::uint8_t* Page(std::uint16_t segment) {
    current_->segments.push_back(segment);
    return current_->page();
  }
  static void Stored() {
    ++current_->stored_calls;
    if (current_->after_store != nullptr) current_->after_store();
  }
  static void Bios(platform::Registers& r) {
    FakeVideo& f = *current_;
    f.bios.push_back(r);
    f.events += "B";
    switch (r.ah()) {
      case platform::kBiosReadMode:
        r.set_al(f.mode);
        break;
      case platform::kBiosVideoState:
        if (f.answers_video_state) r.set_al(platform::kBiosVideoState);
        break;
      case platform::kBiosAlternateSelect:
        if (r.bl() == platform::kAlternateVgaQuestion && f.answers_alternate_select) {
          r.set_al(platform::kBiosAlternateSelect);
        }
        if (r.bl() == platform::kAlternateEgaInformation && f.answers_ega_information) {
          r.cx = 0x0003;  // colour, 256 KiB
        }
        break;
      default:
        break;
    }
    if (f.after_bios != nullptr) f.after_bios(r);
  }
  static std::uint8_t Port() {
    FakeVideo& f = *current_;
    const std::uint8_t value =
        f.port_next < f.port_script.size() ? f.port_script[f.port_next++] : 0x08;
    f.events += 'r';
    f.events += std::to_string(f.CellsStoredOnRowOne());
    return value;
  }
  static void Disable() { current_->events += "["; }
  // Appended piece by piece: g++ 12 sees an overlapping copy in
  // "literal" + std::string that cannot happen (-Wrestrict, optimised builds).
  static void Enable() {
    current_->events += ']';
    current_->events += std::to_string(current_->CellsStoredOnRowOne());
  }
  static std::uint16_t MouseOffset() { return current_->mouse_offset; }
  static void Mouse(platform::Registers& r) {
    current_->mouse_calls.push_back(r);
    current_->events += "M";
  }

  static inline FakeVideo* current_ = nullptr;
  platform::VideoHardware saved_video_;
  VideoStateRecord saved_state_;
};

}  // namespace tallyvane::test_support

#endif  // TALLYVANE_TESTS_SUPPORT_FAKE_VIDEO_H_
