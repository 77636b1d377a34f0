// BoundedText<N>: a text of single-byte characters with a fixed maximum
// length N (at most 255), held in place with no heap storage.
//
// Every text of the system is one of these, and this file is the one place
// that holds the truncation rule: storing or appending more characters than
// fit, or writing a text into a fixed-width field that it overfills, keeps
// the leading characters and drops the rest. Any byte value is a
// character, NUL included; nothing here stops at a NUL except the
// construction from a C string literal.
#ifndef TALLYVANE_TEXTUI_BOUNDED_TEXT_H_
#define TALLYVANE_TEXTUI_BOUNDED_TEXT_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>  // std::char_traits
#include <type_traits>

namespace tallyvane {

inline constexpr std::size_t kMaxTextLength = 255;  // the longest text the system knows

template <std::size_t N>
class BoundedText {
  static_assert(N >= 1 && N <= kMaxTextLength, "a text holds 1 to 255 characters");

 public:
  static constexpr std::size_t kCapacity = N;

  constexpr BoundedText() { StartStorage(); }

  // From a NUL-terminated C string (the system's fixed texts).
  constexpr BoundedText(const char* text) {  // NOLINT: implicit on purpose
    StartStorage();
    Append(text);
  }

  // From a text of another capacity: keeps its first N characters.
  template <std::size_t M>
  constexpr BoundedText(const BoundedText<M>& other) {  // NOLINT: implicit on purpose
    StartStorage();
    Append(other.data(), other.size());
  }

  // Storing a text of another capacity copies only its characters.
  template <std::size_t M>
  constexpr BoundedText& operator=(const BoundedText<M>& other) {
    Clear();
    Append(other.data(), other.size());
    return *this;
  }

  // From raw bytes, NULs and all.
  static BoundedText FromBytes(const void* bytes, std::size_t count) {
    BoundedText text;
    text.Append(bytes, count);
    return text;
  }
  static constexpr BoundedText FromBytes(const char* chars, std::size_t count) {
    BoundedText text;
    text.Append(chars, count);
    return text;
  }

  constexpr std::size_t size() const { return length_; }
  constexpr bool empty() const { return length_ == 0; }
  constexpr const char* data() const { return chars_ + first_; }
  // The start of the storage: where the text starts, unless DropFront has
  // moved it on. Made by a constructor, Overwrite, OverwriteFront, Clear or
  // an assignment, and not cut at its front since, a text starts there, and
  // a reader that knows it needs not ask where the text starts.
  constexpr const char* storage() const { return chars_; }
  constexpr char operator[](std::size_t i) const { return data()[i]; }
  // The character at i as its code 0 to 255.
  constexpr std::uint8_t CodeAt(std::size_t i) const {
    return static_cast<std::uint8_t>(data()[i]);
  }

  constexpr void Clear() {
    first_ = 0;
    length_ = 0;
  }

  constexpr void Append(char c) { Append(&c, 1); }
  constexpr void Append(const char* chars, std::size_t count) {
    const std::size_t room = N - length_;
    if (count > room) count = room;
    if (first_ + length_ + count > N) MoveToFront();
    std::copy_n(chars, count, chars_ + first_ + length_);
    length_ = static_cast<std::uint8_t>(length_ + count);
  }
  void Append(const void* bytes, std::size_t count) {
    Append(static_cast<const char*>(bytes), count);
  }
  constexpr void Append(const char* text) { Append(text, std::char_traits<char>::length(text)); }
  template <std::size_t M>
  constexpr void Append(const BoundedText<M>& other) {
    Append(other.data(), other.size());
  }

  // Makes the text kCount characters long, to be written in place: the
  // caller stores exactly kCount characters from the pointer given back. A
  // count beyond the capacity does not compile.
  template <std::size_t kCount>
  constexpr char* Overwrite() {
    static_assert(kCount <= N, "the characters fit the text");
    first_ = 0;
    length_ = static_cast<std::uint8_t>(kCount);
    return chars_;
  }

  // The same for a text that keeps only the first `length` of the kCount
  // characters stored (all of them when `length` is more): a copy of a
  // fixed size that the text then cuts, in one step.
  template <std::size_t kCount>
  constexpr char* OverwriteFront(std::size_t length) {
    static_assert(kCount <= N, "the characters fit the text");
    first_ = 0;
    length_ = static_cast<std::uint8_t>(length < kCount ? length : kCount);
    return chars_;
  }

  // The characters of the storage from data() on: the text's, then those
  // behind it, which a reader of a fixed count may read where the storage
  // holds set characters (as a text of static storage always does) and
  // the text's length tells which of them count.
  constexpr std::size_t StoredFromFront() const { return N - first_; }

  // Drops the first `count` characters (all of them when count >= size()).
  // Nothing moves: the text starts further into its storage, so a tokenizer
  // taking pieces off the front costs nothing per piece.
  constexpr void DropFront(std::size_t count) {
    if (count >= length_) {
      Clear();
      return;
    }
    first_ = static_cast<std::uint8_t>(first_ + count);
    length_ = static_cast<std::uint8_t>(length_ - count);
  }

  // Cuts the text to at most `count` characters, keeping the leading ones.
  constexpr void KeepFront(std::size_t count) {
    if (count < length_) length_ = static_cast<std::uint8_t>(count);
  }

  // Fixed-width fields, written straight into their place: exactly `width`
  // characters at `field`. A text longer than the width gives its first
  // `width` characters, whichever side it is aligned to (255 right-aligned
  // in two places reads "25").
  //
  // The text at the start of the field, `fill` behind it.
  constexpr void WriteLeftAligned(char* field, std::size_t width, char fill) const {
    // Moves of `width` characters where it can, which for a fixed width are
    // a few wide moves rather than calls with a length known at run time.
    if (length_ >= width) {
      std::copy_n(data(), width, field);
      return;
    }
    std::fill_n(field, width, fill);
    std::copy_n(data(), length_, field);
  }
  // `fill` in front, the text's last character at the end of the field.
  constexpr void WriteRightAligned(char* field, std::size_t width, char fill) const {
    if (length_ >= width) {
      std::copy_n(data(), width, field);
      return;
    }
    std::fill_n(field, width - length_, fill);
    std::copy_n(data(), length_, field + (width - length_));
  }
  void WriteLeftAligned(void* field, std::size_t width, char fill) const {
    WriteLeftAligned(static_cast<char*>(field), width, fill);
  }
  void WriteRightAligned(void* field, std::size_t width, char fill) const {
    WriteRightAligned(static_cast<char*>(field), width, fill);
  }

  template <std::size_t M>
  constexpr bool operator==(const BoundedText<M>& other) const {
    return size() == other.size() && std::equal(data(), data() + size(), other.data());
  }
  constexpr bool operator==(const char* text) const {
    const std::size_t n = std::char_traits<char>::length(text);
    return n == size() && std::equal(data(), data() + n, text);
  }

 private:
  // At run time the storage is left as it comes; a constant expression (the
  // compiler making a table of texts) may copy no unset character.
  constexpr void StartStorage() {
    if (std::is_constant_evaluated()) std::fill_n(chars_, N, '\0');
  }

  // Moves the text to the start of the storage, so that what is appended
  // fits behind it; needed only once DropFront has left room in front.
  constexpr void MoveToFront() {
    std::copy(chars_ + first_, chars_ + first_ + length_, chars_);
    first_ = 0;
  }

  std::uint8_t first_ = 0;  // where the text starts in chars_
  std::uint8_t length_ = 0;
  // Only the length_ characters from first_ are ever read, so the storage
  // is left as it comes: a text costs nothing to create, whatever its
  // capacity.
  char chars_[N];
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
