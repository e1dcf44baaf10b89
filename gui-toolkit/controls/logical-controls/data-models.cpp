/*
 * Holds the values that list controls show, tells the controls about changes, and supplies the
 * items that stand for the rows. A change to a DefaultListModel alters the array first and then
 * fires a message with the kind of change and an inclusive interval of indexes, so observers
 * already see the new contents. Items in a control keep neither value nor selection themselves:
 * they ask the control for their row, read the value from its model and the selection from its row
 * flags. An item outside a control falls back on its own fields.
 */
#include "gui-toolkit/controls/logical-controls/data-models.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "gui-toolkit/controls/logical-controls/list-controls.h"
#include "gui-toolkit/controls/logical-controls/shared.h"
#include "platform/core/Exception.h"
#include "platform/core/Message.h"
#include "platform/gui-base/Elastic.h"
#include "platform/gui-base/Label.h"
#include "platform/gui-base/menus/MenuItem.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

// ---- ValueArray ----------------------------------------------------------------------------------------

Any ValueArray::of(std::vector<Any> values) {
  auto array = make<ValueArray>();
  array->values = std::move(values);
  return Any(std::move(array));
}

// The result refers into the array itself, so it may be used only while that array lives. A value
// that is not a ValueArray raises the cast error.
const std::vector<Any>& values_of(const Any& v) {
  auto* array = v.as<ValueArray>();
  if (!array) throw_cast_error(v, Type::of_class<ValueArray>());
  return array->values;
}

bool ValueArray::equals(const Object& other) const {
  auto* o = dynamic_cast<const ValueArray*>(&other);
  if (!o || o->values.size() != values.size()) return false;
  for (std::size_t i = 0; i < values.size(); ++i)
    if (!values[i].equals(o->values[i])) return false;
  return true;
}

// Starts from the length and folds the elements in order, in step with equals, which also compares
// length and order. Two elements hashing to 5 and 7 give (2 * 31 + 5) * 31 + 7 = 2084.
std::size_t ValueArray::hash() const {
  std::size_t h = values.size();
  for (const Any& v : values) h = h * 31 + v.hash();
  return h;
}

String ValueArray::object_describe() const {
  std::u16string out = u"{";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += u", ";
    out += values[i].to_display_string().u16();
  }
  out += u"}";
  return String(std::move(out));
}

// ---- ListModel -----------------------------------------------------------------------------------------

void ListModel::register_control(ListModelControl& control) { control.model_observer().observe(*this); }

void ListModel::unregister_control(ListModelControl& control) { control.model_observer().stop_observing(*this); }

// Observers that are not list controls are passed over: from_observer gives null for them.
std::vector<ListModelControl*> ListModel::controls_used_by() const {
  std::vector<ListModelControl*> out;
  for (Observer* o : observers())
    if (auto* c = ListModelControl::from_observer(o)) out.push_back(c);
  return out;
}

// Sends one change to the observers. The bounds are inclusive, and an upper below lower means an
// empty interval. except_for is only carried in the message; the model itself leaves nobody out.
void ListModel::fire(ListModelChange::Kind kind, int lower, int upper, ListModelControl* except_for) {
  if (observers().empty()) return;
  // The last message is reused when nobody but the model holds it. During a notification the local
  // message below holds it as well, so a change made by an observer gets a new object and the
  // outer message keeps its contents.
  if (spare_ && spare_->ref_count() == 1) {
    spare_->kind = kind;
    spare_->lower = lower;
    spare_->upper = upper;
    spare_->except_for = except_for;
  } else {
    spare_ = make<ListModelChange>(kind, lower, upper, except_for);
  }
  Any message(spare_);
  notify_observers(message);
}

void ListModel::fire_interval_added(int lower, int upper, ListModelControl* except_for) {
  fire(ListModelChange::Kind::added, lower, upper, except_for);
}
void ListModel::fire_interval_removed(int lower, int upper, ListModelControl* except_for) {
  fire(ListModelChange::Kind::removed, lower, upper, except_for);
}
void ListModel::fire_interval_changed(int lower, int upper, ListModelControl* except_for) {
  fire(ListModelChange::Kind::changed, lower, upper, except_for);
}

// One search per value, with results in the order of the values asked for; a value asked for twice
// appears twice.
std::vector<int> ListModel::find_each(const std::vector<Any>& values) const {
  std::vector<int> out;
  out.reserve(values.size());
  for (const Any& v : values) out.push_back(find(v));
  return out;
}

// ---- DefaultListModel ----------------------------------------------------------------------------------

namespace {

// Walks the live model, not a snapshot: the size is read at each step, so values appended during
// the walk are still reached, and a removal before the position makes it skip one. The reference
// keeps the model alive as long as the iterator. The second member of the pair is true at the end.
class ArrayIterator : public SequenceIterator<Any> {
public:
  explicit ArrayIterator(Ref<const DefaultListModel> model) : model_(std::move(model)) {}
  std::pair<Any, bool> read_one() override {
    if (next_ >= model_->size()) return {Any(), true};
    return {model_->get(next_++), false};
  }
  void reset() override { next_ = 0; }

private:
  Ref<const DefaultListModel> model_;
  int next_ = 0;
};

// Values whose general equality agrees with their hash: the plain kinds, never objects, types or procedures.
bool hashable(const Any& v) { return !v.is_object() && !v.holds<Type>() && !v.holds<Ref<Procedure>>(); }

struct AnyHash {
  std::size_t operator()(const Any& v) const { return v.hash(); }
};
// The same equality find uses by default, so a lookup in the map and a scan agree on what matches.
struct AnyEqual {
  bool operator()(const Any& a, const Any& b) const { return a.equals(b); }
};

// A stable merge sort that stays inside its buffers whatever the comparison answers.
template <class Less>
void merge_sort(std::vector<Any>& v, const Less& less) {
  const std::size_t n = v.size();
  std::vector<Any> buf(n);
  // Merges runs of 1, 2, 4 and so on until one run covers everything; five values take three
  // passes.
  for (std::size_t width = 1; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      // Clamped to n, so a last run that is short or has no partner is merged with an empty one,
      // which just copies it.
      std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      // The right-hand value goes first only when it is strictly less. Ties take the left one,
      // which keeps equal values in their old order.
      std::size_t a = lo, b = mid, out = lo;
      while (a < mid && b < hi) buf[out++] = std::move(less(v[b], v[a]) ? v[b++] : v[a++]);
      while (a < mid) buf[out++] = std::move(v[a++]);
      while (b < hi) buf[out++] = std::move(v[b++]);
    }
    // The merged pass becomes the input of the next, and the result is in v however many passes
    // there were.
    v.swap(buf);
  }
}

}  // namespace

// Orders mixed values by kind first: numbers, then strings, then other kinds by their payload
// index. Two values of the same other kind count as equal, so the stable sort leaves them in
// place. A NaN goes after the other numbers, and two NaNs tie, which keeps the order consistent.
// For example {"b", NaN, 3, "a", 1} becomes 1, 3, NaN, "a", "b".
bool default_less(const Any& a, const Any& b) {
  auto rank = [](const Any& v) {
    const auto k = v.payload().index();
    if (v.holds<std::int32_t>() || v.holds<std::int64_t>() || v.holds<float>() || v.holds<double>()) return 0;
    if (v.holds<String>()) return 1;
    return 2 + static_cast<int>(k);
  };
  int ra = rank(a), rb = rank(b);
  if (ra != rb) return ra < rb;
  if (ra == 0) {
    double x = a.as_double(), y = b.as_double();
    if (std::isnan(x)) return false;
    if (std::isnan(y)) return true;
    return x < y;
  }
  if (ra == 1) return *a.get_if<String>() < *b.get_if<String>();
  return false;
}

// The positional arguments become the values and are cleared before the base is initialized, so it
// does not see them.
void DefaultListModel::init(Args& args) {
  array_.assign(std::move(args.positional()));
  args.positional().clear();
  ListModel::init(args);
}

void DefaultListModel::check_index(int index, int size) const {
  if (index < 0 || index >= size) aref_out_of_bounds(index, size);
}

Any DefaultListModel::get(int index) const {
  check_index(index, size());
  return array_[static_cast<std::size_t>(index)];
}

Ref<SequenceIterator<Any>> DefaultListModel::to_iterator() const {
  return make<ArrayIterator>(Ref<const DefaultListModel>(this));
}

int DefaultListModel::find(const Any& value, const EqualityProc& equality_proc, SearchDirection search_direction,
                           std::optional<int> starting_index) const {
  const int n = size();
  const bool forward = search_direction == SearchDirection::forward;
  // Without a starting index the search begins at the end it walks away from. A given one is
  // clamped on that side only: in five values, backward from 9 starts at 4, while forward from 9
  // finds nothing.
  int i = starting_index.value_or(forward ? 0 : n - 1);
  // equality_proc gets the value sought first and the stored one second, which matters for a
  // procedure that is not symmetric.
  auto match = [&](int k) {
    const Any& v = array_[static_cast<std::size_t>(k)];
    return equality_proc ? equality_proc(value, v) : value.equals(v);
  };
  if (forward) {
    for (i = std::max(i, 0); i < n; ++i)
      if (match(i)) return i;
  } else {
    for (i = std::min(i, n - 1); i >= 0; --i)
      if (match(i)) return i;
  }
  return -1;
}

std::vector<int> DefaultListModel::find_each(const std::vector<Any>& values) const {
  // A few values are cheaper to scan for; many would make the scans quadratic.
  if (values.size() < 8) return ListModel::find_each(values);
  // Maps each plain value to its first index. try_emplace leaves an existing entry alone, so in
  // {5, 7, 5} the value 5 gives 0, as a forward scan would.
  std::unordered_map<Any, int, AnyHash, AnyEqual> first;
  first.reserve(array_.size());
  for (std::size_t i = 0; i < array_.size(); ++i)
    if (hashable(array_[i])) first.try_emplace(array_[i], static_cast<int>(i));
  std::vector<int> out;
  out.reserve(values.size());
  for (const Any& v : values) {
    // Objects, types and procedures are not in the map, so they are scanned for one by one.
    if (!hashable(v)) {
      out.push_back(find(v));
      continue;
    }
    auto it = first.find(v);
    out.push_back(it == first.end() ? -1 : it->second);
  }
  return out;
}

// Still notifies the observers; source goes along as except_for, so the control behind the change
// can be told apart.
void DefaultListModel::append_quietly(const Any& value, ListModelControl* source) {
  const int n = size();
  array_.push_back(value);
  fire_interval_added(n, n, source);
}

void DefaultListModel::insert_quietly(const Any& value, int index, ListModelControl* source) {
  // An index equal to the size is allowed and appends.
  if (index < 0 || index > size()) aref_out_of_bounds(index, size());
  array_.insert(static_cast<std::size_t>(index), value);
  fire_interval_added(index, index, source);
}

void DefaultListModel::set_quietly(int index, const Any& value, ListModelControl* source) {
  check_index(index, size());
  array_[static_cast<std::size_t>(index)] = value;
  fire_interval_changed(index, index, source);
}

// The size is taken before the array is emptied, because the message names the old indexes. A
// model that is already empty reports 0 to -1, an empty interval.
void DefaultListModel::clear() {
  const int n = size();
  array_.clear();
  fire_interval_removed(0, n - 1);
}

// Removes length values from index on. With error_if_missing a range past the end raises the
// bounds error before anything changes; otherwise the part that exists is removed. For five
// values, index 3 and length 4, the error names index 6, or else 3 and 4 go and the message says 3
// to 4.
void DefaultListModel::remove(int index, int length, bool error_if_missing) {
  const int n = size();
  if (index < 0 || length < 0) aref_out_of_bounds(index, n);
  // Added in 64 bits, since index + length could overflow an int.
  const long long end = static_cast<long long>(index) + length;  // exclusive
  if (end > n && error_if_missing) aref_out_of_bounds(static_cast<std::ptrdiff_t>(end - 1), n);
  // Both ends are clamped, so an index past the end removes an empty range.
  const int first = std::min(index, n), last = static_cast<int>(std::min<long long>(end, n));
  // Through the gap: a run of removals walking forward moves each value once.
  array_.remove(static_cast<std::size_t>(first), static_cast<std::size_t>(last));
  fire_interval_removed(index, static_cast<int>(std::min<long long>(end - 1, n - 1)));
}

void DefaultListModel::push(const Any& value) {
  const int n = size();
  array_.push_back(value);
  fire_interval_added(n, n);
}

// An empty model raises the bounds error. The value is copied out first, because back refers to
// the slot that pop_back removes.
Any DefaultListModel::pop() {
  const int n = size();
  if (n == 0) aref_out_of_bounds(-1, 0);
  Any v = array_.back();
  array_.pop_back();
  fire_interval_removed(n - 1, n - 1);
  return v;
}

// Reports all new values as one interval: two values added to three give 3 to 4. No values give an
// empty interval.
void DefaultListModel::concat(const std::vector<Any>& values) {
  const int n = size(), m = static_cast<int>(values.size());
  array_.insert(array_.size(), values.begin(), values.end());
  fire_interval_added(n, n + m - 1);
}

void DefaultListModel::splice(const std::vector<Any>& values, int index) {
  if (index < 0 || index > size()) aref_out_of_bounds(index, size());
  const int m = static_cast<int>(values.size());
  array_.insert(static_cast<std::size_t>(index), values.begin(), values.end());
  fire_interval_added(index, index + m - 1);
}

// The array is replaced only once the sort is done, so a comparison that throws leaves the model
// as it was. The whole range is then reported as changed.
void DefaultListModel::sort(const ComparisonProc& comparison_proc) {
  // Sorted on a copy: a comparison that touches the model sees it whole.
  std::vector<Any> sorted = array_.to_vector();
  if (comparison_proc) merge_sort(sorted, comparison_proc);
  else merge_sort(sorted, default_less);
  array_.assign(std::move(sorted));
  fire_interval_changed(0, size() - 1);
}

void DefaultListModel::reverse() {
  std::vector<Any> reversed(array_.to_vector());
  std::reverse(reversed.begin(), reversed.end());
  array_.assign(std::move(reversed));
  fire_interval_changed(0, size() - 1);
}

// Each removal reports on its own, at the index of the moment; the removals walk forward, so the gap of
// the array (and of each control's items) keeps the whole walk linear.
void DefaultListModel::filter(const std::function<bool(const Any&)>& proc) {
  // The index moves on only when a value is kept, since a removal brings the next value to the
  // same place. The size is read again each turn.
  for (int i = 0; i < size();) {
    Any v = array_[static_cast<std::size_t>(i)];
    if (!proc(v)) remove(i);
    else ++i;
  }
}

void DefaultListModel::filter_keys(const std::function<bool(int)>& proc) {
  // k counts the positions from before the filtering, i those of the shrinking array. If key 1 is
  // dropped, i stays 1 while k becomes 2, so the next question is about the value that was at 2.
  for (int i = 0, k = 0; i < size(); ++k) {
    if (!proc(k)) remove(i);
    else ++i;
  }
}

// The range is half open, so start equal to end gives an empty model. The copy is a new model
// without the observers of this one.
Ref<DefaultListModel> DefaultListModel::clone_range(int start, int end) const {
  if (start < 0 || start > size()) aref_out_of_bounds(start, size());
  if (end < start || end > size()) aref_out_of_bounds(end, size());
  auto copy = make<DefaultListModel>();
  copy->array_.assign(std::vector<Any>(array_.begin() + start, array_.begin() + end));
  return copy;
}

// ---- ReadOnlyListModel ---------------------------------------------------------------------------------

namespace {
[[noreturn]] void unmodifiable() { error("Attempted to modify an unmodifiable ListModel."); }
}  // namespace

void ReadOnlyListModel::append_quietly(const Any&, ListModelControl*) { unmodifiable(); }
void ReadOnlyListModel::insert_quietly(const Any&, int, ListModelControl*) { unmodifiable(); }
void ReadOnlyListModel::set_quietly(int, const Any&, ListModelControl*) { unmodifiable(); }
void ReadOnlyListModel::clear() { unmodifiable(); }
void ReadOnlyListModel::remove(int, int, bool) { unmodifiable(); }

// ---- Items ---------------------------------------------------------------------------------------------

namespace {
// Keyword names, made once: items are built by the million.
const String& kw_value() { static const String s("value"); return s; }
const String& kw_label() { static const String s("label"); return s; }
const String& kw_enabled() { static const String s("enabled?"); return s; }
}  // namespace

// Looked up by name once and then compared by address. The result is dereferenced at once, so the
// option has to be registered before the first call.
const OptionKey& ListItem::enabled_option_key() {
  static const OptionKey& key = *OptionKey::find("enabled?");
  return key;
}

void ListItem::init(Args& args) {
  enabled_option_key();
  // Taken out before the base is initialized, so value does not reach it as an unknown keyword.
  if (auto v = args.take(kw_value())) init_value_ = std::move(*v);
  SelectableItem::init(args);
  set_option(opt::width, Any(Ref<Object>(add_stretch())));  // an item fills the width of its list
  set_option(opt::opaque_to_events, true);
}

// An explicit true is dropped again, so a local enabled? stays on an item only to disable it. Any
// other local value also deselects the item. With no local value there is nothing to do, which
// also ends the matter after the removal here.
void ListItem::on_local_option_changed(const OptionKey& key) {
  SelectableItem::on_local_option_changed(key);
  if (&key != &enabled_option_key()) return;
  std::optional<Any> local = local_option(key);
  if (!local) return;
  if (local->holds<bool>() && local->as_bool()) remove_option(key);
  else set_selected(false);
}

// Inside a control index_ is not the row itself; the control turns it into the current one. Code
// that needs the row must call this and not read the field.
int ListItem::index() const { return control_ ? control_->item_index(index_) : index_; }

// Read from the model at each call, so a changed row shows at once. An item outside a control
// answers null, even if it was made with a value.
Any ListItem::value() const {
  if (!control_) return Any();
  return control_->data_model()->get(index());
}

void ListItem::set_selected(bool b) {
  const bool old = selected();
  set_selected_quietly(b);
  // Compared afterwards, because the quiet call may refuse, as for a disabled item; then the
  // control hears nothing.
  if (selected() != old && control_) control_->notify_item_selected(*this);
}

// One positional argument serves as both value and label, and a keyword that is not null replaces
// it for its own part. "red" alone gives the value and label "red"; with a box as label, the value
// is still "red" and the box is shown.
void ListValueItem::init(Args& args) {
  Any x;
  if (!args.positional().empty()) {
    x = args.positional().front();
    args.positional().erase(args.positional().begin());
  }
  Any label = args.take_or(kw_label(), Any());
  Any value = args.take_or(kw_value(), Any());
  // Held back from the base and set at the end, and only when false, since true is what an item
  // without the option counts as here.
  const bool enabled = args.take_or(kw_enabled(), true).as_bool();
  args.kw(kw_value(), value.is_null() ? x : value);
  ListItem::init(args);
  set_option(opt::text_selectable, false);
  label_ = to_graphic(label.is_null() ? x : label);
  if (label_) add(label_);
  if (!enabled) set_option(enabled_option_key(), false);
}

void ListValueItem::set_label(const Any& label) {
  label_ = to_graphic(label);
  if (label_) add(label_, true);
  else clear();
}

// The control's selected rows decide while the item is in one; selected_ counts only outside.
bool ListValueItem::selected() const {
  ListModelControl* c = list_model_control();
  return c ? c->selected_rows().contains(index()) : selected_;
}

// Changes the selection without telling the control's listeners. Selecting is refused when a local
// enabled? is anything but true; deselecting goes through regardless, which
// on_local_option_changed relies on.
void ListValueItem::set_selected_quietly(bool b) {
  if (b == selected()) return;
  if (b) {
    std::optional<Any> local = local_option(enabled_option_key());
    if (local && !(local->holds<bool>() && local->as_bool())) return;
  }
  if (ListModelControl* c = list_model_control()) c->set_row_flag(index(), b);
  else selected_ = b;
  adjust_visuals();
}

// Colours are set on the item as local options, so they must be removed again when it is no longer
// selected or highlighted. A null highlight colour leaves that option untouched.
void ListValueItem::adjust_visuals() {
  ListModelControl* c = list_model_control();
  if (!c || !selected() || !c->highlights_selected_items()) {
    remove_option(opt::background);
    remove_option(opt::color);
    return;
  }
  if (!c->list_item_selected_background.is_null()) set_option(opt::background, c->list_item_selected_background);
  if (!c->list_item_selected_foreground.is_null()) set_option(opt::color, c->list_item_selected_foreground);
}

String ListValueItem::style_element() const { return style_element_or(*this, "ListValueItem"); }

// A separator takes up a row like other items, with "-" as its value unless one is given. It is
// disabled for good measure by a local false, which on_local_option_changed keeps.
void ListSeparator::init(Args& args) {
  if (!args.has(kw_value())) args.kw(kw_value(), "-");
  ListItem::init(args);
  set_option(opt::text_selectable, false);
  set_option(enabled_option_key(), false);
  add(create_separator_graphic());
}

Ref<Graphic> ListSeparator::create_separator_graphic() { return menu_separator(); }

String ListSeparator::style_element() const { return style_element_or(*this, "ListSeparator"); }

// ---- ListItemDragee ------------------------------------------------------------------------------------

void ListItemDragee::init(Args& args) {
  if (auto g = args.take("drag-graphic")) drag_graphic_ = g->as_ref<Graphic>();
  Object::init(args);
}

// Dragging an item of a control drags the selected rows, in row order; the item itself is among
// them only if it is selected. An item outside a control goes alone, and a graphic that is not a
// list item gives nothing.
std::vector<Ref<Visual>> ListItemDragee::get_visuals_to_drag() const {
  std::vector<Ref<Visual>> out;
  auto* item = dynamic_cast<ListItem*>(graphic_);
  if (!item) return out;
  ListModelControl* c = item->list_model_control();
  if (!c) {
    out.emplace_back(item);
    return out;
  }
  for (int i = c->next_selected_row(0, c->for_loop_count()); i < c->for_loop_count();
       i = c->next_selected_row(i + 1, c->for_loop_count()))
    out.emplace_back(c->get(i));
  return out;
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_ARRAY_CLASS(ValueArray);
ORVO_CLASS(ValueArray);
// remove goes through a lambda because a member pointer does not carry default arguments; scripts
// pass just the index.
ORVO_CLASS(ListModel, method("append", &ListModel::append), method("insert", &ListModel::insert),
           method("set", &ListModel::set), method("get", &ListModel::get), method("size", &ListModel::size),
           method("remove", [](ListModel& m, int index) { m.remove(index); }), method("clear", &ListModel::clear));
ORVO_CLASS(DefaultListModel);
ORVO_CLASS(ListValueItem);
ORVO_CLASS(ListSeparator);

}  // namespace orvo
