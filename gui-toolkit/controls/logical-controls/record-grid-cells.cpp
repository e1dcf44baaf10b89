/*
 * Connects one grid cell to a column and a record index, and derives everything else from these
 * two: the grid, record, field and value are looked up afresh on each call. Reading takes the
 * field value and formats it by the column's spec or the field's domain. Writing parses text the
 * same way, stores it in the record and refreshes the cell. Expected data errors on the write path
 * come back as values instead of exceptions. Options of the column reach the cell through lookup
 * and change notices.
 */
#include "gui-toolkit/controls/logical-controls/record-grid-cells.h"

#include <algorithm>

#include "gui-toolkit/controls/logical-controls/record-grid.h"
#include "gui-toolkit/controls/logical-controls/shared.h"
#include "platform/controls-helpers/OptionErrors.h"
#include "platform/core/Message.h"

namespace orvo {

// Both options exist here only to be refused: their checks raise for every value.
const OptionKey& RecordGridCell::mnemonic_option = declare_option<RecordGridCell>(
    "mnemonic", OptionScope::local, Type::char_type(), char16_t(0), nullptr, &RecordGridCell::refuse_mnemonic);
const OptionKey& RecordGridCell::tab_index_option = declare_option<RecordGridCell>(
    "tab-index", OptionScope::local, Type::any_type(), Any(), nullptr, &RecordGridCell::refuse_tab_index);

void RecordGridCell::refuse_mnemonic(const Any&) { error("RecordGridCells may not have mnemonics."); }
void RecordGridCell::refuse_tab_index(const Any&) {
  error("Cannot set tab-index on a RecordGridCell. The tab-order is determined by RecordGridUI.");
}

// Besides ASCII white space this strips the no-break space, the ideographic space and the
// typographic spaces U+2000 to U+200A, at the ends only. Text that is all blanks becomes empty;
// text with nothing to strip is returned as it is.
String trim_cell_text(const String& text) {
  auto v = text.view();
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' ||
                                       c == u'\v' || c == 0x00A0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200A); };
  std::size_t b = 0, e = v.size();
  while (b < e && blank(v[b])) ++b;
  while (e > b && blank(v[e - 1])) --e;
  if (b == 0 && e == v.size()) return text;
  return String(v.substr(b, e - b));
}

// Joining a column registers the cell with it, so a cell destroyed while bound has to be taken out
// again.
RecordGridCell::~RecordGridCell() {
  if (column_) column_->remove_cell(*this);
}

void RecordGridCell::init(Args& args) {
  BaseFrame::init(args);
  // Focus follows the column option rather than the frame's own default;
  // on_cells_take_focus_changed repeats this when the option changes.
  set_option(opt::takes_focus, column_option(cells_take_focus_option));
}

// ---- binding

void RecordGridCell::set_column(RecordGridColumn* c) {
  if (c == column_.get()) return;
  // Keeps the former column alive until it has removed the cell and the notice about leaving it
  // has been sent.
  Ref<RecordGridColumn> old = column_;
  column_ = Ref<RecordGridColumn>(c);
  if (old) old->remove_cell(*this);
  if (c) c->add_cell(*this);
  // Inherited column options may differ under the new column: announce them again, for the column left
  // and the column joined.
  change_special_option_parent_notify(old.get(), false);
  change_special_option_parent_notify(c, true);
}

RecordGrid* RecordGridCell::grid() const { return column_ ? column_->grid() : nullptr; }
RecordField* RecordGridCell::field() const { return column_ ? column_->field() : nullptr; }

Record* RecordGridCell::record() const {
  RecordGrid* g = grid();
  // The index may be -1 for an unbound cell, or lie past the end after records were removed; both
  // give null instead of a failing lookup.
  if (!g || record_index_ < 0 || static_cast<std::size_t>(record_index_) >= g->records().size()) return nullptr;
  return &g->records().get(record_index_);
}

namespace {
int column_index_in(const RecordGrid& g, const RecordGridColumn* c) {
  auto& cols = g.columns();
  auto it = std::find_if(cols.begin(), cols.end(), [&](auto& x) { return x.get() == c; });
  return it == cols.end() ? -1 : static_cast<int>(it - cols.begin());
}
}  // namespace

std::pair<int, int> RecordGridCell::get_indices() const {
  RecordGrid* g = grid();
  // The record index is returned as stored, without a range check; the column part is -1 when
  // there is no grid or the grid does not list the column.
  return {record_index_, g && column_ ? column_index_in(*g, column_.get()) : -1};
}

// ---- state

bool RecordGridCell::current() const {
  RecordGrid* g = grid();
  // The test for -1 keeps an unbound cell from matching a grid whose current index is also -1.
  return g && record_index_ != -1 && record_index_ == g->current_index();
}

bool RecordGridCell::selected() const {
  RecordGrid* g = grid();
  if (!g || !column_) return false;
  auto* s = g->selection();
  // A selected record or column covers the cell without its column position; only regions need the
  // search for the column index.
  if (s->contains_record(record_index_) || s->contains_column(*column_)) return true;
  return s->regions_contain_cell(record_index_, column_index_in(*g, column_.get()));
}

bool RecordGridCell::has_grid_focus() const {
  RecordGrid* g = grid();
  auto* u = g ? g->ui() : nullptr;
  return u && u->grid_focus() == this;
}

bool RecordGridCell::can_update() const {
  Record* r = record();
  RecordField* f = field();
  if (!r || !f) return false;
  RecordSet* set = r->record_set();
  return set && set->may_be_modified() && f->may_be_modified() && column_option_bool(editable_option);
}

// ---- data

void RecordGridCell::ensure_cell_connected() const {
  if (!record() || !field()) error("Cannot perform operation on unbound RecordGridCell.");
}

RecordGridCell::Data RecordGridCell::get_data() const {
  Record* r = record();
  RecordField* f = field();
  // The flag separates an unbound cell from a bound one whose value is null.
  if (!r || !f) return {};
  return {r->get(f->name()), true};
}

String RecordGridCell::format(const Any& value) const {
  RecordField* f = field();
  if (!f || value.is_null()) return String();
  return f->domain().format(value);
}

namespace {
const Ref<Procedure>* procedure_of(const Any& v) { return v.get_if<Ref<Procedure>>(); }
}  // namespace

RecordGridCell::Text RecordGridCell::get_formatted_data() const {
  Data d = get_data();
  if (!d.valid) return {String(), false};
  Any spec = column_option(format_spec_option);
  // Without a spec the domain formats the value, and null gives empty text. With a spec, a null
  // value is passed on to the procedure or message as it is.
  if (spec.is_null()) return {format(d.value), true};
  if (auto* p = procedure_of(spec)) {
    // The parameter count decides the call: one parameter gets the value, two get the value and
    // the record. A procedure with any other count falls through to the error at the end.
    if ((*p)->params().size() == 1) return {(*p)->call({d.value}).as_string(), true};
    if ((*p)->params().size() == 2) {
      Record* r = record();
      return {(*p)->call({d.value, Any(Ref<Record>(r))}).as_string(), true};
    }
  }
  if (auto* s = spec.get_if<String>()) return {format_message(*s, {d.value}), true};
  invalid_option_value("format-spec", spec);
}

// A procedure receives the raw text, untrimmed, and its result is used as it is; only the default
// path trims and consults the domain. Unlike format-spec, a string is not accepted here.
Any RecordGridCell::get_parsed_value(const String& text) {
  Any spec = column_option(parse_spec_option);
  if (spec.is_null()) return parse(text);
  if (auto* p = procedure_of(spec)) {
    if ((*p)->params().size() == 1) return (*p)->call({Any(text)});
    if ((*p)->params().size() == 2) return (*p)->call({Any(text), Any(Ref<Record>(record()))});
  }
  invalid_option_value("parse-spec", spec);
}

Any RecordGridCell::parse(const String& raw) {
  ensure_cell_connected();
  String text = trim_cell_text(raw);
  RecordField* f = field();
  // Blank text in a nullable field: a value that is already null stays null without asking the
  // domain. Otherwise the domain decides first, so one that accepts empty text stores its own
  // result, and one that refuses it yields null.
  if (text.empty() && f->nullable()) {
    Data d = get_data();
    if (d.valid && d.value.is_null()) return Any();
    try {
      return f->domain().parse(text);
    } catch (const ValidationException&) {
      return Any();
    }
  }
  try {
    return f->domain().parse(text);
  } catch (const ValidationException& e) {
    // The failure is returned as a value so that it can pass through get_parsed_value; update_data
    // unpacks it.
    return Any(make<ValidationFailure>(e));
  }
}

// Must be called from inside a catch block, since the bare throw rethrows the exception being
// handled. The specific types are caught before DataException because each copy takes the type
// named in its clause. Other exceptions pass through to the caller.
DataFailure capture_data_exception() {
  try {
    throw;
  } catch (const ValidationException& e) {
    return std::make_shared<ValidationException>(e);
  } catch (const DataNotModifiable& e) {
    return std::make_shared<DataNotModifiable>(e);
  } catch (const DataException& e) {
    return std::make_shared<DataException>(e);
  }
}

DataFailure RecordGridCell::update_data(const Any& in) {
  ensure_cell_connected();
  if (!column_option_bool(editable_option))
    return std::make_shared<DataNotModifiable>(localize("Cannot update data in non-editable column."));
  Any value = in;
  // Only strings are parsed; a value of another type goes to the record unchanged.
  if (auto* s = in.get_if<String>()) {
    value = get_parsed_value(*s);
    if (auto* v = value.as<ValidationFailure>()) return v->exception;
  }
  try {
    record()->set(field()->name(), value);
  } catch (const DataException&) {
    return capture_data_exception();
  }
  refresh_data();
  // Null means the value was stored; each refusal before this returned its exception instead.
  return nullptr;
}

bool RecordGridCell::pending_value_p() const { return false; }

// ---- traversal, events, look

bool RecordGridCell::become_active(bool) {
  if (!get_bool(opt::takes_focus) || record_index_ == -1) return false;
  RecordGrid* g = grid();
  // The grid may refuse to leave its current record, so this is asked before any focus moves; on
  // refusal both grid focus and key focus stay where they were.
  if (!g || !g->request_current_record_change(record_index_)) return false;
  if (auto* u = g->ui()) u->set_grid_focus(this);
  // The option may hold null or an object of another kind, and the grid may not be a traversor;
  // the casts then skip this step and the cell still takes the key focus.
  if (auto* c = dynamic_cast<ActiveTraversalContainer*>(g->get_option(opt::active_traversal_container).object()))
    if (auto* t = dynamic_cast<ActiveTraversor*>(g)) c->insist_active(*t);
  request_key_focus();
  return true;
}

void RecordGridCell::fire_event_at_container(Event& e) {
  if (auto* c = dynamic_cast<ActiveTraversalContainer*>(get_option(opt::active_traversal_container).object()))
    c->handle_container_event(e);
}

void RecordGridCell::on_key_press(KeyPress& e) {
  if (!e.consumed()) BaseFrame::on_key_press(e);
}

Any RecordGridCell::halign_spec() const { return calc_halign_spec(column_option(halign_option)); }
Any RecordGridCell::valign_spec() const { return calc_valign_spec(column_option(valign_option)); }

String RecordGridCell::style_element() const {
  String s = get_string(opt::style_element);
  return s.empty() ? String("RecordGridCell") : s;
}

Any RecordGridCell::test_run(const String& action, const std::vector<Any>& args) {
  if (action == String("SetCellData")) return Any();
  return BaseFrame::test_run(action, args);
}

// ---- options

std::optional<Any> RecordGridCell::option_lookup_here(const OptionKey& key) const {
  // The cell's own setting wins. Only special options are then looked up in the column; for the
  // rest, an empty result tells the caller that nothing is set here.
  if (auto v = local_option(key)) return v;
  if (column_ && is_special_option(key)) return column_->option_lookup_here(key);
  return std::nullopt;
}

void RecordGridCell::on_local_option_changed(const OptionKey& key) {
  // A local change to a special option gets the same reaction as a change on the column.
  if (is_special_option(key)) column_option_changed(key, false);
}

void RecordGridCell::column_option_changed(const OptionKey& key, bool) {
  if (&key == &cells_take_focus_option) on_cells_take_focus_changed();
  else if (&key == &format_spec_option) refresh_data();
  else if (&key == &halign_option || &key == &valign_option) request_layout();
}

void RecordGridCell::on_cells_take_focus_changed() {
  bool on = column_option_bool(cells_take_focus_option);
  // has_grid_focus answers true only when grid and UI both exist, so neither pointer needs another
  // test.
  if (!on && has_grid_focus()) grid()->ui()->set_grid_focus(nullptr);
  set_option(opt::takes_focus, on);
}

}  // namespace orvo
