/*
 * Fills a dropdown list with one entry per colour name, labelled with a filled box, and optionally
 * a last text entry for no colour. Initialization takes its own keywords, lets the dropdown list
 * set itself up with the rest, then appends the entries and picks the first value. From then on
 * the value is a plain name, and a fill pattern is turned back into one by trying the default
 * colours in order.
 */
#include "gui-toolkit/controls/logical-controls/color-dropdown.h"
#include "platform/core/ClassRegistry.h"

#include "package-frame/Names.h"
#include "platform/core/Message.h"
#include "platform/graphics/FillPattern.h"
#include "platform/gui-base/Elastic.h"
#include "platform/gui-base/RectangleGraphic.h"
#include "platform/text-formats/TextFormats.h"

namespace orvo {

const std::vector<String>& ColorDropdown::default_color_list() {
  static const std::vector<String> list = {"white", "black", "brown", "magenta", "red",    "orange",
                                           "yellow", "green", "cyan",  "blue",    "purple", "gray"};
  return list;
}

namespace {
// A width that stretches from w (the integer 40 is make-elastic's sixth keyword).
Ref<Elastic> box_width(Distance w) {
  Args a;
  a.kw("preferred-size", w);
  a.kw("stretch-order", 40);
  return make_elastic(std::move(a));
}
}  // namespace

Ref<Graphic> ColorDropdown::make_color_box(const String& color, Distance width) {
  return make<RectangleGraphic>(kw("fill-color", color), kw("color", FillPattern::from_string("gray")),
                                kw("width", box_width(width)), kw("height", 10_pt));
}

Ref<Graphic> ColorDropdown::make_default_box(const std::optional<String>& text, Distance width) {
  return make<Frame>(kw("width", box_width(width)), kw("height", 10_pt), kw("horigin", "left"),
                     kw("border-width", px(1)), kw("border-color", FillPattern::black()), center(text));
}

void ColorDropdown::init(Args& args) {
  Initializing initializing(*this);
  std::optional<String> no_color, initial;
  if (auto v = args.take("no-color-value"); v && !v->is_null()) no_color = v->as_string();
  if (auto v = args.take("initial-color"); v && !v->is_null()) initial = v->as_string();
  std::vector<String> colors;
  if (auto v = args.take("color-array"); v && !v->is_null())
    for (const Any& c : values_of(*v)) colors.push_back(c.as_string());
  else
    colors = default_color_list();
  // Taken out to size the boxes and put back below, so the dropdown list gets the width too, 50pt
  // when none was given.
  const Distance width = args.take_or("width", 50_pt).as_distance();
  if (colors.empty()) error("color-array for ColorDropdown must have contents");
  args.kw("width", width);
  set_option(opt::avoid_page_break, true);
  DropdownList::init(args);
  // The boxes prefer 20pt less than the control: 30pt for the default 50pt.
  const Distance w = width - 20_pt;
  for (const String& c : colors) append(make<ListValueItem>(Any(c), kw("label", make_color_box(c, w))));
  if (no_color) append(make<ListValueItem>(Any(*no_color), kw("label", make_default_box(no_color, w))));
  // Chosen after the entries exist, since the value has to name one of them: initial-color first,
  // then no-color-value, then the first colour.
  set_value(Any(initial ? *initial : no_color ? *no_color : colors.front()));
  initializing.finish();
  react_to_state_change();
}

// With a null p the test turns round: the match is the first name for which from_string gives
// null. The names tried are the default ones, even in a control made with its own color-array.
void ColorDropdown::set_value_from_FillPattern(const Ref<FillPattern>& p) {
  for (const String& name : default_color_list()) {
    Ref<FillPattern> made = FillPattern::from_string(name);
    if (p ? made && p->equals(*made) : !made) return set_value(Any(name));
  }
  unset_value();
}

void ColorDropdown::add_from_init_args(const Any&) {
  error("ColorDropdown:Incorrect non-keyword argument passed to constructor.");
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(ColorDropdown);

}  // namespace orvo
