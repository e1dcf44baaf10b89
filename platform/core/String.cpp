/*
 * Converts text between UTF-8 and UTF-16 and implements an immutable shared string and an editable
 * buffer kept in a rope. UTF-8 is decoded when a String is built, and from then on positions count
 * UTF-16 code units, so a character past U+FFFF takes two. String operations that yield different
 * text build a new u16string and wrap it, while StringBuf changes its rope in place. Positions
 * outside the allowed range go to aref_out_of_bounds, but the searches clamp their start instead.
 * Text leaves the buffer as a String through substr and to_String, which copy it out of the rope.
 */
#include "platform/core/String.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Exception.h"

namespace orvo {

namespace {
// One representation is shared by all the constructors here when their text is empty, so rep_ is
// never null and size() needs no check. Being local, it is made on first use, even when that comes
// from another file's static initializer.
const std::shared_ptr<const std::u16string>& empty_rep() {
  static const auto rep = std::make_shared<const std::u16string>();
  return rep;
}
}  // namespace

// ---- UTF conversion -------------------------------------------------------------------------------------

std::u16string utf8_to_utf16(std::string_view s) {
  std::u16string out;
  // The byte count is an upper bound: sequences of one to three bytes give one unit, four bytes
  // give two, and a rejected byte gives one. The buffer therefore never regrows.
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = s[i];
    char32_t cp;
    std::size_t n;
    // The lead byte's high bits give the sequence length n, and its low bits start the code point.
    // For E2 82 AC, E2 >> 4 is 14, so n is 3 and cp starts at 2; the next bytes make it 0x82, then
    // 0x20AC. A stray continuation byte matches no case and becomes U+FFFD.
    if (c < 0x80) { cp = c; n = 1; }
    else if ((c >> 5) == 6) { cp = c & 0x1F; n = 2; }
    else if ((c >> 4) == 14) { cp = c & 0x0F; n = 3; }
    else if ((c >> 3) == 30) { cp = c & 0x07; n = 4; }
    else { out.push_back(u'\uFFFD'); ++i; continue; }
    // Checked before the loop, which stops on false, so a sequence cut off by the end of the input
    // is never read past it.
    bool ok = i + n <= s.size();
    for (std::size_t k = 1; ok && k < n; ++k) {
      unsigned char cc = s[i + k];
      if ((cc >> 6) != 2) ok = false;
      else cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed.
    static constexpr char32_t min_for[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || cp < min_for[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(u'\uFFFD');
      // Only the lead byte is skipped, so valid text right after a bad lead survives: E2 41 gives
      // U+FFFD and then A. The overlong C0 80 gives two U+FFFD, one for each byte.
      ++i;
      continue;
    }
    // Splits the 20 bits left after the subtraction into a surrogate pair. U+1F600 leaves 0xF600,
    // whose top bits 0x3D give D83D and whose low bits 0x200 give DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += n;
  }
  return out;
}

std::string utf16_to_utf8(std::u16string_view s) {
  std::string out;
  // Exact for ASCII only; other units can need up to three bytes each, and then the string grows.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    // The bound is tested before s[i + 1] is read, so a high surrogate at the very end falls to
    // the lone-surrogate case. A full pair consumes two units, hence the extra ++i.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // a lone surrogate
    }
    if (cp < 0x80) out.push_back(static_cast<char>(cp));
    else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// Case mapping of the Basic Latin and Latin-1 letters, which is all the runtime's own comparisons need;
// locale-aware folding goes through ICU where a caller asks for it.
char16_t to_lower_char(char16_t c) {
  // Both ranges lie 32 below their lower-case forms. 0xD7 is the multiplication sign, and 0xDF,
  // the sharp s, is already lower case.
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  return c;
}
char16_t to_upper_char(char16_t c) {
  // 0xF7 is the division sign. 0xFF stays as it is because its capital, U+0178, lies outside
  // Latin-1.
  if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
  return c;
}

// ---- String ---------------------------------------------------------------------------------------------

String::String() noexcept : rep_(empty_rep()) {}
// A null pointer becomes the empty string, since a string_view must not be built from null.
String::String(const char* utf8) : String(std::string_view(utf8 ? utf8 : "")) {}
String::String(std::string_view utf8)
    : rep_(utf8.empty() ? empty_rep() : std::make_shared<const std::u16string>(utf8_to_utf16(utf8))) {}
String::String(std::u16string text)
    : rep_(text.empty() ? empty_rep() : std::make_shared<const std::u16string>(std::move(text))) {}

String String::from_int(long long v) { return String(std::to_string(v)); }

String String::from_char(char16_t c) {
  // Never destroyed, so that a string made while statics are torn down at exit still finds it.
  static const String* const ascii = [] {
    auto* t = new String[128];
    for (char16_t i = 0; i < 128; ++i) t[i] = String(std::u16string(1, i));
    return t;
  }();
  // Copies from the table share one representation, so equal ASCII results compare equal by
  // pointer alone. Character 0 gives a string of size 1, not an empty one.
  return c < 128 ? ascii[c] : String(std::u16string(1, c));
}

char16_t String::get(std::ptrdiff_t i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= size()) aref_out_of_bounds(i, size());
  return (*rep_)[i];
}

std::string String::to_utf8() const { return utf16_to_utf8(*rep_); }

String String::substr(std::ptrdiff_t start, std::ptrdiff_t length) const {
  auto n = static_cast<std::ptrdiff_t>(size());
  if (start < 0 || start > n) aref_out_of_bounds(start, n);
  // Comparing with n - start avoids the sum start + length, which could overflow. With size 5,
  // start 3 and length 10, the length becomes 2.
  if (length < 0 || length > n - start) length = n - start;
  if (start == 0 && length == n) return *this;
  return String(rep_->substr(start, length));
}

std::ptrdiff_t String::find(char16_t c, bool ignore_case, SearchDirection dir, std::ptrdiff_t start) const {
  auto n = static_cast<std::ptrdiff_t>(size());
  auto same = [&](char16_t x) { return ignore_case ? to_lower_char(x) == to_lower_char(c) : x == c; };
  if (dir == SearchDirection::forward) {
    if (start == PTRDIFF_MIN) start = 0;
    for (auto i = std::max<std::ptrdiff_t>(start, 0); i < n; ++i)
      if (same((*rep_)[i])) return i;
  } else {
    if (start == PTRDIFF_MIN) start = n - 1;
    // A start past the end is pulled back to the last unit. In an empty string n - 1 is -1, so the
    // loop does not run.
    for (auto i = std::min(start, n - 1); i >= 0; --i)
      if (same((*rep_)[i])) return i;
  }
  return -1;
}

std::ptrdiff_t String::find_string(const String& pattern, std::ptrdiff_t start) const {
  if (start < 0) start = 0;
  if (static_cast<std::size_t>(start) > size()) return -1;
  // An empty pattern matches at start itself, including start == size().
  auto pos = rep_->find(pattern.view(), start);
  return pos == std::u16string::npos ? -1 : static_cast<std::ptrdiff_t>(pos);
}

bool String::equal(const String& other, bool ignore_case) const {
  if (!ignore_case) return *this == other;
  // Case mapping turns one unit into one unit, so different sizes can't match. The check also
  // keeps the unchecked other[i] below within bounds.
  if (size() != other.size()) return false;
  for (std::size_t i = 0; i < size(); ++i)
    if (to_lower_char((*rep_)[i]) != to_lower_char(other[i])) return false;
  return true;
}

String String::to_lower() const {
  std::u16string s = *rep_;
  for (auto& c : s) c = to_lower_char(c);
  return String(std::move(s));
}

String String::to_upper() const {
  std::u16string s = *rep_;
  for (auto& c : s) c = to_upper_char(c);
  return String(std::move(s));
}

String operator+(const String& a, const String& b) {
  // With one side empty the other is returned as it is, sharing its characters instead of copying
  // them.
  if (a.empty()) return b;
  if (b.empty()) return a;
  std::u16string s;
  s.reserve(a.size() + b.size());
  s.append(a.view()).append(b.view());
  return String(std::move(s));
}

// ---- StringBuf ------------------------------------------------------------------------------------------

void StringBuf::set_size(std::size_t n) {
  std::size_t len = size();
  // The count len - n ends exactly at the end of the text, so remove never finds characters
  // missing: going from 5 to 3 calls remove(3, 2).
  if (n < len) remove(static_cast<std::ptrdiff_t>(n), len - n);
  else if (n > len) { std::u16string pad(n - len, u'\0'); append(std::u16string_view(pad)); }
}

char16_t StringBuf::get(std::ptrdiff_t i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= size()) aref_out_of_bounds(i, size());
  return rope_.at(static_cast<std::size_t>(i));
}

void StringBuf::set(std::ptrdiff_t i, char16_t c) {
  if (i < 0 || static_cast<std::size_t>(i) >= size()) aref_out_of_bounds(i, size());
  rope_.set(static_cast<std::size_t>(i), c);
}

void StringBuf::insert(std::ptrdiff_t i, std::u16string_view text) {
  if (i < 0 || static_cast<std::size_t>(i) > size()) aref_out_of_bounds(i, size());
  rope_.insert(static_cast<std::size_t>(i), text);
}

std::size_t StringBuf::remove(std::ptrdiff_t i, std::size_t length, bool error_if_missing) {
  std::size_t len = size();
  if (i < 0 || static_cast<std::size_t>(i) > len) aref_out_of_bounds(i, len);
  std::size_t start = static_cast<std::size_t>(i);
  if (length > len - start) {  // not start + length, which may wrap
    // The error is raised before anything is erased. With size 5, i 3 and length 4 it reports
    // index 7, or PTRDIFF_MAX if the sum would not fit; without the flag the length becomes 2.
    if (error_if_missing)
      aref_out_of_bounds(length > static_cast<std::size_t>(PTRDIFF_MAX) - start ? PTRDIFF_MAX
                                                                               : static_cast<std::ptrdiff_t>(start + length),
                         len);
    length = len - start;
  }
  rope_.erase(start, length);
  return length;
}

void StringBuf::append(const StringBuf& source, std::size_t start, std::size_t length) {
  const std::size_t n = source.size();
  if (start > n) aref_out_of_bounds(static_cast<std::ptrdiff_t>(start), n);
  length = std::min(length, n - start);
  if (length == 0) return;
  if (&source == this) {  // the stretch moves as the rope grows
    // The temporary String lives until the outer append returns, so its view stays valid
    // throughout.
    append(std::u16string_view(substr(static_cast<std::ptrdiff_t>(start), static_cast<std::ptrdiff_t>(length)).view()));
    return;
  }
  // Piece by piece from the source's chunks, with no copy of the whole stretch.
  source.rope_.for_each_piece(start, length, [this](const char16_t* p, std::size_t k) {
    // The size is read again for each piece, so each one lands after the one before.
    rope_.insert(rope_.size(), std::u16string_view(p, k));
  });
}

String StringBuf::substr(std::ptrdiff_t start, std::ptrdiff_t length) const {
  auto n = static_cast<std::ptrdiff_t>(size());
  if (start < 0 || start > n) aref_out_of_bounds(start, n);
  if (length < 0 || length > n - start) length = n - start;
  std::u16string out(static_cast<std::size_t>(length), u'\0');
  rope_.copy_to(static_cast<std::size_t>(start), static_cast<std::size_t>(length), out.data());
  return String(std::move(out));
}

String StringBuf::to_String() const { return String(rope_.to_u16string()); }

std::ptrdiff_t StringBuf::find(char16_t c, SearchDirection dir, std::ptrdiff_t start) const {
  auto n = static_cast<std::ptrdiff_t>(size());
  if (dir == SearchDirection::forward) {
    if (start == PTRDIFF_MIN) start = 0;
    start = std::max<std::ptrdiff_t>(start, 0);
    // Piece by piece, so a search costs what it reads.
    for (std::ptrdiff_t i = start; i < n;) {
      // The piece holding i may begin before it, so b starts partway in. If a piece starts at 100
      // with length 50 and i is 120, the scan begins at data + 20, and a miss moves i to 150.
      Rope::Piece p = rope_.piece_at(static_cast<std::size_t>(i), true);
      const char16_t* b = p.data + (i - static_cast<std::ptrdiff_t>(p.start));
      const char16_t* e = p.data + p.length;
      if (const char16_t* hit = std::find(b, e, c); hit != e) return static_cast<std::ptrdiff_t>(p.start) + (hit - p.data);
      i = static_cast<std::ptrdiff_t>(p.start + p.length);
    }
  } else {
    if (start == PTRDIFF_MIN) start = n - 1;
    for (std::ptrdiff_t i = std::min(start, n - 1) + 1; i > 0;) {  // i: the position after the next one read
      // Asking backward from i yields the piece that holds i - 1. At i 150 in a piece starting at
      // 100, k runs from 49 down to 0; then i becomes 100 and the next call gets the piece before.
      Rope::Piece p = rope_.piece_at(static_cast<std::size_t>(i), false);
      for (std::ptrdiff_t k = i - static_cast<std::ptrdiff_t>(p.start) - 1; k >= 0; --k)
        if (p.data[k] == c) return static_cast<std::ptrdiff_t>(p.start) + k;
      i = static_cast<std::ptrdiff_t>(p.start);
    }
  }
  return -1;
}

}  // namespace orvo
