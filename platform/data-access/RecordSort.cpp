#include "platform/data-access/RecordSort.h"

#include <algorithm>

#include "platform/core/Message.h"

namespace orvo {

Ref<RecordSort> RecordSort::from_any(const Any& v) {
  if (auto s = v.as<RecordSort>()) return Ref<RecordSort>(s);
  if (auto name = v.get_if<String>()) return Ref<RecordSort>(new FieldRecordSort({{*name, true}}));
  throw_cast_error(v, Type::of_class<RecordSort>());
}

void DefaultRecordSort::sort_sequence(std::vector<Ref<Record>>& records, const RecordSet* set, bool reverse) const {
  prepare_sort(set);
  if (reverse)
    std::stable_sort(records.begin(), records.end(),
                     [this](const Ref<Record>& a, const Ref<Record>& b) { return compare(*a, *b) > 0; });
  else
    std::stable_sort(records.begin(), records.end(),
                     [this](const Ref<Record>& a, const Ref<Record>& b) { return compare(*a, *b) < 0; });
}

void FieldRecordSort::prepare_sort(const RecordSet* set) const {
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

}  // namespace orvo
