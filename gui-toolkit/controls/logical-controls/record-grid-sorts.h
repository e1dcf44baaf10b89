// Sorting a record grid by its columns.
//
// FieldSortSpec names a field and a direction. RecordGridInternalRecordSort compares records field by
// field in the order of its specs (the default `sort-spec` of a column sorts by the column's own field).
// RecordGridColumnSort sorts by a column's `sort-spec` in a direction.
#pragma once

#include "platform/data-access/RecordSort.h"

namespace orvo {

class RecordGridColumn;

struct FieldSortSpec {
  String name;
  bool ascending = true;
  friend bool operator==(const FieldSortSpec& a, const FieldSortSpec& b) {
    return a.ascending == b.ascending && a.name == b.name;
  }
};

class RecordGridInternalRecordSort : public FieldRecordSort {
public:
  static Ref<RecordGridInternalRecordSort> from_fields_sort_specs(std::vector<FieldSortSpec> specs);
  const std::vector<FieldSortSpec>& field_sort_specs() const { return specs_; }

private:
  friend struct ::orvo::Construct;
  explicit RecordGridInternalRecordSort(std::vector<FieldSortSpec> specs);
  std::vector<FieldSortSpec> specs_;
};

class RecordGridColumnSort : public RecordSort {
  ORVO_MADE_BY_MAKE(RecordGridColumnSort)
  // make<RecordGridColumnSort>(column, ascending?). A column whose `sort-spec` is null raises "Cannot
  // create RecordGridColumnSort for column with null sort-spec."; a procedure spec is called with the
  // column; any other value goes through the conversion to RecordSort.
  void init(Args& args) override;

  RecordGridColumn& column() const { return *column_; }
  RecordSort& delegate() const { return *delegate_; }
  bool ascending() const { return ascending_; }

  // The delegate's order, negated when descending.
  int compare(const Record& a, const Record& b) const override;
  // The delegate's sort, reversed exactly when reverse equals ascending.
  void sort_sequence(std::vector<Ref<Record>>& records, const RecordSet* set, bool reverse = false) const override;

private:
  Ref<RecordGridColumn> column_;
  Ref<RecordSort> delegate_;
  bool ascending_ = true;
};

}  // namespace orvo
