/*
 * Checks how fill patterns and fonts are read from values, written back and compared. Strings and
 * boxed values go through the conversion functions, which either give a usable result or throw
 * CastException, and equality is then tested by value rather than by object. No GUI harness is
 * needed here.
 */
#include <gtest/gtest.h>

#include "platform/core/Exception.h"
#include "platform/graphics/FillPattern.h"
#include "platform/graphics/Font.h"

using namespace orvo;

TEST(FillPattern, ColourTextAndEquality) {
  struct Case { const char* text; std::uint32_t argb; };
  // Six hex digits carry no alpha, so 0xFF is put in front: "#e0e8ff" gives 0xFFE0E8FF. Case
  // matters for neither hex digits nor colour names.
  const Case good[] = {{"#e0e8ff", 0xFFE0E8FF}, {"#E0E8FF", 0xFFE0E8FF}, {"moccasin", 0xFFFFE4B5},
                       {"Crimson", 0xFFDC143C}, {"black", 0xFF000000}, {"yellowgreen", 0xFF9ACD32},
                       {"aliceblue", 0xFFF0F8FF}};
  for (auto& c : good) EXPECT_EQ(FillPattern::from_string(c.text)->argb(), c.argb) << c.text;
  for (const char* bad : {"", "#12345", "#1234567", "#12345g", "notacolour", "red ", "<b>"})
    EXPECT_THROW(FillPattern::from_string(bad), CastException) << bad;
  EXPECT_TRUE(FillPattern::from_string("red")->equals(*FillPattern::from_rgb(255, 0, 0)));
  EXPECT_FALSE(FillPattern::from_string("red")->equals(*FillPattern::from_rgb(255, 0, 1)));
  // Two uppercase digits per channel, zero-padded, alpha left out: 1, 2, 171 give 01, 02, AB.
  EXPECT_EQ(FillPattern::from_rgb(1, 2, 171)->to_hex(), String("#0102AB"));
  EXPECT_THROW(FillPattern::from_any(Any(3)), CastException);
  EXPECT_EQ(FillPattern::from_any(Any(FillPattern::black())).get(), FillPattern::black().get());
}

TEST(Font, WeightsStylesAndEquality) {
  EXPECT_EQ(font_weight_name(FontWeight::normal), String("normal"));  // the first value is the default
  EXPECT_EQ(font_weight_from_any(Any("bold")), FontWeight::bold);
  EXPECT_EQ(font_style_from_any(Any("oblique")), FontStyle::oblique);
  EXPECT_THROW(font_weight_from_any(Any("heavy")), CastException);
  EXPECT_THROW(font_style_from_any(Any(true)), CastException);
  Font a("serif", Distance::pt(12), FontWeight::bold), b("serif", Distance::pt(12), FontWeight::bold);
  Font c("serif", Distance::pt(12), FontWeight::bold, FontStyle::italic);
  EXPECT_TRUE(a.equals(b));
  EXPECT_FALSE(a.equals(c));
}
