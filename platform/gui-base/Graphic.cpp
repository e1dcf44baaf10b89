/*
 * Declares the toolkit's options and keeps the graphic tree consistent while children are added,
 * moved, removed and drawn. A parent owns its children through counted references, and a child
 * points back with a plain pointer, so the list and the back pointer are changed together.
 * Adoption checks first, then takes the child from its old place, links it in, and last sets its
 * option parent, unless it was given a special one. Coordinates, focus and simulated clicks build
 * on that structure.
 */
#include "platform/gui-base/Graphic.h"

#include "platform/core/Exception.h"
#include "platform/core/Message.h"
#include "platform/gui-base/Input.h"
#include "platform/gui-base/TestHooks.h"
#include "platform/graphics/Renderer2d.h"

namespace orvo {

namespace opt {
namespace {
const OptionKey& nl(const char* name, Type t, Any def) {
  return declare_option<Visual>(name, OptionScope::nonlocal, t, std::move(def));
}
const OptionKey& lo(const char* name, Type t, Any def) {
  return declare_option<Visual>(name, OptionScope::local, t, std::move(def));
}
// These two must stay above the declarations that use them: within one file, such objects are
// initialised from top to bottom.
const Type any_t = Type::any_type();
const Type bool_t = Type::bool_type();
}  // namespace

const OptionKey& enabled = nl("enabled?", bool_t, true);
const OptionKey& color = nl("color", any_t, nullptr);
const OptionKey& font_size = nl("font-size", any_t, Distance::pt(10));
const OptionKey& font_family = nl("font-family", any_t, "sans-serif");
const OptionKey& font_weight = nl("font-weight", any_t, nullptr);
const OptionKey& font_style = nl("font-style", any_t, nullptr);
const OptionKey& text_breakable = nl("text-breakable?", bool_t, false);
const OptionKey& selection_context = nl("selection-context", any_t, nullptr);
const OptionKey& display_context = nl("display-context", any_t, nullptr);
const OptionKey& focus_manager = nl("focus-manager", any_t, nullptr);
const OptionKey& control_color = nl("control-color", any_t, nullptr);
const OptionKey& control_appearance_changeable = nl("control-appearance-changeable?", bool_t, false);
const OptionKey& input_method_enabled = nl("input-method-enabled?", bool_t, true);
const OptionKey& selected_background = nl("selected-background", any_t, nullptr);
const OptionKey& selected_color = nl("selected-color", any_t, nullptr);
const OptionKey& disabled_color = nl("disabled-color", any_t, nullptr);
const OptionKey& disabled_text_sunken = nl("disabled-text-sunken?", bool_t, false);
const OptionKey& context_menu_for_text_field = nl("context-menu-for-text-field", any_t, nullptr);

const OptionKey& style_element = lo("_style-element", Type::string_type(), String());
const OptionKey& style_class = lo("style-class", any_t, nullptr);
const OptionKey& test_parent = lo("test-parent?", bool_t, false);
const OptionKey& avoid_page_break = lo("avoid-page-break?", bool_t, false);
const OptionKey& discrete_select_in_range = lo("discrete-select-in-range?", bool_t, true);
const OptionKey& background = lo("background", any_t, nullptr);
const OptionKey& width = lo("width", any_t, nullptr);
const OptionKey& height = lo("height", any_t, nullptr);
const OptionKey& halign = lo("halign", any_t, nullptr);
const OptionKey& valign = lo("valign", any_t, nullptr);
const OptionKey& horigin = lo("horigin", any_t, nullptr);
const OptionKey& vorigin = lo("vorigin", any_t, nullptr);
const OptionKey& margin = lo("margin", any_t, nullptr);
const OptionKey& spacing = lo("spacing", any_t, nullptr);
const OptionKey& hstretch = lo("hstretch?", bool_t, false);
const OptionKey& vstretch = lo("vstretch?", bool_t, false);
const OptionKey& visible = lo("visible?", bool_t, true);
const OptionKey& opaque_to_events = lo("opaque-to-events?", bool_t, false);
const OptionKey& border_width = lo("border-width", any_t, nullptr);
const OptionKey& border_color = lo("border-color", any_t, nullptr);
const OptionKey& border_spec = lo("border-spec", any_t, nullptr);
const OptionKey& fill_color = lo("fill-color", any_t, nullptr);
const OptionKey& text_selectable = lo("text-selectable?", bool_t, true);
}  // namespace opt

TestHooks& test_hooks() {
  // Each thread has its own hooks, so installing one does not affect visuals used on another
  // thread.
  thread_local TestHooks hooks;
  return hooks;
}

// --- Visual ------------------------------------------------------------------------------------------------

String Visual::style_element() const {
  String s = get_option(opt::style_element).as_string();
  return s.empty() ? class_name() : s;
}

Any Visual::test_run(const String& action, const std::vector<Any>& args) {
  if (action == String("RawClick") && args.size() == 2) {
    if (auto* g = dynamic_cast<Graphic*>(this)) {
      // A handler of the press may remove the graphic from the tree. This reference keeps it alive
      // until the release has been delivered.
      Ref<Graphic> keep(g);
      auto press = make<PointerPress>();
      press->button = left_button;
      press->x = px(args[0].as_double());
      press->y = px(args[1].as_double());
      g->handle_event(*press);
      auto release = make<PointerRelease>();
      release->button = left_button;
      release->x = press->x;
      release->y = press->y;
      g->handle_event(*release);
      // If the graphic still holds the pointer grab after the release, it is dropped here so that
      // it does not outlast the simulated click.
      if (GuiManager::current().grabbed_object_p(*g)) GuiManager::current().release_pointer_grab();
      return Any();
    }
  }
  if (auto& fallback = test_hooks().run_fallback) return fallback(*this, action, args);
  error("Unknown test action '%1!s!' for %2!s!", action, class_name());
}

void Visual::test_record(const String& action, const std::vector<Any>& args) {
  if (auto& rec = test_hooks().record) rec(*this, action, args);
}

// --- Graphic -----------------------------------------------------------------------------------------------

Graphic::~Graphic() {
  // Children that outlive us (held elsewhere) lose their parent quietly.
  for (auto& c : children_) c->parent_ = nullptr;
}

void Graphic::init(Args& args) {
  auto& kws = args.keywords();
  for (std::size_t i = 0; i < kws.size();) {
    const OptionKey* key = OptionKey::find(kws[i].name);
    if (key && accepts_option(*key)) {
      // Copied out first, because erase destroys the entry. The next keyword then moves into slot
      // i, which is why i advances only in the other branch.
      Any v = kws[i].value;
      kws.erase(kws.begin() + static_cast<std::ptrdiff_t>(i));
      set_option(*key, std::move(v));
    } else {
      ++i;  // left for Object::init, which refuses it
    }
  }
  // Handled after the keywords, so add_from_init_args finds the options already set. The list is
  // emptied so that Visual::init does not meet these values again.
  std::vector<Any> positional = std::move(args.positional());
  args.positional().clear();
  for (auto& p : positional) {
    if (auto* h = p.as<EventHandler>()) h->attach_to(*this);
    else add_from_init_args(p);
  }
  Visual::init(args);
}

void Graphic::add_from_init_args(const Any& value) {
  error("Unexpected argument %1!s! for %2!s!", value.to_display_string(), class_name());
}

void Graphic::detach() {
  // If the parent holds the last reference, the graphic is gone when this returns. A caller that
  // goes on using it needs a Ref of its own.
  if (parent_) parent_->remove_graphical_child(*this);
}

Graphic* Graphic::root() {
  Graphic* g = this;
  while (g->parent_) g = g->parent_;
  return g;
}

// A graphic does not count as its own ancestor, so check_adoptable compares child with this
// separately.
bool Graphic::is_ancestor_of(const Graphic& g) const {
  for (const Graphic* p = g.parent_; p; p = p->parent_)
    if (p == this) return true;
  return false;
}

void Graphic::set_special_option_parent(OptionList* p) {
  set_option_parent(p ? p : parent_);  // raises, changing nothing, for p below this graphic
  special_option_parent_ = p != nullptr;
}

std::ptrdiff_t Graphic::index_of_graphical_child(const Graphic& child) const {
  // From the end: clearing and most removals take the last children first.
  for (std::size_t i = children_.size(); i-- > 0;)
    if (children_[i].get() == &child) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

void Graphic::check_adoptable(const Graphic* child) const {
  if (!child) error("Cannot add null to %1!s!", class_name());
  // If A contains B, adding A to B would close a loop of parents, and walks such as root would
  // never end.
  if (child == this || child->is_ancestor_of(*this))
    error("Cannot add %1!s! to itself or to one of its own descendants", child->class_name());
}

void Graphic::insert_graphical_child(Ref<Graphic> child, std::size_t index) {
  // Comes before any change, so a refused child stays where it was.
  check_adoptable(child.get());
  if (child->parent_ == this) {
    // Moving within this graphic: only the position changes.
    auto at = index_of_graphical_child(*child);
    // The index counts positions after this erase: moving a to index 2 in [a, b, c] first leaves
    // [b, c] and then gives [b, c, a].
    children_.erase(children_.begin() + at);
  } else if (child->parent_) {
    // A move is one change of option parent: values equal on both sides are not reported.
    child->moving_ = true;
    // With moving_ set, remove_graphical_child leaves the option parent alone, so the old one
    // stays until the new one is set below.
    child->detach();
    child->moving_ = false;
  }
  // The default index SIZE_MAX ends up here as an append.
  if (index > children_.size()) index = children_.size();
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), child);
  child->parent_ = this;
  // Done once the child is in the list and parent_ is set, so code that reacts to changed option
  // values sees the new place in the tree.
  if (!child->special_option_parent_) child->set_option_parent(this);
  request_layout();
}

void Graphic::remove_graphical_child(Graphic& child) {
  auto at = index_of_graphical_child(child);
  if (at < 0) return;
  // The list may hold the last reference, and child is still used after the erase.
  Ref<Graphic> keep(&child);
  children_.erase(children_.begin() + at);
  child.parent_ = nullptr;
  if (!child.special_option_parent_ && !child.moving_) child.set_option_parent(nullptr);
  request_layout();
}

void Graphic::set_size(const LayoutContext& lc, const GRect& bounds) {
  bounds_ = bounds;
  laid_out_ = true;
  layout_pass_ = lc.pass;
}

bool Graphic::transform_coordinates(Distance& x, Distance& y, const Graphic& to) const {
  // Both points go up to the common root; offsets add up on the way.
  Distance fx{}, fy{}, tx{}, ty{};
  const Graphic* a = this;
  // Stops at the root, whose own position is not counted. With this at (3, 2) and to at (1, 1)
  // under one root, the point (0, 0) becomes (2, 1).
  for (; a->parent_; a = a->parent_) { fx = fx + a->x_; fy = fy + a->y_; }
  const Graphic* b = &to;
  for (; b->parent_; b = b->parent_) { tx = tx + b->x_; ty = ty + b->y_; }
  // Different roots: x and y are left as they came.
  if (a != b) return false;
  x = x + fx - tx;
  y = y + fy - ty;
  return true;
}

void Graphic::request_key_focus() { GuiManager::current().focus_manager_for(*this).set_focus(this); }

void Graphic::release_key_focus() {
  auto& fm = GuiManager::current().focus_manager_for(*this);
  // Without this test, a graphic that has already lost the focus would take it away from its new
  // holder.
  if (fm.focus() == this) fm.set_focus(nullptr);
}

bool Graphic::has_key_focus() const { return GuiManager::current().focus_manager_for(*this).focus() == this; }

String Graphic::object_describe() const { return class_name(); }

// --- EventHandler ------------------------------------------------------------------------------------------

EventTarget::HandlerId EventHandler::attach_to(EventTarget& t) const {
  // The closure gets copies instead of this, so it does not depend on the EventHandler staying
  // alive, and one handler can be attached to several targets.
  auto fn = fn_;
  auto matches = matches_;
  EventTarget* target = &t;
  return t.add_event_handler([fn, matches, target](Event& e) {
    // For handlers from make_event_handler, matches confirms the class with a dynamic_cast, on
    // which the static_cast inside fn relies.
    if (matches(e)) fn(e, *target);
  }, event_class_);
}

void Graphic::draw(Renderer2d& r) {
  // A child drawn may change the tree (a lazy label); hold the children for the walk.
  const std::vector<Ref<Graphic>> children = children_;
  // Children are drawn in list order, so later ones paint over earlier ones. One added during the
  // walk is not in the copy and waits for the next draw.
  for (const auto& c : children) {
    OriginShift shift(r, c->x(), c->y());
    c->draw(r);
  }
}

}  // namespace orvo
