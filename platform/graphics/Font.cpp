/*
 * Converts font weights and styles to their names and back, and gives fonts equality, a hash and a
 * description. An enum value serves as the index into its name table, so both directions read the
 * same table.
 */
#include "platform/graphics/Font.h"

#include "platform/core/Message.h"

namespace orvo {

namespace {
// The order must follow the enums. A new value needs its name here and a higher bound in the
// matching loop below.
constexpr const char16_t* weight_names[] = {u"normal", u"bold"};
constexpr const char16_t* style_names[] = {u"normal", u"italic", u"oblique"};
}  // namespace

String font_weight_name(FontWeight w) { return String(weight_names[static_cast<int>(w)]); }
String font_style_name(FontStyle s) { return String(style_names[static_cast<int>(s)]); }

// The match is exact: "bold" is found at index 1, while "Bold" gives an empty optional.
std::optional<FontWeight> font_weight_from_name(const String& name) {
  for (int i = 0; i < 2; ++i)
    if (name.view() == weight_names[i]) return static_cast<FontWeight>(i);
  return std::nullopt;
}

std::optional<FontStyle> font_style_from_name(const String& name) {
  for (int i = 0; i < 3; ++i)
    if (name.view() == style_names[i]) return static_cast<FontStyle>(i);
  return std::nullopt;
}

// An unknown name and a value that is no String end in the same exception.
FontWeight font_weight_from_any(const Any& v) {
  if (auto s = v.get_if<String>())
    if (auto w = font_weight_from_name(*s)) return *w;
  raise<CastException>("Cannot convert a value of type %1!s! to %2!s!", v.type().name(), "FontWeight");
}

FontStyle font_style_from_any(const Any& v) {
  if (auto s = v.get_if<String>())
    if (auto st = font_style_from_name(*s)) return *st;
  raise<CastException>("Cannot convert a value of type %1!s! to %2!s!", v.type().name(), "FontStyle");
}

bool Font::equals(const Object& other) const {
  auto* o = dynamic_cast<const Font*>(&other);
  return o && family_ == o->family_ && size_ == o->size_ && weight_ == o->weight_ && style_ == o->style_;
}

// Weight and style are left out, so bold and normal variants share a hash and equals tells them
// apart. Equal fonts still hash alike, as the hash must ensure.
std::size_t Font::hash() const { return family_.hash() ^ std::hash<double>{}(size_.metres); }

String Font::object_describe() const {
  return format_message("Font(%s, %spt, %s, %s)",
                        {family_, size_.points(), font_weight_name(weight_), font_style_name(style_)});
}

}  // namespace orvo
