// List models and list items.
//
// Contents:
//   SequenceIterator<T>   the read-one/reset iterator the list classes hand out
//   ListModelChange       the message a list model sends after each change
//   ListModel             an observable sequence of values shared by list controls
//   DefaultListModel      a list model over its own array
//   ReadOnlyListModel     a list model whose mutations all raise
//   SelectableItem, ListItem, ListValueItem, ListSeparator   the per-control items
//   ListItemDragee        the drag source of list items
//
// A model knows nothing of items or selection: after each change it reports the inclusive index interval
// that was added, removed or changed, and every registered control rebuilds the affected items. Rules of a
// report: it follows the change (size and get already show the new content); an interval with
// upper < lower is empty and changes nothing; a -quietly mutation reports to everyone but its source.
#pragma once

#include <compare>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/Any.h"
#include "platform/core/Args.h"
#include "platform/core/Object.h"
#include "platform/gui-base/Box.h"
#include "platform/util/Observer.h"
#include "package-frame/Names.h"

namespace orvo {

class ListModelControl;

// A vector with one gap: the array behind a list model's values and a list control's rows, and the one to
// build on for any sequence that takes inserts and removals at a moving place (dropdowns, trees, grids).
//
// Storage holds the elements at [0, gap_) and [gap_ + gap_len_, storage size): gap_len_ equals the storage
// size minus size(). An insertion or removal first moves the gap to its place, moving only the elements
// in between, then fills or widens it; a full gap grows in proportion to the size, so inserts at one
// place (the front, say) cost O(1) each after the first and a walk of removals moves each element once.
// Elements are addressed by logical index; reading, also through const iterators, never moves anything.
// Traits::moved(element, position) hears every element whose storage position changes, so an element
// that keeps its storage position (a list item) can compute its index without being renumbered.
template <class T, class Traits>
class GapArray {
public:
  using value_type = T;

  class const_iterator {
  public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;
    const_iterator() = default;
    const_iterator(const GapArray* a, std::size_t i) : a_(a), i_(i) {}
    reference operator*() const { return (*a_)[i_]; }
    pointer operator->() const { return &(*a_)[i_]; }
    reference operator[](difference_type d) const { return (*a_)[i_ + static_cast<std::size_t>(d)]; }
    const_iterator& operator++() { return ++i_, *this; }
    const_iterator operator++(int) { auto t = *this; ++i_; return t; }
    const_iterator& operator--() { return --i_, *this; }
    const_iterator operator--(int) { auto t = *this; --i_; return t; }
    const_iterator& operator+=(difference_type d) { return i_ += static_cast<std::size_t>(d), *this; }
    const_iterator& operator-=(difference_type d) { return i_ -= static_cast<std::size_t>(d), *this; }
    friend const_iterator operator+(const_iterator it, difference_type d) { return it += d; }
    friend const_iterator operator+(difference_type d, const_iterator it) { return it += d; }
    friend const_iterator operator-(const_iterator it, difference_type d) { return it -= d; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.i_ <=> b.i_; }

  private:
    const GapArray* a_ = nullptr;
    std::size_t i_ = 0;
  };

  GapArray() = default;
  // A copy holds the elements without a gap and never calls Traits: it shares the elements, not their places.
  GapArray(const GapArray& o) : v_(o.begin(), o.end()) {}
  GapArray& operator=(const GapArray& o) {
    if (this != &o) {
      std::vector<T> v(o.begin(), o.end());
      v_.swap(v);
      gap_ = gap_len_ = 0;
    }
    return *this;
  }
  GapArray(GapArray&& o) noexcept : v_(std::move(o.v_)), gap_(o.gap_), gap_len_(o.gap_len_) { o.gap_ = o.gap_len_ = 0; }
  GapArray& operator=(GapArray&& o) noexcept {
    if (this != &o) {
      v_ = std::move(o.v_);
      gap_ = std::exchange(o.gap_, 0);
      gap_len_ = std::exchange(o.gap_len_, 0);
      o.v_.clear();
    }
    return *this;
  }
  explicit GapArray(std::vector<T> v) : v_(std::move(v)) {}

  std::size_t size() const { return v_.size() - gap_len_; }
  bool empty() const { return size() == 0; }
  const T& operator[](std::size_t i) const { return v_[physical(i)]; }
  T& operator[](std::size_t i) { return v_[physical(i)]; }
  const T& front() const { return (*this)[0]; }
  const T& back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size()); }

  // Storage position of a logical index, and back.
  std::size_t physical(std::size_t i) const { return i < gap_ ? i : i + gap_len_; }
  std::size_t logical(std::size_t p) const { return p < gap_ ? p : p - gap_len_; }

  // The elements as a new plain vector.
  std::vector<T> to_vector() const { return std::vector<T>(begin(), end()); }
  // Replaces every element (nothing is told of moves: the elements are new).
  void assign(std::vector<T> v) {
    v_ = std::move(v);
    gap_ = gap_len_ = 0;
  }

  void push_back(T value) { insert(size(), std::move(value)); }
  void insert(std::size_t at, T value) {
    open(at, 1);
    v_[gap_] = std::move(value);
    ++gap_, --gap_len_;
  }
  template <class It>
  void insert(std::size_t at, It first, It last) {
    const auto m = static_cast<std::size_t>(std::distance(first, last));
    open(at, m);
    for (; first != last; ++first, ++gap_, --gap_len_) v_[gap_] = *first;
  }
  // m default elements at at.
  void insert_default(std::size_t at, std::size_t m) {
    open(at, m);
    gap_ += m;
    gap_len_ -= m;
  }
  // Removes [first, last).
  void remove(std::size_t first, std::size_t last) {
    if (first >= last) return;
    move_gap(first);
    for (std::size_t p = gap_ + gap_len_, e = p + (last - first); p < e; ++p) v_[p] = T();
    gap_len_ += last - first;
  }
  void pop_back() { remove(size() - 1, size()); }
  void clear() {
    v_.clear();
    gap_ = gap_len_ = 0;
  }

private:
  // Brings the gap to logical index at with room for m elements.
  void open(std::size_t at, std::size_t m) {
    if (gap_len_ < m) grow(m);
    move_gap(at);
  }
  // Widens the gap to at least m, in proportion to the size; the elements after it move to the new end.
  void grow(std::size_t m) {
    const std::size_t n = size(), tail = v_.size() - gap_ - gap_len_;
    const std::size_t len = m + std::max<std::size_t>(16, n / 2);
    std::vector<T> w(n + len);
    for (std::size_t p = 0; p < gap_; ++p) w[p] = std::move(v_[p]);
    const std::size_t from = gap_ + gap_len_, to = gap_ + len;
    for (std::size_t k = 0; k < tail; ++k) {
      w[to + k] = std::move(v_[from + k]);
      Traits::moved(w[to + k], to + k);
    }
    v_.swap(w);
    gap_len_ = len;
  }
  void move_gap(std::size_t i) {
    if (gap_len_ == 0) {
      gap_ = i;
      return;
    }
    for (; gap_ < i; ++gap_) place(gap_ + gap_len_, gap_);
    for (; gap_ > i; --gap_) place(gap_ - 1, gap_ - 1 + gap_len_);
  }
  void place(std::size_t from, std::size_t to) {
    v_[to] = std::move(v_[from]);
    v_[from] = T();
    Traits::moved(v_[to], to);
  }

  std::vector<T> v_;
  std::size_t gap_ = 0, gap_len_ = 0;
};

struct PlainSlots {
  template <class T>
  static void moved(T&, std::size_t) {}
};

// The iterator protocol of the list classes: read_one answers the next element and false, or a default
// element and true when the iteration is over; reset starts over.
template <class T>
class SequenceIterator : public Object {
public:
  virtual std::pair<T, bool> read_one() = 0;
  virtual void reset() = 0;
};

// The message of one report. except_for is the control that is not told (the source of a -quietly
// mutation), or null. Observers read it during the report; a model reuses the object for its next report
// when nobody kept it.
class ListModelChange final : public Object {
public:
  enum class Kind { added, removed, changed };
  ListModelChange(Kind kind, int lower, int upper, ListModelControl* except_for)
      : kind(kind), lower(lower), upper(upper), except_for(except_for) {}
  Kind kind;
  int lower, upper;
  ListModelControl* except_for;
};

// The runtime's array of values as one value: a list box's value is one, held in an Any. C++ signatures
// take and answer lists of values as std::vector<Any>; a ValueArray only travels inside an Any, built with
// ValueArray::of and read with values_of. General equality element by element.
class ValueArray : public Object {
public:
  ValueArray() = default;
  explicit ValueArray(std::vector<Any> values) : values(std::move(values)) {}
  static Any of(std::vector<Any> values);
  bool equals(const Object& other) const override;
  std::size_t hash() const override;
  String object_describe() const override;
  std::vector<Any> values;
};
// The one way to read a ValueArray held in an Any: its values. Raises the core's CastException when v
// holds no ValueArray.
const std::vector<Any>& values_of(const Any& v);

using EqualityProc = std::function<bool(const Any&, const Any&)>;
// A "less than" ordering of two values.
using ComparisonProc = std::function<bool(const Any&, const Any&)>;

class ListModel : public Object, public Observable {
public:
  // Registration; the same control is registered once. controls_used_by lists them in registration order.
  virtual void register_control(ListModelControl& control);
  virtual void unregister_control(ListModelControl& control);
  std::vector<ListModelControl*> controls_used_by() const;

  // Tell every registered control (except except_for) of a change; other observers of the model hear a
  // ListModelChange message in the same walk.
  virtual void fire_interval_added(int lower, int upper, ListModelControl* except_for = nullptr);
  virtual void fire_interval_removed(int lower, int upper, ListModelControl* except_for = nullptr);
  virtual void fire_interval_changed(int lower, int upper, ListModelControl* except_for = nullptr);

  virtual bool empty() const { return size() == 0; }
  virtual void append(const Any& value) { append_quietly(value, nullptr); }
  virtual void insert(const Any& value, int index) { insert_quietly(value, index, nullptr); }
  virtual void set(int index, const Any& value) { set_quietly(index, value, nullptr); }

  virtual Any get(int index) const = 0;
  virtual int size() const = 0;
  virtual Ref<SequenceIterator<Any>> to_iterator() const = 0;
  // The index of the first match or -1. No starting index: 0 forward, size - 1 backward. A null
  // equality_proc means general equality.
  virtual int find(const Any& value, const EqualityProc& equality_proc = {},
                   SearchDirection search_direction = SearchDirection::forward,
                   std::optional<int> starting_index = std::nullopt) const = 0;
  virtual void append_quietly(const Any& value, ListModelControl* source) = 0;
  virtual void insert_quietly(const Any& value, int index, ListModelControl* source) = 0;
  virtual void set_quietly(int index, const Any& value, ListModelControl* source) = 0;
  virtual void clear() = 0;
  virtual void remove(int index, int length = 1, bool error_if_missing = true) = 0;

  // For each value, its forward find with general equality; controls use it to look up many values at
  // once. The default asks find for each; a model may answer faster.
  virtual std::vector<int> find_each(const std::vector<Any>& values) const;

private:
  void fire(ListModelChange::Kind kind, int lower, int upper, ListModelControl* except_for);
  Ref<ListModelChange> spare_;  // the last report's message, reused when only this holds it
};

class DefaultListModel : public ListModel {
  ORVO_MADE_BY_MAKE(DefaultListModel)
  // Positional arguments become the initial values, in order.
  void init(Args& args) override;

  Any get(int index) const override;
  int size() const override { return static_cast<int>(array_.size()); }
  Ref<SequenceIterator<Any>> to_iterator() const override;
  int find(const Any& value, const EqualityProc& equality_proc = {},
           SearchDirection search_direction = SearchDirection::forward,
           std::optional<int> starting_index = std::nullopt) const override;
  std::vector<int> find_each(const std::vector<Any>& values) const override;
  void append_quietly(const Any& value, ListModelControl* source) override;
  void insert_quietly(const Any& value, int index, ListModelControl* source) override;
  void set_quietly(int index, const Any& value, ListModelControl* source) override;
  void clear() override;
  // error_if_missing: a range not wholly inside raises and removes nothing; otherwise what exists goes.
  void remove(int index, int length = 1, bool error_if_missing = true) override;

  // A new model over the values [start, end); no report, no controls.
  virtual Ref<DefaultListModel> clone_range(int start, int end) const;
  virtual void concat(const std::vector<Any>& values);
  // Removes, one report each, the values for which proc answers false.
  virtual void filter(const std::function<bool(const Any&)>& proc);
  // As filter, but proc is given each value's index from before the walk.
  virtual void filter_keys(const std::function<bool(int)>& proc);
  virtual Any pop();
  virtual void push(const Any& value);
  virtual void reverse();
  // A stable sort; a null proc orders values by default_less.
  virtual void sort(const ComparisonProc& comparison_proc = {});
  // Inserts the values before index.
  virtual void splice(const std::vector<Any>& values, int index);

  // The values, read in place (reading never moves them).
  const GapArray<Any, PlainSlots>& array() const { return array_; }

private:
  void check_index(int index, int size) const;
  GapArray<Any, PlainSlots> array_;
};

// The order of sort without a proc: numbers by value (NaN last), then strings by code units, then the
// other kinds by kind; values of one other kind keep their order.
bool default_less(const Any& a, const Any& b);

// A model whose values come from a subclass; every mutation raises.
class ReadOnlyListModel : public ListModel {
public:
  void append_quietly(const Any& value, ListModelControl* source) override;
  void insert_quietly(const Any& value, int index, ListModelControl* source) override;
  void set_quietly(int index, const Any& value, ListModelControl* source) override;
  void clear() override;
  void remove(int index, int length = 1, bool error_if_missing = true) override;
};

// ---- Items ---------------------------------------------------------------------------------------------

class SelectableItem : public Frame {
public:
  virtual Any value() const = 0;
  virtual bool selected() const { return false; }
  virtual void set_selected(bool) {}
  virtual void set_selected_quietly(bool) {}
  virtual bool selectable() const { return false; }
};

// An item belongs to at most one control: attached (control set, index its position there) or detached.
// An item's own enabled? of false deselects it through the notifying setter; a local true is dropped again,
// so an item can be disabled on its own but not enabled inside a disabled control.
class ListItem : public SelectableItem {
  ORVO_MADE_BY_MAKE(ListItem)
  // Keyword value (default null), kept as init_value; the rest goes to the frame.
  void init(Args& args) override;

  // The model's value at the item's index; null when detached. Not init_value.
  Any value() const override;
  // Tells the control when the flag really changed.
  void set_selected(bool b) override;
  ORVO_NAME(ListItem::selected, "selected?");

  const Any& init_value() const { return init_value_; }
  ListModelControl* list_model_control() const { return control_; }
  // The item's position in its control.
  int index() const;

  // The key of enabled?, looked up once per process.
  static const OptionKey& enabled_option_key();

protected:
  Any init_value_;

private:
  friend class ListModelControl;  // keeps control_ and index_ current
  friend struct ListItemSlots;    // keeps index_ on the item's storage position when it moves
  // A local enabled? is checked whenever it is set, also to the value it already had in effect.
  void on_local_option_changed(const OptionKey& key) override;
  ListModelControl* control_ = nullptr;  // back reference, cleared by the control when it drops the item
  int index_ = 0;                        // attached: the storage position in the control's rows
};

class ListValueItem : public ListItem {
  ORVO_MADE_BY_MAKE(ListValueItem)
  // One positional x; keywords label (null), value (null) and enabled? (true). The item shows label, or
  // else x as a visual; its value is value when given and not null, else x.
  void init(Args& args) override;

  // Attached: the control's flag for the item's row; detached: the item's own.
  bool selected() const override;
  ORVO_NAME(ListValueItem::selected, "selected?");
  // Ignored for true while the item's own enabled? is not true; never tells the control.
  void set_selected_quietly(bool b) override;
  bool selectable() const override { return true; }
  Graphic* label() const { return label_.get(); }
  // Replaces the shown visual.
  void set_label(const Any& label);
  // The selection highlight from the control's fills (none under a check-button list).
  virtual void adjust_visuals();
  String style_element() const override;

private:
  friend class ListModelControl;  // hands the flag over on attaching and detaching
  Ref<Graphic> label_;
  bool selected_ = false;  // the flag while detached
};

// Never selectable, never selected.
class ListSeparator : public ListItem {
  ORVO_MADE_BY_MAKE(ListSeparator)
  // Keyword value, default "-".
  void init(Args& args) override;
  virtual Ref<Graphic> create_separator_graphic();
  String style_element() const override;
};

// The drag source of list items: dragging one item of a list drags every selected item of it. The
// toolkit has no image dragee yet, so this keeps the drag graphic and the graphic it is attached to itself.
class ListItemDragee : public Object {
  ORVO_MADE_BY_MAKE(ListItemDragee)
  // Keyword drag-graphic (a Graphic or null).
  void init(Args& args) override;
  Graphic* drag_graphic() const { return drag_graphic_.get(); }
  // The graphic the dragee is installed on (a plain back reference).
  Graphic* graphic() const { return graphic_; }
  void set_graphic(Graphic* g) { graphic_ = g; }
  // Not a list item: nothing; an item without a control: itself; else the control's selected items in
  // index order (the dragged one only when it is selected).
  virtual std::vector<Ref<Visual>> get_visuals_to_drag() const;

private:
  Ref<Graphic> drag_graphic_;
  Graphic* graphic_ = nullptr;
};

}  // namespace orvo
