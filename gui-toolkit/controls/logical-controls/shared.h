// What every control of the package shares: the value-control template instances, the pattern of
// create_default_ui_object, the style-element and test-type-name conventions, and three small helpers.
#pragma once

#include "platform/control-base/ControlBase.h"
#include "platform/core/DateTime.h"

namespace orvo {

class RichTextString;

// --- the template instances of the value-control protocol, one per value type.
// value_type answers bool, double, String, RichTextString (exactly that class), #DateTime (a DateTime or
// null) and any (unchecked).
using BoolValueControl = ValueControlOf<bool>;
using DoubleValueControl = ValueControlOf<double>;
using StringValueControl = ValueControlOf<String>;
using RichTextValueControl = ValueControlOf<Ref<RichTextString>, ExactObjectTraits<RichTextString>>;
using DateTimeValueControl = ValueControlOf<Ref<DateTime>, NullableObjectTraits<DateTime>>;
using AnyValueControl = ValueControlOf<Any>;

// The frames the value controls derive from.
using BoolValueControlFrame = MultiUIValueControlFrameOf<bool>;
using DoubleValueControlFrame = MultiUIValueControlFrameOf<double>;
using StringValueControlFrame = MultiUIValueControlFrameOf<String>;
using RichTextValueControlFrame = MultiUIValueControlFrameOf<Ref<RichTextString>, ExactObjectTraits<RichTextString>>;
using DateTimeValueControlFrame = MultiUIValueControlFrameOf<Ref<DateTime>, NullableObjectTraits<DateTime>>;
using AnyValueControlFrame = MultiUIValueControlFrameOf<Any>;
// The plain-frame instance (a radio frame draws only its content).
using AnyValueControlPlainFrame = ValueControlFrameOf<Any>;

// --- a quiet stretch. A control that must not queue events (or redraw) for a while keeps a depth count
// and holds a Quiet guard on it for the stretch: guards nest, and the count is restored however the
// stretch ends. The control asks `quiet_depth > 0` where it would queue or redraw.
class Quiet {
public:
  explicit Quiet(int& depth) : depth_(depth) { ++depth_; }
  ~Quiet() { --depth_; }
  Quiet(const Quiet&) = delete;
  Quiet& operator=(const Quiet&) = delete;

private:
  int& depth_;
};

// --- create-default-ui-object. Every control class that has its own UI class overrides
// create_default_ui_object as
//     Ref<Graphic> create_default_ui_object() override {
//       return create_default_ui_object_for<CommandButton, PlaceholderCommandButtonUI>();
//     }
// naming itself (not the dynamic class): the factory the current look and feel registered for
// Declaring, else a new Placeholder. Each call makes a new object.
template <class Declaring, class Placeholder>
Ref<Graphic> create_default_ui_object_for() {
  if (auto* f = current_look_and_feel().factory_for(typeid(Declaring)))
    if (Ref<Graphic> ui = (*f)()) return ui;
  return make<Placeholder>();
}

// --- a base option declared again for a control class (the `font-size` of the menus and the list box):
// the same key, with the type and default of its first declaration and no change handler of its own.
template <class T>
const OptionKey& redeclare_option_for(const OptionKey& base) {
  const std::string name = base.name().to_utf8();
  for (const auto& d : base.decls_for_resolution())
    if (d.declares_value) return declare_option<T>(name, base.scope(), d.type, d.default_value);
  return declare_option<T>(name, base.scope(), Type::any_type(), Any());
}

// --- style-element: the `_style-element` option when it is not empty, else own_name.
String style_element_or(const Visual& v, const String& own_name);

// --- test type names (the test driver's names of the controls).
namespace test_type_names {
inline constexpr const char* button = "OrvoButton";
inline constexpr const char* check_box = "OrvoCheckBox";
inline constexpr const char* radio_button = "OrvoRadioButton";
inline constexpr const char* slider = "OrvoSlider";          // Slider, Scrollbar
inline constexpr const char* spin = "OrvoSpin";
inline constexpr const char* edit = "OrvoEdit";              // TextField, PasswordField
inline constexpr const char* rich_edit = "OrvoRichEdit";
inline constexpr const char* calendar = "OrvoCalendar";      // CalendarControl, DateField
inline constexpr const char* list = "OrvoList";
inline constexpr const char* dropdown = "OrvoDropdown";      // the combo boxes
inline constexpr const char* menu_button = "OrvoMenuButton";
inline constexpr const char* tab = "OrvoTab";
inline constexpr const char* multi_tab = "OrvoMultiTab";
inline constexpr const char* data_table = "OrvoDataTable";
inline constexpr const char* tree = "OrvoTree";
}  // namespace test_type_names

// --- helpers
// "left" 0.0, "center" 0.5, "right" 1.0, "origin" null; null null; a number in [0, 1] as a double.
// Anything else raises "Invalid halign value: '%s'".
Any calc_halign_spec(const Any& v);
// The same with "top", "center", "bottom", "origin"; "Invalid valign value: '%s'".
Any calc_valign_spec(const Any& v);
// The text before the first line feed (the whole string when there is none).
String get_first_line_from_multilines(const String& s);

}  // namespace orvo
