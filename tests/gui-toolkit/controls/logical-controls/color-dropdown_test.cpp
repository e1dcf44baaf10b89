// The colour dropdown: the default list, the no-colour entry, the swatches, a custom list, matching a fill
// pattern to an entry, and the construction errors.
#include <gtest/gtest.h>

#include "gui-toolkit/controls/logical-controls/color-dropdown.h"
#include "gui-toolkit/controls/logical-controls/list-control-uis-dropdown.h"
#include "platform/graphics/FillPattern.h"
#include "platform/gui-base/Elastic.h"
#include "platform/testing/GuiHarness.h"

namespace orvo {
namespace {

// Records the number of entries at each notification, so one vector shows both how often the UI
// was told and how full the list was each time.
struct CountingUI : PlaceholderDropdownListUI {
  void change_dropdown(ListItemIterator& items) override { sizes.push_back(items.size()); }
  std::vector<int> sizes;
};

// Reads the raw colour names from the data model; get on the dropdown returns the display item
// instead.
std::vector<std::string> values(const ColorDropdown& d) {
  std::vector<std::string> out;
  for (int i = 0; i < d.size(); ++i) out.push_back(d.data_model()->get(i).as_string().to_utf8());
  return out;
}

// The width option holds an Elastic, not a plain distance, so the preferred size is read from it.
// The static cast relies on every entry looked up here being a ListValueItem.
Distance swatch_width(const ColorDropdown& d, int i) {
  auto* item = static_cast<ListValueItem*>(d.get(i));
  return item->label()->get_option(opt::width).as<Elastic>()->preferred_size();
}

struct ColorDropdownTest : ::testing::Test {
  test::GuiHarness h;
};

TEST_F(ColorDropdownTest, TheDefaultList) {
  auto ui = make<CountingUI>();
  auto d = make<ColorDropdown>(kw("ui-object", ui));
  EXPECT_EQ(values(*d), (std::vector<std::string>{"white", "black", "brown", "magenta", "red", "orange", "yellow",
                                                  "green", "cyan", "blue", "purple", "gray"}));
  // With no initial colour given, the first entry is selected.
  EXPECT_EQ(d->value().as_string(), String("white"));
  EXPECT_EQ(ui->sizes, std::vector<int>{12});  // one note with every entry, at the end of construction
  EXPECT_EQ(d->get_option(opt::width).as_distance(), 50_pt);
  // The swatch is 20 points narrower than the control: 50 leaves 30 here, and a width of 100
  // leaves 80 in the next test.
  EXPECT_EQ(swatch_width(*d, 3), 30_pt);
  auto* swatch = static_cast<ListValueItem*>(d->get(3))->label();
  EXPECT_EQ(swatch->class_name(), String("RectangleGraphic"));
  EXPECT_EQ(swatch->get_option(opt::fill_color).as_string(), String("magenta"));
  EXPECT_EQ(swatch->get_option(opt::height).as_distance(), 10_pt);
  EXPECT_EQ(swatch->get_option(opt::width).as<Elastic>()->stretch_order(), 40);
  EXPECT_EQ(d->test_type_name(), String("OrvoDropdown"));
  EXPECT_EQ(d->style_element(), String("DropdownList"));
  // Selecting the first entry during construction queues no events for listeners.
  EXPECT_TRUE(test::pending_classes(d.get()).empty());
}

TEST_F(ColorDropdownTest, NoColorEntryInitialColorAndWidth) {
  // A null Any stands for an argument left out. The rows show the order of choice: an initial
  // colour wins, and without one the no-colour entry is selected, even though it is last in the
  // list.
  struct Case {
    Any no_color, initial;
    const char* value;
  };
  for (const auto& c : {Case{Any("none"), Any(), "none"}, Case{Any("none"), Any("red"), "red"},
                        Case{Any(), Any("gray"), "gray"}}) {
    auto d = make<ColorDropdown>(kw("no-color-value", c.no_color), kw("initial-color", c.initial),
                                 kw("width", 100_pt), kw("prompt", "colour"));
    EXPECT_EQ(d->value().as_string(), String(c.value));
    EXPECT_EQ(swatch_width(*d, 0), 80_pt);
    EXPECT_EQ(*d->prompt(), String("colour"));
    // The extra entry is added after the twelve defaults, so it is number 13 at index 12, and it
    // shows its text in place of a colour swatch.
    if (!c.no_color.is_null()) {
      ASSERT_EQ(d->size(), 13);
      auto* box = static_cast<ListValueItem*>(d->get(12))->label();
      EXPECT_EQ(box->get_text(), String("none"));
      EXPECT_EQ(box->get_option(opt::horigin).as_string(), String("left"));
    }
  }
  // An initial colour must already be in the list; it is not added, and the error is the one the
  // list gives for any unknown value.
  EXPECT_EQ(test::raised_message([] { make<ColorDropdown>(kw("initial-color", "teal")); }),
            "Attempt to set the value for a DropdownList to 'teal', but that value is not present in the list.");
}

TEST_F(ColorDropdownTest, FillPatternsMatchTheDefaultNames) {
  auto d = make<ColorDropdown>();
  // The pattern is turned back into a colour name, and that name is then selected.
  d->set_value_from_FillPattern(FillPattern::from_string("blue"));
  EXPECT_EQ(d->value().as_string(), String("blue"));
  // A pattern that matches no name clears the selection instead of raising, so the earlier blue
  // does not linger.
  d->set_value_from_FillPattern(FillPattern::from_rgb(1, 2, 3));  // none of the twelve
  EXPECT_FALSE(d->has_value());
  d->set_value_from_FillPattern(nullptr);  // no default name makes a null pattern
  EXPECT_FALSE(d->has_value());

  // A given array replaces the default colours completely, and its first entry becomes the value.
  auto custom = make<ColorDropdown>(kw("color-array", ValueArray::of({Any("red"), Any("teal")})));
  EXPECT_EQ(values(*custom), (std::vector<std::string>{"red", "teal"}));
  EXPECT_EQ(custom->value().as_string(), String("red"));
  // The match is made against the default names, not the control's own.
  EXPECT_EQ(test::raised_message([&] { custom->set_value_from_FillPattern(FillPattern::from_string("blue")); }),
            "Attempt to set the value for a DropdownList to 'blue', but that value is not present in the list.");
  // The failed selection leaves the earlier value in place.
  EXPECT_EQ(custom->value().as_string(), String("red"));
}

TEST_F(ColorDropdownTest, ConstructionErrors) {
  // An empty array is an error; it does not fall back to the default colours.
  EXPECT_EQ(test::raised_message([] { make<ColorDropdown>(kw("color-array", ValueArray::of({}))); }),
            "color-array for ColorDropdown must have contents");
  // A bare string is refused even though it names a valid colour, because the constructor wants
  // its settings as keywords.
  EXPECT_EQ(test::raised_message([] { make<ColorDropdown>("red"); }),
            "ColorDropdown:Incorrect non-keyword argument passed to constructor.");
}

}  // namespace
}  // namespace orvo
