/*
 * Implements a tab container whose placement, style, close procedure and skin are stored as
 * options. A string option is checked against a name table when set, then refresh makes the
 * container react; the typed getters and setters translate between those strings and the
 * enumerations by position in the same table. Showing a pane runs the base control's logic first
 * and then asks the UI object, if it is a TabContainerUI, to scroll the pane's button into view.
 */
#include "gui-toolkit/controls/logical-controls/tab-container.h"
#include "platform/core/ClassRegistry.h"

#include <array>

#include "platform/controls-helpers/OptionErrors.h"

namespace orvo {

namespace {
// The order must match TabPlacement, because getters and setters convert by index: "left" is at 2,
// and TabPlacement::left is 2.
constexpr std::array<const char*, 4> placement_names{"top", "bottom", "left", "right"};
// Kept in the order of TabStyle for the same reason: "hide" is at 2, as is TabStyle::hide.
constexpr std::array<const char*, 3> style_names{"compress", "scroll", "hide"};

template <std::size_t N>
std::size_t name_index(const std::array<const char*, N>& names, const Any& v) {
  for (std::size_t i = 0; i < N; ++i)
    if (v == Any(names[i])) return i;
  // N is one past the last index and means that no name matched; one_of turns it into an error.
  return N;
}

template <std::size_t N>
std::function<void(TabContainer&, const Any&)> one_of(const char* option, const std::array<const char*, N>& names) {
  // names is captured by reference, so the table must outlive the option. The tables above have
  // static storage, so a local array must not be passed here.
  return [option, &names](TabContainer&, const Any& v) {
    if (name_index(names, v) == N) invalid_option_value(option, v);
  };
}

void refresh(TabContainer& c, const Any&) { c.react_to_state_change(); }
}  // namespace

ORVO_NAME(TabContainer::tab_placement_option, "[local-option TabContainer.tab-placement]");
const OptionKey& TabContainer::tab_placement_option = declare_option_fn<TabContainer>(
    "tab-placement", OptionScope::local, Type::string_type(), String("top"), refresh,
    one_of("tab-placement", placement_names));
ORVO_NAME(TabContainer::tab_style_option, "[local-option TabContainer.tab-style]");
const OptionKey& TabContainer::tab_style_option = declare_option_fn<TabContainer>(
    "tab-style", OptionScope::local, Type::string_type(), String("scroll"), refresh,
    one_of("tab-style", style_names));
ORVO_NAME(TabContainer::close_button_proc_option, "[local-option TabContainer.close-button-proc]");
const OptionKey& TabContainer::close_button_proc_option = declare_option_fn<TabContainer>(
    "close-button-proc", OptionScope::local, Type::any_type(), Any(), refresh, [](TabContainer&, const Any& v) {
      // Called with the container alone.
      auto p = v.get_if<Ref<Procedure>>();
      // Null means that there is no procedure. Anything else must be a procedure with exactly one
      // parameter, so one that takes none is refused when set rather than failing when called.
      if (!v.is_null() && !(p && (*p)->params().size() == 1)) invalid_option_value("close-button-proc", v);
    });
ORVO_NAME(TabContainer::panes_skin_option, "[local-option TabContainer.panes-skin]");
const OptionKey& TabContainer::panes_skin_option =
    declare_option<TabContainer>("panes-skin", OptionScope::local, Type::any_type(), Any());

TabContainer::~TabContainer() = default;

void TabContainer::init(Args& args) {
  // Checked before the base init, so that a UI object of the wrong kind is refused before the rest
  // of the container is set up.
  check_ui_keyword<TabContainerUI>(args);
  SingleTabControl::init(args);
}

TabPlacement TabContainer::tab_placement() const {
  // The cast relies on the option's check having refused unknown names, since a miss would give 4,
  // which is no enumerator.
  return static_cast<TabPlacement>(name_index(placement_names, get_option(tab_placement_option)));
}

void TabContainer::set_tab_placement(TabPlacement p) {
  // Goes through the option rather than a field, so the string stays the only record of the
  // placement. p must be one of the four enumerators, as it indexes the table unchecked.
  set_option(tab_placement_option, String(placement_names[static_cast<std::size_t>(p)]));
}

TabStyle TabContainer::tab_style() const {
  return static_cast<TabStyle>(name_index(style_names, get_option(tab_style_option)));
}

void TabContainer::set_tab_style(TabStyle s) {
  set_option(tab_style_option, String(style_names[static_cast<std::size_t>(s)]));
}

void TabContainer::ensure_button_visible(TabPane& pane) {
  int i = index_of(pane);
  // Tested before the UI is looked up, so a pane from elsewhere raises the error even when there
  // is no UI to scroll.
  if (i < 0) pane_not_found_error();
  if (auto* ui = tab_container_ui()) ui->ensure_button_visible(i);
}

bool TabContainer::show_pane_at_index(int index) {
  // When the base control answers false the tab row stays where it is. On true, a current pane
  // must exist, because it is dereferenced next.
  if (!SingleTabControl::show_pane_at_index(index)) return false;
  ensure_button_visible(*current_pane());
  return true;
}

bool TabContainer::show_pane(TabPane& pane) {
  if (!SingleTabControl::show_pane(pane)) return false;
  ensure_button_visible(*current_pane());
  return true;
}

Any TabContainer::test_run(const String& action, const std::vector<Any>& args) {
  if (action == String("Close")) {
    ORVO_ASSERT(args.empty(), "args.size == 0");
    // The option is read at the time of the call, so the procedure set last is the one that runs;
    // with null the action does nothing and still answers null.
    Any proc = get_option(close_button_proc_option);
    if (!proc.is_null()) {
      Ref<TabContainer> self(this);  // the procedure may drop the container's last other holder
      proc.as_procedure()->call({Any(self)});
    }
    return Any();
  }
  return SingleTabControl::test_run(action, args);
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(TabContainer);

}  // namespace orvo
