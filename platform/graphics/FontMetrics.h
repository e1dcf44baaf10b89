// Font metrics: how wide characters are in a font and how far the font reaches above and below its
// baseline. The display context and the renderer measure through one of these.
//
// A string is as wide as the sum of its characters' advances: measuring a stretch in one piece or in
// several gives the same width, so text measured for layout and text drawn never drift apart.
//
// FixedFontMetrics is the deterministic implementation the toolkit uses until a real font system is
// attached, and the one tests use: every measure is given for a font of the reference size (10pt) and
// scales with the font's size; a test sets the advance of any character.
#pragma once

#include <string_view>
#include <unordered_map>

#include "platform/core/String.h"
#include "platform/graphics/Font.h"

namespace orvo {

class FontMetrics : public Object {
public:
  virtual Distance char_advance(const Font& font, char16_t c) const = 0;
  virtual Distance ascent(const Font& font) const = 0;
  virtual Distance descent(const Font& font) const = 0;
  // Where the underline lies below the baseline, and how thick it is.
  virtual Distance underline_position(const Font& font) const = 0;
  virtual Distance underline_thickness(const Font& font) const = 0;

  // The sum of the advances of [start, start + length) of s (cut to s).
  Distance string_width(const Font& font, const StringBuf& s, int start, int length) const;
  Distance string_width(const Font& font, std::u16string_view s) const;
  // The caret index within [start, start + length) of s nearest to x, counted from the stretch's start:
  // a character is passed once x reaches its middle. Answers an index of s.
  int index_for_coordinate(const Font& font, const StringBuf& s, int start, int length, Distance x) const;

  // The metrics used where nothing else is given: a FixedFontMetrics with its defaults, shared and
  // never changed.
  static const Ref<FontMetrics>& standard();
};

class FixedFontMetrics final : public FontMetrics {
public:
  // The size the measures below are given for.
  static constexpr Distance reference_size = Distance::pt(10);

  // Defaults: every character 6pt wide (a tab too; low surrogates and the marks U+0300 to U+036F 0),
  // ascent 8pt, descent 2pt, underline 1pt below the baseline and 0.5pt thick.
  FixedFontMetrics() = default;
  ~FixedFontMetrics() override;

  // Refuse negative or NaN lengths with IllegalArgumentException-like errors ("Invalid font measure").
  void set_default_advance(Distance d);
  void set_advance(char16_t c, Distance d);
  void set_ascent(Distance d);
  void set_descent(Distance d);
  // A family whose ascent and descent differ from the defaults (for mixed-font tests).
  void set_family_extents(const String& family, Distance ascent, Distance descent);

  Distance char_advance(const Font& font, char16_t c) const override;
  Distance ascent(const Font& font) const override;
  Distance descent(const Font& font) const override;
  Distance underline_position(const Font& font) const override;
  Distance underline_thickness(const Font& font) const override;

private:
  static double scale(const Font& font);
  Distance default_advance_ = Distance::pt(6);
  std::unordered_map<char16_t, Distance> advances_;
  Distance ascent_ = Distance::pt(8), descent_ = Distance::pt(2);
  std::unordered_map<String, std::pair<Distance, Distance>> family_extents_;
};

}  // namespace orvo
