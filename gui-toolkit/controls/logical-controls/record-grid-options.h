// The options a record grid shares with its columns and cells, and the options of its header row.
//
// RecordGridOptions is mixed into the grid, its columns and its cells. Its fourteen column options are
// local options, but a column or cell that does not set one itself inherits it: the column's value comes
// from its group chain and then from the grid (option_lookup_here). Read them with column_option, which
// answers the inherited value, else the declared default. A change of a column option reaches the objects
// below that do not set it themselves (column_option_changed).
//
// RecordGridRowOptions carries the header row's options and tells the grid of each change.
#pragma once

#include <vector>

#include "platform/gui-base/GuiBase.h"

namespace orvo {

class RecordGrid;

class RecordGridOptions {
public:
  virtual ~RecordGridOptions() = default;

  static const OptionKey& editable_option;              // "editable?", bool, true
  static const OptionKey& cells_take_focus_option;      // "cells-take-focus?", bool, true
  static const OptionKey& edit_on_focus_option;         // "edit-on-focus?", bool, true
  static const OptionKey& filter_menu_proc_option;      // "filter-menu-proc", any, null
  static const OptionKey& column_movable_option;        // "column-movable?", bool, true
  static const OptionKey& column_resizable_option;      // "column-resizable?", bool, true
  static const OptionKey& header_spec_option;           // "header-spec", any, null
  static const OptionKey& cell_spec_option;             // "cell-spec", any, null
  static const OptionKey& sort_spec_option;             // "sort-spec", any, the default column sort
  static const OptionKey& format_spec_option;           // "format-spec", any, null
  static const OptionKey& parse_spec_option;            // "parse-spec", any, null
  static const OptionKey& enclose_header_label_option;  // "enclose-header-label?", bool, true
  static const OptionKey& halign_option;                // "halign", any, "origin"
  static const OptionKey& valign_option;                // "valign", any, "origin"

  // `special-options`: the fourteen keys above.
  static const std::vector<const OptionKey*>& special_options();
  static bool is_special_option(const OptionKey& key);
  // `default-column-sort`: the procedure (RecordGridColumn) -> RecordSort installed as the default of
  // `sort-spec`: the ascending sort by the column's field.
  static const Any& default_column_sort();

  // The option list this mixin is part of.
  virtual OptionList& option_list() = 0;
  const OptionList& option_list() const { return const_cast<RecordGridOptions*>(this)->option_list(); }

  // This object's value of a column option: its own local value; the base looks no further.
  virtual std::optional<Any> option_lookup_here(const OptionKey& key) const;
  // The effective value of a column option: option_lookup_here, else the declared default.
  Any column_option(const OptionKey& key) const;
  bool column_option_bool(const OptionKey& key) const { return column_option(key).as_bool(); }

  // Called for the parent left and the parent joined when this object's option parent changes: every
  // column option this object inherits and does not set is announced again (column_option_changed).
  void change_special_option_parent_notify(RecordGridOptions* parent, bool flag);
  // Whether this object holds its own value of the option.
  bool option_set_locally(const OptionKey& key) const { return option_list().has_local_option(key); }
  // The effective value of a column option may have changed here: tell whoever listens and pass it on to
  // the objects below that do not set it. The base does nothing.
  virtual void column_option_changed(const OptionKey& key, bool flag) {}

  // The validators of the options that take procedures.
  void check_header_spec(const Any& v);
  void check_cell_spec(const Any& v);
  void check_sort_spec(const Any& v);
  void check_format_spec(const Any& v);
  void check_parse_spec(const Any& v);
  void check_halign(const Any& v);
  void check_valign(const Any& v);
};

class RecordGridRowOptions : public OptionList {
  ORVO_MADE_BY_MAKE(RecordGridRowOptions)
  static const OptionKey& background_option;  // "background", any, the standard fill
  static const OptionKey& halign_option;      // "halign", any, "origin"
  static const OptionKey& valign_option;      // "valign", any, "origin"

  // Keywords set options by name.
  void init(Args& args) override;
  RecordGrid* grid() const { return grid_; }
  // Set by the grid that adopts the row options.
  void set_grid(RecordGrid* g) { grid_ = g; }
  void on_local_option_changed(const OptionKey& key) override;

private:
  RecordGrid* grid_ = nullptr;
};

// The standard fill the column and header backgrounds default to.
const Any& standard_grid_background();

// Sets each keyword of args as an option of o, by name, and clears the keywords.
void set_options_from_keywords(OptionList& o, Args& args);

}  // namespace orvo
