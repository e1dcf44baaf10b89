/*
 * Keeps a tab control's ordered list of panes and the link from each attached pane back to its
 * control. Additions pass through add_pane_at_index, which checks the pane, links it, inserts it,
 * tells the UI and then shows it; removal by index is left to subclasses, with detach_pane_at for
 * the shared part. A pane's setters report through the back pointer to the control, which turns
 * the pane into an index for the UI. That pointer is null outside a control, so the setters then
 * change only the pane.
 */
#include "gui-toolkit/controls/logical-controls/base-tab-control.h"
#include "platform/core/ClassRegistry.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "gui-toolkit/controls/logical-controls/single-tab-control.h"
#include "platform/core/Message.h"

namespace orvo {

// ---- TabPane --------------------------------------------------------------------------------------------

ORVO_NAME(TabPane::display_context_handler_, "[{proc} inside TabPane]");
const OptionKey& TabPane::display_context_handler_ =
    add_option_handler<TabPane>("display-context", OptionScope::nonlocal, &TabPane::on_display_context_changed);

TabPane::~TabPane() = default;

void TabPane::init(Args& args) {
  Any label = args.take_or("label", Any());
  Any tooltip = args.take_or("tab-button-tooltip", Any());
  Any first = args.take_or("first-active-control", Any());
  show_ = args.take_or("show?", false).as_bool();
  tooltip_ = tooltip.as_ref<Tooltip>();
  label_ = label.as_ref<Label>();
  if (!first.is_null()) set_first_active_control(first.as_ref<Graphic>());
  set_option(opt::halign, 0.5);
  set_option(opt::valign, 0.0);
  set_option(opt::margin, px(3));
  StandardActiveTraversalContainer::init(args);
  // Unlike the options above, this comes after the container's init, so the label's mnemonic wins
  // over one passed among the arguments.
  if (label_ && label_->has_mnemonic()) set_option(opt::mnemonic, label_->mnemonic());
}

void TabPane::note_modified() {
  if (tab_container_) tab_container_->note_pane_modified(*this);
}

// Setting null on an attached pane uses up an automatic number: with the next number at 3, the
// pane becomes "TabPane3" and the following one gets 4. A detached pane keeps null until
// add_pane_at_index labels it.
void TabPane::set_label(Ref<Label> l) {
  if (l == label_) return;
  label_ = std::move(l);
  if (!label_ && tab_container_) {
    label_ = make<Label>(tab_container_->get_new_label());
    set_option(opt::mnemonic, char16_t(0));
  }
  if (label_ && label_->has_mnemonic()) set_option(opt::mnemonic, label_->mnemonic());
  note_modified();
}

void TabPane::set_tab_button_tooltip(Ref<Tooltip> t) {
  if (t == tooltip_) return;
  tooltip_ = std::move(t);
  note_modified();
}

// The traversor check runs before the assignment, so a rejected graphic leaves the old one in
// place; on_display_context_changed relies on it when it casts.
void TabPane::set_first_active_control(Ref<Graphic> g) {
  if (g == first_active_) return;
  if (g && !dynamic_cast<ActiveTraversor*>(g.get())) throw_cast_error(Any(g), Type::of_class<ActiveTraversor>());
  first_active_ = std::move(g);
  note_modified();
}

void TabPane::set_show(bool v) {
  if (v == show_) return;
  show_ = v;
  note_modified();
}

bool TabPane::showing() const { return tab_container_ && tab_container_->showing(*this); }

String TabPane::get_label_text(int index, LabelText form) const {
  if (form == LabelText::label_or_index && label_) {
    String t = label_->get_text();
    if (!t.empty()) return t;
  }
  return String("#" + std::to_string(index));
}

bool TabPane::become_active(bool forward) {
  if (!showing()) return false;
  return StandardActiveTraversalContainer::become_active(forward);
}

bool TabPane::dispatch_mnemonic(char16_t c) {
  if (!showing()) return false;
  return StandardActiveTraversalContainer::dispatch_mnemonic(c);
}

void TabPane::handle_mnemonic() {
  if (!tab_container_ || !tab_container_->enabled()) return;
  Ref<BaseTabControl> control(tab_container_);  // showing the pane may queue events, never free it
  control->become_active();
  control->show_pane(*this);
}

void TabPane::on_key_press(KeyPress& e) {
  if (!e.consumed() && e.ctrl() && e.value == KEY_TAB && enabled()) {
    if (auto* single = dynamic_cast<SingleTabControl*>(tab_container_)) {
      Ref<SingleTabControl> control(single);
      control->become_active();
      if (e.shift()) control->show_previous(Wrap::cycle);
      else control->show_next(Wrap::cycle);
      e.consume();
    }
  }
  StandardActiveTraversalContainer::on_key_press(e);
}

String TabPane::style_element() const { return style_element_or(*this, "TabPane"); }

void TabPane::on_display_context_changed(const Any& v) {
  // Activation needs a display, a pane its control shows, and a graphic to activate.
  // add_pane_at_index sets the option parent before tab_container_, so a change arriving in
  // between finds showing() false and activates nothing.
  if (v.is_null() || !showing() || !first_active_) return;
  dynamic_cast<ActiveTraversor&>(*first_active_).become_active();
}

// ---- BaseTabControl -------------------------------------------------------------------------------------

ORVO_NAME(BaseTabControl::show_focus_option, "[local-option BaseTabControl.show-focus?]");
const OptionKey& BaseTabControl::show_focus_option = declare_option_fn<BaseTabControl>(
    "show-focus?", OptionScope::local, Type::bool_type(), true,
    [](BaseTabControl& c, const Any&) { c.react_to_visual_change(); });

BaseTabControl::~BaseTabControl() {
  // A pane someone else still holds must not point at (or inherit from) a control that is gone.
  for (auto& p : panes_) detach(*p);
}

// The ui-object's type is checked first, so a wrong one raises before an option is set or a
// positional value is added as a pane.
void BaseTabControl::init(Args& args) {
  check_ui_keyword<BaseTabControlUI>(args);
  set_option(opt::selection_context, Any());
  MultiUIControlFrame::init(args);
}

int BaseTabControl::index_of(const TabPane& pane) const {
  if (pane.tab_container_ != this) return -1;
  auto at = std::find_if(panes_.begin(), panes_.end(), [&](const Ref<TabPane>& p) { return p.get() == &pane; });
  return at == panes_.end() ? -1 : static_cast<int>(at - panes_.begin());
}

void BaseTabControl::note_pane_modified(TabPane& pane) {
  int i = index_of(pane);
  if (i < 0) return;
  if (auto* ui = base_tab_control_ui()) ui->note_pane_modified(i);
}

// The before pane wins when both neighbours are given. Insertion goes in front of the index, so
// after adds one: with A, B, C and after = B, index 1 becomes 2 and the pane lands between B and
// C.
bool BaseTabControl::add_pane(Ref<TabPane> pane, TabPane* before, TabPane* after, PaneShow show) {
  int index = pane_count();
  if (before) {
    index = index_of(*before);
    if (index < 0) return false;
  } else if (after) {
    index = index_of(*after);
    if (index < 0) return false;
    ++index;
  }
  return add_pane_at_index(std::move(pane), index, show);
}

// Numbers are not reused: once "TabPane1" and "TabPane2" are removed, the next label is
// "TabPane3". Panes that bring a label take no number.
String BaseTabControl::get_new_label() { return localize_and_format("TabPane%s", {Any(auto_label_index_++)}); }

// A pane this control already holds is refused too, so no pane is listed twice; the ancestor test
// keeps the tree from forming a cycle.
void BaseTabControl::check_pane_is_free(const TabPane* pane) const {
  if (!pane) error("Cannot add null to %1!s!", class_name());
  if (pane->tab_container_)
    error("%1!s! already belongs to %2!s!", pane->class_name(), pane->tab_container_->class_name());
  if (pane->is_ancestor_of(*this)) error("Cannot add %1!s! to a control inside it", pane->class_name());
}

// The index is tested before the pane, so a bad index answers false even for a null pane. An index
// equal to the count appends.
bool BaseTabControl::add_pane_at_index(Ref<TabPane> pane, int index, PaneShow show) {
  if (index < 0 || index > pane_count()) return false;
  check_pane_is_free(pane.get());
  bool shown = resolve_show(*pane, show);
  pane->set_special_option_parent(this);
  if (!pane->label_) pane->label_ = make<Label>(get_new_label());
  panes_.insert(panes_.begin() + index, pane);
  pane->tab_container_ = this;
  // The list and the back pointer are already updated, so the UI can look the pane up by this
  // index; showing comes last, once the UI knows the pane.
  if (auto* ui = base_tab_control_ui()) ui->note_pane_added(index);
  if (shown) show_pane_at_index(index);
  return true;
}

bool BaseTabControl::remove_pane(TabPane& pane) {
  int i = index_of(pane);
  return i >= 0 && remove_pane_at_index(i);
}

// Going down keeps the remaining indexes valid: three panes go as 2, 1, 0.
void BaseTabControl::remove_all_panes() {
  for (int i = pane_count() - 1; i >= 0; --i) remove_pane_at_index(i);
}

void BaseTabControl::detach(TabPane& pane) {
  pane.tab_container_ = nullptr;
  pane.set_special_option_parent(nullptr);
}

// The UI hears first, while the index still names the pane and the pane is still attached. The
// local reference keeps the pane alive through detaching and erasing.
void BaseTabControl::detach_pane_at(int index) {
  if (auto* ui = base_tab_control_ui()) ui->note_pane_to_be_removed(index);
  Ref<TabPane> pane = panes_[static_cast<std::size_t>(index)];
  detach(*pane);
  panes_.erase(panes_.begin() + index);
}

bool BaseTabControl::show_first() { return show_pane_at_index(0); }

bool BaseTabControl::show_last() { return show_pane_at_index(pane_count() - 1); }

void BaseTabControl::pane_not_found_error() const {
  error("Specified TabPane could not be found in BaseTabControl.");
}

// "#2" gives the third pane, if there is one; "#", "#2x" and "#-1" give null. Text starting with #
// does not fall through to the labels, so a pane labelled "#home" cannot be found by its label.
TabPane* BaseTabControl::get_tab_pane_from_desc(const String& desc) const {
  if (desc.starts_with(u"#")) {
    // Only a whole decimal number names an index; anything else names no pane.
    std::string digits = desc.to_utf8().substr(1);
    int n = -1;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size() || !valid_index(n)) return nullptr;
    return panes_[static_cast<std::size_t>(n)].get();
  }
  for (const auto& p : panes_)
    if (p->label_ && p->label_->get_text() == desc) return p.get();
  return nullptr;
}

Ref<Visual> BaseTabControl::add(const Any& item, Args rest) {
  Ref<Graphic> g = to_graphic(item);
  Ref<TabPane> pane = ref_cast<TabPane>(g);
  // Read every rest argument before changing anything, so a bad one leaves the pane as it was.
  std::optional<Ref<Label>> label;
  std::optional<bool> show;
  int index = pane_count();
  bool bad = !rest.positional().empty();
  for (const auto& k : rest.keywords()) {
    if (k.name == String("tab-label")) label = k.value.is_null() ? Ref<Label>() : to_label(Any(to_visual(k.value)));
    else if (k.name == String("show?")) show = k.value.as_bool();
    else if (k.name == String("index")) index = k.value.as_int();
    else bad = true;
  }
  if (bad) error("Invalid argument to BaseTabControl.add.");
  if (pane) check_pane_is_free(pane.get());
  // Refused here, before set_label and set_show, so a pane offered at a bad index keeps its own
  // label and show?.
  if (index < 0 || index > pane_count()) return nullptr;
  if (!pane) pane = g ? make<TabPane>(g) : make<TabPane>();
  if (label) pane->set_label(*label);
  if (show) pane->set_show(*show);
  if (!add_pane_at_index(pane, index)) return nullptr;
  return g;
}

Ref<Graphic> BaseTabControl::add(Ref<Graphic> child, bool) { return ref_cast<Graphic>(add(Any(child))); }

Any BaseTabControl::get_test_property(const String& name) const {
  if (name == String("items count")) return Any(pane_count());
  // Panes A, B, C with A and C showing give "A;C"; a showing pane with empty label text adds its
  // "#index" instead.
  if (name == String("value")) {
    std::u16string out;
    bool first = true;
    for (int i = 0; i < pane_count(); ++i) {
      const TabPane& p = *panes_[static_cast<std::size_t>(i)];
      if (!showing(p)) continue;
      if (!first) out += u';';
      out += p.get_label_text(i).view();
      first = false;
    }
    return Any(String(std::move(out)));
  }
  return MultiUIControlFrame::get_test_property(name);
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(TabPane);

}  // namespace orvo
