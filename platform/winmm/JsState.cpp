/*
 * Translates Linux joystick state into the Windows joystick structures. JsLayout decides once
 * which device axes become ordinary axes and which pair becomes the point-of-view hat; JsState
 * stores raw values by device number, and fill reads them through that layout when asked.
 */
#include "platform/winmm/JsState.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace orvo::winmm {

static_assert(sizeof(js_event) == 8, "the driver's event record is eight bytes");
static_assert(JsLayout::axis_map_size == ABS_CNT);

JsLayout JsLayout::from(int axes, int buttons, const std::uint8_t* axis_map) {
  JsLayout layout;
  layout.button_count = std::max(buttons, 0);
  const int mapped = std::clamp(axes, 0, axis_map_size);
  int hat_x = -1, hat_y = -1;
  for (int i = 0; i < mapped; ++i) {
    if (axis_map[i] == ABS_HAT0X && hat_x < 0) hat_x = i;
    if (axis_map[i] == ABS_HAT0Y && hat_y < 0) hat_y = i;
  }
  // A hat needs both directions; a lone hat axis stays an ordinary axis.
  layout.has_pov = hat_x >= 0 && hat_y >= 0;
  if (layout.has_pov) {
    layout.hat_x = static_cast<std::uint8_t>(hat_x);
    layout.hat_y = static_cast<std::uint8_t>(hat_y);
  }
  // The remaining axes keep their device order and close the gaps. With four axes and the hat on 1
  // and 2, axis holds 0 and 3.
  for (int i = 0; i < mapped && layout.axis_count < max_axes; ++i) {
    if (layout.has_pov && (i == hat_x || i == hat_y)) continue;
    layout.axis[layout.axis_count++] = static_cast<std::uint8_t>(i);
  }
  return layout;
}

JOYCAPSA JsLayout::caps(std::string_view name) const {
  JOYCAPSA c{};
  // A long name is cut to leave room for the terminator, which the zeroed structure already
  // supplies.
  const auto n = std::min(name.size(), std::size_t{MAXPNAMELEN - 1});
  std::memcpy(c.szPname, name.data(), n);
  // This is the largest value axis_position returns, so the two must change together.
  c.wXmax = c.wYmax = c.wZmax = c.wRmax = c.wUmax = c.wVmax = 65534;
  c.wNumButtons = static_cast<UINT>(std::min(button_count, max_buttons));
  c.wPeriodMin = 10;
  c.wPeriodMax = 1000;
  static constexpr UINT axis_caps[max_axes] = {0, 0, JOYCAPS_HASZ, JOYCAPS_HASR, JOYCAPS_HASU, JOYCAPS_HASV};
  for (int k = 0; k < axis_count; ++k) c.wCaps |= axis_caps[k];
  if (has_pov) c.wCaps |= JOYCAPS_HASPOV;
  c.wMaxAxes = max_axes;
  c.wNumAxes = static_cast<UINT>(axis_count);
  c.wMaxButtons = max_buttons;
  return c;
}

void JsState::apply(const js_event& e) {
  // Masking the init bit lets the driver's initial state reports be stored like later changes.
  switch (e.type & ~JS_EVENT_INIT) {
    case JS_EVENT_AXIS: axes_[e.number] = e.value; break;
    case JS_EVENT_BUTTON: buttons_[e.number] = e.value != 0; break;
    default: break;  // unknown kinds carry nothing we report
  }
}

// Shifts the range to start at zero: -32767 gives 0, 0 gives 32767 and 32767 gives 65534. Clamping
// makes -32768 give 0 too, where it would otherwise wrap.
DWORD JsState::axis_position(std::int16_t value) {
  return static_cast<DWORD>(std::clamp<int>(value, -32767, 32767) + 32767);
}

// Only the signs count, and negative y is forward. For x 1 and y -1 the index is 0 * 3 + 2, giving
// 4500.
DWORD JsState::pov_angle(int x, int y) {
  // Indexed by (y sign + 1) * 3 + (x sign + 1).
  static constexpr DWORD angles[9] = {
      31500, JOY_POVFORWARD, 4500,   // forward row
      JOY_POVLEFT, JOY_POVCENTERED, JOY_POVRIGHT,
      22500, JOY_POVBACKWARD, 13500,
  };
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  return angles[(sign(y) + 1) * 3 + (sign(x) + 1)];
}

void JsState::fill(const JsLayout& layout, JOYINFOEX& info) const {
  static constexpr DWORD JOYINFOEX::*fields[JsLayout::max_axes] = {
      &JOYINFOEX::dwXpos, &JOYINFOEX::dwYpos, &JOYINFOEX::dwZpos,
      &JOYINFOEX::dwRpos, &JOYINFOEX::dwUpos, &JOYINFOEX::dwVpos};
  const DWORD flags = info.dwFlags;
  for (int k = 0; k < JsLayout::max_axes; ++k) {
    // The axis flags are consecutive bits in the order of fields. Members that were not requested
    // are left untouched.
    if (!(flags & (JOY_RETURNX << k))) continue;
    info.*fields[k] = k < layout.axis_count ? axis_position(axes_[layout.axis[k]]) : 0;
  }
  if (flags & JOY_RETURNPOV)
    info.dwPOV = layout.has_pov ? pov_angle(axes_[layout.hat_x], axes_[layout.hat_y]) : JOY_POVCENTERED;
  if (flags & JOY_RETURNBUTTONS) {
    DWORD mask = 0;
    const int n = std::min(layout.button_count, JsLayout::max_buttons);
    // Buttons 0 and 3 held give mask 9 and a count of 2.
    for (int j = 0; j < n; ++j)
      if (buttons_[j]) mask |= DWORD{1} << j;
    info.dwButtons = mask;
    info.dwButtonNumber = static_cast<DWORD>(std::popcount(mask));
  }
}

}  // namespace orvo::winmm
