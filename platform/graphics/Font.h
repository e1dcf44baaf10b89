// Fonts: a family, a size, a weight and a style. The weight and style names are the CSS ones, so they can
// be written into HTML and read back from text.
#pragma once

#include <optional>

#include "platform/core/Any.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"

namespace orvo {

// The first value of each is the default.
enum class FontWeight { normal, bold };
enum class FontStyle { normal, italic, oblique };

String font_weight_name(FontWeight w);
String font_style_name(FontStyle s);
std::optional<FontWeight> font_weight_from_name(const String& name);
std::optional<FontStyle> font_style_from_name(const String& name);
// As a dynamic value a weight or style is its name; these raise the core's CastException for anything
// that is not one of the names.
FontWeight font_weight_from_any(const Any& v);
FontStyle font_style_from_any(const Any& v);

class Font : public Object {
public:
  Font(String family, Distance size, FontWeight weight = FontWeight::normal, FontStyle style = FontStyle::normal)
      : family_(std::move(family)), size_(size), weight_(weight), style_(style) {}

  const String& family() const { return family_; }
  Distance size() const { return size_; }
  FontWeight weight() const { return weight_; }
  FontStyle style() const { return style_; }

  bool equals(const Object& other) const override;
  std::size_t hash() const override;
  String object_describe() const override;

private:
  String family_;
  Distance size_;
  FontWeight weight_;
  FontStyle style_;
};

}  // namespace orvo
