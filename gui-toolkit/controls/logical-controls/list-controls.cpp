/*
 * Keeps the rows of a list box in step with a ListModel and tracks which rows are selected. A
 * model change arrives in hear(), which turns it into an added, removed or changed interval;
 * ListBox wraps those steps to keep its UI and selected_count_ right. A plain row starts as an
 * empty slot in rows_ plus a flag in selected_rows_, and get() makes its ListItem on demand;
 * separators, items handed in and items from a creation procedure are made at once. The model must
 * change before the rows do, and code that walks rows_ must allow for empty slots.
 */
#include "gui-toolkit/controls/logical-controls/list-controls.h"

#include <algorithm>
#include <typeinfo>

#include "gui-toolkit/controls/logical-controls/list-control-uis.h"
#include "platform/core/Exception.h"
#include "platform/core/Message.h"
#include "platform/graphics/FillPattern.h"
#include "platform/gui-base/GuiErrors.h"
#include "platform/gui-base/Preferences.h"
#include "package-frame/Names.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

// ---- ListModelControl ----------------------------------------------------------------------------------

namespace {

// General equality with the string "-": only a string equals a string.
bool is_dash(const Any& v) {
  const String* s = v.get_if<String>();
  return s && s->size() == 1 && s->view()[0] == u'-';
}

// The classes whose selection the control can work on by ranges.
bool plain_item(const ListItem& item) {
  // Compares exact types, so a class derived from ListValueItem counts as custom: it may treat
  // selection in its own way.
  const std::type_info& t = typeid(item);
  return t == typeid(ListValueItem) || t == typeid(ListSeparator);
}

}  // namespace

// Items can outlive the control through other references, so each made one is detached first and
// no longer points here. With made_ at 0 all slots are empty and the walk is skipped.
ListModelControl::~ListModelControl() {
  if (made_ > 0)
    for (std::size_t i = 0; i < rows_.size(); ++i)
      if (ListItem* item = rows_[i].get()) detach(*item);
  link_.stop_observing_all();
}

// Gets back from an observer to the control that owns the link; an observer of another kind gives
// null.
ListModelControl* ListModelControl::from_observer(Observer* o) {
  auto* link = dynamic_cast<ModelLink*>(o);
  return link ? &link->control : nullptr;
}

// Takes its two options out of args, then hands over to the overload below. A null creation
// procedure counts as none, which keeps the light rows possible.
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

// Starts from empty rows and zero counters, with a fresh DefaultListModel when none is given. The
// control registers before it reads the model, and note_model() must precede the rebuild, which
// reads values through plain_model_.
void ListModelControl::init_list_model_control(Ref<ListModel> model, ListItemCreationProc proc) {
  creation_proc_ = std::move(proc);
  rows_.clear();
  selected_rows_.clear();
  made_ = custom_items_ = 0;
  data_model_ = model ? std::move(model) : Ref<ListModel>(make<DefaultListModel>());
  data_model_->register_control(*this);
  note_model();
  rebuild_from_data_model();
}

// Caches a typed pointer when the model is exactly a DefaultListModel; a subclass could answer
// get() differently, so it does not qualify. Must run again whenever data_model_ is replaced, or
// model_value() would read the old model.
void ListModelControl::note_model() {
  ListModel& m = *data_model_;
  plain_model_ = typeid(m) == typeid(DefaultListModel) ? static_cast<const DefaultListModel*>(&m) : nullptr;
}

// Answers without a copy from the plain model's array, otherwise through scratch. The reference is
// good until the model changes or scratch is used again.
const Any& ListModelControl::model_value(int i, Any& scratch) const {
  if (plain_model_) return plain_model_->array()[static_cast<std::size_t>(i)];
  scratch = model()->get(i);
  return scratch;
}

Ref<ListItem> ListModelControl::default_list_item_creation_proc(const Any& value) {
  if (is_dash(value)) return make<ListSeparator>();
  return make<ListValueItem>(value);
}

Ref<ListItem> ListModelControl::make_item(const Any& value) const {
  Ref<ListItem> item = creation_proc_ ? creation_proc_(value) : default_list_item_creation_proc(value);
  if (!item) error("The list item creation procedure answered null.");
  return item;
}

// Ties an item to row i and counts it. index_ holds the physical position in rows_, not the
// logical row, so that edits elsewhere need not renumber it; with a gap in front the two numbers
// differ.
void ListModelControl::attach(ListItem& item, int i) const {
  item.control_ = const_cast<ListModelControl*>(this);
  item.index_ = static_cast<int>(rows_.physical(static_cast<std::size_t>(i)));
  ++made_;
  if (!plain_item(item)) ++custom_items_;
}

// A dropped value item keeps the flag its row had.
void ListModelControl::detach(ListItem& item) const {
  // Copies the row's flag into the item, so it has to run while selected_rows_ still holds the old
  // row. The callers detach first and cut the flags afterwards; the other way round the item would
  // pick up a wrong flag.
  if (auto* v = dynamic_cast<ListValueItem*>(&item)) v->selected_ = selected_rows_.contains(item.index());
  item.control_ = nullptr;
  --made_;
  if (!plain_item(item)) --custom_items_;
}

// Fills an empty slot on demand. It goes straight to the default procedure because slots are left
// empty just when no creation procedure is set.
ListItem& ListModelControl::make_row(int i) const {
  Ref<ListItem> item = default_list_item_creation_proc(model()->get(i));
  rows_[static_cast<std::size_t>(i)] = item;
  attach(*item, i);
  // The row's flag is the item's from now on; its highlight shows it.
  if (auto* v = dynamic_cast<ListValueItem*>(item.get()); v && v->selected()) v->adjust_visuals();
  return *item;
}

namespace {
// A new row's item arrives unselected, and nobody is told.
void clear_fresh_selection(ListItem& item, bool was_selected) {
  // Runs after attach(), when a value item's flag is already that of its new, unselected row, so
  // only the highlight may be stale. Other items carry their own flag, which is cleared here.
  if (auto* v = dynamic_cast<ListValueItem*>(&item)) {
    if (was_selected) v->adjust_visuals();  // the row's flag is false: the highlight goes
  } else if (item.selected()) {
    item.set_selected_quietly(false);
  }
}
}  // namespace

// A row without an item is a plain value and so selectable. A made item must allow selection and,
// if it has a local enabled option, that must be boolean true; a value of another type counts as
// disabled.
bool ListModelControl::row_selectable(int i) const {
  ListItem* item = rows_[static_cast<std::size_t>(i)].get();
  if (!item) return true;
  if (!item->selectable()) return false;
  std::optional<Any> local = item->local_option(ListItem::enabled_option_key());
  return !local || (local->holds<bool>() && local->as_bool());
}

// Asks the item if there is one, since a custom item may keep its own flag; an empty slot has just
// the flag in selected_rows_.
bool ListModelControl::row_selected(int i) const {
  ListItem* item = rows_[static_cast<std::size_t>(i)].get();
  return item ? item->selected() : selected_rows_.contains(i);
}

// Finds the first selected row in [from, limit) and answers limit when there is none, so callers
// loop while i < limit. Plain rows are looked up in selected_rows_ without visiting the rows
// between; otherwise they are tried one by one.
int ListModelControl::next_selected_row(int from, int limit) const {
  if (plain_rows()) {
    const int r = selected_rows_.next_at_or_after(std::max(from, 0));
    return r < 0 || r >= limit ? limit : r;
  }
  for (int i = std::max(from, 0); i < limit; ++i)
    if (row_selected(i)) return i;
  return limit;
}

void ListModelControl::set_row_flag(int i, bool b) {
  if (b) selected_rows_.add(i, i + 1);
  else selected_rows_.remove(i, i + 1);
}

int ListModelControl::size() const { return data_model_->size(); }

// Goes through get(), so this makes the item of each row that had none.
ItemArray ListModelControl::list_items() const {
  ItemArray out;
  out.reserve(rows_.size());
  for (int i = 0, n = for_loop_count(); i < n; ++i) out.emplace_back(get(i));
  return out;
}

// A null model raises before anything changes, and the current model is a no-op. The old model is
// left before the new one is joined, so its reports stop; the rows are then built anew, which
// drops their selection.
void ListModelControl::set_data_model(Ref<ListModel> model) {
  if (!model) raise<IllegalArgumentException>("The data model of a list control cannot be null.");
  if (model == data_model_) return;
  data_model_->unregister_control(*this);
  data_model_ = std::move(model);
  data_model_->register_control(*this);
  note_model();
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

// A plain value goes to the model, whose report then adds the row. An item must become the row
// itself, so the model gets its value with this control named as the exception, and the row is
// added here directly. Without the exception hear() would add a second row.
void ListModelControl::append(const Any& value_or_item) {
  ListItem* item = own_item(value_or_item);
  if (!item) return data_model_->append(value_or_item);
  // Holds a reference across the model call and the row change, so the item stays alive until
  // rows_ has its own.
  Ref<ListItem> keep(item);
  data_model_->append_quietly(item->init_value(), this);
  const int i = data_model_->size() - 1;
  notify_interval_added(i, i, item);
}

// Works as append() does, with the new row at the given index.
void ListModelControl::insert(const Any& value_or_item, int index) {
  ListItem* item = own_item(value_or_item);
  if (!item) return data_model_->insert(value_or_item, index);
  Ref<ListItem> keep(item);
  data_model_->insert_quietly(item->init_value(), index, this);
  notify_interval_added(index, index, item);
}

// Works as append() does, but replaces the row; notify_interval_changed() detaches the item that
// was there.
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

// Makes the item on first use, so even a read-only caller can change rows_ and made_. An index
// outside the rows raises.
ListItem* ListModelControl::get(int index) const {
  if (index < 0 || index >= static_cast<int>(rows_.size())) aref_out_of_bounds(index, rows_.size());
  ListItem* item = rows_[static_cast<std::size_t>(index)].get();
  return item ? item : &make_row(index);
}

// A report that does not fit the rows would otherwise corrupt them; it raises instead.
void ListModelControl::check_interval(int lower, int upper, int size) const {
  // Lets lower equal size, but then upper, being no smaller, fails the next check. An interval
  // that passes lies wholly within 0 to size - 1.
  if (lower < 0 || lower > size) aref_out_of_bounds(lower, size);
  if (upper >= size) aref_out_of_bounds(upper, size);
}

// Opens rows for values the model already holds. Rows from lower on move up, with their flags, and
// the new ones start unselected.
void ListModelControl::notify_interval_added(int lower, int upper, ListItem* item) {
  if (upper < lower) return;
  if (item && lower != upper) error("If item is specified, 'lower' must be equal to 'upper'.");
  // One more than the row count, so that adding at the end passes: with 3 rows, lower may be 0 to
  // 3, and 4 raises.
  check_interval(lower, lower, static_cast<int>(rows_.size()) + 1);
  const auto at = static_cast<std::size_t>(lower);
  if (!item && !creation_proc_) {
    // Light rows; only a separator is made at once.
    const int m = upper - lower + 1;
    rows_.insert_default(at, static_cast<std::size_t>(m));
    // Flags are kept by row number, so they need the same gap as rows_. Inserting 2 rows at 3
    // turns a selected row 5 into row 7.
    selected_rows_.insert_gap(lower, m);
    make_separators(lower, upper);
    return;
  }
  // Built aside and inserted at once; when the creation procedure fails, the items made so far stay.
  std::vector<Ref<ListItem>> made;
  made.reserve(static_cast<std::size_t>(upper - lower + 1));
  auto place = [&] {
    // The old flags are read before attach(), because an attached value item answers with its
    // row's flag instead of its own.
    std::vector<bool> was(made.size());
    for (std::size_t k = 0; k < made.size(); ++k) was[k] = made[k]->selected();
    rows_.insert(at, made.begin(), made.end());
    selected_rows_.insert_gap(lower, static_cast<int>(made.size()));
    for (std::size_t k = 0; k < made.size(); ++k) {
      attach(*made[k], lower + static_cast<int>(k));
      clear_fresh_selection(*made[k], was[k]);
    }
  };
  try {
    for (int i = lower; i <= upper; ++i) made.push_back(item ? Ref<ListItem>(item) : make_item(model()->get(i)));
  } catch (...) {
    // If the third of five items fails, the first two are still inserted at lower, with their
    // flags shifted to match, and the error goes on to the caller.
    place();
    throw;
  }
  place();
}

// Separators cannot stay light: an empty slot counts as a selectable value, while a "-" row needs
// the item that says otherwise.
void ListModelControl::make_separators(int lower, int upper) {
  Any scratch;
  for (int i = lower; i <= upper; ++i)
    if (is_dash(model_value(i, scratch))) {
      Ref<ListItem> sep = make<ListSeparator>();
      rows_[static_cast<std::size_t>(i)] = sep;
      attach(*sep, i);
    }
}

// Replaces the rows of the interval in place; the row count stays the same and the new rows are
// unselected.
void ListModelControl::notify_interval_changed(int lower, int upper, ListItem* item) {
  if (upper < lower) return;
  if (item && lower != upper) error("If item is specified, 'lower' must be equal to 'upper'.");
  check_interval(lower, upper, static_cast<int>(rows_.size()));
  if (!item && !creation_proc_) {
    // Light rows again: the old items go, then the flags of the whole interval at once.
    if (made_ > 0)
      for (int i = lower; i <= upper; ++i)
        if (auto& slot = rows_[static_cast<std::size_t>(i)]) {
          // Detach before the slot is emptied, since the slot may hold the last reference, and
          // before the flags are removed below, since detach() reads them.
          detach(*slot);
          slot = nullptr;
        }
    selected_rows_.remove(lower, upper + 1);
    make_separators(lower, upper);
    return;
  }
  // Item by item, so that a failing creation procedure leaves the rows before it replaced.
  for (int i = lower; i <= upper; ++i) {
    // The new item is made before the old one is touched, so a failure here leaves this row and
    // the later ones as they were.
    Ref<ListItem> it = item ? Ref<ListItem>(item) : make_item(model()->get(i));
    const bool was = it->selected();
    auto& slot = rows_[static_cast<std::size_t>(i)];
    if (slot) detach(*slot);
    selected_rows_.remove(i, i + 1);
    slot = it;
    attach(*it, i);
    clear_fresh_selection(*it, was);
  }
}

// Detaches the made items, then cuts flags and slots. The interval is inclusive but both
// containers take an exclusive end, hence upper + 1: removing rows 2 to 4 passes 2 and 5.
void ListModelControl::notify_interval_removed(int lower, int upper) {
  if (upper < lower) return;
  check_interval(lower, upper, static_cast<int>(rows_.size()));
  if (made_ > 0)
    for (int i = lower; i <= upper; ++i)
      if (ListItem* item = rows_[static_cast<std::size_t>(i)].get()) detach(*item);
  // Closes the flags up as well, unlike remove(), which clears flags in place. After removing rows
  // 2 to 4, a selected row 6 is row 3.
  selected_rows_.erase(lower, upper + 1);
  // Through the gap: no renumbering, and a run of removals walking forward moves each row once.
  rows_.remove(static_cast<std::size_t>(lower), static_cast<std::size_t>(upper) + 1);
}

// An empty list gives the interval 0 to -1, which both steps take as nothing to do.
void ListModelControl::rebuild_from_data_model() {
  notify_interval_removed(0, static_cast<int>(rows_.size()) - 1);
  notify_interval_added(0, data_model_->size() - 1);
}

void ListModelControl::ModelLink::handle_observer_message(Observable& sender, const Any& message) {
  // The exact class (it is final): cheaper than a cast on every report.
  const Ref<Object>* object = message.get_if<Ref<Object>>();
  if (object && *object && typeid(**object) == typeid(ListModelChange))
    control.hear(sender, static_cast<const ListModelChange&>(**object));
}

// Ignores a report from a model other than the current one, and one that names this control as the
// exception, since append(), insert() and set() update the rows themselves in that case.
void ListModelControl::hear(Observable& sender, const ListModelChange& change) {
  if (&sender != static_cast<Observable*>(data_model_.get()) || change.except_for == this) return;
  switch (change.kind) {
    case ListModelChange::Kind::added: notify_interval_added(change.lower, change.upper); break;
    case ListModelChange::Kind::removed: notify_interval_removed(change.lower, change.upper); break;
    case ListModelChange::Kind::changed: notify_interval_changed(change.lower, change.upper); break;
  }
}

// ---- MultipleSelectionListControl ----------------------------------------------------------------------

void MultipleSelectionListControl::check_range(int index, const char* message) const {
  if (index < 0 || index >= size()) error(message);
}

// Answers whether the flag really changed, by comparing before and after, so a call that leaves
// the flag alone does not lead to a value event. May raise when the policy is broken.
bool MultipleSelectionListControl::set_row_selected(int i, bool b) {
  ListItem* item = get(i);
  const bool was = item->selected();
  item->set_selected(b);
  return item->selected() != was;
}

// Clamps the range to the list and answers whether any row changed. The counting differs by path:
// the quiet range calls skip the per-item notice, so their callbacks adjust selected_count_, while
// set_row_selected() leaves that to notify_item_selected().
bool MultipleSelectionListControl::set_rows_selected(int lower, int upper, bool b) {
  lower = std::max(lower, 0);
  upper = std::min(upper, for_loop_count() - 1);
  if (upper < lower) return false;
  bool changed = false;
  if (!b) {
    // Only the selected rows can change; deselection never breaks the policy.
    if (plain_rows()) {
      // The callback gets runs of changed rows with an exclusive end. If rows 3 and 4 are selected
      // within 2 to 6, it sees 3 and 5, and the count drops by 2.
      set_rows_flag_quietly(lower, upper, false, [&](int lo, int hi) {
        changed = true;
        selected_count_ -= hi - lo;
        rows_selection_changed(lo, hi, false);
      });
    } else {
      for (int i = next_selected_row(lower, upper + 1); i <= upper; i = next_selected_row(i + 1, upper + 1))
        changed |= set_row_selected(i, false);
    }
    return changed;
  }
  // The bulk path does no policy check, so it is limited to the policy that allows any number of
  // selected rows.
  if (plain_rows() && selection_policy_ == SelectionPolicy::multiple) {
    set_rows_flag_quietly(lower, upper, true, [&](int lo, int hi) {
      changed = true;
      selected_count_ += hi - lo;
      rows_selection_changed(lo, hi, true);
    });
    return changed;
  }
  // Row by row, so that a policy error comes at the row that breaks it.
  for (int i = lower; i <= upper; ++i)
    if (!row_selected(i)) changed |= set_row_selected(i, true);
  return changed;
}

// The general version makes an item for each row in order to report it. ListBox replaces this with
// one range notice that needs no items.
void MultipleSelectionListControl::rows_selection_changed(int lower, int upper, bool) {
  for (int i = lower; i < upper; ++i) item_selection_changed(*get(i));
}

// The index is checked before the old selection is dropped, so a bad one changes nothing.
void MultipleSelectionListControl::select_index(int index) {
  check_range(index, "Error in ListBox.select-index: Index out of range.");
  deselect_all_items();
  set_row_selected(index, true);
}

void MultipleSelectionListControl::select_index_with_events(int index) {
  check_range(index, "Error in ListBox.select-index: Index out of range.");
  const int count = selected_count_;
  const bool was = row_selected(index);
  select_index(index);
  // Count and flag together detect a change. From {2} to 5 the count stays 1 but row 5's flag
  // changes; from {2, 5} to 5 the flag stays but the count drops. With just {5} selected neither
  // changes and only the finished event is sent.
  if (selected_count_ != count || row_selected(index) != was) fire_value_changed();
  fire_value_finished();
}

void MultipleSelectionListControl::add_selected_index(int index) {
  check_range(index, "Error in ListBox.add-selected-index: Index out of range.");
  set_row_selected(index, true);
}

void MultipleSelectionListControl::remove_selected_index(int index) {
  check_range(index, "Error in ListBox.remove-selected-index: Index out of range.");
  set_row_selected(index, false);
}

void MultipleSelectionListControl::select_all_items() { set_rows_selected(0, for_loop_count() - 1, true); }

void MultipleSelectionListControl::deselect_all_items() { set_rows_selected(0, for_loop_count() - 1, false); }

void MultipleSelectionListControl::set_selection_policy(SelectionPolicy p) {
  if (p == selection_policy_) return;
  selection_policy_ = p;
  selection_policy_changed();
}

Ref<SelectedIndexIterator> MultipleSelectionListControl::selected_indices() {
  return make<SelectedIndexIterator>(*this, items_owner());
}

Ref<SelectedItemIterator> MultipleSelectionListControl::selected_items() {
  return make<SelectedItemIterator>(*this, items_owner());
}

// Counts from the flags themselves and does not rely on selected_count_.
int MultipleSelectionListControl::selected_item_count() const {
  if (plain_rows()) return selected_rows().count();
  int n = 0;
  for (int i = 0, rows = for_loop_count(); i < rows; ++i) n += row_selected(i) ? 1 : 0;
  return n;
}

void MultipleSelectionListControl::select_indices_with_events(std::vector<int> indexes) {
  IndexArrayIterator it(std::move(indexes));
  select_indices_with_events(it);
}

void MultipleSelectionListControl::select_indices_with_events(SequenceIterator<int>& indexes) {
  // Every index is checked before anything changes, so that a bad one leaves the selection as it was.
  const int n = size();
  std::vector<int> requested;
  bool all_selected = true;
  for (auto [i, end] = indexes.read_one(); !end; std::tie(i, end) = indexes.read_one()) {
    if (i < 0 || i >= n) error("Error in ListBox.select-indices-with-event: Index out of range.");
    requested.push_back(i);
    if (!row_selected(i)) all_selected = false;
  }
  // Sorted and stripped of duplicates so the request can be compared as a set. With rows 1 and 4
  // selected, a request for 4, 1, 4 has 2 distinct rows, all selected, which matches the count: no
  // change event.
  std::sort(requested.begin(), requested.end());
  const auto distinct = std::unique(requested.begin(), requested.end()) - requested.begin();
  if (all_selected && distinct == selected_count_) {
    fire_value_finished();
    return;
  }
  deselect_all_items();
  // The checking pass read the iterator to its end, so it is rewound for the selecting pass.
  indexes.reset();
  for (auto [i, end] = indexes.read_one(); !end; std::tie(i, end) = indexes.read_one()) set_row_selected(i, true);
  fire_value_changed();
  fire_value_finished();
}

// Goes through the selected rows in ascending order. A made row answers from its item and a light
// one from the model, so no items are made.
std::vector<Any> MultipleSelectionListControl::selected_values() const {
  std::vector<Any> out;
  const int n = for_loop_count();
  for (int i = next_selected_row(0, n); i < n; i = next_selected_row(i + 1, n))
    out.push_back(row_made(i) ? get(i)->value() : data_model()->get(i));
  return out;
}

// An array, an iterator or a list model is spread into its values; anything else is looked up as
// one value. An iterator is used up by this.
void MultipleSelectionListControl::select_values(const Any& v) {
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
  select_values(wanted);
}

// Replaces the selection without queueing value events; those are left to the callers.
void MultipleSelectionListControl::select_values(const std::vector<Any>& values) {
  deselect_all_items();
  // Values the model lacks are skipped; a repeated value selects its first occurrence.
  for (int index : data_model()->find_each(values))
    if (index >= 0) add_selected_index(index);
}

// The old values are collected before apply_value() replaces them, and the change event is sent
// just when the two lists differ. The finished event follows either way.
void MultipleSelectionListControl::set_value_with_events(const Any& v) {
  const std::vector<Any> old = selected_values();
  apply_value(v);
  if (!ValueArray(old).equals(ValueArray(selected_values()))) fire_value_changed();
  fire_value_finished();
}

// pending_value_ marks a change still waiting for its finished event; test_run() looks at it to
// send the missing one.
void MultipleSelectionListControl::fire_value_changed() {
  pending_value_ = true;
  queue_value_changed();
}

void MultipleSelectionListControl::fire_value_finished() {
  pending_value_ = false;
  queue_value_finished();
}

// Expects the item's flag to be already switched, and brings the count and then the UI in line
// with it.
void MultipleSelectionListControl::notify_item_selected(ListItem& item) {
  selected_count_ += item.selected() ? 1 : -1;
  const bool violated = (selection_policy_ == SelectionPolicy::single && selected_count_ >= 2) ||
                        (selection_policy_ == SelectionPolicy::disabled && selected_count_ >= 1);
  if (violated) {
    // With single selection and one row selected, a second takes the count to 2; the nested call
    // sees the flag off, brings it back to 1 and passes the policy check. So list and UI agree
    // again before the error is raised.
    item.set_selected(false);  // re-enters here: restores the count and tells the UI
    error("Selection on ListBox violates ListBox.selection-policy.");
  }
  item_selection_changed(item);
}

// Takes the interval's selected rows out of selected_count_. Call it before the rows are changed
// or removed, while their flags are still there.
void MultipleSelectionListControl::uncount_selected(int lower, int upper) {
  const int n = for_loop_count();
  lower = std::max(lower, 0);
  upper = std::min(upper, n - 1);
  if (upper < lower) return;
  if (plain_rows()) {
    selected_count_ -= selected_rows().count_in(lower, upper + 1);
    return;
  }
  for (int i = lower; i <= upper; ++i)
    if (row_selected(i)) --selected_count_;
}


// ---- ListBox -------------------------------------------------------------------------------------------

namespace {

// An enumeration keyword: its ordinal or its name; anything else is the core's conversion error.
template <class E>
E enum_argument(const Any& v, std::initializer_list<const char*> names) {
  if (v.holds<String>()) {
    int i = 0;
    for (const char* n : names) {
      if (v.as_string() == String(n)) return static_cast<E>(i);
      ++i;
    }
  } else if (v.type().is_numeric()) {
    int i = v.as_int();
    if (i >= 0 && i < static_cast<int>(names.size())) return static_cast<E>(i);
  }
  throw_cast_error(v, Type::int_type());
}

// A user preference converted to a fill; a preference without a value gives none.
Any preference_fill(const char* name) {
  Any v = prefs().get(name);
  return v.is_null() ? Any() : Any(Ref<Object>(FillPattern::from_any(v)));
}

}  // namespace

// Accepts digits alone and answers -1 for anything else, including an empty string. Ten digits at
// most keep the sum well inside long long; 2147483647 passes and 2147483648 gives -1.
int parse_desc_index(const String& s) {
  if (s.empty() || s.size() > 10) return -1;
  long long v = 0;
  for (char16_t c : s.view()) {
    if (c < u'0' || c > u'9') return -1;
    v = v * 10 + (c - u'0');
  }
  return v > INT32_MAX ? -1 : static_cast<int>(v);
}

ORVO_NAME(ListBox::font_size_option, "[nonlocal-option ListBox.font-size]");
const OptionKey& ListBox::font_size_option = redeclare_option_for<ListBox>(opt::font_size);

// The order matters: the policy is known before any row is selected, and the rows exist before the
// value is looked up in them. The value is taken out of args before the base class sees them.
void ListBox::init(Args& args) {
  selected_count_ = 0;
  if (auto p = args.take("selection-policy"))
    selection_policy_ = enum_argument<SelectionPolicy>(*p, {"single", "multiple", "disabled"});
  if (auto s = args.take("style"))
    style_ = enum_argument<ListBoxStyle>(*s, {"standard", "checkbutton", "toggle"});
  list_item_selected_background = preference_fill("list-box-selected-background");
  list_item_selected_foreground = preference_fill("list-box-selected-foreground");
  init_list_model_control(args);
  Any value = args.take_or("value", Any());
  AnyValueControlFrame::init(args);
  set_value(value);
  react_to_state_change();
}

void ListBox::set_ui_object(Ref<Graphic> ui) {
  AnyValueControlFrame::set_ui_object(std::move(ui));
  // Cached as the type used here; it is null for a UI object of another class, which is why users
  // of list_box_ui() test it.
  list_box_ui_ = dynamic_cast<ListBoxUI*>(ui_object());
}

Ref<Graphic> ListBox::create_default_ui_object() {
  return create_default_ui_object_for<ListBox, PlaceholderListBoxUI>();
}

Any ListBox::value() const { return ValueArray::of(selected_values()); }

void ListBox::set_value(const Any& v) {
  select_values(v);
  react_to_state_change();
}

// Leaves out null values and values without a form string; when nothing remains the answer is
// null, not an empty array.
Any ListBox::form_value() const {
  std::vector<Any> out;
  for (const Any& v : selected_values()) {
    if (v.is_null()) continue;
    Any form = form_string(v);
    if (!form.is_null()) out.push_back(form);
  }
  if (out.empty()) return Any();
  return ValueArray::of(std::move(out));
}

void ListBox::set_style(ListBoxStyle s) {
  if (s == style_) return;
  style_ = s;
  if (auto* ui = list_box_ui()) ui->rebuild_list();
  // Only made items show a highlight.
  const int n = for_loop_count();
  for (int i = next_selected_row(0, n); i < n; i = next_selected_row(i + 1, n))
    if (row_made(i))
      if (auto* v = dynamic_cast<ListValueItem*>(get(i))) v->adjust_visuals();
}

void ListBox::selection_policy_changed() {
  if (auto* ui = list_box_ui()) ui->rebuild_list();
}

void ListBox::item_selection_changed(ListItem& item) {
  if (auto* ui = list_box_ui()) ui->notify_item_selected(item);
}

// Callers pass an exclusive upper, while the UI takes an inclusive one.
void ListBox::rows_selection_changed(int lower, int upper, bool b) {
  if (auto* ui = list_box_ui()) ui->notify_range_selected(lower, upper - 1, b);
}

void ListBox::queue_value_changed() { queue_event<ValueChanged>(); }
void ListBox::queue_value_finished() { queue_event<ValueFinished>(); }

bool ListBox::rendered() const {
  auto* ui = list_box_ui();
  return ui && ui->has_been_rendered();
}

// The rows must exist before the UI sets them up. selected_count_ needs no change, as new rows
// arrive unselected.
void ListBox::notify_interval_added(int lower, int upper, ListItem* item) {
  MultipleSelectionListControl::notify_interval_added(lower, upper, item);
  auto* ui = list_box_ui();
  if (!ui || upper < lower) return;
  if (ui->has_been_rendered())
    for (int i = lower; i <= upper; ++i) ui->setup_item(i);
  const int shift = upper - lower + 1;
  // Anchor and point stay on the rows they were on: adding 2 rows at 3 moves an anchor at 5 to 7
  // and leaves one at 2.
  if (ui->selection_anchor() >= lower) ui->set_selection_anchor(ui->selection_anchor() + shift);
  if (ui->selection_point() >= lower) ui->set_selection_point(ui->selection_point() + shift);
}

// The order is fixed: count and tear down while the old rows are there, replace them, then set up
// the new ones.
void ListBox::notify_interval_changed(int lower, int upper, ListItem* item) {
  uncount_selected(lower, upper);
  const bool r = rendered() && lower <= upper;
  if (r)
    for (int i = upper; i >= lower; --i) list_box_ui()->teardown_item(i);
  MultipleSelectionListControl::notify_interval_changed(lower, upper, item);
  if (r)
    for (int i = lower; i <= upper; ++i) list_box_ui()->setup_item(i);
}

// Counting and teardown need the old rows, so both come before the base class drops them.
void ListBox::notify_interval_removed(int lower, int upper) {
  uncount_selected(lower, upper);
  const bool r = rendered();
  if (r && lower <= upper)
    for (int i = upper; i >= lower; --i) list_box_ui()->teardown_item(i);
  MultipleSelectionListControl::notify_interval_removed(lower, upper);
  ListBoxUI* attached = list_box_ui();
  if (!attached) return;
  ListBoxUI& ui = *attached;
  if (!r) {
    // Not drawn yet: anchor and point only stay inside the shorter list.
    ui.set_selection_point(ui.selection_point());
    ui.set_selection_anchor(ui.selection_anchor());
    return;
  }
  const int point = ui.selection_point();
  if (lower <= upper) {
    // A point inside the removed rows is lost and becomes -1; one behind them moves up. Removing
    // rows 2 to 3 turns point 5 into 3. The anchor then joins the point.
    if (point >= lower && point <= upper) ui.set_selection_point(-1);
    else if (point > upper) ui.set_selection_point(point - (upper - lower + 1));
  }
  ui.set_selection_anchor(ui.selection_point());
}

void ListBox::rebuild_from_data_model() {
  auto* ui = list_box_ui();
  if (!ui) return MultipleSelectionListControl::rebuild_from_data_model();
  // While the mark is off, the interval steps skip setup and teardown row by row; one
  // rebuild_list() at the end does the work for all rows.
  ui->set_has_been_rendered(false);
  MultipleSelectionListControl::rebuild_from_data_model();
  ui->set_has_been_rendered(true);
  ui->rebuild_list();
}

// Carries the selection over by value. The values are copied first because the switch rebuilds the
// rows: with A and B selected and a new model of B and C, only B is selected afterwards. A null
// model passes through to the base class, which raises.
void ListBox::set_data_model(Ref<ListModel> model) {
  if (model && model.get() == data_model()) return;
  std::vector<Any> kept = selected_values();
  const bool had = !kept.empty();
  MultipleSelectionListControl::set_data_model(model);
  if (!had) return;
  std::vector<Any> present;
  const std::vector<int> found = data_model()->find_each(kept);
  for (std::size_t i = 0; i < kept.size(); ++i)
    if (found[i] != -1) present.push_back(kept[i]);
  set_value(ValueArray::of(std::move(present)));
}

String ListBox::style_element() const { return style_element_or(*this, "ListBox"); }

Any ListBox::get_test_property(const String& name) const {
  if (name == String("items count")) return Any(size());
  if (name == String("value")) {
    std::u16string out;
    bool first = true;
    const int n = for_loop_count();
    for (int i = next_selected_row(0, n); i < n; i = next_selected_row(i + 1, n)) {
      if (!first) out += u';';
      first = false;
      // Selected texts are joined by semicolons and a row without text appears as its number, such
      // as "Red;#3". get_index_from_desc() reads the same forms back.
      String text = get(i)->get_text();
      if (text.empty()) out += u"#" + String::from_int(i).u16();
      else out += text.u16();
    }
    return Any(String(std::move(out)));
  }
  return AnyValueControlFrame::get_test_property(name);
}

// A leading "#" means a row number, which must lie in the list; other text gives the first row
// that shows it. Answers -1 when nothing fits. The text search makes items as it goes.
int ListBox::get_index_from_desc(const String& desc) const {
  if (desc.starts_with(u"#")) {
    int n = parse_desc_index(desc.substr(1));
    return n >= 0 && n < size() ? n : -1;
  }
  for (int i = 0, n = for_loop_count(); i < n; ++i)
    if (get(i)->get_text() == desc) return i;
  return -1;
}

// Plays a named user action through the UI. Without a ListBoxUI, or for an action not known here,
// the base class decides.
Any ListBox::test_run(const String& action, const std::vector<Any>& args) {
  ListBoxUI* ui = list_box_ui();
  if (!ui) return AnyValueControlFrame::test_run(action, args);
  auto desc = [&](std::size_t i) { return args[i].holds<String>() ? args[i].as_string() : args[i].to_display_string(); };
  auto parse_or_fail = [&](std::size_t i) {
    int index = get_index_from_desc(desc(i));
    if (index < 0) error("Failed to parse the LisBox args for '%s'.", action);
    return index;
  };
  if (action == String("Activate")) {
    ORVO_ASSERT(args.size() <= 1, "args.size <= 1");
    become_active();
    if (args.size() == 1) {
      int i = parse_or_fail(0);
      ui->select_range(i, i, true);
    }
    queue_event<Action>();
    return Any();
  }
  if (action == String("Select")) {
    ORVO_ASSERT(args.size() == 1, "args.size == 1");
    become_active();
    std::vector<String> parts;
    const String all = desc(0);
    std::size_t start = 0;
    // Runs one step past the end so that the last part is closed too: "Red;#3" gives "Red" and
    // "#3", and text without a semicolon gives one part.
    for (std::size_t i = 0; i <= all.size(); ++i)
      if (i == all.size() || all[i] == u';') {
        parts.push_back(all.substr(static_cast<std::ptrdiff_t>(start), static_cast<std::ptrdiff_t>(i - start)));
        start = i + 1;
      }
    if (parts.size() > 1 && selection_policy_ != SelectionPolicy::multiple)
      error("Cannot select more than one item in '%s'.", Ref<ListBox>(this));
    std::vector<int> indexes;
    // All parts are resolved before the selection is touched, so one bad part leaves it as it was.
    for (const String& part : parts) {
      int i = get_index_from_desc(part);
      if (i < 0) error("Failed to parse the LisBox args for '%s'.", action);
      indexes.push_back(i);
    }
    // Anchor and point end up on the last index named.
    for (int i : indexes) ui->set_selection_anchor(i), ui->set_selection_point(i);
    ui->select_indexes(indexes);
  } else if (action == String("Deselect") || action == String("ExtendRange")) {
    ORVO_ASSERT(args.size() == 1, "args.size == 1");
    become_active();
    int i = parse_or_fail(0);
    ui->set_selection_anchor(i);
    ui->set_selection_point(i);
    if (action == String("ExtendRange")) {
      ui->select_range(i, i, false);
    } else if (set_row_selected(i, false)) {
      fire_value_changed();
    }
  } else if (action == String("SelectRange") || action == String("AddRange") || action == String("DeselectRange")) {
    run_range_action(action, args, *ui);
  } else {
    return AnyValueControlFrame::test_run(action, args);
  }
  // Completes a change that has no finished event yet, such as the one fired by Deselect above.
  if (pending_value_) fire_value_finished();
  return Any();
}

// Both ends are resolved before anything changes. The events are left to test_run(), which sends
// the finished one if a change is pending.
void ListBox::run_range_action(const String& action, const std::vector<Any>& args, ListBoxUI& ui) {
  ORVO_ASSERT(args.size() == 2, "args.size == 2");
  become_active();
  int ends[2];
  for (std::size_t k = 0; k < 2; ++k) {
    ends[k] = get_index_from_desc(args[k].holds<String>() ? args[k].as_string() : args[k].to_display_string());
    if (ends[k] < 0) error("Failed to parse the arguments for '%s'.", action);
  }
  const int lo = std::min(ends[0], ends[1]), hi = std::max(ends[0], ends[1]);
  if (action == String("DeselectRange")) {
    if (set_rows_selected(lo, hi, false)) fire_value_changed();
    return;
  }
  // The point goes to the end named second, even if it is the lower: for "#5" and "#2" the range
  // is 2 to 5 and the point is 2.
  ui.set_selection_point(ends[1]);
  ui.select_range(lo, hi, action == String("SelectRange"));
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(ListModelControl, method("append", &ListModelControl::append),
           method("insert", &ListModelControl::insert), method("set", &ListModelControl::set),
           method("remove", [](ListModelControl& c, int index) { c.remove(index); }),
           method("clear-items", &ListModelControl::clear_items), method("size", &ListModelControl::size));
ORVO_CLASS(ListBox);

}  // namespace orvo
