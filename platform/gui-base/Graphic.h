// Visual and Graphic: the root classes of the graphic tree.
//
// A Visual is an option holder and an event target with the handler methods of the GUI events, the text
// it shows, its style element and the test-automation hooks. A Graphic is a Visual placed in the tree: it
// has at most one parent (adding it elsewhere detaches it first), owns its children, is its children's
// option parent (unless it was given another one), and keeps what layout gave it.
//
// Construction is two-phase (make<T>(...)): Graphic::init processes what is left of the arguments as the
// base toolkit does: each keyword sets the option of that name, an EventHandler given positionally is
// attached, and any other positional value goes through add_from_init_args (a Box adds it as a child).
#pragma once

#include <functional>
#include <vector>

#include "platform/core/Args.h"
#include "platform/gui-base/Geometry.h"
#include "platform/gui-base/GuiEvents.h"
#include "platform/gui-base/Options.h"

namespace orvo {

class Graphic;
class Renderer2d;

// Options of the base toolkit. Nonlocal ones are inherited from graphical ancestors.
namespace opt {
// nonlocal
extern const OptionKey& enabled;                          // "enabled?", bool, true
extern const OptionKey& color;                            // "color", any, null
extern const OptionKey& font_size;                        // "font-size", any, 10pt
extern const OptionKey& font_family;                      // "font-family", any, "sans-serif"
extern const OptionKey& font_weight;                      // "font-weight", any, null
extern const OptionKey& font_style;                       // "font-style", any, null
extern const OptionKey& text_breakable;                   // "text-breakable?", bool, false
extern const OptionKey& selection_context;                // "selection-context", any, null
extern const OptionKey& display_context;                  // "display-context", any, null
extern const OptionKey& focus_manager;                    // "focus-manager", any, null
extern const OptionKey& control_color;                    // "control-color", any, null
extern const OptionKey& control_appearance_changeable;    // "control-appearance-changeable?", bool, false
extern const OptionKey& input_method_enabled;             // "input-method-enabled?", bool, true
extern const OptionKey& selected_background;              // "selected-background", any, null
extern const OptionKey& selected_color;                   // "selected-color", any, null
extern const OptionKey& disabled_color;                   // "disabled-color", any, null
extern const OptionKey& disabled_text_sunken;             // "disabled-text-sunken?", bool, false
extern const OptionKey& context_menu_for_text_field;      // "context-menu-for-text-field", any, null
// local
extern const OptionKey& style_element;                    // "_style-element", String, ""
extern const OptionKey& style_class;                      // "style-class", any, null
extern const OptionKey& test_parent;                      // "test-parent?", bool, false
extern const OptionKey& avoid_page_break;                 // "avoid-page-break?", bool, false
extern const OptionKey& discrete_select_in_range;         // "discrete-select-in-range?", bool, true
extern const OptionKey& background;                       // "background", any, null
extern const OptionKey& width;                            // "width", any, null
extern const OptionKey& height;                           // "height", any, null
extern const OptionKey& halign;                           // "halign", any, null
extern const OptionKey& valign;                           // "valign", any, null
extern const OptionKey& horigin;                          // "horigin", any, null
extern const OptionKey& vorigin;                          // "vorigin", any, null
extern const OptionKey& margin;                           // "margin", any, null
extern const OptionKey& spacing;                          // "spacing", any, null
extern const OptionKey& hstretch;                         // "hstretch?", bool, false
extern const OptionKey& vstretch;                         // "vstretch?", bool, false
extern const OptionKey& visible;                          // "visible?", bool, true
extern const OptionKey& opaque_to_events;                 // "opaque-to-events?", bool, false
extern const OptionKey& border_width;                     // "border-width", any, null
extern const OptionKey& border_color;                     // "border-color", any, null
extern const OptionKey& border_spec;                      // "border-spec", any, null
extern const OptionKey& fill_color;                       // "fill-color", any, null
extern const OptionKey& text_selectable;                  // "text-selectable?", bool, true
}  // namespace opt

class Visual : public OptionList {
public:
  // Marks the target, so that the GUI events find the methods below without a cast (GuiEvents.cpp).
  static constexpr std::uint8_t event_methods = 1;
  Visual() { set_method_family(event_methods); }

  // --- event handler methods: the class's own handling, run after the attached handlers
  virtual void on_action(Action& e) {}
  virtual void on_value_changed(ValueChanged& e) {}
  virtual void on_value_finished(ValueFinished& e) {}
  virtual void on_selection_changed(SelectionChanged& e) {}
  virtual void on_command_changed(CommandChanged& e) {}
  virtual void on_pointer_press(PointerPress& e) {}
  virtual void on_pointer_release(PointerRelease& e) {}
  virtual void on_pointer_motion(PointerMotion& e) {}
  virtual void on_pointer_enter(PointerEnter& e) {}
  virtual void on_pointer_leave(PointerLeave& e) {}
  virtual void on_grab_release(GrabRelease& e) {}
  virtual void on_pointer_scroll(PointerScroll& e) {}
  virtual void on_drag_over(DragOver& e) {}
  virtual void on_drag_started(DragStarted& e) {}
  virtual void on_context_menu_event(ContextMenuEvent& e) {}
  virtual void on_gesture_begin(GestureBegin& e) {}
  virtual void on_gesture_pan(GesturePan& e) {}
  virtual void on_gesture_end(GestureEnd& e) {}
  virtual void on_key_press(KeyPress& e) {}
  virtual void on_raw_key_release(RawKeyRelease& e) {}
  virtual void on_focus_in(FocusIn& e) {}
  virtual void on_focus_out(FocusOut& e) {}
  virtual void on_timer_event(TimerEvent& e) {}

  // The text the visual shows ("" when none).
  virtual String get_text() const { return String(); }
  bool enabled() const { return get_bool(opt::enabled); }

  // The `_style-element` option when it is not empty, else the class name.
  virtual String style_element() const;
  // Looks the style element up again after a style change. The base only counts the calls.
  virtual void refresh_style_options() { ++style_refreshes_; }
  std::size_t style_refresh_count() const { return style_refreshes_; }

  // --- test automation
  // The type name by which the test driver addresses the visual; the base answers the class name.
  virtual String test_type_name() const { return class_name(); }
  // Runs a test action. The base knows "RawClick" x y (pixels from the origin: a left press and release
  // delivered here) and hands any other action to the thread's test fallback (TestHooks.h), which
  // raises "Unknown test action '%1!s!' for %2!s!" unless a test installed its own.
  virtual Any test_run(const String& action, const std::vector<Any>& args);
  // Tells the thread's test recorder (if one is installed) of a user action on this visual.
  void test_record(const String& action, const std::vector<Any>& args = {});
  // A property for the test driver; the base answers null for every name.
  virtual Any get_test_property(const String& name) const { return Any(); }
  // A String describing the visual for the test driver, or null.
  virtual Any test_description() const { return Any(); }

  // Data binding: clears a bound property; the base knows none and answers false.
  virtual bool unset_property(const String& name) { return false; }

private:
  std::size_t style_refreshes_ = 0;
};

class EventHandler;

class Graphic : public Visual {
  ORVO_MADE_BY_MAKE(Graphic)
  ~Graphic() override;

  // Processes the rest arguments: keywords as options, positionals as handlers or children.
  void init(Args& args) override;
  // A positional construction argument that is not an event handler. The base refuses it.
  virtual void add_from_init_args(const Any& value);

  // --- the tree
  Graphic* parent() const { return parent_; }
  const std::vector<Ref<Graphic>>& graphical_children() const { return children_; }
  std::size_t graphical_child_count() const { return children_.size(); }
  // Removes the graphic from its parent (nothing when it has none), through the parent's
  // remove_graphical_child so that containers keep their own records.
  void detach();
  // The topmost ancestor (itself when it has no parent).
  Graphic* root();
  bool is_ancestor_of(const Graphic& g) const;
  // Gives the graphic an option parent other than its graphical parent (grid cells inherit from their
  // column); null returns it to its graphical parent.
  void set_special_option_parent(OptionList* p);

  // --- layout, done by hand in tests (platform/testing) or by a layout engine
  virtual void set_size(const LayoutContext& lc, const GRect& bounds);
  const GRect& bounds() const { return bounds_; }
  bool laid_out() const { return laid_out_; }
  int layout_pass() const { return layout_pass_; }
  // The origin's position in the parent's coordinates.
  Distance x() const { return x_; }
  Distance y() const { return y_; }
  void set_position(Distance x, Distance y) { x_ = x; y_ = y; }
  // Whether (x, y), in this graphic's coordinates, lies inside its bounds.
  bool contains_point(Distance x, Distance y) const { return bounds_.contains(x, y); }
  // Converts a point from this graphic's coordinates to to's. False when they share no root.
  bool transform_coordinates(Distance& x, Distance& y, const Graphic& to) const;

  // Draws the graphic with the renderer's origin at the graphic's origin. The base draws the children,
  // each with the origin moved to its position.
  virtual void draw(Renderer2d& r);

  // Requests, counted for tests.
  virtual void request_draw() { ++draw_requests_; }
  virtual void request_layout() { ++layout_requests_; }
  std::size_t draw_request_count() const { return draw_requests_; }
  std::size_t layout_request_count() const { return layout_requests_; }

  // --- focus
  // Asks the effective focus manager (option `focus-manager`, else the thread's) for key focus.
  void request_key_focus();
  void release_key_focus();
  bool has_key_focus() const;

  String object_describe() const override;

protected:
  // Raises unless child may become a child of this graphic (not null, not this or an ancestor of it).
  void check_adoptable(const Graphic* child) const;
  // Adopts child at index (end when index >= count); a child with another parent is detached first.
  void insert_graphical_child(Ref<Graphic> child, std::size_t index = SIZE_MAX);
  // Drops child (no-op when it is not ours). Containers override it to keep their own records, then
  // call the base.
  virtual void remove_graphical_child(Graphic& child);
  std::ptrdiff_t index_of_graphical_child(const Graphic& child) const;

private:
  Graphic* parent_ = nullptr;
  std::vector<Ref<Graphic>> children_;
  bool special_option_parent_ = false;
  bool moving_ = false;
  GRect bounds_{};
  Distance x_{}, y_{};
  bool laid_out_ = false;
  int layout_pass_ = -1;
  std::size_t draw_requests_ = 0;
  std::size_t layout_requests_ = 0;
};

// A handler for one event class, given as a construction argument or attached with attach_to.
class EventHandler : public Object {
public:
  using Fn = std::function<void(Event&, EventTarget&)>;
  EventHandler(const std::type_info& event_class, Fn fn) : event_class_(&event_class), fn_(std::move(fn)) {}
  const std::type_info& event_class() const { return *event_class_; }
  // Attaches to t; the handler hears events of its class and of its subclasses.
  EventTarget::HandlerId attach_to(EventTarget& t) const;

private:
  const std::type_info* event_class_;
  Fn fn_;
  bool (*matches_)(Event&) = nullptr;
  template <class E, class F> friend Ref<EventHandler> make_event_handler(F fn);
};

// make_event_handler<Action>([](Action& e, EventTarget& t) { ... }) or ([](Action& e) { ... }).
template <class E, class F>
Ref<EventHandler> make_event_handler(F fn) {
  auto h = make<EventHandler>(typeid(E), [fn = std::move(fn)](Event& e, EventTarget& t) {
    if constexpr (std::is_invocable_v<F, E&, EventTarget&>) fn(static_cast<E&>(e), t);
    else fn(static_cast<E&>(e));
  });
  h->matches_ = [](Event& e) { return dynamic_cast<E*>(&e) != nullptr; };
  return h;
}

}  // namespace orvo
