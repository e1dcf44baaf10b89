/*
 * Represents a character set as a sorted vector without repeats plus a white-space flag; lookup,
 * equality and hashing all rely on that order, which the constructor sets up and nothing later
 * changes.
 */
#include "platform/core/CharClass.h"

#include <algorithm>

#include <unicode/uchar.h>

#include "platform/core/Args.h"

namespace orvo {

CharClass::CharClass(std::u16string_view chars) : chars_(chars.begin(), chars.end()) {
  std::sort(chars_.begin(), chars_.end());
  chars_.erase(std::unique(chars_.begin(), chars_.end()), chars_.end());
}

const Ref<CharClass>& CharClass::white_space() {
  static const Ref<CharClass> c = [] {
    auto w = make<CharClass>();
    w->white_space_ = true;
    return w;
  }();
  return c;
}

// The constructor sorts the joined text and drops repeats, so "ab" with "bc" gives a, b, c.
Ref<CharClass> CharClass::union_with(const CharClass& other) const {
  std::u16string all(chars_.begin(), chars_.end());
  all.append(other.chars_.begin(), other.chars_.end());
  auto out = make<CharClass>(std::u16string_view(all));
  out->white_space_ = white_space_ || other.white_space_;
  return out;
}

bool CharClass::contains(char16_t c) const {
  if (white_space_ && u_isUWhiteSpace(c)) return true;
  return std::binary_search(chars_.begin(), chars_.end(), c);
}

// Compares how the sets are stored: the white-space flag does not equal a set that lists the same
// characters one by one.
bool CharClass::equals(const Object& other) const {
  auto* o = dynamic_cast<const CharClass*>(&other);
  return o && o->white_space_ == white_space_ && o->chars_ == chars_;
}

std::size_t CharClass::hash() const {
  std::size_t h = white_space_;
  for (char16_t c : chars_) h = h * 31 + c;
  return h;
}

String CharClass::class_name() const { return "CharClass"; }

}  // namespace orvo
