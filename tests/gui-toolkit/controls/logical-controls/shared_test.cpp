/*
 * Tests the small helpers that turn loosely typed input into what the controls use: alignment
 * names and numbers become fractions, text is cut to its first line, and an option can override a
 * default style element. Further tests pass C++ literals through option setting and read a value
 * array back, checking both the resulting type and the refusal of wrong types.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "gui-toolkit/controls/logical-controls/StringDataModel.h"
#include "gui-toolkit/controls/logical-controls/buttons.h"
#include "gui-toolkit/controls/logical-controls/data-models.h"
#include "gui-toolkit/controls/logical-controls/shared.h"
#include "platform/core/Message.h"
#include "platform/testing/Harness.h"

namespace orvo {
namespace {

TEST(AlignSpec, NamesNumbersAndRefusals) {
  struct Case { Any in; Any want; };
  for (auto& c : std::vector<Case>{{"left", 0.0}, {"center", 0.5}, {"right", 1.0}, {"origin", nullptr},
                                   {nullptr, nullptr}, {1, 1.0}, {0, 0.0}, {0.25, 0.25}}) {
    Any got = calc_halign_spec(c.in);
    // The type is checked separately from the value, so the integer 1 has to come out as the
    // double 1.0. "origin" and null both give null.
    EXPECT_EQ(got.type(), c.want.type()) << c.in.to_display_string().to_utf8();
    EXPECT_EQ(got, c.want);
  }
  EXPECT_EQ(calc_valign_spec("top"), Any(0.0));
  EXPECT_EQ(calc_valign_spec("bottom"), Any(1.0));
  // Numbers must lie within 0 to 1, and a boolean does not count as one. NaN needs its own case
  // because its comparisons with both bounds are false.
  for (Any bad : {Any("middle"), Any(1.5), Any(-1), Any(true), Any(std::nan(""))}) {
    try {
      calc_halign_spec(bad);
      FAIL() << bad.to_display_string().to_utf8();
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), String("Invalid halign value: '") + bad.to_display_string() + String("'"));
    }
  }
  EXPECT_THROW(calc_valign_spec("left"), Error);  // a horizontal name is not vertical
  try {
    calc_valign_spec("middle");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), String("Invalid valign value: 'middle'"));
  }
}

TEST(FirstLine, CutsAtTheFirstLineFeed) {
  EXPECT_EQ(get_first_line_from_multilines("abc"), String("abc"));
  // A leading line feed gives an empty first line; the search does not move on to the next text.
  EXPECT_EQ(get_first_line_from_multilines("\nabc"), String(""));
  EXPECT_EQ(get_first_line_from_multilines("ab\ncd\nef"), String("ab"));
  EXPECT_EQ(get_first_line_from_multilines(""), String(""));
}

TEST(StyleElement, TheOptionWinsWhenNotEmpty) {
  test::Harness h;
  auto f = make<Frame>();
  EXPECT_EQ(style_element_or(*f, "CommandButton+rollover"), String("CommandButton+rollover"));
  f->set_option(opt::style_element, String("Mine"));
  EXPECT_EQ(style_element_or(*f, "CommandButton"), String("Mine"));
}

// The C++ spellings of values reach a control as the runtime's types: a char literal is a mnemonic, a
// u"..." literal is a model's text, and a Time option takes a time literal.
TEST(CppSpellings, CharStringAndTimeLiteralsReachTheControls) {
  auto button = make<CommandButton>(kw("label", "File"), kw("mnemonic", 'F'));
  // The narrow char is stored as a UTF-16 character, which is the type the option returns.
  EXPECT_EQ(button->get_option(opt::mnemonic), Any(u'F'));
  EXPECT_EQ(make<SimpleStringDataModel>(u"abc")->to_String(), String("abc"));
  button->set_option("repeat-delay", 0.5_s);
  EXPECT_EQ(button->get_option("repeat-delay").as_time(), Time::s(0.5));
  EXPECT_THROW(button->set_option("repeat-delay", 0.5), CastException);  // a number is not a time
}

TEST(ValueArrays, TheOneHelperReadsTheValues) {
  Any v = ValueArray::of({Any("a"), Any(2)});
  EXPECT_EQ(values_of(v), (std::vector<Any>{Any("a"), Any(2)}));
  EXPECT_THROW(values_of(Any(3)), CastException);
}

}  // namespace
}  // namespace orvo
