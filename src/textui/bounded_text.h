// BoundedText<N>: a text of single-byte characters with a fixed maximum
// length N (at most 255), held in place with no heap storage.
//
// Every text of the system is one of these, and this file is the one place
// that holds the truncation rule: storing or appending more characters than
// fit keeps the leading characters and drops the rest. Any byte value is a
// character, NUL included; nothing here stops at a NUL except the
// construction from a C string literal.
#ifndef TALLYVANE_TEXTUI_BOUNDED_TEXT_H_
#define TALLYVANE_TEXTUI_BOUNDED_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tallyvane {

inline constexpr std::size_t kMaxTextLength = 255;  // the longest text the system knows

template <std::size_t N>
class BoundedText {
  static_assert(N >= 1 && N <= kMaxTextLength, "a text holds 1 to 255 characters");

 public:
  static constexpr std::size_t kCapacity = N;

  constexpr BoundedText() = default;

  // From a NUL-terminated C string (the system's fixed texts).
  BoundedText(const char* text) { Append(text); }  // NOLINT: implicit on purpose

  // From a text of another capacity: keeps its first N characters.
  template <std::size_t M>
  BoundedText(const BoundedText<M>& other) {  // NOLINT: implicit on purpose
    Append(other.data(), other.size());
  }

  // From raw bytes, NULs and all.
  static BoundedText FromBytes(const void* bytes, std::size_t count) {
    BoundedText text;
    text.Append(bytes, count);
    return text;
  }

  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  const char* data() const { return chars_; }
  char operator[](std::size_t i) const { return chars_[i]; }
  // The character at i as its code 0 to 255.
  std::uint8_t CodeAt(std::size_t i) const { return static_cast<std::uint8_t>(chars_[i]); }

  void Clear() { length_ = 0; }

  void Append(char c) {
    if (length_ < N) chars_[length_++] = c;
  }
  void Append(const void* bytes, std::size_t count) {
    const std::size_t room = N - length_;
    if (count > room) count = room;
    std::memcpy(chars_ + length_, bytes, count);
    length_ = static_cast<std::uint8_t>(length_ + count);
  }
  void Append(const char* text) { Append(text, std::strlen(text)); }
  template <std::size_t M>
  void Append(const BoundedText<M>& other) {
    Append(other.data(), other.size());
  }

  // Drops the first `count` characters (all of them when count >= size()).
  void DropFront(std::size_t count) {
    if (count >= length_) {
      length_ = 0;
      return;
    }
    std::memmove(chars_, chars_ + count, length_ - count);
    length_ = static_cast<std::uint8_t>(length_ - count);
  }

  // Cuts the text to at most `count` characters, keeping the leading ones.
  void KeepFront(std::size_t count) {
    if (count < length_) length_ = static_cast<std::uint8_t>(count);
  }

  template <std::size_t M>
  bool operator==(const BoundedText<M>& other) const {
    return size() == other.size() && std::memcmp(data(), other.data(), size()) == 0;
  }
  bool operator==(const char* text) const {
    const std::size_t n = std::strlen(text);
    return n == size() && std::memcmp(data(), text, n) == 0;
  }

 private:
  std::uint8_t length_ = 0;
  char chars_[N] = {};
};

// The widest text the helpers take and give.
using Text255 = BoundedText<kMaxTextLength>;

// A text with a NUL behind it, for the platform calls that take names as C
// strings. A full text has no room for the NUL in its own storage.
template <std::size_t N>
struct CString {
  char chars[N + 1];
};

template <std::size_t N>
CString<N> AsCString(const BoundedText<N>& text) {
  CString<N> c;
  std::memcpy(c.chars, text.data(), text.size());
  c.chars[text.size()] = '\0';
  return c;
}

}  // namespace tallyvane

#endif  // TALLYVANE_TEXTUI_BOUNDED_TEXT_H_
