#include "gui-toolkit/controls/logical-controls/list-controls.h"

#include <algorithm>

#include "platform/core/Exception.h"
#include "platform/core/Message.h"

namespace orvo {

// ---- ListModelControl ----------------------------------------------------------------------------------

ListModelControl::~ListModelControl() {
  for (auto& item : items_) item->control_ = nullptr;
  stop_observing_all();
}

void ListModelControl::init_list_model_control(Args& args) {
  Ref<ListModel> model;
  if (auto m = args.take("data-model")) model = m->as_ref<ListModel>();
  ListItemCreationProc proc;
  if (auto p = args.take("list-item-creation-proc"); p && !p->is_null()) {
    Ref<Procedure> fn = p->as_procedure();
    proc = [fn](const Any& v) { return fn->call({v}).as_ref<ListItem>(); };
  }
  init_list_model_control(std::move(model), std::move(proc));
}

void ListModelControl::init_list_model_control(Ref<ListModel> model, ListItemCreationProc proc) {
  creation_proc_ = std::move(proc);
  items_.clear();
  data_model_ = model ? std::move(model) : Ref<ListModel>(make<DefaultListModel>());
  data_model_->register_control(*this);
  rebuild_from_data_model();
}

Ref<ListItem> ListModelControl::default_list_item_creation_proc(const Any& value) {
  static const Any dash(String("-"));
  if (value.equals(dash)) return make<ListSeparator>();
  return make<ListValueItem>(value);
}

Ref<ListItem> ListModelControl::make_item(const Any& value) const {
  Ref<ListItem> item = creation_proc_ ? creation_proc_(value) : default_list_item_creation_proc(value);
  if (!item) error("The list item creation procedure answered null.");
  return item;
}

int ListModelControl::size() const { return data_model_->size(); }

void ListModelControl::set_data_model(Ref<ListModel> model) {
  if (!model || model == data_model_) return;
  data_model_->unregister_control(*this);
  data_model_ = std::move(model);
  data_model_->register_control(*this);
  rebuild_from_data_model();
}

namespace {
// An item belongs to one control at a time; handing over an attached one would leave two controls
// claiming it.
ListItem* own_item(const Any& v) {
  ListItem* item = v.as<ListItem>();
  if (item && item->list_model_control()) error("The ListItem already belongs to a list control.");
  return item;
}
}  // namespace

void ListModelControl::append(const Any& value_or_item) {
  ListItem* item = own_item(value_or_item);
  if (!item) return data_model_->append(value_or_item);
  Ref<ListItem> keep(item);
  data_model_->append_quietly(item->init_value(), this);
  const int i = data_model_->size() - 1;
  notify_interval_added(i, i, item);
}

void ListModelControl::insert(const Any& value_or_item, int index) {
  ListItem* item = own_item(value_or_item);
  if (!item) return data_model_->insert(value_or_item, index);
  Ref<ListItem> keep(item);
  data_model_->insert_quietly(item->init_value(), index, this);
  notify_interval_added(index, index, item);
}

void ListModelControl::set(int index, const Any& value_or_item) {
  ListItem* item = own_item(value_or_item);
  if (!item) return data_model_->set(index, value_or_item);
  Ref<ListItem> keep(item);
  data_model_->set_quietly(index, item->init_value(), this);
  notify_interval_changed(index, index, item);
}

void ListModelControl::remove(int index, int length, bool error_if_missing) {
  data_model_->remove(index, length, error_if_missing);
}

void ListModelControl::clear_items() { data_model_->clear(); }

int ListModelControl::find(const Any& value, const EqualityProc& equality_proc, SearchDirection search_direction,
                           std::optional<int> starting_index) const {
  return data_model_->find(value, equality_proc, search_direction, starting_index);
}

ListItem* ListModelControl::get(int index) const {
  if (index < 0 || index >= static_cast<int>(items_.size())) aref_out_of_bounds(index, items_.size());
  return items_[static_cast<std::size_t>(index)].get();
}

void ListModelControl::adopt(ListItem& item, int index) {
  item.control_ = this;
  item.index_ = index;
  // A fresh item is never selected, and the control is not told.
  if (item.selected()) item.set_selected_quietly(false);
}

void ListModelControl::renumber(int from) {
  for (std::size_t i = static_cast<std::size_t>(from); i < items_.size(); ++i) items_[i]->index_ = static_cast<int>(i);
}

// A report that does not fit the items would otherwise corrupt them; it raises instead.
void ListModelControl::check_interval(int lower, int upper, int size) const {
  if (lower < 0 || lower > size) aref_out_of_bounds(lower, size);
  if (upper >= size) aref_out_of_bounds(upper, size);
}

void ListModelControl::notify_interval_added(int lower, int upper, ListItem* item) {
  if (upper < lower) return;
  if (item && lower != upper) error("If item is specified, 'lower' must be equal to 'upper'.");
  check_interval(lower, lower, static_cast<int>(items_.size()) + 1);
  // Built aside and inserted at once, so that a long interval costs one move of the tail.
  ItemArray made;
  made.reserve(static_cast<std::size_t>(upper - lower + 1));
  auto place = [&] {
    items_.insert(items_.begin() + lower, made.begin(), made.end());
    renumber(lower);
  };
  try {
    for (int i = lower; i <= upper; ++i) {
      Ref<ListItem> it = item ? Ref<ListItem>(item) : make_item(data_model_->get(i));
      adopt(*it, lower + static_cast<int>(made.size()));
      made.push_back(std::move(it));
    }
  } catch (...) {
    place();  // the items made before the failure stay in place
    throw;
  }
  place();
}

void ListModelControl::notify_interval_changed(int lower, int upper, ListItem* item) {
  if (upper < lower) return;
  if (item && lower != upper) error("If item is specified, 'lower' must be equal to 'upper'.");
  check_interval(lower, upper, static_cast<int>(items_.size()));
  for (int i = lower; i <= upper; ++i) {
    Ref<ListItem> it = item ? Ref<ListItem>(item) : make_item(data_model_->get(i));
    auto& slot = items_[static_cast<std::size_t>(i)];
    slot->control_ = nullptr;
    slot = it;
    adopt(*it, i);
  }
}

void ListModelControl::notify_interval_removed(int lower, int upper) {
  if (upper < lower) return;
  check_interval(lower, upper, static_cast<int>(items_.size()));
  for (int i = lower; i <= upper; ++i) items_[static_cast<std::size_t>(i)]->control_ = nullptr;
  items_.erase(items_.begin() + lower, items_.begin() + upper + 1);
  renumber(lower);
}

void ListModelControl::rebuild_from_data_model() {
  notify_interval_removed(0, static_cast<int>(items_.size()) - 1);
  notify_interval_added(0, data_model_->size() - 1);
}

void ListModelControl::handle_observer_message(Observable& sender, const Any& message) {
  if (&sender != static_cast<Observable*>(data_model_.get())) return;
  auto* change = message.as<ListModelChange>();
  if (!change || change->except_for == this) return;
  switch (change->kind) {
    case ListModelChange::Kind::added: notify_interval_added(change->lower, change->upper); break;
    case ListModelChange::Kind::removed: notify_interval_removed(change->lower, change->upper); break;
    case ListModelChange::Kind::changed: notify_interval_changed(change->lower, change->upper); break;
  }
}

// ---- MultipleSelectionListControl ----------------------------------------------------------------------

void MultipleSelectionListControl::check_range(int index, const char* message) const {
  if (index < 0 || index >= size()) error(message);
}

void MultipleSelectionListControl::select_index(int index) {
  check_range(index, "Error in ListBox.select-index: Index out of range.");
  deselect_all_items();
  get(index)->set_selected(true);
}

void MultipleSelectionListControl::select_index_with_events(int index) {
  check_range(index, "Error in ListBox.select-index: Index out of range.");
  const int count = selected_count_;
  const bool was = get(index)->selected();
  select_index(index);
  if (selected_count_ != count || get(index)->selected() != was) fire_value_changed();
  fire_value_finished();
}

void MultipleSelectionListControl::add_selected_index(int index) {
  check_range(index, "Error in ListBox.add-selected-index: Index out of range.");
  get(index)->set_selected(true);
}

void MultipleSelectionListControl::remove_selected_index(int index) {
  check_range(index, "Error in ListBox.remove-selected-index: Index out of range.");
  get(index)->set_selected(false);
}

void MultipleSelectionListControl::select_all_items() {
  for (std::size_t i = 0; i < items_.size(); ++i) items_[i]->set_selected(true);
}

void MultipleSelectionListControl::deselect_all_items() {
  for (std::size_t i = 0; i < items_.size(); ++i) items_[i]->set_selected(false);
}

void MultipleSelectionListControl::set_selection_policy(SelectionPolicy p) {
  if (p == selection_policy_) return;
  selection_policy_ = p;
  selection_policy_changed();
}

Ref<SelectedIndexIterator> MultipleSelectionListControl::selected_indices() {
  return Ref<SelectedIndexIterator>(new SelectedIndexIterator(items_, items_owner()));
}

Ref<SelectedItemIterator> MultipleSelectionListControl::selected_items() {
  return Ref<SelectedItemIterator>(new SelectedItemIterator(items_, items_owner()));
}

int MultipleSelectionListControl::selected_item_count() const {
  return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const Ref<ListItem>& i) { return i->selected(); }));
}

void MultipleSelectionListControl::select_indices_with_events(std::vector<int> indexes) {
  IndexArrayIterator it(std::move(indexes));
  select_indices_with_events(it);
}

void MultipleSelectionListControl::select_indices_with_events(SequenceIterator<int>& indexes) {
  // Every index is checked before anything changes, so that a bad one leaves the selection as it was.
  const int n = size();
  std::vector<bool> requested(static_cast<std::size_t>(std::max(n, 0)), false);
  int distinct = 0;
  bool all_selected = true;
  for (auto [i, end] = indexes.read_one(); !end; std::tie(i, end) = indexes.read_one()) {
    if (i < 0 || i >= n) error("Error in ListBox.select-indices-with-event: Index out of range.");
    if (!requested[static_cast<std::size_t>(i)]) {
      requested[static_cast<std::size_t>(i)] = true;
      ++distinct;
    }
    if (!get(i)->selected()) all_selected = false;
  }
  if (all_selected && distinct == selected_count_) {
    fire_value_finished();
    return;
  }
  deselect_all_items();
  indexes.reset();
  for (auto [i, end] = indexes.read_one(); !end; std::tie(i, end) = indexes.read_one()) get(i)->set_selected(true);
  fire_value_changed();
  fire_value_finished();
}

std::vector<Any> MultipleSelectionListControl::selected_values() const {
  std::vector<Any> out;
  for (const auto& item : items_)
    if (item->selected()) out.push_back(item->value());
  return out;
}

void MultipleSelectionListControl::select_values(const Any& v) {
  deselect_all_items();
  std::vector<Any> wanted;
  if (auto* array = v.as<ValueArray>()) {
    wanted = array->values;
  } else if (auto* it = v.as<SequenceIterator<Any>>()) {
    for (auto [x, end] = it->read_one(); !end; std::tie(x, end) = it->read_one()) wanted.push_back(x);
  } else if (auto* model = v.as<ListModel>()) {
    for (int i = 0; i < model->size(); ++i) wanted.push_back(model->get(i));
  } else {
    wanted.push_back(v);
  }
  // Values the model lacks are skipped; a repeated value selects its first occurrence.
  for (int index : data_model()->find_each(wanted))
    if (index >= 0) add_selected_index(index);
}

void MultipleSelectionListControl::set_value_with_events(const Any& v) {
  const std::vector<Any> old = selected_values();
  select_values(v);
  if (!ValueArray(old).equals(ValueArray(selected_values()))) fire_value_changed();
  fire_value_finished();
}

void MultipleSelectionListControl::fire_value_changed() {
  pending_value_ = true;
  queue_value_changed();
}

void MultipleSelectionListControl::fire_value_finished() {
  pending_value_ = false;
  queue_value_finished();
}

void MultipleSelectionListControl::notify_item_selected(ListItem& item) {
  selected_count_ += item.selected() ? 1 : -1;
  const bool violated = (selection_policy_ == SelectionPolicy::single && selected_count_ >= 2) ||
                        (selection_policy_ == SelectionPolicy::disabled && selected_count_ >= 1);
  if (violated) {
    item.set_selected(false);  // re-enters here: restores the count and tells the UI
    error("Selection on ListBox violates ListBox.selection-policy.");
  }
  item_selection_changed(item);
}

void MultipleSelectionListControl::uncount_selected(int lower, int upper) {
  const int n = static_cast<int>(items_.size());
  for (int i = std::max(lower, 0); i <= upper && i < n; ++i)
    if (items_[static_cast<std::size_t>(i)]->selected()) --selected_count_;
}

}  // namespace orvo
