#include "gui-toolkit/controls/logical-controls/record-grid.h"

#include "gui-toolkit/controls/logical-controls/shared.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

const OptionKey& RecordGrid::automatic_columns_option = declare_option<RecordGrid>(
    "automatic-columns?", OptionScope::local, Type::bool_type(), true, &RecordGrid::on_automatic_columns_changed);
const OptionKey& RecordGrid::column_selection_enabled_option =
    declare_option<RecordGrid>("column-selection-enabled?", OptionScope::local, Type::bool_type(), false,
                               &RecordGrid::on_column_selection_enabled_changed);
const OptionKey& RecordGrid::alternate_row_background_option =
    declare_option<RecordGrid>("alternate-row-background", OptionScope::nonlocal, Type::any_type(), Any());
const OptionKey& RecordGrid::grid_line_color_option =
    declare_option<RecordGrid>("grid-line-color", OptionScope::nonlocal, Type::any_type(), Any());
const OptionKey& RecordGrid::horizontal_grid_line_width_option =
    declare_option<RecordGrid>("horizontal-grid-line-width", OptionScope::nonlocal, Type::any_type(), 1);
const OptionKey& RecordGrid::vertical_grid_line_width_option =
    declare_option<RecordGrid>("vertical-grid-line-width", OptionScope::nonlocal, Type::any_type(), 1);

RecordGrid::RecordGrid() = default;

RecordGrid::~RecordGrid() {
  detach_all_columns();
  if (header_options_) header_options_->set_grid(nullptr);
}

void RecordGrid::init(Args& args) {
  Any header = args.take_or("header-options", Any());
  header_options_ = header.is_null() ? make<RecordGridRowOptions>() : header.as_ref<RecordGridRowOptions>();
  header_options_->set_grid(this);
  std::vector<Ref<BaseRecordGridColumn>> initial;
  auto& pos = args.positional();
  for (auto it = pos.begin(); it != pos.end();) {
    if (auto c = it->as<BaseRecordGridColumn>()) {
      initial.push_back(Ref<BaseRecordGridColumn>(c));
      it = pos.erase(it);
    } else {
      ++it;
    }
  }
  set_option(opt::test_parent, true);
  RecordSetDisplay::init(args);
  initialized_ = true;
  set_base_columns_impl(std::move(initial), true, true, true);
}

// ---- the record side -------------------------------------------------------------------------------------

void RecordGrid::set_record_source(Ref<RecordSet> s) {
  if (s.get() == record_source()) return;
  RecordSetDisplay::set_record_source(std::move(s));
  refresh_automatic_columns();
  react_to_state_change();
  display_command_context().request_update_commands();
}

void RecordGrid::set_filter(Ref<RecordFilter> f) {
  if (auto* u = ui()) u->note_filter_changing();
  RecordSetDisplay::set_filter(std::move(f));
}

void RecordGrid::note_record_set_event(RecordSetEvent& e) {
  RecordSetDisplay::note_record_set_event(e);
  if (!initialized_) return;
  if (dynamic_cast<RecordFieldsChanged*>(&e)) refresh_automatic_columns();
  if (auto* u = ui()) u->note_record_set_event(e);
}

void RecordGrid::note_current_record_changed(bool follow, bool queue_event) {
  if (auto* u = ui()) u->note_current_record_changed();
  RecordSetDisplay::note_current_record_changed(follow, queue_event);
}

// ---- options ---------------------------------------------------------------------------------------------

void RecordGrid::on_automatic_columns_changed(const Any& v) {
  if (!initialized_) return;
  if (v.as_bool()) refresh_automatic_columns();
  else remove_automatic_columns();
}

void RecordGrid::on_column_selection_enabled_changed(const Any&) {
  if (initialized_) display_command_context().request_update_commands();
}

void RecordGrid::on_local_option_changed(const OptionKey& key) {
  RecordSetDisplay::on_local_option_changed(key);
  if (is_special_option(key)) column_option_changed(key, false);
}

// The grid's column options reach every top-level column that does not set them itself.
void RecordGrid::column_option_changed(const OptionKey& key, bool flag) {
  for (auto& c : std::vector<Ref<BaseRecordGridColumn>>(base_columns_))
    if (!c->option_set_locally(key)) c->column_option_changed(key, flag);
}

void RecordGrid::set_header_options(Ref<RecordGridRowOptions> o) {
  if (!o || o == header_options_) return;
  header_options_->set_grid(nullptr);
  header_options_ = std::move(o);
  header_options_->set_grid(this);
  react_to_state_change();
}

void RecordGrid::note_column_changed(BaseRecordGridColumn& column, const String& option_name) {
  if (auto* u = ui()) u->note_column_changed(column, option_name);
}

void RecordGrid::note_row_options_changed(RecordGridRowOptions& options, const String& option_name) {
  if (auto* u = ui()) u->note_row_options_changed(options, option_name);
}

// ---- UI and test hooks -----------------------------------------------------------------------------------

Ref<Graphic> RecordGrid::create_default_ui_object() {
  return create_default_ui_object_for<RecordGrid, PlaceholderRecordGridUI>();
}

String RecordGrid::style_element() const { return style_element_or(*this, "RecordGrid"); }
String RecordGrid::test_type_name() const { return test_type_names::data_table; }

Any RecordGrid::get_test_property(const String& name) const {
  if (name == String("rows")) return static_cast<int>(records().size());
  if (name == String("columns")) return static_cast<int>(columns_.size());
  return RecordSetDisplay::get_test_property(name);
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(RecordGrid);

}  // namespace orvo
