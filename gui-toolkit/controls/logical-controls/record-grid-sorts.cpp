/*
 * Turns column and field sort requests into record sorts. A field sort hands its specs on as field
 * orders. A column sort picks a delegate from the column's sort-spec once, in init, and then
 * forwards each comparison or whole sort to it, adjusted for direction.
 */
#include "gui-toolkit/controls/logical-controls/record-grid-sorts.h"

#include "gui-toolkit/controls/logical-controls/record-grid-columns.h"
#include "platform/core/Message.h"

namespace orvo {

namespace {
std::vector<FieldOrder> orders_of(const std::vector<FieldSortSpec>& specs) {
  std::vector<FieldOrder> out;
  for (auto& s : specs) out.push_back({s.name, s.ascending});
  return out;
}
}  // namespace

RecordGridInternalRecordSort::RecordGridInternalRecordSort(std::vector<FieldSortSpec> specs)
    : FieldRecordSort(orders_of(specs)), specs_(std::move(specs)) {}

Ref<RecordGridInternalRecordSort> RecordGridInternalRecordSort::from_fields_sort_specs(std::vector<FieldSortSpec> specs) {
  return make<RecordGridInternalRecordSort>(std::move(specs));
}

void RecordGridColumnSort::init(Args& args) {
  auto& pos = args.positional();
  if (pos.size() != 2) error("RecordGridColumnSort needs a column and a direction.");
  column_ = pos[0].as_ref<RecordGridColumn>();
  if (!column_) throw_cast_error(pos[0], Type::of_class<RecordGridColumn>());
  ascending_ = pos[1].as_bool();
  // Both positional arguments are used up here, so RecordSort::init below sees none of them.
  pos.clear();
  Any spec = column_->column_option(RecordGridOptions::sort_spec_option);
  if (spec.is_null()) error("Cannot create RecordGridColumnSort for column with null sort-spec.");
  if (auto p = spec.get_if<Ref<Procedure>>()) {
    delegate_ = (*p)->call({Any(column_)}).as_ref<RecordSort>();
    if (!delegate_) throw_cast_error(Any(), Type::of_class<RecordSort>());
  } else {
    delegate_ = RecordSort::from_any(spec);
  }
  RecordSort::init(args);
}

int RecordGridColumnSort::compare(const Record& a, const Record& b) const {
  int c = delegate_->compare(a, b);
  return ascending_ ? c : -c;
}

void RecordGridColumnSort::sort_sequence(std::vector<Ref<Record>>& records, const RecordSet* set, bool reverse) const {
  // Two reversals cancel out: ascending with reverse false gives false, descending with reverse
  // false gives true, and descending with reverse true gives false again.
  delegate_->sort_sequence(records, set, reverse == ascending_ ? true : false);
}

}  // namespace orvo
