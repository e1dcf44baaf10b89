/*
 * Measures text by adding up character advances, and finds a caret index by walking the same
 * running sum. The base class does the adding and asks the virtual char_advance for each width.
 * FixedFontMetrics answers from its stored measures, multiplied by the ratio of the font's size to
 * the reference size.
 */
#include "platform/graphics/FontMetrics.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Args.h"
#include "platform/core/Message.h"

namespace orvo {

namespace {
Distance checked(Distance d) {
  // Written as !(>= 0) so that NaN, which fails every ordered comparison, is refused too; isfinite
  // refuses infinity.
  if (!(d.metres >= 0) || !std::isfinite(d.metres)) error("Invalid font measure: %s", Any(d.metres));
  return d;
}
}  // namespace

Distance FontMetrics::string_width(const Font& font, const StringBuf& s, int start, int length) const {
  const int n = static_cast<int>(s.size());
  start = std::clamp(start, 0, n);
  // Added as long long, since start + length may exceed an int. With 5 characters, start 3 and
  // length 10, end is 5 and two characters are measured; a negative length measures none.
  const int end = static_cast<int>(std::min<long long>(static_cast<long long>(start) + std::max(length, 0), n));
  double w = 0;
  for (int i = start; i < end; ++i) w += char_advance(font, s.get(i)).metres;
  return Distance{w};
}

Distance FontMetrics::string_width(const Font& font, std::u16string_view s) const {
  double w = 0;
  for (char16_t c : s) w += char_advance(font, c).metres;
  return Distance{w};
}

int FontMetrics::index_for_coordinate(const Font& font, const StringBuf& s, int start, int length, Distance x) const {
  const int n = static_cast<int>(s.size());
  start = std::clamp(start, 0, n);
  const int end = static_cast<int>(std::min<long long>(static_cast<long long>(start) + std::max(length, 0), n));
  double pos = 0;
  for (int i = start; i < end; ++i) {
    const double w = char_advance(font, s.get(i)).metres;
    // With advances of 6pt, x = 2pt gives start, and 4pt gives start + 1, being past the first
    // middle at 3pt but before the second at 9pt. An x beyond the last middle gives end.
    if (x.metres < pos + w / 2) return i;
    pos += w;
  }
  return end;
}

const Ref<FontMetrics>& FontMetrics::standard() {
  static const Ref<FontMetrics> m = make<FixedFontMetrics>();
  return m;
}

FixedFontMetrics::~FixedFontMetrics() = default;

void FixedFontMetrics::set_default_advance(Distance d) { default_advance_ = checked(d); }
// The right side is evaluated first, so a refused length adds no entry.
void FixedFontMetrics::set_advance(char16_t c, Distance d) { advances_[c] = checked(d); }
void FixedFontMetrics::set_ascent(Distance d) { ascent_ = checked(d); }
void FixedFontMetrics::set_descent(Distance d) { descent_ = checked(d); }
void FixedFontMetrics::set_family_extents(const String& family, Distance a, Distance d) {
  family_extents_[family] = {checked(a), checked(d)};
}

// Exactly 1 for a font of the reference size, so measures given for it come back unrounded.
double FixedFontMetrics::scale(const Font& font) {
  const double s = font.size().metres;
  // A size of 0 is accepted and makes the scaled measures 0.
  if (!std::isfinite(s) || s < 0) error("Invalid font size: %s", Any(s));
  return s / reference_size.metres;
}

Distance FixedFontMetrics::char_advance(const Font& font, char16_t c) const {
  const double k = scale(font);
  // An advance that was set wins, even over the zero width of the characters below. At 20pt the
  // scale is 2, so a stored 6pt becomes 12pt.
  if (auto it = advances_.find(c); it != advances_.end()) return Distance{it->second.metres * k};
  // A surrogate pair takes its width from the high half alone, so it counts as one character.
  if ((c >= 0xDC00 && c <= 0xDFFF) || (c >= 0x300 && c <= 0x36F)) return Distance{0};
  return Distance{default_advance_.metres * k};
}

Distance FixedFontMetrics::ascent(const Font& font) const {
  const double k = scale(font);
  // The pair holds the ascent first and the descent second.
  if (auto it = family_extents_.find(font.family()); it != family_extents_.end()) return Distance{it->second.first.metres * k};
  return Distance{ascent_.metres * k};
}

Distance FixedFontMetrics::descent(const Font& font) const {
  const double k = scale(font);
  if (auto it = family_extents_.find(font.family()); it != family_extents_.end())
    return Distance{it->second.second.metres * k};
  return Distance{descent_.metres * k};
}

Distance FixedFontMetrics::underline_position(const Font& font) const { return Distance{Distance::pt(1).metres * scale(font)}; }
Distance FixedFontMetrics::underline_thickness(const Font& font) const {
  return Distance{Distance::pt(0.5).metres * scale(font)};
}

}  // namespace orvo
