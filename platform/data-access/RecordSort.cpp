/*
 * Turns a list of field keys into an order of records and sorts by it. The general sort calls
 * compare for pairs of records, whereas the field sort reads the key values into columns, sorts
 * row numbers over them and then moves the records into that order. It falls back to the general
 * sort when the records do not all share the set's fields. prepare_sort must run before the
 * looked-up indexes are used, and those indexes are mutable state of the sort object.
 */
#include "platform/data-access/RecordSort.h"

#include <algorithm>
#include <cstdint>
#include <typeinfo>

#include "platform/core/Message.h"

namespace orvo {

Ref<RecordSort> RecordSort::from_any(const Any& v) {
  if (auto s = v.as<RecordSort>()) return Ref<RecordSort>(s);
  if (auto name = v.get_if<String>()) return make<FieldRecordSort>(std::vector<FieldOrder>{{*name, true}});
  throw_cast_error(v, Type::of_class<RecordSort>());
}

void DefaultRecordSort::sort_sequence(std::vector<Ref<Record>>& records, const RecordSet* set, bool reverse) const {
  prepare_sort(set);
  // Testing for > 0 instead of turning the sorted result round keeps equal records in their order.
  if (reverse)
    std::stable_sort(records.begin(), records.end(),
                     [this](const Ref<Record>& a, const Ref<Record>& b) { return compare(*a, *b) > 0; });
  else
    std::stable_sort(records.begin(), records.end(),
                     [this](const Ref<Record>& a, const Ref<Record>& b) { return compare(*a, *b) < 0; });
}

void FieldRecordSort::prepare_sort(const RecordSet* set) const {
  // Cleared first: if a key names no field and this raises, compare falls back to looking up
  // names.
  prepared_for_ = nullptr;
  if (!set) return;
  const RecordFields& fields = set->fields();
  prepared_.clear();
  for (auto& k : keys_) {
    int i = fields.find(k.name);
    if (i < 0) raise<DataException>("No field named '%1!s!'.", k.name);
    prepared_.push_back(i);
  }
  prepared_for_ = Ref<RecordFields>(const_cast<RecordFields*>(&fields));
}

int FieldRecordSort::compare(const Record& a, const Record& b) const {
  RecordSet* sa = a.record_set();
  RecordSet* sb = b.record_set();
  bool fast = prepared_for_ && sa && sb && &sa->fields() == prepared_for_.get() &&
              &sb->fields() == prepared_for_.get();
  for (std::size_t k = 0; k < keys_.size(); ++k) {
    int c;
    if (fast) {
      int i = prepared_[k];
      c = a.compare_at(i, b.get_at(i));
    } else {
      c = a.compare(keys_[k].name, b.get(keys_[k].name));
    }
    if (c != 0) return keys_[k].ascending ? c : -c;
  }
  return 0;
}

namespace {
// The values of one key, read once. Integers of the standard integer domain compare directly; every
// other value through its domain.
struct KeyColumn {
  bool ascending = true;
  bool integral = false;
  const Domain* domain = nullptr;
  std::vector<std::int64_t> ints;
  std::vector<char> null;
  std::vector<Any> values;

  int compare(std::uint32_t a, std::uint32_t b) const {
    if (integral) {
      // Nulls come first before the direction is applied, so 3, null, 1 sorts as null, 1, 3
      // ascending and as 3, 1, null descending.
      if (null[a] || null[b]) return null[a] == null[b] ? 0 : (null[a] ? -1 : 1);
      return ints[a] < ints[b] ? -1 : (ints[b] < ints[a] ? 1 : 0);
    }
    return domain->compare(values[a], values[b]);
  }
};
}  // namespace

void FieldRecordSort::sort_sequence(std::vector<Ref<Record>>& records, const RecordSet* set, bool reverse) const {
  if (!set || !sorts_by_keys()) return DefaultRecordSort::sort_sequence(records, set, reverse);
  prepare_sort(set);
  const RecordFields& fields = set->fields();
  for (auto& r : records)
    if (!r->record_set() || &r->record_set()->fields() != &fields) return DefaultRecordSort::sort_sequence(records, set, reverse);
  const std::size_t n = records.size();
  std::vector<KeyColumn> keys(keys_.size());
  for (std::size_t k = 0; k < keys_.size(); ++k) {
    KeyColumn& key = keys[k];
    key.ascending = keys_[k].ascending;
    key.domain = &fields[static_cast<std::size_t>(prepared_[k])].domain();
    key.values.resize(n);
    for (std::size_t i = 0; i < n; ++i) key.values[i] = records[i]->get_at(prepared_[k]);
    // The exact type is tested because a subclass may compare in its own way, and one value that
    // is not an integer, such as a double, sends the whole column through the domain.
    key.integral = typeid(*key.domain) == typeid(StandardIntDomain) &&
                   std::all_of(key.values.begin(), key.values.end(), [](const Any& v) {
                     return v.is_null() || v.holds<std::int32_t>() || v.holds<std::int64_t>();
                   });
    if (key.integral) {
      key.ints.resize(n);
      key.null.resize(n);
      for (std::size_t i = 0; i < n; ++i) {
        key.null[i] = key.values[i].is_null();
        key.ints[i] = key.null[i] ? 0 : key.values[i].as_int64();
      }
      key.values = {};
    }
  }
  // Only row numbers are sorted: for ascending values 3, null, 1 the order 0, 1, 2 becomes 1, 2,
  // 0.
  std::vector<std::uint32_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    for (auto& key : keys) {
      int c = key.compare(a, b);
      if (c != 0) {
        if (!key.ascending) c = -c;
        return reverse ? c > 0 : c < 0;
      }
    }
    // A tie on all keys must answer false in both directions, or the comparison would not be the
    // strict weak order that stable_sort requires.
    return false;
  });
  std::vector<Ref<Record>> sorted;
  sorted.reserve(n);
  for (auto i : order) sorted.push_back(std::move(records[i]));
  records = std::move(sorted);
}

}  // namespace orvo
