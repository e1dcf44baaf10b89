/*
 * Backs the controls' shared conventions: it instantiates the value-control templates for five
 * value types here and turns alignment options into fractions. Both alignment functions go through
 * one helper that differs only in the end names and the message.
 */
#include "gui-toolkit/controls/logical-controls/shared.h"

#include <cmath>

#include "platform/core/Message.h"

namespace orvo {

template class ValueControlOf<bool>;
template class ValueControlOf<double>;
template class ValueControlOf<String>;
template class ValueControlOf<Ref<DateTime>, NullableObjectTraits<DateTime>>;
template class ValueControlOf<Any>;

String style_element_or(const Visual& v, const String& own_name) {
  String s = v.get_option(opt::style_element).as_string();
  return s.empty() ? own_name : s;
}

namespace {
Any calc_align_spec(const Any& v, const char* low, const char* high, const char* message) {
  if (v.is_null()) return Any();
  if (auto s = v.get_if<String>()) {
    if (*s == String(low)) return Any(0.0);
    if (*s == String("center")) return Any(0.5);
    if (*s == String(high)) return Any(1.0);
    if (*s == String("origin")) return Any();
  } else if (v.type().is_numeric()) {
    double d = v.as_double();
    if (d >= 0 && d <= 1) return Any(d);
  }
  // Reached by unknown names, by numbers outside 0 to 1 such as 1.5, by NaN, which fails both
  // comparisons, and by values of other types.
  error(message, v);
}
}  // namespace

Any calc_halign_spec(const Any& v) { return calc_align_spec(v, "left", "right", "Invalid halign value: '%s'"); }
Any calc_valign_spec(const Any& v) { return calc_align_spec(v, "top", "bottom", "Invalid valign value: '%s'"); }

String get_first_line_from_multilines(const String& s) {
  auto at = s.find(u'\n');
  // find answers a negative index when there is no line feed.
  return at < 0 ? s : s.substr(0, at);
}

}  // namespace orvo
