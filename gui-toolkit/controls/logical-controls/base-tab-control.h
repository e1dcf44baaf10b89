// Tab panes and the base of every tab control.
//
// A TabPane is one page of a tab control: its content, the label on its tab button, a tooltip for the
// button and the control to activate when the page appears. A BaseTabControl owns its panes, in tab
// order, gives each an automatic label ("TabPane1", "TabPane2", ...) when it comes without one, and tells
// its UI object of every change; how panes are shown (one at a time, or any set) is its subclasses' work.
//
// An attached pane takes its control as its option parent, so the control's nonlocal options (`enabled?`,
// `display-context`, ...) reach the pane whether or not the look and feel has placed it in the tree yet.
// A pane belongs to one control at a time: adding a pane that another control holds raises.
#pragma once

#include <cstdint>
#include <vector>

#include "gui-toolkit/controls/logical-controls/base-tab-control-ui.h"
#include "gui-toolkit/controls/logical-controls/shared.h"
#include "package-frame/Names.h"
#include "platform/gui-base/TabEvents.h"
#include "platform/gui-base/Tooltip.h"

namespace orvo {

class BaseTabControl;

// Whether an inserted pane is shown: as its own show? asks, or as the caller says.
enum class PaneShow : std::uint8_t { as_pane_asks, show, leave_hidden };
// How get_label_text names a pane: by its label's text when it has one, or always by its index.
enum class LabelText : std::uint8_t { label_or_index, index };

class TabPane : public StandardActiveTraversalContainer, public StandardActiveTraversor {
  ORVO_MADE_BY_MAKE(TabPane)
public:
  ~TabPane() override;
  // Keywords label (a Label or null), tab-button-tooltip (a Tooltip or null), first-active-control (an
  // active traversor or null), show? (false); the rest (the content and options) goes to the traversal
  // container. The pane's own halign 0.5, valign 0 and margin 3px come first, so the caller's win.
  void init(Args& args) override;

  // The control holding the pane, or null.
  BaseTabControl* tab_container() const { return tab_container_; }

  Label* label() const { return label_.get(); }
  // Null while in a control gives a fresh automatic label and clears the mnemonic; a label with a
  // mnemonic makes it the pane's. The control hears of the change.
  void set_label(Ref<Label> l);
  Tooltip* tab_button_tooltip() const { return tooltip_.get(); }
  void set_tab_button_tooltip(Ref<Tooltip> t);
  // Made active when the pane, showing, reaches a display. A graphic that is an active traversor.
  Graphic* first_active_control() const { return first_active_.get(); }
  void set_first_active_control(Ref<Graphic> g);  // CastException for a graphic that is no traversor
  // Whether the pane asks to be shown when it is added.
  bool show() const { return show_; }
  void set_show(bool v);
  ORVO_NAME(TabPane::show, "show?");
  // Whether its control shows it (false outside a control).
  bool showing() const;
  ORVO_NAME(TabPane::showing, "showing?");
  // The label's text, or "#index" when there is none, it is empty or the index form is asked for.
  String get_label_text(int index, LabelText form = LabelText::label_or_index) const;

  // Neither activation nor mnemonics reach a pane that is not showing.
  bool become_active(bool forward = true) override;
  bool dispatch_mnemonic(char16_t c) override;
  // In an enabled control: activates the control and shows this pane.
  void handle_mnemonic() override;
  // Ctrl+Tab (Shift: backwards) in a single-pane control cycles its panes; then the container's keys.
  void on_key_press(KeyPress& e) override;
  String style_element() const override;

private:
  friend class BaseTabControl;
  static const OptionKey& display_context_handler_;
  void on_display_context_changed(const Any& v);
  void note_modified();

  Ref<Label> label_;
  Ref<Tooltip> tooltip_;
  Ref<Graphic> first_active_;
  BaseTabControl* tab_container_ = nullptr;  // the control owns us and clears this
  bool show_ = false;
};

class BaseTabControl : public MultiUIControlFrame {
public:
  static const OptionKey& show_focus_option;  // "show-focus?", local, bool, true

  ~BaseTabControl() override;
  // Keyword ui-object (a BaseTabControlUI or null); the rest goes to the control frame, each positional
  // value through add.
  void init(Args& args) override;

  // The panes in tab order (a read-only view: changes go through the operations below).
  const std::vector<Ref<TabPane>>& tab_panes() const { return panes_; }
  int pane_count() const { return static_cast<int>(panes_.size()); }
  // The pane's index, or -1 when the control does not hold it.
  int index_of(const TabPane& pane) const;
  // The number of the next automatic label; it only grows.
  int auto_label_index() const { return auto_label_index_; }
  bool show_focus() const { return get_bool(show_focus_option); }
  // The UI object as a BaseTabControlUI, or null.
  BaseTabControlUI* base_tab_control_ui() const { return dynamic_cast<BaseTabControlUI*>(ui_object()); }

  // Tells the UI of a change of an attached pane's label, tooltip, first control or show?.
  virtual void note_pane_modified(TabPane& pane);
  // Inserts before `before`, else after `after`, else at the end; false when the pane named is not here.
  virtual bool add_pane(Ref<TabPane> pane, TabPane* before = nullptr, TabPane* after = nullptr,
                        PaneShow show = PaneShow::as_pane_asks);
  // "TabPane<n>" (localised) for the next n.
  virtual String get_new_label();
  // False, changing nothing, when index is outside 0 ... count. Raises when another control holds pane.
  virtual bool add_pane_at_index(Ref<TabPane> pane, int index, PaneShow show = PaneShow::as_pane_asks);
  // False when the control does not hold pane.
  virtual bool remove_pane(TabPane& pane);
  // False, changing nothing, when index is out of range.
  virtual bool remove_pane_at_index(int index) = 0;
  // Removes every pane, the last first.
  virtual void remove_all_panes();
  virtual bool showing(const TabPane& pane) const = 0;
  // False when index is out of range (nothing changes).
  virtual bool show_pane_at_index(int index) = 0;
  // False when the control does not hold pane.
  virtual bool show_pane(TabPane& pane) = 0;
  virtual bool show_first();
  virtual bool show_last();
  // Raises "Specified TabPane could not be found in BaseTabControl.".
  [[noreturn]] virtual void pane_not_found_error() const;
  // "#n" names the pane at index n; any other text the first pane whose label shows it. Null when none.
  virtual TabPane* get_tab_pane_from_desc(const String& desc) const;

  // Adds item (a TabPane, or anything else, wrapped in a new pane) with the rest keywords tab-label,
  // show? and index (default: the end). Answers the item's graphic, or null when the index was out of
  // range and nothing was added. Any other rest argument raises "Invalid argument to BaseTabControl.add.".
  virtual Ref<Visual> add(const Any& item, Args rest = {});
  template <class T>
  Ref<Visual> add(const Ref<T>& item, Args rest = {}) { return add(Any(item), std::move(rest)); }
  Ref<Graphic> add(Ref<Graphic> child, bool replace = false) override;
  void add_from_init_args(const Any& value) override { add(value); }
  void clear() override { remove_all_panes(); }

  // "items count": the number of panes; "value": the label texts of the showing panes, in tab order,
  // joined by ";". Other names: the frame's.
  Any get_test_property(const String& name) const override;

protected:
  bool valid_index(int i) const { return i >= 0 && i < pane_count(); }
  // Raises unless pane can be added (not null, held by no control).
  void check_pane_is_free(const TabPane* pane) const;
  static bool resolve_show(const TabPane& pane, PaneShow show) {
    return show == PaneShow::as_pane_asks ? pane.show() : show == PaneShow::show;
  }
  // The removal proper, for a valid index: tells the UI, detaches the pane, drops it from the list.
  void detach_pane_at(int index);
  // The ui-object keyword, when given, must be a U.
  template <class U>
  static void check_ui_keyword(const Args& args);

private:
  void detach(TabPane& pane);

  int auto_label_index_ = 1;
  std::vector<Ref<TabPane>> panes_;
};

template <class U>
void BaseTabControl::check_ui_keyword(const Args& args) {
  for (const auto& k : args.keywords())
    if (k.name == String("ui-object") && !k.value.is_null() && !k.value.as<U>())
      throw_cast_error(k.value, Type::of_class<U>());
}

}  // namespace orvo
