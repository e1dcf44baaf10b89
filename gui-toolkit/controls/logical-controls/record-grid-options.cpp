/*
 * Declares the options that grids, columns and cells have in common, checks the values given for
 * them and works out which value is in effect. A check function per structured option tests the
 * shape of a procedure by its declared types, without calling it. Reading goes through
 * column_option, which asks the virtual option_lookup_here and falls back to the declared default.
 * When an object changes its option parent, change_special_option_parent_notify announces the
 * options whose effective value that parent could decide. The header row has a smaller, separate
 * set of options that reports changes straight to its grid.
 */
#include "gui-toolkit/controls/logical-controls/record-grid-options.h"

#include "gui-toolkit/controls/logical-controls/record-grid-columns.h"
#include "gui-toolkit/controls/logical-controls/record-grid-sorts.h"
#include "gui-toolkit/controls/logical-controls/record-grid.h"
#include "gui-toolkit/controls/logical-controls/shared.h"
#include "platform/controls-helpers/OptionErrors.h"
#include "platform/graphics/FillPattern.h"

namespace orvo {

namespace {

// These two types must stay above the option declarations: objects of static storage in one source
// file are initialised from top to bottom, and the declarations read them.
const Type bool_t = Type::bool_type();
const Type any_t = Type::any_type();
using RGO = RecordGridOptions;

// Procedure signatures, with the subtyping the options allow: a parameter may be declared as the wanted
// class, one of its bases, nullable or any; a result as the wanted kind or any object class (the value
// answered is checked when the procedure is called).
bool param_fits(const Type& declared, const Type& wanted, std::initializer_list<Type> bases) {
  if (declared == wanted || declared == any_t) return true;
  // The nullable form is accepted for the wanted class alone. A nullable base class falls through
  // to the loop below, which compares against the plain base types.
  if (declared.kind() == TypeKind::nullable && wanted.kind() == TypeKind::object &&
      declared.class_info() && *declared.class_info() == *wanted.class_info())
    return true;
  for (auto& b : bases) if (declared == b) return true;
  return false;
}

bool object_result(const Type& t) {
  return t.kind() == TypeKind::object || t.kind() == TypeKind::nullable || t == any_t;
}

// Answers null for a value that is not a procedure, so the checks use it both as a test and as
// access.
const Ref<Procedure>* procedure_of(const Any& v) { return v.get_if<Ref<Procedure>>(); }

bool column_param(const Type& t) {
  return param_fits(t, Type::of_class<RecordGridColumn>(),
                    {Type::of_class<BaseRecordGridColumn>(), Type::of_class<OptionList>(), Type::of_class<Object>()});
}

bool record_param(const Type& t) { return param_fits(t, Type::of_class<Record>(), {Type::of_class<Object>()}); }

}  // namespace

const OptionKey& RGO::editable_option = declare_option<RGO>("editable?", OptionScope::local, bool_t, true);
const OptionKey& RGO::cells_take_focus_option =
    declare_option<RGO>("cells-take-focus?", OptionScope::local, bool_t, true);
const OptionKey& RGO::edit_on_focus_option = declare_option<RGO>("edit-on-focus?", OptionScope::local, bool_t, true);
const OptionKey& RGO::filter_menu_proc_option =
    declare_option<RGO>("filter-menu-proc", OptionScope::local, any_t, Any());
const OptionKey& RGO::column_movable_option = declare_option<RGO>("column-movable?", OptionScope::local, bool_t, true);
const OptionKey& RGO::column_resizable_option =
    declare_option<RGO>("column-resizable?", OptionScope::local, bool_t, true);
const OptionKey& RGO::header_spec_option =
    declare_option<RGO>("header-spec", OptionScope::local, any_t, Any(), nullptr, &RGO::check_header_spec);
const OptionKey& RGO::cell_spec_option =
    declare_option<RGO>("cell-spec", OptionScope::local, any_t, Any(), nullptr, &RGO::check_cell_spec);
// The default is fetched through a function because this line runs during static initialisation;
// the function builds the procedure on its first call, whatever the order.
const OptionKey& RGO::sort_spec_option = declare_option<RGO>("sort-spec", OptionScope::local, any_t,
                                                             RGO::default_column_sort(), nullptr, &RGO::check_sort_spec);
const OptionKey& RGO::format_spec_option =
    declare_option<RGO>("format-spec", OptionScope::local, any_t, Any(), nullptr, &RGO::check_format_spec);
const OptionKey& RGO::parse_spec_option =
    declare_option<RGO>("parse-spec", OptionScope::local, any_t, Any(), nullptr, &RGO::check_parse_spec);
const OptionKey& RGO::enclose_header_label_option =
    declare_option<RGO>("enclose-header-label?", OptionScope::local, bool_t, true);
const OptionKey& RGO::halign_option =
    declare_option<RGO>("halign", OptionScope::local, any_t, "origin", nullptr, &RGO::check_halign);
const OptionKey& RGO::valign_option =
    declare_option<RGO>("valign", OptionScope::local, any_t, "origin", nullptr, &RGO::check_valign);

// A column option missing from this list is not announced when an object changes its parent. The
// list stores the addresses the key references are bound to, so the first call has to come after
// the declarations above have run.
const std::vector<const OptionKey*>& RGO::special_options() {
  static const std::vector<const OptionKey*> keys{
      &editable_option,    &cells_take_focus_option, &edit_on_focus_option, &filter_menu_proc_option,
      &column_movable_option, &column_resizable_option, &header_spec_option, &cell_spec_option,
      &sort_spec_option,   &format_spec_option,      &parse_spec_option,    &enclose_header_label_option,
      &halign_option,      &valign_option};
  return keys;
}

bool RGO::is_special_option(const OptionKey& key) {
  // Keys are compared by address, not by name.
  for (auto* k : special_options()) if (k == &key) return true;
  return false;
}

const Any& RGO::default_column_sort() {
  static const Any proc(make<Procedure>(
      std::vector<Type>{Type::of_class<RecordGridColumn>()}, Type::of_class<RecordSort>(), [](std::vector<Any>& args) {
        auto* column = args.at(0).as<RecordGridColumn>();
        // The cast gives null for an argument of another class, which is reported as a cast error
        // before the field name is read.
        if (!column) throw_cast_error(args.at(0), Type::of_class<RecordGridColumn>());
        return Any(RecordGridInternalRecordSort::from_fields_sort_specs({FieldSortSpec{column->field_name(), true}}));
      }));
  return proc;
}

std::optional<Any> RGO::option_lookup_here(const OptionKey& key) const { return option_list().local_option(key); }

Any RGO::column_option(const OptionKey& key) const {
  // Being found is what counts, not being non-null: a sort-spec found as null is answered as null,
  // and the default sort does not step in.
  if (auto v = option_lookup_here(key)) return *v;
  return option_list().option_default(key);
}

// An option is announced only if this object has no value of its own to hide the parent's and the
// parent has one to pass on. Called for the old and then the new parent, it announces an option
// twice if both have a value for it. The flag is handed on unchanged.
void RGO::change_special_option_parent_notify(RecordGridOptions* parent, bool flag) {
  if (!parent) return;
  for (auto* key : special_options())
    if (!option_set_locally(*key) && parent->option_lookup_here(*key)) column_option_changed(*key, flag);
}

// Anything but a procedure passes, null and plain text included. A procedure must take exactly one
// column and declare an object, nullable or any result.
void RGO::check_header_spec(const Any& v) {
  auto p = procedure_of(v);
  if (!p) return;
  auto& params = (*p)->params();
  if (!(params.size() == 1 && column_param(params[0]) && object_result((*p)->result())))
    invalid_option_value("header-spec", v);
}

// Accepts null, a procedure from a column to an object, or an object type itself. A procedure of
// the wrong shape does not get a second chance as a type and ends in the error.
void RGO::check_cell_spec(const Any& v) {
  if (v.is_null()) return;
  if (auto p = procedure_of(v)) {
    auto& params = (*p)->params();
    if (params.size() == 1 && column_param(params[0]) && object_result((*p)->result())) return;
  } else if (auto t = v.get_if<Type>(); t && t->kind() == TypeKind::object) {
    return;
  }
  invalid_option_value("cell-spec", v);
}

// A procedure that does not take one column is not refused at once but goes to the same conversion
// as any other value, which then decides.
void RGO::check_sort_spec(const Any& v) {
  if (v.is_null()) return;
  if (auto p = procedure_of(v)) {
    auto& params = (*p)->params();
    if (params.size() == 1 && column_param(params[0]) && object_result((*p)->result())) return;
  }
  RecordSort::from_any(v);  // raises through the conversion
}

// A text is accepted without a look at its contents. A procedure must declare its first parameter
// as any, because the value to format can be of any type; a second parameter, if there is one,
// receives the record.
void RGO::check_format_spec(const Any& v) {
  if (v.is_null() || v.holds<String>()) return;
  if (auto p = procedure_of(v)) {
    auto& params = (*p)->params();
    bool text = (*p)->result() == Type::string_type() || (*p)->result() == any_t;
    if (text && params.size() == 1 && params[0] == any_t) return;
    if (text && params.size() == 2 && params[0] == any_t && record_param(params[1])) return;
  }
  invalid_option_value("format-spec", v);
}

// The mirror image of the format check: the first parameter has to accept text, and the result
// type is left open since parsing may yield any type. A procedure from String to an integer
// passes, one that takes an integer does not.
void RGO::check_parse_spec(const Any& v) {
  if (v.is_null()) return;
  if (auto p = procedure_of(v)) {
    auto& params = (*p)->params();
    bool text = !params.empty() && (params[0] == Type::string_type() || params[0] == any_t);
    if (text && params.size() == 1) return;
    if (text && params.size() == 2 && record_param(params[1])) return;
  }
  invalid_option_value("parse-spec", v);
}

// The computed alignment is dropped; the calculation is made only to test the value.
void RGO::check_halign(const Any& v) { calc_halign_spec(v); }
void RGO::check_valign(const Any& v) { calc_valign_spec(v); }

// ---- RecordGridRowOptions --------------------------------------------------------------------------------

const OptionKey& RecordGridRowOptions::background_option =
    declare_option<RecordGridRowOptions>("background", OptionScope::local, any_t, standard_grid_background());
const OptionKey& RecordGridRowOptions::halign_option =
    declare_option<RecordGridRowOptions>("halign", OptionScope::local, any_t, "origin");
const OptionKey& RecordGridRowOptions::valign_option =
    declare_option<RecordGridRowOptions>("valign", OptionScope::local, any_t, "origin");

// Keywords are applied and cleared first, so the base init no longer sees them. No grid has been
// set at that point, so these first values are not reported to one.
void RecordGridRowOptions::init(Args& args) {
  set_options_from_keywords(*this, args);
  OptionList::init(args);
}

// Until a grid adopts the row options through set_grid, changes are stored without notice to
// anyone.
void RecordGridRowOptions::on_local_option_changed(const OptionKey& key) {
  if (grid_) grid_->note_row_options_changed(*this, key.name());
}

// Built on first use, since the default of the background option above asks for it during static
// initialisation.
const Any& standard_grid_background() {
  static const Any fill(FillPattern::from_rgb(255, 255, 255));
  return fill;
}

// Options are set in the order given, so a name that occurs twice ends with its last value.
// Clearing the keywords keeps a following init from handling them again.
void set_options_from_keywords(OptionList& o, Args& args) {
  for (auto& k : args.keywords()) o.set_option(k.name, k.value);
  args.keywords().clear();
}

}  // namespace orvo
