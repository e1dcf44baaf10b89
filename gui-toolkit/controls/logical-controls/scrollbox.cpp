// Sections: units | options | CornerFill | construction and main panel | scroll sizes and units |
// positions | layout | size preferences | keys, wheel, drag over, press | pan gestures | focus and the rest
#include "gui-toolkit/controls/logical-controls/scrollbox.h"

#include <cmath>

#include "package-frame/Names.h"
#include "platform/core/Message.h"
#include "platform/gui-base/DisplayContext.h"
#include "platform/gui-base/Input.h"
#include "platform/gui-base/SelectionContext.h"
#include "platform/graphics/FillPattern.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

// ---- units ----------------------------------------------------------------------------------------------

namespace {
// Scrollbars count points; the box counts metres. Every conversion goes through these two.
constexpr double metres_per_pt = Distance::metres_per_point;
double to_points(Distance d) { return d.metres / metres_per_pt; }
Distance from_points(double v) { return Distance{v * metres_per_pt}; }

// Matches the threshold above which a scrollbar announces a change, so on_drag_over treats as a
// move what the scrollbar itself reports as one.
constexpr double position_epsilon = 2.220446049250313e-16;
// A laid-out scrollbar thinner than this is not shown.
constexpr double shown_threshold = 1.1920928955078125e-07;
// Content at most this much wider (taller) than the view still fits.
constexpr double fit_tolerance_pt = 0.01;
}  // namespace

// ---- options --------------------------------------------------------------------------------------------

namespace {
const OptionKey& box_bool(const char* name, bool def, void (ScrollBox::*handler)(const Any&) = nullptr) {
  return declare_option<ScrollBox>(name, OptionScope::local, Type::bool_type(), def, handler);
}
// A unit or block size: a Distance of 0m or more (NaN is not).
const OptionKey& size_option(const char* name) {
  // Built once per option and captured by value, because the check runs long after this function
  // has returned. The %s is left for error() to fill with the rejected value.
  std::string message = std::string("Invalid ScrollBox.") + name + " specification %s; value must be 0m or greater.";
  return declare_option_fn<ScrollBox>(
      name, OptionScope::local, Type::distance_type(), Distance::m(0),
      [](ScrollBox& b, const Any& v) { b.on_size_option(v); },
      [message](ScrollBox&, const Any& v) {
        // Written as a negated >= so that NaN is rejected along with negative values. Zero passes
        // and tells set_scroll_units to derive the size itself.
        if (!(v.as_distance().metres >= 0)) error(String::from_utf8(message), v);
      });
}
}  // namespace

const OptionKey& ScrollBox::hscroll_option = box_bool("hscroll?", true, &ScrollBox::on_hscroll_changed);
const OptionKey& ScrollBox::vscroll_option = box_bool("vscroll?", true, &ScrollBox::on_vscroll_changed);
const OptionKey& ScrollBox::reserve_corner_option =
    box_bool("reserve-corner?", false, &ScrollBox::on_box_layout_option);
const OptionKey& ScrollBox::take_focus_option = box_bool("take-focus?", false);
const OptionKey& ScrollBox::accept_focus_option = box_bool("accept-focus?", true);
const OptionKey& ScrollBox::expanded_hscroll_bounds_option =
    box_bool("expanded-hscroll-bounds?", false, &ScrollBox::on_viewport_layout_option);
const OptionKey& ScrollBox::expanded_vscroll_bounds_option =
    box_bool("expanded-vscroll-bounds?", false, &ScrollBox::on_viewport_layout_option);
const OptionKey& ScrollBox::always_disable_hscroll_option =
    box_bool("always-disable-hscroll?", false, &ScrollBox::on_viewport_layout_option);
const OptionKey& ScrollBox::always_disable_vscroll_option =
    box_bool("always-disable-vscroll?", false, &ScrollBox::on_viewport_layout_option);
const OptionKey& ScrollBox::hunitsize_option = size_option("hunitsize");
const OptionKey& ScrollBox::vunitsize_option = size_option("vunitsize");
const OptionKey& ScrollBox::hblocksize_option = size_option("hblocksize");
const OptionKey& ScrollBox::vblocksize_option = size_option("vblocksize");
const OptionKey& ScrollBox::hscroll_quantized_option =
    box_bool("hscroll-quantized?", false, &ScrollBox::on_hquantized_changed);
const OptionKey& ScrollBox::vscroll_quantized_option =
    box_bool("vscroll-quantized?", false, &ScrollBox::on_vquantized_changed);
const OptionKey& ScrollBox::shrink_hscroll_option =
    box_bool("shrink-hscroll?", true, &ScrollBox::on_shrink_hscroll_changed);
const OptionKey& ScrollBox::shrink_vscroll_option =
    box_bool("shrink-vscroll?", true, &ScrollBox::on_shrink_vscroll_changed);
ORVO_NAME(ScrollBox::focus_manager_hook_, "[{proc} inside ScrollBox.focus-manager-hook]");
const OptionKey& ScrollBox::focus_manager_hook_ =
    add_option_handler<ScrollBox>("focus-manager", OptionScope::nonlocal, &ScrollBox::on_focus_manager_changed);
ORVO_NAME(ScrollBox::display_context_hook_, "[{proc} inside ScrollBox.display-context-hook]");
const OptionKey& ScrollBox::display_context_hook_ =
    add_option_handler<ScrollBox>("display-context", OptionScope::nonlocal, &ScrollBox::on_display_context_changed);

// The flag is kept for the event handlers, which skip an axis that is off. Switching back on
// removes the local height, so the scrollbar's own wish for its thickness applies again. Both the
// viewport and the box are laid out anew because the strip given up or taken back changes the
// viewport's size.
void ScrollBox::on_hscroll_changed(const Any& v) {
  using_hscroll_ = v.as_bool();
  // Off: the scrollbar stays, collapsed to no height.
  if (using_hscroll_) hscroll_->remove_option(opt::height);
  else hscroll_->set_option(opt::height, Distance::m(0));
  viewport().request_layout();
  request_layout();
}

void ScrollBox::on_vscroll_changed(const Any& v) {
  using_vscroll_ = v.as_bool();
  if (using_vscroll_) vscroll_->remove_option(opt::width);
  else vscroll_->set_option(opt::width, Distance::m(0));
  viewport().request_layout();
  request_layout();
}

// The value is kept here as well as in the scrollbar, because set_scroll_sizes needs both shrink
// flags to decide whether the whole box could hold the content.
void ScrollBox::on_shrink_hscroll_changed(const Any& v) {
  shrink_hscroll_ = v.as_bool();
  hscroll_->set_option(Scrollbar::shrink_when_disabled_option, v);
}

void ScrollBox::on_shrink_vscroll_changed(const Any& v) {
  shrink_vscroll_ = v.as_bool();
  vscroll_->set_option(Scrollbar::shrink_when_disabled_option, v);
}

// ---- CornerFill -----------------------------------------------------------------------------------------

ORVO_NAME(CornerFill::control_color_hook_, "[{proc} inside CornerFill.control-color-hook]");
const OptionKey& CornerFill::control_color_hook_ =
    add_option_handler<CornerFill>("control-color", OptionScope::nonlocal, &CornerFill::on_control_color_changed);
ORVO_NAME(CornerFill::changeable_hook_, "[{proc} inside CornerFill.changeable-hook]");
const OptionKey& CornerFill::changeable_hook_ = add_option_handler<CornerFill>(
    "control-appearance-changeable?", OptionScope::nonlocal, &CornerFill::on_control_color_changed);

// Takes the box as first positional argument and removes it, so that Box::init sees only its own
// arguments. The `scrollbar` keyword may be absent: such a filler is the one in the corner itself,
// and adjust_size leaves it alone. Both pointers are set before Box::init because the colour
// handlers may run during it, and sync_control_color does nothing while scrollbox_ is null.
void CornerFill::init(Args& args) {
  auto& positional = args.positional();
  ScrollBox* box = positional.empty() ? nullptr : positional.front().as<ScrollBox>();
  if (!box) error("A CornerFill needs the ScrollBox it belongs to");
  positional.erase(positional.begin());
  Ref<Scrollbar> sb = args.take_or("scrollbar", Any()).as_ref<Scrollbar>();
  if (sb && sb.get() != &box->get_hscroll() && sb.get() != &box->get_vscroll())
    error("The '%1!s!' does not have the '%2!s!'", box->object_describe(), sb->object_describe());
  scrollbox_ = box;
  scrollbar_ = sb;
  Box::init(args);
  sync_control_color();
}

Scrollbar* CornerFill::hscroll() const { return &scrollbox_->get_hscroll(); }
Scrollbar* CornerFill::vscroll() const { return &scrollbox_->get_vscroll(); }

bool CornerFill::associated_with_hscroll() const {
  return scrollbar_ ? scrollbar_.get() == hscroll() : !scrollbox_->have_hscroll();
}

// Reads the scrollbars' laid-out bounds, so it has to run after a layout, as set_size does. With
// `reserve-corner?` on, a vertical scrollbar 12pt wide and a horizontal one collapsed to 0, the
// vertical scrollbar's filler gets a height of 12pt and the other a width of 0. When both
// scrollbars show, or neither, both fillers get 0: the corner cell already separates two visible
// scrollbars.
void CornerFill::adjust_size() {
  if (!scrollbar_) return;
  const Distance h_thickness = hscroll()->bounds().height(), v_thickness = vscroll()->bounds().width();
  const bool h_shown = h_thickness.metres > shown_threshold, v_shown = v_thickness.metres > shown_threshold;
  const bool horizontal_side = associated_with_hscroll();
  Distance size{};
  if (scrollbox_->get_bool(ScrollBox::reserve_corner_option) && h_shown != v_shown) {
    // The lone scrollbar stops short of the corner by its own thickness.
    if (h_shown && horizontal_side) size = h_thickness;
    if (v_shown && !horizontal_side) size = v_thickness;
  }
  set_option(horizontal_side ? opt::width : opt::height, size);
}

// A filler without a scrollbar takes its colour from the vertical one. The background is set even
// when no fill results, which clears the one left from an earlier colour.
void CornerFill::sync_control_color() {
  if (!scrollbox_) return;
  Scrollbar* s = scrollbar_ ? scrollbar_.get() : vscroll();
  Any color = s ? s->get_option(opt::control_color) : Any();
  Any fill;
  if (!color.is_null()) {
    try {
      fill = FillPattern::from_any(color);
    } catch (const CastException&) {
      // A colour that makes no fill leaves the filler without a background.
    }
  }
  set_option(opt::background, fill);
}

// ---- construction and main panel ------------------------------------------------------------------------

void ScrollBox::init(Args& args) {
  cached_action_event_ = make<Action>();
  // One press handler for both scrollbars; it leaves the press unconsumed.
  auto press = make_event_handler<PointerPress>([this](PointerPress& e) {
    if ((e.button == left_button || e.button == middle_button) && accepts_focus()) request_key_focus();
  });
  // The scrollbars must exist before ViewportBox::init, since option handlers such as
  // on_hscroll_changed dereference them when the rest of the arguments is applied.
  hscroll_ = create_hscroll();
  vscroll_ = create_vscroll();

  hscroll_->set_option(Scrollbar::direction_option, String("horizontal"));
  hscroll_->set_option(Scrollbar::shrink_when_disabled_option, shrink_hscroll_);
  handler_ids_.push_back({hscroll_.get(), press->attach_to(*hscroll_)});
  // This is how a move reaches the view: keys, wheel, drags and set_horizontal_position change
  // only the scrollbar, whose Adjustment, in points, then moves the viewport, in metres. The id is
  // kept because the handler captures this box and has to go with it.
  handler_ids_.push_back(
      {hscroll_.get(), hscroll_->on<Adjustment>([this](Adjustment& e) { set_viewport_x(from_points(e.position)); })});
  hscroll_->set_option(Scrollbar::multi_unit_scroll_option, true);

  vscroll_->set_option(Scrollbar::direction_option, String("vertical"));
  vscroll_->set_option(Scrollbar::shrink_when_disabled_option, shrink_vscroll_);
  handler_ids_.push_back({vscroll_.get(), press->attach_to(*vscroll_)});
  handler_ids_.push_back(
      {vscroll_.get(), vscroll_->on<Adjustment>([this](Adjustment& e) { set_viewport_y(from_points(e.position)); })});
  vscroll_->set_option(Scrollbar::multi_unit_scroll_option, true);

  // Only a default: a value given by the caller wins.
  if (!args.has("opaque-to-events?")) args.kw("opaque-to-events?", true);
  ViewportBox::init(args);
  add_adornment(create_main_panel());
  hscroll_->set_scroll_value(0.0);
  vscroll_->set_scroll_value(0.0);
}

ScrollBox::~ScrollBox() {
  // The scrollbars may outlive the box (a caller may hold one): they forget its handlers.
  for (auto& [sb, id] : handler_ids_) sb->remove_event_handler(id);
}

Ref<Scrollbar> ScrollBox::create_hscroll() { return make<Scrollbar>(kw("direction", String("horizontal"))); }
Ref<Scrollbar> ScrollBox::create_vscroll() { return make<Scrollbar>(); }

// The second line added after an edge lands between that edge and the first, so the columns run
// left, hscroll_end, viewport_right, right, and the rows top, vscroll_end, viewport_bottom,
// bottom. The viewport spans the first two columns and rows. Each scrollbar shares its strip with
// a filler that ends level with the viewport, so a growing filler shortens the scrollbar and
// nothing else. corner_ takes the cell where the two strips meet.
Ref<Grid> ScrollBox::create_main_panel() {
  Ref<Grid> g = make<Grid>();
  GridLine& viewport_right = g->add_line_after(g->left());
  GridLine& hscroll_end = g->add_line_after(g->left());  // left of the viewport's right line
  GridLine& viewport_bottom = g->add_line_after(g->top());
  GridLine& vscroll_end = g->add_line_after(g->top());   // above the viewport's bottom line
  g->add_between(Ref<Graphic>(&viewport()), g->top(), viewport_right, viewport_bottom, g->left());
  g->add_between(hscroll_, viewport_bottom, hscroll_end, g->bottom(), g->left());
  h_corner_ = make<CornerFill>(Any(this), kw("scrollbar", hscroll_));
  g->add_between(h_corner_, viewport_bottom, viewport_right, g->bottom(), hscroll_end);
  g->add_between(vscroll_, g->top(), g->right(), vscroll_end, viewport_right);
  v_corner_ = make<CornerFill>(Any(this), kw("scrollbar", vscroll_));
  g->add_between(v_corner_, vscroll_end, g->right(), viewport_bottom, viewport_right);
  corner_ = make<CornerFill>(Any(this));
  g->add_between(corner_, viewport_bottom, g->right(), g->bottom(), viewport_right);
  return g;
}

// ---- scroll sizes and units -----------------------------------------------------------------------------

void ScrollBox::set_scroll_sizes(const GRect& visible) {
  // Turns the visible and content sizes into scrollbar ranges. Content 300pt wide in a view of
  // 100pt gives min 0, max 300 and thumb 100, so the last position is 200. With
  // `expanded-hscroll-bounds?` the range grows by one view on each side: min -100, max 400, last
  // position 300, which lets the content be scrolled just out of sight either way.
  const double w = visible.width().metres, h = visible.height().metres;
  const double cw = viewport().content_width().metres, ch = viewport().content_height().metres;
  const double eh = get_bool(expanded_hscroll_bounds_option) ? w : 0.0;
  const double ev = get_bool(expanded_vscroll_bounds_option) ? h : 0.0;
  hscroll_->set_option(Scrollbar::min_option, -eh / metres_per_pt);
  hscroll_->set_option(Scrollbar::max_option, (eh + cw) / metres_per_pt);
  hscroll_->set_option(Scrollbar::thumb_length_option, w / metres_per_pt);
  vscroll_->set_option(Scrollbar::min_option, -ev / metres_per_pt);
  vscroll_->set_option(Scrollbar::max_option, (ev + ch) / metres_per_pt);
  vscroll_->set_option(Scrollbar::thumb_length_option, h / metres_per_pt);
  // Has to follow the thumb lengths, from which the default block size is taken, and precede the
  // reading of the positions below, which quantizing rounds to the unit size.
  set_scroll_units();

  // The check against the whole box stops two scrollbars from being needed only because of each
  // other. In a box of 100pt by 100pt with content of 95pt by 95pt, two scrollbars of 12pt leave a
  // view of 88pt by 88pt, which would call for both, although without them everything fits. It
  // applies only when both shrink, since otherwise disabling them frees no room.
  const double cw_fit = cw - fit_tolerance_pt * metres_per_pt, ch_fit = ch - fit_tolerance_pt * metres_per_pt;
  // The whole box would hold the content without scrollbars: neither is needed.
  const bool fits_without = shrink_hscroll_ && shrink_vscroll_ && bounds_ &&
                            bounds_->width().metres >= cw_fit + eh && bounds_->height().metres >= ch_fit + ev;
  // With expanded bounds eh equals w, so the test comes down to content wider than the tolerance:
  // there is then something to scroll even when it fits the view.
  enable_if_needed(*hscroll_, cw_fit + eh > w && !fits_without, get_bool(always_disable_hscroll_option),
                   hscroll_was_disabled_);
  enable_if_needed(*vscroll_, ch_fit + ev > h && !fits_without, get_bool(always_disable_vscroll_option),
                   vscroll_was_disabled_);
  // New bounds or units may have clamped or rounded the positions, so the viewport is set from
  // what the scrollbars now read back, whether or not an Adjustment was announced.
  set_viewport_x(from_points(hscroll_->get_scroll_value()));
  set_viewport_y(from_points(vscroll_->get_scroll_value()));
  enqueue_event(cached_action_event_);
}

// Allows one disabling per pass. The first call that finds no need disables the scrollbar and
// raises the flag; if the larger view then makes it needed, it is enabled again and a further call
// without need leaves it so. Without this, a scrollbar whose own thickness decides whether it is
// needed could flip back and forth. set_size clears the flags at the start of a pass.
void ScrollBox::enable_if_needed(Scrollbar& s, bool needed, bool always_disable, bool& was_disabled) {
  if (needed && !always_disable) {
    s.set_option(opt::enabled, true);
    return;
  }
  // Within one layout pass a scrollbar, once enabled, is not taken away again.
  if (was_disabled) return;
  was_disabled = true;
  // Goes back to 0 while turning from enabled to disabled only. A scrollbar that was disabled
  // already keeps its position, so one set by the program on an always disabled axis survives
  // later layouts.
  if (s.enabled()) s.set_scroll_value(0.0);
  s.set_option(opt::enabled, false);
}

// An option of 0 means derived. With a thumb of 100pt and both options 0, the block is 90pt and
// the unit 9pt. With a unit of 25pt the block of 90pt is 3.6 units, rounded to 4, so 100pt. A
// block of 10pt with a unit of 30pt would round to 0 and becomes one unit, 30pt. An empty view
// with no sizes given has a block of 0: the unit falls back to 1pt and the scrollbar's block size
// is left as it was.
void ScrollBox::set_scroll_units() {
  auto apply = [](Scrollbar& s, Distance block_option, Distance unit_option) {
    double block = block_option.metres;
    if (block == 0) block = s.thumb_length() * 0.9 * metres_per_pt;  // 90 % of the visible extent
    double unit = unit_option.metres;
    if (unit == 0) unit = block > 0 ? block / 10 : metres_per_pt;
    s.set_option(Scrollbar::unitsize_option, unit / metres_per_pt);
    if (block > 0 && unit > 0) {
      // A block is a whole number of units, and at least one.
      double b = std::round(block / unit) * unit;
      if (!(b > 0)) b = unit;
      s.set_option(Scrollbar::blocksize_option, b / metres_per_pt);
    }
  };
  apply(*hscroll_, get_distance(hblocksize_option), get_distance(hunitsize_option));
  apply(*vscroll_, get_distance(vblocksize_option), get_distance(vunitsize_option));
}

// ---- positions ------------------------------------------------------------------------------------------

void ScrollBox::scroll_to(Distance x, Distance y) {
  // A negative coordinate, or NaN, leaves its axis where it is; scroll_to_object passes -1pt for
  // that purpose. Negative positions, which expanded bounds permit, are therefore reached through
  // set_horizontal_position and set_vertical_position instead.
  if (x.metres >= 0) set_horizontal_position(x);
  if (y.metres >= 0) set_vertical_position(y);
}

void ScrollBox::scroll_to_object(const Graphic& v, bool vertical_only, bool horizontal_only) {
  Distance x{}, y{};
  if (!viewport().position_of(v, x, y)) return;
  if (!vertical_only) scroll_to(x, pt(-1));
  if (!horizontal_only) scroll_to(pt(-1), y);
}

void ScrollBox::scroll_to_include_relative_point(const Graphic& v, std::optional<Distance> x,
                                                 std::optional<Distance> y, double min_window, double max_window) {
  // The two window values are fractions of the visible length that bound where the point may end
  // up. With a view of 100pt at position 0 and a window of 0.25 to 0.75, a point at 120 lies past
  // the band from 25 to 75, so the position becomes 45, which puts the point on the band's far
  // edge. A point already inside the band causes no move.
  Graphic* c = child();
  if ((!x && !y) || !c) return;
  const GRect b = c->bounds();
  Distance dx{}, dy{};
  if (!viewport().position_of(v, dx, dy)) return;
  if (y && have_vscroll()) vscroll_->set_to_include(to_points(dy + *y + b.ascent), min_window, max_window);
  if (x && have_hscroll()) hscroll_->set_to_include(to_points(dx + *x + b.lextent), min_window, max_window);
}

// While a request waits for the first layout it is what reads back, not yet clamped, so a caller
// sees the position it has just set.
Distance ScrollBox::vertical_position() const {
  return requested_vertical_position_ ? *requested_vertical_position_ : from_points(vscroll_->get_scroll_value());
}

Distance ScrollBox::horizontal_position() const {
  return requested_horizontal_position_ ? *requested_horizontal_position_
                                        : from_points(hscroll_->get_scroll_value());
}

void ScrollBox::set_vertical_position(Distance p) {
  // Before the first layout the scrollbar does not know the content's size. A request for 400pt
  // would be clamped to its default max of 100 and lost, so it is stored instead.
  if (!laid_out()) {
    requested_vertical_position_ = p;  // applied by the first layout
    return;
  }
  // Cleared before the move, so that handlers of the resulting Adjustment read the live position.
  // p is a copy, which lets set_size pass the stored request itself.
  requested_vertical_position_.reset();
  vscroll_->set_scroll_value(to_points(p));
}

void ScrollBox::set_horizontal_position(Distance p) {
  if (!laid_out()) {
    requested_horizontal_position_ = p;
    return;
  }
  requested_horizontal_position_.reset();
  hscroll_->set_scroll_value(to_points(p));
}

namespace {
// The last position a scrollbar can reach: its top, max - adjusted thumb, and never below min.
Distance last_position(const Scrollbar& s) {
  // With min 0, max 50 and a thumb of 100 the difference is -50, and min wins: the last position
  // is 0. This agrees with the clamp in the scrollbar.
  return from_points(std::max(s.min(), s.max() - s.adjusted_thumb_length()));
}
}  // namespace

Distance ScrollBox::min_vertical_position() const { return from_points(vscroll_->min()); }
Distance ScrollBox::max_vertical_position() const { return last_position(*vscroll_); }
Distance ScrollBox::min_horizontal_position() const { return from_points(hscroll_->min()); }
Distance ScrollBox::max_horizontal_position() const { return last_position(*hscroll_); }

// ---- layout ---------------------------------------------------------------------------------------------

void ScrollBox::set_size(const LayoutContext& lc, const GRect& r) {
  // A new pass begins when the box has no layout record yet or the pass number has grown. The pass flags
  // are cleared before this pass sets the scroll sizes, so that they hold for the whole pass.
  const bool new_pass = !laid_out() || lc.pass > layout_pass();
  // Stored before ViewportBox::set_size, because set_scroll_sizes compares the content with the
  // whole box.
  bounds_ = r;
  if (new_pass) hscroll_was_disabled_ = vscroll_was_disabled_ = false;
  ViewportBox::set_size(lc, r);
  // Further calls within the same pass stop here, so requests and fillers are dealt with once per
  // pass.
  if (!new_pass) return;
  // The box is laid out by now and the scroll ranges are known, so a waiting request goes through
  // to the scrollbar and is clamped against real bounds.
  if (requested_vertical_position_) set_vertical_position(*requested_vertical_position_);
  if (requested_horizontal_position_) set_horizontal_position(*requested_horizontal_position_);
  // Taken before adjust_size, to tell whether the layout just done still holds. A second one is
  // needed only when a filler changes, for instance from 0 to 12pt as a lone scrollbar appears
  // with `reserve-corner?` on.
  const Distance h_width = h_corner_->bounds().width(), v_height = v_corner_->bounds().height();
  h_corner_->adjust_size();
  v_corner_->adjust_size();
  // The fillers take room from the scrollbars' ends only, never from the viewport.
  if (h_corner_->get_option(opt::width) != Any(h_width) || v_corner_->get_option(opt::height) != Any(v_height))
    lay_out_content(lc);
}

void ScrollBox::end_pagination() { viewport().end_pagination(); }

// ---- size preferences -----------------------------------------------------------------------------------

namespace {
Ref<Elastic> with_minimum(const Elastic& e, Distance minimum) {
  return e.set_elastic_parameters(Args{}.kw("minimum-size", minimum));
}
// The raise of the minimum goes to the half after the origin as far as its preferred size allows, the rest
// to the half before it.
Ref<OriginElastic> keep_room_for(const Ref<OriginElastic>& p, Distance room) {
  // A preference that already keeps at least the room when compressed is handed back as the same
  // object.
  if (!(p->compressed_size(-10) < room)) return p;
  const Elastic &first = *p->first(), &last = *p->last();
  // Capped by the preferred size, so the minimum does not rise above it. Take halves that prefer
  // 20pt and 30pt, both with minimum 0, and a room of 42pt: the raise is 42pt, the half after the
  // origin takes 30pt and the half before it the remaining 12pt. With a room of 80pt the raise
  // stops at 50pt.
  Distance raise = std::min(room, p->preferred_size()) - p->minimum_size();
  if (raise <= Distance{}) return p;
  Distance after = std::min(last.preferred_size(), last.minimum_size() + raise);
  Distance before = first.minimum_size() + (raise - (after - last.minimum_size()));
  return make<OriginElastic>(before == first.minimum_size() ? p->first() : with_minimum(first, before),
                             with_minimum(last, after));
}
// A length that compresses to nothing.
Ref<OriginElastic> compressible(Distance length) {
  return make<OriginElastic>(Elastic::zero(), make_elastic(Args{}.kw("preferred-size", length)));
}
// Content without the option, or with a value that is not a positive Distance, counts as 0, so the
// preference then rests on the scrollbars alone.
Distance content_length(const Graphic* c, const OptionKey& k) {
  Any v = c ? c->get_option(k) : Any();
  auto d = v.get_if<Distance>();
  return d && d->metres > 0 ? *d : Distance{};
}
}  // namespace

// The least useful width holds the shortest horizontal scrollbar beside the vertical one: with the
// defaults of 5pt for the thumb and 12pt for the thickness, 17pt. A scrollbar the box does not
// have adds nothing.
Ref<OriginElastic> ScrollBox::adjust_width_preference(const Ref<OriginElastic>& e) {
  Distance room{};
  if (have_hscroll()) room = room + hscroll_->minimum_length();
  if (have_vscroll()) room = room + vscroll_->effective_thickness();
  wpref_ = keep_room_for(e, room);
  return wpref_;
}

Ref<OriginElastic> ScrollBox::adjust_height_preference(const Ref<OriginElastic>& e) {
  Distance room{};
  if (have_vscroll()) room = room + vscroll_->minimum_length();
  if (have_hscroll()) room = room + hscroll_->effective_thickness();
  hpref_ = keep_room_for(e, room);
  return hpref_;
}

// The vertical scrollbar's thickness is added so that content at its own width fits beside it:
// content of 200pt asks for 212pt. That length may compress to nothing, and
// adjust_width_preference then sets the floor.
Ref<OriginElastic> ScrollBox::get_width_preference() {
  Distance across = have_vscroll() ? vscroll_->effective_thickness() : Distance{};
  return adjust_width_preference(compressible(content_length(child(), opt::width) + across));
}

Ref<OriginElastic> ScrollBox::get_height_preference() {
  Distance across = have_hscroll() ? hscroll_->effective_thickness() : Distance{};
  return adjust_height_preference(compressible(content_length(child(), opt::height) + across));
}

// ---- keys, wheel, drag over, press ----------------------------------------------------------------------

void ScrollBox::on_key_press(KeyPress& e) {
  if (!e.no_modifiers()) return;
  Scrollbar& v = *vscroll_;
  Scrollbar& h = *hscroll_;
  switch (e.value) {
    case KEY_PAGE_UP: v.scroll_by_blocks(-1); break;
    case KEY_PAGE_DOWN: v.scroll_by_blocks(1); break;
    case u' ': v.scroll_by_blocks(e.shift() ? -1 : 1); break;
    case KEY_UP: v.scroll_by_units(-1); break;
    case KEY_DOWN: v.scroll_by_units(1); break;
    case KEY_HOME: v.set_scroll_value(v.min()); break;
    // The scrollbar clamps max to its last position, so this shows the end of the content.
    case KEY_END: v.set_scroll_value(v.max()); break;
    case KEY_LEFT: h.scroll_by_units(-1); break;
    case KEY_RIGHT: h.scroll_by_units(1); break;
    default: return;
  }
  // A recognized key is consumed even when the position was already at its end, unlike a wheel
  // turn; other keys have returned above and stay available to other handlers.
  e.set_handled();
  e.consume();
}

bool ScrollBox::wheel_scroll(Scrollbar& s, const PointerScroll& e) {
  const int n = s.multi_unit_scroll() ? e.unit_count : 1;
  const double v = s.get_scroll_value();
  const int step = e.delta < 0 ? -n : n;
  // Reports false when there is nothing left in the wheel's direction, so the event stays
  // unconsumed and something around the box may scroll instead. With max 300 and a thumb of 100, a
  // forward turn at position 200 does nothing, while a backward one still scrolls.
  if (e.delta < 0 ? !(v > s.min()) : !(s.max() - s.adjusted_thumb_length() > v)) return false;
  if (e.page) s.scroll_by_blocks(step);
  else s.scroll_by_units(step);
  return true;
}

void ScrollBox::on_pointer_scroll(PointerScroll& e) {
  Scrollbar* s = e.axis == 1 ? vscroll_.get() : e.axis == 0 ? hscroll_.get() : nullptr;
  // A delta of 0 has to be dropped here, since wheel_scroll takes whatever is not negative as
  // forward.
  if (!s || e.consumed() || e.delta == 0) return;
  if (wheel_scroll(*s, e)) e.consume();
}

void ScrollBox::on_drag_over(DragOver& e) {
  if (e.consumed() || (!using_hscroll_ && !using_vscroll_)) return;
  const GRect b = bounds();
  // Near an edge (within half a scrollbar's thickness) the drag scrolls one unit towards that edge.
  auto edge_scroll = [&](Scrollbar& s, double near_start, double near_end) {
    // With a thickness of 12pt the zone is 6pt deep. Distances below 0 lie outside the box and do
    // not scroll. The two axes are tested separately, so a drag near a corner scrolls both ways,
    // and the event is consumed only if a position really changed.
    const double zone = s.effective_thickness().metres / 2, before = s.get_scroll_value();
    if (near_start >= 0 && near_start <= zone) s.scroll_by_units(-1);
    else if (near_end >= 0 && near_end <= zone) s.scroll_by_units(1);
    if (std::abs(s.get_scroll_value() - before) > position_epsilon) e.consume();
  };
  if (using_hscroll_) edge_scroll(*hscroll_, (e.x + b.lextent).metres, (b.rextent - e.x).metres);
  if (using_vscroll_) edge_scroll(*vscroll_, (e.y + b.ascent).metres, (b.descent - e.y).metres);
}

void ScrollBox::on_pointer_press(PointerPress& e) {
  if (!(e.button == left_button || e.button == middle_button) || e.consumed() || !accepts_focus()) return;
  // Focus and selection handlers run below and could drop the last reference to the box, so one is
  // held until the end.
  Ref<ScrollBox> keep(this);
  request_key_focus();
  if (e.button == left_button) {
    auto* context = get_option(opt::selection_context).as<SelectionContext>();
    Graphic* g = context ? context->container() : nullptr;
    Distance dx{}, dy{};
    // Starting from zero, dx and dy become the offset from the box to the selection's container.
    // The event is shifted by it for the selection context and shifted back afterwards, so that
    // whoever sees it next finds the box's coordinates again.
    if (g && transform_coordinates(dx, dy, *g)) {
      e.x = e.x + dx;
      e.y = e.y + dy;
      context->handle_pointer_press(e);
      e.x = e.x - dx;
      e.y = e.y - dy;
    }
  }
  e.consume();
}

// ---- pan gestures ---------------------------------------------------------------------------------------

void ScrollBox::on_gesture_begin(GestureBegin& e) {
  if (e.consumed() || !GuiManager::current().grabbed_object_p(*this)) return;
  if (!using_hscroll_ && !using_vscroll_) return;
  // The gesture must start over the child where the viewport shows it.
  Graphic* c = child();
  // Two copies of the point, because transform_coordinates rewrites its arguments: one for the
  // viewport, one for the child. Both tests are needed, as the child can reach beyond the viewport
  // and can also be smaller than it.
  Distance vx = e.x, vy = e.y, x = e.x, y = e.y;
  if (!c || !transform_coordinates(vx, vy, viewport()) || !viewport().contains_point(vx, vy) ||
      !transform_coordinates(x, y, *c) || !c->contains_point(x, y))
    return;
  // Both flags are set afresh: an axis that is off does not pan in this gesture.
  panning_h_ = using_hscroll_;
  if (panning_h_) {
    pan_starting_h_ = hscroll_->get_scroll_value();
    pan_cumulative_h_delta_ = 0;
  }
  panning_v_ = using_vscroll_;
  if (panning_v_) {
    pan_starting_v_ = vscroll_->get_scroll_value();
    pan_cumulative_v_delta_ = 0;
  }
  e.consume();
}

void ScrollBox::on_gesture_pan(GesturePan& e) {
  if (e.consumed() || !(panning_h_ || panning_v_)) return;
  const double pixel_pt = to_points(pixel_size_of(*this));
  // Only a panning axis moves: the other one's starting value is stale.
  if (panning_h_ && e.dx != 0) {
    // Positions are computed from the start of the gesture plus the total travel, not from the
    // current position, so rounding does not swallow small steps. At 1pt per pixel, from 100 with
    // a quantized unit of 10, two pans of 4 pixels give 96, rounded to 100, then 92, rounded to
    // 90. Adding each step to the rounded position would stay at 100 for good. The minus sign
    // makes the content follow the gesture.
    pan_cumulative_h_delta_ += e.dx;
    hscroll_->set_scroll_value(pan_starting_h_ - pan_cumulative_h_delta_ * pixel_pt);
  }
  if (panning_v_ && e.dy != 0) {
    pan_cumulative_v_delta_ += e.dy;
    vscroll_->set_scroll_value(pan_starting_v_ - pan_cumulative_v_delta_ * pixel_pt);
  }
  e.consume();
}

void ScrollBox::on_gesture_end(GestureEnd& e) {
  // Unlike the other two gesture handlers this one does not look at consumed(), so a pan ends even
  // if another handler took the event first.
  if (!(panning_h_ || panning_v_)) return;
  panning_h_ = panning_v_ = false;
  e.consume();
}

// ---- focus and the rest ---------------------------------------------------------------------------------

void ScrollBox::descendant_suggests_key_focus_request() {
  if (accepts_focus()) request_key_focus();
}

void ScrollBox::on_focus_manager_changed(const Any& v) {
  // Losing the focus manager rearms the initial request, so `take-focus?` works once for each time
  // the box gets one.
  if (!v.as<FocusManager>()) {
    got_initial_key_focus_ = false;
    return;
  }
  if (got_initial_key_focus_ || !get_bool(take_focus_option) || !accepts_focus()) return;
  // Set before the request, so that a nested change of focus manager does not ask a second time. A
  // box that does not accept focus has returned with the flag still clear and can try again at the
  // next change.
  got_initial_key_focus_ = true;
  request_key_focus();
}

void ScrollBox::on_display_context_changed(const Any& v) {
  if (v.is_null()) got_initial_key_focus_ = false;
}

String ScrollBox::style_element() const { return style_element_or(*this, "ScrollBox"); }

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(ScrollBox);

}  // namespace orvo
