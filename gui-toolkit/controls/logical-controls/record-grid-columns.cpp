// The column classes, and the grid's column collection and frozen region.
#include "gui-toolkit/controls/logical-controls/record-grid-columns.h"

#include "gui-toolkit/controls/logical-controls/record-grid-cells.h"

#include <algorithm>
#include <unordered_set>

#include "gui-toolkit/controls/logical-controls/record-grid.h"
#include "platform/controls-helpers/OptionErrors.h"
#include "platform/core/Message.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

namespace {
const char* const repeated_message = "Invalid BaseRecordGridColumn array -- columns are repeated.";
const char* const self_or_child_message = "Cannot parent to self or child.";
const char* const other_grid_message = "The column belongs to another RecordGrid; remove it from that grid first.";

// Shared by set_parent_group and set_child_columns. It never returns, so the walks that call it
// need no exit of their own for a chain that is too long.
[[noreturn]] void recursion_limit() {
  error("Reached RecordGridColumnGroup recursion limit of %s levels.",
        BaseRecordGridColumn::parent_check_recursion_limit);
}
}  // namespace

// ---- BaseRecordGridColumn --------------------------------------------------------------------------------

BaseRecordGridColumn::~BaseRecordGridColumn() = default;

// Keyword options are applied first; what is left in args then goes to OptionList::init.
void BaseRecordGridColumn::init(Args& args) {
  set_options_from_keywords(*this, args);
  OptionList::init(args);
}

// Checked entry for joining a grid. A column that its present grid still lists, directly or
// through its topmost group, is refused when g is another grid; a null g skips that check. While
// anchor_grid_setting_ is on, the call changes nothing.
void BaseRecordGridColumn::set_grid(RecordGrid* g) {
  if (g == grid_ || anchor_grid_setting_) return;
  if (g && grid_ && grid_->lists(*this)) error(other_grid_message);
  assign_grid(g);
}

// Unchecked counterpart of set_grid. A column whose group sits on a different grid leaves that
// group, since a column and its group must share one grid. A column still in a group keeps the
// group as its option parent, so the parent is recomputed just for ungrouped columns.
void BaseRecordGridColumn::assign_grid(RecordGrid* g) {
  if (g == grid_ || anchor_grid_setting_) return;
  grid_ = g;
  if (parent_group_ && parent_group_->grid() != g) internal_set_parent(nullptr);
  if (!parent_group_) update_option_parent();
}

// Walks upwards from this column, which counts as being within itself. The level bound makes the
// walk end even if the parent links formed a loop; the answer is then false.
bool BaseRecordGridColumn::is_within(const BaseRecordGridColumn& g) const {
  const BaseRecordGridColumn* c = this;
  for (int level = 0; c; ++level) {
    if (c == &g) return true;
    if (level >= parent_check_recursion_limit) return false;
    c = c->parent_group_;
  }
  return false;
}

// Walks from g to the top before anything changes. Meeting this column there means g is the column
// itself or one of its descendants, and linking them would close a loop. The count includes g, so
// a chain of parent_check_recursion_limit groups is already refused.
void BaseRecordGridColumn::set_parent_group(RecordGridColumnGroup* g) {
  if (g == parent_group_) return;
  int level = 0;
  for (const BaseRecordGridColumn* p = g; p; p = p->parent_group_) {
    if (p == this) error(self_or_child_message);
    if (++level >= parent_check_recursion_limit) recursion_limit();
  }
  internal_set_parent(g);
}

// Does the actual relinking, without the loop check of set_parent_group. The flags let a caller
// that replaces a whole child array or rebuilds the grid itself skip the matching notices. With a
// null g the column leaves its group but keeps grid_, which is how note_column_parentage_changed
// can then list it as a top-level column.
void BaseRecordGridColumn::internal_set_parent(RecordGridColumnGroup* g, bool notify_old_parent,
                                               bool notify_new_parent, bool notify_grid) {
  Ref<BaseRecordGridColumn> keep(this);  // the old group may hold the last reference
  RecordGridColumnGroup* old = parent_group_;
  // Remembered now because assign_grid below may replace grid_, and the grid being left must still
  // be told.
  RecordGrid* old_grid = grid_;
  if (old && notify_old_parent && !old->note_child_column_removed(*this))
    error("Could not remove column from column group.");
  if (g && notify_new_parent && !g->note_child_column_added(*this)) error("Could not add column to column group.");
  // Set before assign_grid runs: that method compares the grid of parent_group_ with the new one,
  // and with the old group still in place it would detach the column again.
  parent_group_ = g;
  // Top-level columns have depth 0, the children of a top-level group 1, their children 2. For a
  // group the virtual call renumbers its descendants too.
  set_column_depth(g ? g->column_depth() + 1 : 0);
  if (g && g->grid() != grid_) assign_grid(g->grid());
  update_option_parent();
  if (notify_grid) {
    // The old grid is told first; the new one is told only if it differs, so a move inside one
    // grid causes a single notice.
    if (old_grid) old_grid->note_column_parentage_changed(this);
    if (g && g->grid() && g->grid() != old_grid) g->grid()->note_column_parentage_changed(this);
  }
}

// Detaches the column without a parentage notice to the grid, for callers that rebuild the column
// array themselves afterwards.
void BaseRecordGridColumn::silently_remove_column() {
  if (parent_group_) internal_set_parent(nullptr, true, true, false);
  else assign_grid(nullptr);
}

// The option parent is the group if there is one, else the graphic of the grid's UI object, else
// null. It has to be recomputed whenever the group or the grid changes.
void BaseRecordGridColumn::update_option_parent() {
  OptionList* p = nullptr;
  if (parent_group_) p = parent_group_;
  else if (grid_ && grid_->ui_object()) p = grid_->ui_object()->ui_graphic();
  if (p == option_parent()) return;
  // Fetched before set_option_parent replaces it, so that the former parent can still be told that
  // this column has left.
  auto* old = dynamic_cast<RecordGridOptions*>(option_parent());
  set_option_parent(p);
  change_special_option_parent_notify(old, false);
  change_special_option_parent_notify(dynamic_cast<RecordGridOptions*>(p), true);
}

// Downwards it visits a node before its children, and children in array order; resync_column_array
// relies on this for the column indices. Upwards it visits this column and then its groups from
// the innermost out.
void BaseRecordGridColumn::exec_on_column_tree(const std::function<void(BaseRecordGridColumn&)>& fn, bool upwards) {
  fn(*this);
  if (upwards) {
    int level = 0;
    for (BaseRecordGridColumn* p = parent_group_; p && level < parent_check_recursion_limit; p = p->parent_group_, ++level)
      fn(*p);
  } else if (auto* g = dynamic_cast<RecordGridColumnGroup*>(this)) {
    // Iterates over a copy that holds references, so fn may change the group's child array or
    // detach a child during the walk.
    for (auto& c : std::vector<Ref<BaseRecordGridColumn>>(g->child_columns())) c->exec_on_column_tree(fn);
  }
}

// Starts at this column if it is itself a group, otherwise at its parent group, and goes outwards.
// An ungrouped plain column gets no call.
void BaseRecordGridColumn::exec_on_parent_groups(const std::function<void(RecordGridColumnGroup&)>& fn) {
  auto* g = dynamic_cast<RecordGridColumnGroup*>(this);
  if (!g) g = parent_group_;
  for (int level = 0; g && level < parent_check_recursion_limit; g = g->parent_group_, ++level) fn(*g);
}

// Answers null for a column without a group, so callers that want the top-level entry must fall
// back to the column itself, as lists and move_column do.
RecordGridColumnGroup* BaseRecordGridColumn::topmost_parent() const {
  RecordGridColumnGroup* g = parent_group_;
  for (int level = 0; g && g->parent_group_ && level < parent_check_recursion_limit; ++level) g = g->parent_group_;
  return g;
}

// Finds the innermost group holding both columns by testing this column's groups from the inside
// out. With G(a, H(b, c)), b and c share H, while a and b share G. A group counts as its own
// candidate, so H and b answer H.
RecordGridColumnGroup* BaseRecordGridColumn::get_first_shared_parent(const BaseRecordGridColumn& other) const {
  auto start = [](const BaseRecordGridColumn& c) {
    auto* g = dynamic_cast<const RecordGridColumnGroup*>(&c);
    return const_cast<RecordGridColumnGroup*>(g ? g : c.parent_group_);
  };
  int level = 0;
  for (RecordGridColumnGroup* g = start(*this); g && level < parent_check_recursion_limit; g = g->parent_group_, ++level)
    if (other.is_within(*g)) return g;
  return nullptr;
}

std::optional<Any> BaseRecordGridColumn::option_lookup_here(const OptionKey& key) const {
  if (auto v = local_option(key)) return v;
  if (!is_special_option(key)) return std::nullopt;
  if (parent_group_) {
    // The group's own lookup already goes on to its parents and finally the grid, so an empty
    // answer here is final and the grid is not asked a second time.
    if (auto v = parent_group_->option_lookup_here(key)) return v;  // the chain up to the grid
    return std::nullopt;
  }
  if (grid_) return grid_->option_lookup_here(key);
  return std::nullopt;
}

// Reached for a local change and for one inherited from a group. The grid hears of it first, then
// the change goes down to the cells or child columns that do not override the option.
void BaseRecordGridColumn::column_option_changed(const OptionKey& key, bool flag) {
  if (grid_) grid_->note_column_changed(*this, key.name());
  propagate_column_option(key, flag);
}

void BaseRecordGridColumn::on_local_option_changed(const OptionKey& key) {
  // Special options are inherited by cells and child columns, so they take the propagating path;
  // for others a notice to the grid is enough.
  if (is_special_option(key)) column_option_changed(key, false);
  else if (grid_) grid_->note_column_changed(*this, key.name());
}

// ---- RecordGridColumn ------------------------------------------------------------------------------------

const OptionKey& RecordGridColumn::width_option = declare_option<RecordGridColumn>(
    "width", OptionScope::local, Type::any_type(), Any(), nullptr, &RecordGridColumn::check_width);
const OptionKey& RecordGridColumn::background_option = declare_option<RecordGridColumn>(
    "background", OptionScope::local, Type::any_type(), standard_grid_background());

// Exactly one positional argument, the field name, is accepted. It is cleared before the base init
// so that it is not passed on as a leftover argument.
void RecordGridColumn::init(Args& args) {
  auto& pos = args.positional();
  if (pos.size() != 1) error("A RecordGridColumn needs a field name.");
  field_name_ = pos[0].as_string();
  pos.clear();
  BaseRecordGridColumn::init(args);
}

// Accepts null, the listed number types and a Distance. The type alone is tested here, not the
// size of the value.
void RecordGridColumn::check_width(const Any& v) {
  bool ok = v.is_null() || v.holds<std::int32_t>() || v.holds<std::int64_t>() || v.holds<double>() ||
            v.holds<float>() || v.holds<Distance>();
  if (!ok) invalid_option_value("width", v);
}

// The first source is recorded silently; the grid is told only when an existing source is replaced
// by another field or by null. The comparison must come before the move, which empties f.
void RecordGridColumn::set_last_automatic_source(Ref<RecordField> f) {
  bool tell = last_automatic_source_ && f != last_automatic_source_;
  last_automatic_source_ = std::move(f);
  if (tell && grid()) grid()->note_column_changed(*this, String());
}

// Looked up by name on each call rather than stored, so it follows changes in the grid's fields.
// It is null without a grid or when no field has that name.
RecordField* RecordGridColumn::field() const {
  return grid() ? grid()->records().fields().get_if_exists(field_name_) : nullptr;
}

String RecordGridColumn::object_describe() const { return String("RecordGridColumn ") + field_name_; }

void RecordGridColumn::remove_cell(RecordGridCell& c) {
  auto it = std::find(cells_.begin(), cells_.end(), &c);
  if (it != cells_.end()) cells_.erase(it);
}

// Works on a copy because a cell's reaction may add or remove cells. A cell with its own local
// value is skipped, since that value hides the inherited one.
void RecordGridColumn::propagate_column_option(const OptionKey& key, bool flag) {
  for (auto* c : std::vector<RecordGridCell*>(cells_))
    if (!c->option_set_locally(key)) c->column_option_changed(key, flag);
}

// ---- RecordGridColumnGroup -------------------------------------------------------------------------------

void RecordGridColumnGroup::init(Args& args) {
  // The first positional argument is the caption, of any type, and the rest are the children:
  // (caption, a, b) makes a group of two. An argument that is not a column raises a cast error
  // before the base init runs.
  auto& pos = args.positional();
  if (pos.empty()) error("A RecordGridColumnGroup needs a caption.");
  caption_ = pos[0];
  std::vector<Ref<BaseRecordGridColumn>> children;
  for (std::size_t i = 1; i < pos.size(); ++i) {
    auto c = pos[i].as_ref<BaseRecordGridColumn>();
    if (!c) throw_cast_error(pos[i], Type::of_class<BaseRecordGridColumn>());
    children.push_back(c);
  }
  pos.clear();
  BaseRecordGridColumn::init(args);
  // Children join last, when the group's own options are already in place.
  if (!children.empty()) set_child_columns(std::move(children));
}

void RecordGridColumnGroup::set_child_columns(std::vector<Ref<BaseRecordGridColumn>> columns) {
  if (columns == children_) return;
  // Everything is checked before anything changes.
  std::unordered_set<const BaseRecordGridColumn*> seen;
  for (auto& c : columns) {
    if (!c) throw_cast_error(Any(), Type::of_class<BaseRecordGridColumn>());
    if (c.get() == this) error("Cannot set self as the child of a column group.");
    // True if c is an ancestor of this group; adopting it would make the group its own descendant.
    if (is_within(*c)) error(self_or_child_message);
    if (!seen.insert(c.get()).second) error(repeated_message);
  }
  // Counts the groups above this one, so that a group already nested too deeply is refused while
  // nothing has changed yet.
  int depth = 0;
  for (auto* p = parent_group(); p; p = p->parent_group())
    if (++depth >= parent_check_recursion_limit) recursion_limit();
  if (grid()) grid()->note_pending_column_change();

  // The grids to tell: this group's, and those the new children come from.
  std::vector<Ref<BaseRecordGridColumn>> old = children_;
  std::vector<RecordGrid*> grids;
  auto note_grid = [&](RecordGrid* g) {
    if (g && std::find(grids.begin(), grids.end(), g) == grids.end()) grids.push_back(g);
  };
  // Collected before the relinking, because afterwards the new children no longer point to the
  // grids they came from. The helper skips null and grids already noted, so each is told once.
  note_grid(grid());
  for (auto& c : columns) note_grid(c->grid());

  for (auto& c : old)
    if (!seen.count(c.get())) {
      c->parent_group_ = nullptr;  // leaves without telling the group (its array is replaced below)
      c->set_column_depth(0);
      c->assign_grid(nullptr);
      // Needed in addition to assign_grid, which returns early for a column that had no grid and
      // would leave this group as its option parent.
      c->update_option_parent();
    }
  // The dropped children stay alive through the references in old, which last until the grids have
  // been told.
  children_.clear();
  for (auto& c : columns) {
    // A child that stays already has the right parent, depth and grid; only its position may
    // change, and that comes from the new array.
    if (c->parent_group_ == this) continue;
    // The former group must drop the child from its array. This group is not asked to add it,
    // because the whole array is assigned below, and the grids are told once at the end.
    c->internal_set_parent(this, true, false, false);
  }
  children_ = std::move(columns);
  // Must follow the assignment of children_, since each grid rebuilds its column list by walking
  // the groups. A null column means that a whole child array changed.
  for (auto* g : grids) g->note_column_parentage_changed(nullptr);
}

void RecordGridColumnGroup::set_caption(const Any& c) {
  // The type is compared as well, so replacing a caption by an equal value of another type still
  // counts as a change.
  if (c.type() == caption_.type() && c.equals(caption_)) return;
  caption_ = c;
  if (grid()) grid()->note_column_changed(*this, String());
}

// Answers false for a child already listed, which internal_set_parent turns into an error, so the
// array holds no child twice.
bool RecordGridColumnGroup::note_child_column_added(BaseRecordGridColumn& c) {
  for (auto& x : children_) if (x.get() == &c) return false;
  children_.push_back(Ref<BaseRecordGridColumn>(&c));
  return true;
}

bool RecordGridColumnGroup::note_child_column_removed(BaseRecordGridColumn& c) {
  for (auto it = children_.begin(); it != children_.end(); ++it)
    if (it->get() == &c) { children_.erase(it); return true; }
  return false;
}

// Turns a grid column index into a position in children_, or -1 outside the group's range. If the
// range is 3 to 5 and the children are a group of two and a plain column, index 4 answers 0 and
// index 5 answers 1.
int RecordGridColumnGroup::get_local_column_index(int index) const {
  if (first_column_index_ < 0 || index < first_column_index_ || index > last_column_index_) return -1;
  int at = first_column_index_;
  for (std::size_t i = 0; i < children_.size(); ++i) {
    // A plain column takes one grid index, a nested group as many as it has columns; an empty
    // group takes none and is never the answer.
    int n = 1;
    if (auto* g = dynamic_cast<RecordGridColumnGroup*>(children_[i].get())) n = g->concrete_child_count();
    if (index < at + n) return static_cast<int>(i);
    at += n;
  }
  return -1;
}

std::vector<RecordGridColumn*> RecordGridColumnGroup::concrete_descendants() const {
  std::vector<RecordGridColumn*> out;
  // The const_cast is needed because the tree walk is not const; the function passed in only
  // collects pointers. The walk order makes the result run from left to right.
  const_cast<RecordGridColumnGroup*>(this)->exec_on_column_tree([&](BaseRecordGridColumn& c) {
    if (auto* col = dynamic_cast<RecordGridColumn*>(&c)) out.push_back(col);
  });
  return out;
}

int RecordGridColumnGroup::concrete_child_count() const {
  // The range set by resync_column_array saves a walk: 3 to 5 means three columns. Without a grid
  // or a range the descendants are counted instead.
  if (grid() && first_column_index_ >= 0) return last_column_index_ - first_column_index_ + 1;
  return static_cast<int>(concrete_descendants().size());
}

void RecordGridColumnGroup::set_column_depth(int d) {
  BaseRecordGridColumn::set_column_depth(d);
  for (auto& c : children_) c->set_column_depth(d + 1);
}

void RecordGridColumnGroup::propagate_column_option(const OptionKey& key, bool flag) {
  for (auto& c : children_)
    if (!c->option_set_locally(key)) c->column_option_changed(key, flag);
}

void RecordGridColumnGroup::assign_grid(RecordGrid* g) {
  // The group moves first, so that its children find their parent on the new grid and stay in the
  // group. A copy is walked because a child that does leave removes itself from children_.
  BaseRecordGridColumn::assign_grid(g);
  for (auto& c : std::vector<Ref<BaseRecordGridColumn>>(children_)) c->assign_grid(g);
}

String RecordGridColumnGroup::object_describe() const {
  return String("RecordGridColumnGroup ") + caption_.to_display_string();
}

// ---- the grid's column collection ------------------------------------------------------------------------

template <class F>
void RecordGrid::in_bulk(F&& fn) {
  // While the flag is on, note_column_parentage_changed does nothing. The previous value is
  // restored, also after an exception, so a nested call does not end the outer one's bulk mode.
  bool saved = bulk_column_changes_;
  bulk_column_changes_ = true;
  try {
    fn();
  } catch (...) {
    bulk_column_changes_ = saved;
    throw;
  }
  bulk_column_changes_ = saved;
}

// Only top-level entries are stored, so a nested column is looked up through its topmost group.
bool RecordGrid::lists(const BaseRecordGridColumn& c) const {
  const BaseRecordGridColumn* top = c.topmost_parent();
  if (!top) top = &c;
  for (auto& b : base_columns_) if (b.get() == top) return true;
  return false;
}

void RecordGrid::set_base_columns(std::vector<Ref<BaseRecordGridColumn>> columns) {
  set_base_columns_impl(std::move(columns), true, false);
}

void RecordGrid::set_columns(const std::vector<Ref<RecordGridColumn>>& columns) {
  set_base_columns_impl({columns.begin(), columns.end()}, true, false);
}

// Common path for replacing the top-level array. validate refuses repeated columns, refresh lets
// the rebuild update automatic columns, and force runs it even for an equal array. The checks come
// before the first change, so a refused array leaves the grid as it was.
void RecordGrid::set_base_columns_impl(std::vector<Ref<BaseRecordGridColumn>> columns, bool validate, bool refresh,
                                       bool force) {
  if (!force && columns == base_columns_) return;
  // Holds the columns and groups of the new trees at every level, so an old top-level column that
  // now sits inside a new group is not mistaken for a removed one.
  std::unordered_set<const BaseRecordGridColumn*> all;
  for (auto& top : columns) {
    if (!top) throw_cast_error(Any(), Type::of_class<BaseRecordGridColumn>());
    top->exec_on_column_tree([&](BaseRecordGridColumn& c) {
      if (!all.insert(&c).second && validate) error(repeated_message);
    });
    // A column another grid still lists cannot join this one.
    if (top->grid() && top->grid() != this && top->grid()->lists(*top)) error(other_grid_message);
  }
  column_change_pending_ = true;
  // Selected columns would name columns of the old array.
  if (initialized_ && column_selection_enabled()) select_nothing();
  // The frozen region is saved and lifted while the columns change; resync_column_array puts it
  // back once the new indices exist.
  previous_frozen_row_count_ = frozen_row_count_;
  previous_frozen_col_count_ = frozen_column_count_;
  previous_frozen_row_start_ = frozen_row_start_;
  previous_frozen_col_start_ = frozen_column_start_;
  unset_frozen_region();
  // The new entries join and are then pinned to this grid. Without the pin, taking out an old
  // group would also clear the grid of a child that has just been promoted to top level, as
  // assign_grid on a group reaches its children.
  in_bulk([&] {
    for (auto& top : columns) {
      top->assign_grid(this);
      top->set_anchor_grid_setting(true);
    }
    for (auto& old : base_columns_)
      if (!all.count(old.get())) old->silently_remove_column();
    for (auto& top : columns) {
      // With the pin released, an entry still held by a group outside the new trees leaves that
      // group and becomes truly top-level.
      top->set_anchor_grid_setting(false);
      if (top->parent_group() && !all.count(top->parent_group())) top->internal_set_parent(nullptr, true, true, false);
    }
  });
  // Assigned only now, as the loop over removed columns above still reads the old array.
  base_columns_ = std::move(columns);
  resync_column_array(refresh);
}

// Rebuilds what is derived from base_columns_: the flat column list, the groups' index ranges and
// the greatest depth. It then tells the UI and restores the frozen region, which needs the new
// ranges.
void RecordGrid::resync_column_array(bool refresh_automatic) {
  ++resyncs_;
  column_change_pending_ = false;
  std::vector<Ref<RecordGridColumn>> flat;
  int max_depth = 0;
  // Ranges are cleared in a separate pass so that no old index survives; a group without columns
  // keeps -1.
  for (auto& top : base_columns_)
    top->exec_on_column_tree([&](BaseRecordGridColumn& c) {
      if (auto* g = dynamic_cast<RecordGridColumnGroup*>(&c)) g->first_column_index_ = g->last_column_index_ = -1;
    });
  // Numbers the columns from left to right. For A, G(B, H(C, D)) the indices are A 0, B 1, C 2, D
  // 3, which gives G the range 1 to 3 and H 2 to 3.
  for (auto& top : base_columns_)
    top->exec_on_column_tree([&](BaseRecordGridColumn& c) {
      auto* col = dynamic_cast<RecordGridColumn*>(&c);
      if (!col) return;
      int index = static_cast<int>(flat.size());
      max_depth = std::max(max_depth, col->column_depth());
      flat.push_back(Ref<RecordGridColumn>(col));
      // Every enclosing group's range takes this column in.
      col->exec_on_parent_groups([&](RecordGridColumnGroup& g) {
        if (g.first_column_index_ < 0) g.first_column_index_ = index;
        g.last_column_index_ = index;
      });
    });
  columns_ = std::move(flat);
  max_column_depth_ = max_depth;
  // Taken after this run's own increment, so a different count later means that refreshing the
  // automatic columns caused another rebuild.
  std::size_t before = resyncs_;
  if (refresh_automatic) refresh_automatic_columns();
  if (resyncs_ != before) return;  // a nested rebuild has run and told everyone
  note_columns_rebuilt();
  if (auto* u = ui()) u->note_columns_collection_changed();
  bool saved = previous_frozen_row_count_ >= 0 && previous_frozen_col_count_ >= 0 &&
               previous_frozen_row_start_ >= 0 && previous_frozen_col_start_ >= 0;
  int rc = previous_frozen_row_count_, cc = previous_frozen_col_count_;
  int rs = previous_frozen_row_start_, cs = previous_frozen_col_start_;
  // The saved region is used once. Resetting it makes a later rebuild that saved nothing go by the
  // current counts instead.
  previous_frozen_row_count_ = previous_frozen_col_count_ = previous_frozen_row_start_ = previous_frozen_col_start_ = -1;
  if (saved) set_frozen_region(rc, cc, rs, cs);
  else set_frozen_region(frozen_row_count_, frozen_column_count_);
}

// Matches the automatic columns to the source's fields: those whose field is gone are dropped, and
// fields without a column get one. Does nothing while the option is off.
void RecordGrid::refresh_automatic_columns() {
  if (!get_bool(automatic_columns_option)) return;
  RecordSet* source = record_source();
  std::vector<Ref<RecordGridColumn>> dropped, fresh;
  std::unordered_set<String> kept_names;
  for (auto& c : columns_) {
    // Columns not marked automatic are never dropped here. Without a record source all automatic
    // ones go.
    bool drop = c->automatic() && (!source || source->fields().find(c->field_name()) < 0);
    if (drop) { dropped.push_back(c); continue; }
    // Includes columns that are not automatic, so a field shown by one of those gets no second
    // column.
    kept_names.insert(c->field_name());
    if (c->automatic()) c->set_last_automatic_source(Ref<RecordField>(source->fields().get_if_exists(c->field_name())));
  }
  if (source) {
    for (auto& f : source->fields()) {
      if (kept_names.count(f->name())) continue;
      auto col = make<RecordGridColumn>(f->name());
      Type t = f->domain().value_type();
      // A bool column gets 0.5 in any case. A numeric one gets 1.0 only if the grid has no local
      // halign, because a value set on the column would hide the grid's.
      if (t == Type::bool_type()) col->set_option(RecordGridOptions::halign_option, 0.5);
      else if (t.is_numeric() && !has_local_option(RecordGridOptions::halign_option))
        col->set_option(RecordGridOptions::halign_option, 1.0);
      col->set_automatic(true);
      col->set_last_automatic_source(f);
      fresh.push_back(col);
      kept_names.insert(f->name());
    }
  }
  // Returning without a change leaves resyncs_ alone, so the rebuild that called this goes on to
  // notify the UI itself.
  if (dropped.empty() && fresh.empty()) return;
  std::vector<Ref<BaseRecordGridColumn>> copy = base_columns_;
  in_bulk([&] {
    for (auto& d : dropped) {
      d->silently_remove_column();
      copy.erase(std::remove(copy.begin(), copy.end(), Ref<BaseRecordGridColumn>(d)), copy.end());
    }
  });
  // New columns go to the end in field order. The refresh argument below is false so that the
  // nested rebuild does not come back here.
  copy.insert(copy.end(), fresh.begin(), fresh.end());
  set_base_columns_impl(std::move(copy), false, false);
}

// Drops the columns marked automatic and keeps the others in their order. They are collected
// first, and the array is edited as a copy, so base_columns_ still shows the old state to
// set_base_columns_impl.
void RecordGrid::remove_automatic_columns() {
  std::vector<Ref<RecordGridColumn>> automatic;
  for (auto& c : columns_) if (c->automatic()) automatic.push_back(c);
  if (automatic.empty()) return;
  std::vector<Ref<BaseRecordGridColumn>> copy = base_columns_;
  in_bulk([&] {
    for (auto& a : automatic) {
      a->silently_remove_column();
      copy.erase(std::remove(copy.begin(), copy.end(), Ref<BaseRecordGridColumn>(a)), copy.end());
    }
  });
  set_base_columns_impl(std::move(copy), false, false);
}

// Moves a column in front of the one at index to, where to equal to the column count means the
// end. The column stays within its own group, or at top level if it has none; indices out of range
// are ignored.
void RecordGrid::move_column(int from, int to) {
  int n = static_cast<int>(columns_.size());
  if (from < 0 || from >= n || to < 0 || to > n) return;
  Ref<RecordGridColumn> column = columns_[static_cast<std::size_t>(from)];
  auto move_within = [](std::vector<Ref<BaseRecordGridColumn>>& v, const BaseRecordGridColumn* item, int target) {
    auto it = std::find(v.begin(), v.end(), Ref<BaseRecordGridColumn>(const_cast<BaseRecordGridColumn*>(item)));
    if (it == v.end()) return false;
    int old = static_cast<int>(it - v.begin());
    Ref<BaseRecordGridColumn> keep = *it;
    v.erase(it);
    // The target was counted with the item still in place, so it shifts when the item stood before
    // it. Moving a to 2 in [a, b, c] erases a, lowers the target to 1 and gives [b, a, c].
    if (old < target) --target;
    v.insert(v.begin() + target, keep);
    return true;
  };
  if (RecordGridColumnGroup* g = column->parent_group()) {
    std::vector<Ref<BaseRecordGridColumn>> copy = g->child_columns();
    int target = g->get_local_column_index(to);
    if (target < 0) {
      // The index just past the group's last column means its end; any other index outside the
      // group leaves everything as it is.
      if (to != g->last_column_index() + 1) return;
      target = static_cast<int>(copy.size());
    }
    if (!move_within(copy, column.get(), target)) return;
    g->set_child_columns(std::move(copy));
    return;
  }
  std::vector<Ref<BaseRecordGridColumn>> copy = base_columns_;
  int target;
  if (to == n) {
    target = static_cast<int>(copy.size());
  } else {
    // An index inside a group stands for the whole group. For A, G(B, C), D, moving D from 3 to 2
    // hits C, whose topmost group G is at position 1, so the result is A, D, G.
    BaseRecordGridColumn* at = columns_[static_cast<std::size_t>(to)].get();
    BaseRecordGridColumn* top = at->topmost_parent();
    if (!top) top = at;
    auto it = std::find(copy.begin(), copy.end(), Ref<BaseRecordGridColumn>(top));
    if (it == copy.end()) return;
    target = static_cast<int>(it - copy.begin());
  }
  if (!move_within(copy, column.get(), target)) return;
  set_base_columns(std::move(copy));
}

// Brings base_columns_ in line with a changed parent link and rebuilds. In bulk mode it is
// skipped, because the code that started the bulk change rebuilds afterwards.
void RecordGrid::note_column_parentage_changed(BaseRecordGridColumn* column) {
  if (bulk_column_changes_) return;
  if (!column) {
    // A group's children changed: entries that now sit in a group are no longer top-level.
    base_columns_.erase(std::remove_if(base_columns_.begin(), base_columns_.end(),
                                       [](const Ref<BaseRecordGridColumn>& c) { return c->parent_group() != nullptr; }),
                        base_columns_.end());
  } else {
    // A listed column that has joined a group is taken off the top level; an unlisted one that is
    // on this grid without a group is added at the end.
    auto it = std::find(base_columns_.begin(), base_columns_.end(), Ref<BaseRecordGridColumn>(column));
    if (it != base_columns_.end()) {
      if (column->parent_group()) base_columns_.erase(it);
    } else if (column->grid() == this && !column->parent_group()) {
      base_columns_.push_back(Ref<BaseRecordGridColumn>(column));
    }
  }
  if (frozen()) {
    // With a frozen region the full path is needed, as it saves and restores that region around
    // the rebuild. The array passed equals the current one, so force is required to get past the
    // equality check.
    set_base_columns_impl(base_columns_, false, false, true);
  } else {
    resync_column_array(false);
  }
}

// Negative counts become 0 and negative starts keep the present start. The column count may grow
// so that the frozen edge does not cut through a group.
void RecordGrid::set_frozen_region(int row_count, int column_count, int row_start, int column_start) {
  row_count = std::max(row_count, 0);
  column_count = std::max(column_count, 0);
  if (row_start < 0) row_start = frozen_row_start_;
  if (column_start < 0) column_start = frozen_column_start_;
  if (column_count > 0 || column_start > 0) {
    // With start 0 and count 2 the last frozen column is 1; if its group covers 1 to 3, the count
    // becomes 4. Enclosing groups are tested next against the widened edge and can push it
    // further. An edge beyond the existing columns is left as given.
    int last = column_start + column_count - 1;
    if (last >= 0 && last < static_cast<int>(columns_.size())) {
      RecordGridColumnGroup* g = columns_[static_cast<std::size_t>(last)]->parent_group();
      for (int level = 0; g && level < max_column_depth_limit_; g = g->parent_group(), ++level)
        if (g->last_column_index() > column_start + column_count - 1)
          column_count = g->last_column_index() - column_start + 1;
    }
  }
  // Compared after the widening, so asking again for a region that grows to the present one does
  // not notify the UI.
  if (row_count == frozen_row_count_ && column_count == frozen_column_count_ && row_start == frozen_row_start_ &&
      column_start == frozen_column_start_)
    return;
  frozen_row_count_ = row_count;
  frozen_column_count_ = column_count;
  frozen_row_start_ = row_start;
  frozen_column_start_ = column_start;
  if (auto* u = ui()) u->note_frozen_count_changed();
}

void RecordGrid::detach_all_columns() {
  in_bulk([&] {
    // Clears grid_ directly instead of through assign_grid, so the groups stay intact and nothing
    // is announced.
    for (auto& c : base_columns_) c->exec_on_column_tree([](BaseRecordGridColumn& x) { x.grid_ = nullptr; });
    // Only the top-level entries take their options from the grid's UI; nested columns keep their
    // group as option parent.
    for (auto& c : base_columns_) c->set_option_parent(nullptr);
  });
  base_columns_.clear();
  columns_.clear();
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(RecordGridColumn);
ORVO_CLASS(RecordGridColumnGroup);

}  // namespace orvo
