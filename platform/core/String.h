// String and StringBuf: UTF-16 text. Indexes count code units.
//
// String is immutable and shares its characters, so copies are cheap. StringBuf is the growable buffer, a
// chunked rope, so that an edit anywhere in a long text costs the edit, not the text.
// UTF-8 appears only at the edges (files, the console, C strings in tables).
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include "package-frame/Names.h"

#include "platform/core/Rope.h"

namespace orvo {

enum class SearchDirection { forward, backward };

class String {
public:
  String() noexcept;
  String(const char* utf8);
  String(std::string_view utf8);
  String(const std::string& utf8) : String(std::string_view(utf8)) {}
  String(std::u16string text);
  String(std::u16string_view text) : String(std::u16string(text)) {}
  String(const char16_t* text) : String(std::u16string(text)) {}
  static String from_utf8(std::string_view utf8) { return String(utf8); }
  static String from_int(long long v);
  // The ASCII characters come from a table made once (a typed key costs no allocation).
  static String from_char(char16_t c);

  std::size_t size() const noexcept { return rep_->size(); }
  bool empty() const noexcept { return rep_->empty(); }
  // Raises the core's index error outside [0, size).
  char16_t get(std::ptrdiff_t i) const;
  char16_t operator[](std::size_t i) const noexcept { return (*rep_)[i]; }
  const std::u16string& u16() const noexcept { return *rep_; }
  std::u16string_view view() const noexcept { return *rep_; }
  std::string to_utf8() const;

  // [start, start + length), clipped to the string; start outside [0, size] raises the index error.
  String substr(std::ptrdiff_t start, std::ptrdiff_t length = -1) const;
  // -1 when not found. With no starting index: 0 forward, size - 1 backward. A start before 0 searching
  // backward, or at or after size searching forward, finds nothing.
  std::ptrdiff_t find(char16_t c, bool ignore_case = false,
                      SearchDirection dir = SearchDirection::forward,
                      std::ptrdiff_t start = PTRDIFF_MIN) const;
  std::ptrdiff_t find_string(const String& pattern, std::ptrdiff_t start = 0) const;
  bool equal(const String& other, bool ignore_case = false) const;
  ORVO_NAME(String::equal, "equal?");
  String to_lower() const;
  String to_upper() const;
  bool starts_with(std::u16string_view p) const noexcept { return view().starts_with(p); }
  bool ends_with(std::u16string_view p) const noexcept { return view().ends_with(p); }

  friend String operator+(const String& a, const String& b);
  friend bool operator==(const String& a, const String& b) noexcept {
    return a.rep_ == b.rep_ || *a.rep_ == *b.rep_;
  }
  friend std::strong_ordering operator<=>(const String& a, const String& b) noexcept {
    return a.view().compare(b.view()) <=> 0;
  }
  std::size_t hash() const noexcept { return std::hash<std::u16string_view>{}(view()); }

private:
  std::shared_ptr<const std::u16string> rep_;
};

std::u16string utf8_to_utf16(std::string_view utf8);
std::string utf16_to_utf8(std::u16string_view text);
char16_t to_lower_char(char16_t c);
char16_t to_upper_char(char16_t c);

// The growable buffer, over a chunked rope (Rope.h): an edit anywhere costs the chunk it lands in and the
// tree's height, never the length of the text. Reads near the last place reached cost no search.
class StringBuf {
public:
  StringBuf() = default;
  explicit StringBuf(std::u16string_view text) : rope_(text) {}
  explicit StringBuf(const String& text) : StringBuf(text.view()) {}

  std::size_t size() const noexcept { return rope_.size(); }
  bool empty() const noexcept { return rope_.empty(); }
  // Shortens with remove; lengthening pads with NUL characters.
  void set_size(std::size_t n);
  char16_t get(std::ptrdiff_t i) const;
  char16_t operator[](std::size_t i) const noexcept { return rope_.at(i); }
  void set(std::ptrdiff_t i, char16_t c);
  // i in [0, size]; otherwise the index error.
  void insert(std::ptrdiff_t i, std::u16string_view text);
  void insert(std::ptrdiff_t i, char16_t c) { insert(i, std::u16string_view(&c, 1)); }
  void insert(std::ptrdiff_t i, const String& s) { insert(i, s.view()); }
  void insert(std::ptrdiff_t i, const std::u16string& s) { insert(i, std::u16string_view(s)); }
  void insert(std::ptrdiff_t i, const char16_t* s) { insert(i, std::u16string_view(s)); }
  void append(std::u16string_view text) { rope_.insert(rope_.size(), text); }
  void append(char16_t c) { append(std::u16string_view(&c, 1)); }
  void append(const String& s) { append(s.view()); }
  void append(const std::u16string& s) { append(std::u16string_view(s)); }
  void append(const char16_t* s) { append(std::u16string_view(s)); }
  // Appends [start, start + length) of source (clipped to it), with no intermediate copy.
  void append(const StringBuf& source, std::size_t start, std::size_t length);
  void append_utf8(std::string_view s) { std::u16string t = utf8_to_utf16(s); append(std::u16string_view(t)); }
  // Removes length characters at i. A removal reaching past the end raises when error_if_missing, and is
  // cut short otherwise; the answer is the number of characters removed.
  std::size_t remove(std::ptrdiff_t i, std::size_t length = 1, bool error_if_missing = true);
  void clear() noexcept { rope_.clear(); }

  String substr(std::ptrdiff_t start, std::ptrdiff_t length = -1) const;
  String to_String() const;
  std::u16string to_u16string() const { return rope_.to_u16string(); }
  std::ptrdiff_t find(char16_t c, SearchDirection dir = SearchDirection::forward,
                      std::ptrdiff_t start = PTRDIFF_MIN) const;
  bool operator==(const String& s) const { return rope_.equals(s.view()); }
  bool operator==(const StringBuf& s) const { return rope_ == s.rope_; }

  // The characters in place, for readers that take them piece by piece (ICU's UText): see Rope::piece_at.
  Rope::Piece piece_at(std::size_t pos, bool forward = true) const noexcept { return rope_.piece_at(pos, forward); }
  const Rope& rope() const noexcept { return rope_; }

private:
  Rope rope_;
};

}  // namespace orvo

template <>
struct std::hash<orvo::String> {
  std::size_t operator()(const orvo::String& s) const noexcept { return s.hash(); }
};
