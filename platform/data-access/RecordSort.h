// Orders and filters of records, as a display applies them to its record set.
//
// RecordSort compares two records and sorts a sequence of them in place. DefaultRecordSort sorts stably
// by its compare, so records that compare equal keep their order; subclasses supply compare only.
// FieldRecordSort compares by a list of fields, each ascending or descending (null first, then the
// field's domain order). RecordFilter decides which records a display shows.
#pragma once

#include <functional>
#include <vector>

#include "platform/data-access/RecordSet.h"

namespace orvo {

class RecordSort : public Object {
public:
  // Negative, zero or positive.
  virtual int compare(const Record& a, const Record& b) const = 0;
  // Sorts records (of the set `set`, which may be null) in place; reverse sorts in the other direction.
  virtual void sort_sequence(std::vector<Ref<Record>>& records, const RecordSet* set, bool reverse = false) const = 0;

  // The conversion of a value to a sort: a RecordSort as it is, a String as the ascending sort by the
  // field of that name; anything else raises the core's CastException.
  static Ref<RecordSort> from_any(const Any& v);
};

class DefaultRecordSort : public RecordSort {
public:
  // A stable sort by compare (negated when reverse), so equal records keep their order either way.
  void sort_sequence(std::vector<Ref<Record>>& records, const RecordSet* set, bool reverse = false) const override;

protected:
  // Called before a sort of records of set, so that a subclass can look up what compare needs once.
  virtual void prepare_sort(const RecordSet* set) const {}
};

// One key of a field sort.
struct FieldOrder {
  String name;
  bool ascending = true;
};

class FieldRecordSort : public DefaultRecordSort {
public:
  FieldRecordSort() = default;
  explicit FieldRecordSort(std::vector<FieldOrder> keys) : keys_(std::move(keys)) {}
  const std::vector<FieldOrder>& keys() const { return keys_; }
  // Field by field: the second record's value, compared by the first record with its own; the first
  // difference decides, negated for a descending key.
  int compare(const Record& a, const Record& b) const override;
  // The order of compare, reached by reading each record's key values once and sorting on them. A
  // subclass that orders otherwise than by its keys overrides sorts_by_keys to answer false.
  void sort_sequence(std::vector<Ref<Record>>& records, const RecordSet* set, bool reverse = false) const override;

protected:
  virtual bool sorts_by_keys() const { return true; }
  void prepare_sort(const RecordSet* set) const override;

private:
  std::vector<FieldOrder> keys_;
  // The keys' field indexes in the fields last prepared for; used while a and b use those fields.
  mutable Ref<RecordFields> prepared_for_;  // held, so that its address is not reused
  mutable std::vector<int> prepared_;
};

class RecordFilter : public Object {
public:
  RecordFilter() = default;
  explicit RecordFilter(std::function<bool(const Record&)> fn) : fn_(std::move(fn)) {}
  // Whether a display shows the record. The base answers the function's verdict (true without one).
  virtual bool includes(const Record& r) const { return !fn_ || fn_(r); }

private:
  std::function<bool(const Record&)> fn_;
};

}  // namespace orvo
