#include "gui-toolkit/controls/logical-controls/list-controls-dropdown.h"
#include "platform/core/ClassRegistry.h"

#include "gui-toolkit/controls/logical-controls/list-control-uis-dropdown.h"
#include "gui-toolkit/controls/logical-controls/menu-pane.h"
#include "platform/core/Message.h"
#include "platform/gui-base/DisplayContext.h"
#include "platform/gui-base/GuiErrors.h"
#include "platform/gui-base/menus/MenuManager.h"
#include "package-frame/Names.h"

namespace orvo {

// ---- ListItemIterator ----------------------------------------------------------------------------------

std::pair<Ref<ListItem>, bool> ListItemIterator::read_one() {
  if (next_ >= control_->for_loop_count()) return {nullptr, true};
  return {Ref<ListItem>(control_->get(next_++)), false};
}

// ---- BaseComboBox --------------------------------------------------------------------------------------

template <>
const OptionKey& BaseComboBox<Any>::dropdown_width_option = declare_option<BaseComboBox<Any>>(
    "dropdown-width", OptionScope::local, Type::any_type(), Any(), nullptr, &BaseComboBox<Any>::check_dropdown_width);
template <>
const OptionKey& BaseComboBox<String>::dropdown_width_option = declare_option<BaseComboBox<String>>(
    "dropdown-width", OptionScope::local, Type::any_type(), Any(), nullptr,
    &BaseComboBox<String>::check_dropdown_width);
template <>
const OptionKey& BaseComboBox<Any>::font_size_option = redeclare_option_for<BaseComboBox<Any>>(opt::font_size);
template <>
const OptionKey& BaseComboBox<String>::font_size_option = redeclare_option_for<BaseComboBox<String>>(opt::font_size);


template <class T>
void BaseComboBox<T>::check_dropdown_width(const Any& v) {
  verify_any_is_dimension_like(v, String("dropdown-width"));
}

template <class T>
void BaseComboBox<T>::init(Args& args) {
  Initializing initializing(*this);
  if (auto h = args.take("dropdown-height")) dropdown_height_ = h->as_distance();
  require_ui_class<BaseComboBoxUI>(args);
  init_list_model_control(args);
  FrameBase::init(args);
  initializing.finish();
  react_to_state_change();
}

template <class T>
SelectableItem* BaseComboBox<T>::selected_item() const {
  return selected_index_ < 0 ? nullptr : get(selected_index_);
}

template <class T>
bool BaseComboBox<T>::select_index_internal(int index) {
  if (index == selected_index_) return true;
  if (index >= 0 && index < for_loop_count()) {
    set_rows_flag_quietly(index, index, true, [](int, int) {});
    if (!row_selected(index)) return false;  // a separator, a disabled entry
  }
  if (selected_index_ >= 0 && selected_index_ < for_loop_count())
    set_rows_flag_quietly(selected_index_, selected_index_, false, [](int, int) {});
  selected_index_ = index < 0 ? -1 : index;
  return true;
}

template <class T>
void BaseComboBox<T>::select_index(int index) {
  if (index < 0 || index >= size()) error("Error in BaseComboBox.select-index: Index out of range.");
  if (select_index_internal(index)) react_to_state_change();
}

template <class T>
void BaseComboBox<T>::select_index_with_events(int index) {
  if (index != selected_index_) {
    const int old = selected_index_;
    select_index(index);
    if (selected_index_ != old) this->template queue_event<ValueChanged>();
  }
  this->template queue_event<ValueFinished>();
}

template <class T>
void BaseComboBox<T>::deselect_all_items() {
  if (selected_index_ == -1) return;
  select_index_internal(-1);
  this->unset_value();
}

template <class T>
void BaseComboBox<T>::set_value_with_events(const T& v) {
  const T old = this->value();
  this->set_value(v);
  if (!(this->value() == old)) this->template queue_event<ValueChanged>();
  this->template queue_event<ValueFinished>();
}

template <class T>
void BaseComboBox<T>::check_entry_type(const Any& v) const {
  if constexpr (!std::is_same_v<T, Any>) {
    if (!ValueTraits<T>::accepts(v)) error("The type of %1!s! is not a %2!s!", v, this->value_type());
  }
}

template <class T>
void BaseComboBox<T>::check_item_types(int lower, int upper) const {
  if constexpr (!std::is_same_v<T, Any>) {
    for (int i = std::max(lower, 0); i <= upper && i < for_loop_count(); ++i) {
      // A light row is a value item; a made one is tested only when it is one.
      if (row_made(i) && !dynamic_cast<ListValueItem*>(get(i))) continue;
      check_entry_type(data_model()->get(i));
    }
  }
}

template <class T>
void BaseComboBox<T>::notify_interval_added(int lower, int upper, ListItem* item) {
  if (upper >= lower && selected_index_ >= lower) selected_index_ += upper - lower + 1;
  ListModelControl::notify_interval_added(lower, upper, item);
  check_item_types(lower, upper);
  send_change_dropdown();
}

template <class T>
void BaseComboBox<T>::notify_interval_removed(int lower, int upper) {
  if (upper >= lower && selected_index_ >= lower) {
    // The selected entry is going: deselected while its row is still there.
    if (selected_index_ <= upper) deselect_all_items();
    else selected_index_ -= upper - lower + 1;
  }
  ListModelControl::notify_interval_removed(lower, upper);
  send_change_dropdown();
}

template <class T>
void BaseComboBox<T>::notify_interval_changed(int lower, int upper, ListItem* item) {
  if (lower <= selected_index_ && selected_index_ <= upper) deselect_all_items();
  ListModelControl::notify_interval_changed(lower, upper, item);
  check_item_types(lower, upper);
  send_change_dropdown();
}

template <class T>
void BaseComboBox<T>::rebuild_from_data_model() {
  {
    Quiet quiet(rebuilding_);
    ListModelControl::rebuild_from_data_model();
  }
  send_change_dropdown();
}

template <class T>
void BaseComboBox<T>::notify_item_selected(ListItem& item) {
  if (item.selected()) select_index(item.index());
  else deselect_all_items();
}

template <class T>
BaseComboBoxUI* BaseComboBox<T>::combo_box_ui() const {
  return dynamic_cast<BaseComboBoxUI*>(this->ui_object());
}

template <class T>
void BaseComboBox<T>::send_change_dropdown() {
  if (being_initialized_ || rebuilding_ > 0) return;
  if (BaseComboBoxUI* ui = combo_box_ui()) {
    ListItemIterator items(*this, Ref<Object>(this));
    ui->change_dropdown(items);
  }
}

template <class T>
void BaseComboBox<T>::react_to_state_change() {
  if (being_initialized_) return;
  FrameBase::react_to_state_change();
}

template <class T>
Any BaseComboBox<T>::get_test_property(const String& name) const {
  if (name == String("items count")) return Any(size());
  return FrameBase::get_test_property(name);
}

template <class T>
int BaseComboBox<T>::get_index_from_desc(const String& desc) const {
  if (desc.starts_with(u"#")) return parse_desc_index(desc.substr(1));
  for (int i = 0, n = for_loop_count(); i < n; ++i)
    if (get(i)->get_text() == desc) return i;
  return -1;
}

template <class T>
Any BaseComboBox<T>::test_run(const String& action, const std::vector<Any>& args) {
  if (action == String("Select")) {
    ORVO_ASSERT(args.size() == 1, "args.size == 1");
    this->become_active();
    const String desc = args[0].holds<String>() ? args[0].as_string() : args[0].to_display_string();
    const int index = get_index_from_desc(desc);
    if (index >= 0) select_index_with_events(index);
    else test_select_unknown_item(desc);
    return Any();
  }
  if (action == String("MenuClose")) {
    BaseComboBoxUI* ui = combo_box_ui();
    MenuPane* pane = ui ? ui->menu_pane() : nullptr;
    MenuManager* manager = MenuManager::current();
    if (pane && pane->opened() && manager && manager->root_menu() == static_cast<Menu*>(pane))
      manager->end_menu_traversal();
    return Any();
  }
  if (action == String("MenuOpen")) {
    const double pixel = pixel_size_of(*this).metres;
    const int x = static_cast<int>(this->bounds().width().metres / 2 / pixel);
    const int y = static_cast<int>(this->bounds().height().metres / 2 / pixel);
    return FrameBase::test_run(String("RawClick"), {Any(x), Any(y)});
  }
  return FrameBase::test_run(action, args);
}

template class BaseComboBox<Any>;
template class BaseComboBox<String>;

// ---- DropdownList --------------------------------------------------------------------------------------

const OptionKey& DropdownList::halign_option = declare_option<DropdownList>(
    "halign", OptionScope::local, Type::any_type(), "origin", &DropdownList::on_halign_changed);
ORVO_NAME(DropdownList::halign_option, "[local-option DropdownList.halign]");

void DropdownList::init(Args& args) {
  prompt_.reset();
  Initializing initializing(*this);
  if (auto p = args.take("prompt"); p && !p->is_null()) prompt_ = p->as_string();
  Any value = args.take_or("value", Any());
  require_ui_class<DropdownListUI>(args);
  set_option(opt::avoid_page_break, true);
  BaseComboBox<Any>::init(args);
  set_value(value);
  initializing.finish();
  react_to_state_change();
}

Any DropdownList::value() const {
  const int i = selected_index();
  return i < 0 ? Any() : data_model()->get(i);
}

void DropdownList::set_value(const Any& v) {
  if (v.is_null()) return unset_value();
  const int current = selected_index();
  if (current >= 0 && data_model()->get(current) == v) return react_to_state_change();
  ListModel& m = *data_model();
  int k = m.find(v);
  if (k == -1) error("Attempt to set the value for a DropdownList to '%s', but that value is not present in the list.", v);
  // The first occurrence whose entry accepts selection; when none does, nothing is selected.
  bool selected = false;
  for (; k != -1; k = k + 1 < m.size() ? m.find(v, {}, SearchDirection::forward, k + 1) : -1)
    if ((selected = select_index_internal(k))) break;
  if (!selected) select_index_internal(-1);
  react_to_state_change();
}

void DropdownList::unset_value() {
  deselect_all_items();
  react_to_state_change();
}

void DropdownList::set_prompt(std::optional<String> p) {
  prompt_ = std::move(p);
  react_to_state_change();
}

void DropdownList::set_data_model(Ref<ListModel> model) {
  if (model && model.get() == data_model()) return;
  const Any kept = value();
  const bool had = has_value();
  BaseComboBox<Any>::set_data_model(std::move(model));
  if (had && data_model()->find(kept) != -1) set_value(kept);
}

DropdownListUI* DropdownList::dropdown_list_ui() const { return dynamic_cast<DropdownListUI*>(ui_object()); }

Ref<Graphic> DropdownList::create_default_ui_object() {
  return create_default_ui_object_for<DropdownList, PlaceholderDropdownListUI>();
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(DropdownList);

}  // namespace orvo
