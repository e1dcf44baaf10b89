// The columns of a record grid: concrete columns bound to a record field, and column groups that share a
// caption above their columns. The tree of columns and groups belongs to the grid (record-grid.h).
//
// A column inherits the column options it does not set from its group chain and then from the grid
// (RecordGridOptions). Its option parent (where nonlocal options come from) is its group, else the grid's
// UI object, else none.
//
// A column belongs to at most one grid and one group. Making a group a child of itself or of one of its
// descendants is refused, whichever way it is tried, and a refused change changes nothing.
#pragma once

#include <functional>
#include <unordered_set>

#include "gui-toolkit/controls/logical-controls/record-grid-options.h"
#include "gui-toolkit/controls/logical-controls/record-grid-sorts.h"
#include "platform/data-access/RecordField.h"

namespace orvo {

class RecordGrid;
class RecordGridColumnGroup;
class RecordGridCell;

class BaseRecordGridColumn : public OptionList, public RecordGridOptions {
  ORVO_MADE_BY_MAKE(BaseRecordGridColumn)
  // `parent-check-recursion-limit`: the most levels of groups walked upwards.
  static constexpr int parent_check_recursion_limit = 256;

  ~BaseRecordGridColumn() override;
  // Keywords set options by name.
  void init(Args& args) override;
  OptionList& option_list() override { return *this; }

  int column_depth() const { return column_depth_; }
  virtual void set_column_depth(int d) { column_depth_ = d; }

  RecordGrid* grid() const { return grid_; }
  // Ignored when unchanged or while the grid anchors the column. A column that another grid still lists
  // is refused ("The column belongs to another RecordGrid; remove it from that grid first."), nothing
  // changed. A column whose group is in another grid leaves the group; a top-level column takes the new
  // grid's UI object as option parent. A group passes the grid on to its children.
  virtual void set_grid(RecordGrid* g);

  RecordGridColumnGroup* parent_group() const { return parent_group_; }
  // Refuses a group that is the column or one of its descendants ("Cannot parent to self or child.") and
  // a chain deeper than the limit; then moves the column with every notification.
  void set_parent_group(RecordGridColumnGroup* g);
  // Moves the column to group g (or out of its group) with the notifications asked for.
  void internal_set_parent(RecordGridColumnGroup* g, bool notify_old_parent = true, bool notify_new_parent = true,
                           bool notify_grid = true);
  // Leaves the group (telling no grid), or for a top-level column the grid.
  void silently_remove_column();

  // Calls fn on the column and then on its descendants, depth first (upwards: on its ancestor groups).
  void exec_on_column_tree(const std::function<void(BaseRecordGridColumn&)>& fn, bool upwards = false);
  // Calls fn on each enclosing group from the nearest outwards (a group starts with itself).
  void exec_on_parent_groups(const std::function<void(RecordGridColumnGroup&)>& fn);
  RecordGridColumnGroup* topmost_parent() const;
  // The nearest group enclosing both (a group encloses itself), or null.
  RecordGridColumnGroup* get_first_shared_parent(const BaseRecordGridColumn& other) const;
  // Whether g is this column or encloses it.
  bool is_within(const BaseRecordGridColumn& g) const;

  // The option parent: the group, else the grid's UI object, else none; re-announces inherited options.
  void update_option_parent();

  // Column options: the own value, else the group chain's, else the grid's.
  std::optional<Any> option_lookup_here(const OptionKey& key) const override;
  void column_option_changed(const OptionKey& key, bool flag) override;
  void on_local_option_changed(const OptionKey& key) override;

  // Set by the grid while it anchors top-level columns; grid assignments are ignored meanwhile.
  bool anchor_grid_setting() const { return anchor_grid_setting_; }
  void set_anchor_grid_setting(bool v) { anchor_grid_setting_ = v; }

protected:
  // Passes a column option change on to what lies below (children, cells).
  virtual void propagate_column_option(const OptionKey& key, bool flag) {}
  // Stores the grid without checks (the grid's own rewiring and a group passing its grid on).
  virtual void assign_grid(RecordGrid* g);

private:
  friend class RecordGrid;
  friend class RecordGridColumnGroup;
  RecordGrid* grid_ = nullptr;                    // the grid clears it when it goes
  RecordGridColumnGroup* parent_group_ = nullptr;  // the group holds its children
  int column_depth_ = 0;
  bool anchor_grid_setting_ = false;
};

class RecordGridColumn : public BaseRecordGridColumn {
  ORVO_MADE_BY_MAKE(RecordGridColumn)
  static const OptionKey& width_option;       // "width", any, null
  static const OptionKey& background_option;  // "background", any, the standard fill

  // make<RecordGridColumn>(field-name, options...).
  void init(Args& args) override;

  const String& field_name() const { return field_name_; }
  void set_field_name(String n) { field_name_ = std::move(n); }
  bool automatic() const { return automatic_; }
  void set_automatic(bool v) { automatic_ = v; }
  RecordField* last_automatic_source() const { return last_automatic_source_.get(); }
  // A different field where one was set before tells the grid (note_column_changed with "").
  void set_last_automatic_source(Ref<RecordField> f);
  // The field named field-name in the grid's displayed records; null without grid or field.
  RecordField* field() const;

  void check_width(const Any& v);
  String object_describe() const override;

  // The cells that show this column (a cell joins and leaves as it is bound); they hear every column
  // option change that they do not override.
  void add_cell(RecordGridCell& c) { cells_.push_back(&c); }
  void remove_cell(RecordGridCell& c);
  const std::vector<RecordGridCell*>& cells() const { return cells_; }

protected:
  void propagate_column_option(const OptionKey& key, bool flag) override;

private:
  std::vector<RecordGridCell*> cells_;  // each cell holds its column and leaves it when it goes
  String field_name_;
  Ref<RecordField> last_automatic_source_;
  bool automatic_ = false;
};

class RecordGridColumnGroup : public BaseRecordGridColumn {
  ORVO_MADE_BY_MAKE(RecordGridColumnGroup)
  // make<RecordGridColumnGroup>(caption, columns and options...): the columns become the children.
  void init(Args& args) override;

  const std::vector<Ref<BaseRecordGridColumn>>& child_columns() const { return children_; }
  // Replaces the children. Every new child is checked first: null, the group itself ("Cannot set self
  // as the child of a column group."), an enclosing group ("Cannot parent to self or child.") or a child
  // given twice ("Invalid BaseRecordGridColumn array -- columns are repeated.") raise and change nothing.
  // Old children not kept leave the group and their grid; new ones join; the grids concerned are told
  // once (note_column_parentage_changed with null).
  void set_child_columns(std::vector<Ref<BaseRecordGridColumn>> columns);

  const Any& caption() const { return caption_; }
  void set_caption(const Any& c);

  bool note_child_column_added(BaseRecordGridColumn& c);
  bool note_child_column_removed(BaseRecordGridColumn& c);
  // The position in child-columns of the child that is or holds the grid column at index; -1 when the
  // index is not inside the group.
  int get_local_column_index(int index) const;
  int concrete_child_count() const;
  bool has_concrete_child_column() const { return concrete_child_count() > 0; }
  // The concrete columns below, in order.
  std::vector<RecordGridColumn*> concrete_descendants() const;

  int first_column_index() const { return first_column_index_; }
  int last_column_index() const { return last_column_index_; }

  void set_column_depth(int d) override;
  String object_describe() const override;

protected:
  void propagate_column_option(const OptionKey& key, bool flag) override;
  void assign_grid(RecordGrid* g) override;

private:
  friend class RecordGrid;
  Any caption_;
  std::vector<Ref<BaseRecordGridColumn>> children_;
  int first_column_index_ = -1;
  int last_column_index_ = -1;
};

}  // namespace orvo
