// CharClass: a set of UTF-16 characters, made from the characters of a text, optionally joined with the
// predefined class of white-space characters.
#pragma once

#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/String.h"

namespace orvo {

class CharClass : public Object {
public:
  CharClass() = default;
  explicit CharClass(std::u16string_view chars);
  explicit CharClass(const String& chars) : CharClass(chars.view()) {}

  // The predefined class of white-space characters (Unicode White_Space), shared by the process.
  static const Ref<CharClass>& white_space();
  // A new class holding the characters of both.
  Ref<CharClass> union_with(const CharClass& other) const;

  bool contains(char16_t c) const;

  bool equals(const Object& other) const override;
  std::size_t hash() const override;
  String class_name() const override;

private:
  std::vector<char16_t> chars_;  // sorted, without repeats
  bool white_space_ = false;
};

}  // namespace orvo
