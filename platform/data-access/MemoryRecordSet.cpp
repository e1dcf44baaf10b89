/*
 * Holds the records in a vector, while each record carries a plain pointer back to the set and its
 * own index. Changes made through a record are passed to the set, which updates values, vector and
 * indices before it announces the event. A deleted record may live on in someone's hands and still
 * point at the set, so deleted_ lists such records for the set's destructor to detach.
 */
#include "platform/data-access/MemoryRecordSet.h"

#include "platform/core/Message.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

MemoryRecord::~MemoryRecord() {
  // A record still in the set is kept alive by records_, so one that dies with set_ filled was not
  // in the vector. Taking it out of deleted_ keeps the set's destructor from writing to a dead
  // record.
  if (set_ && index_ < 0) set_->deleted_.erase(this);
}

RecordSet* MemoryRecord::record_set() const { return set_; }

Any MemoryRecord::get_at(int field_index) const {
  if (field_index < 0 || static_cast<std::size_t>(field_index) >= values_.size())
    aref_out_of_bounds(field_index, static_cast<std::ptrdiff_t>(values_.size()));
  return values_[static_cast<std::size_t>(field_index)];
}

void MemoryRecord::set_at(int field_index, const Any& value) {
  check_changeable();
  set_->write(*this, field_index, value);
}

void MemoryRecord::delete_() {
  check_changeable();
  set_->remove(*this);
}

MemoryRecordSet::~MemoryRecordSet() {
  // Records can outlive the set. Clearing set_ is also needed for those that die with it: deleted_
  // is destroyed before records_, and their destructors would otherwise reach into it.
  for (auto& r : records_) { r->set_ = nullptr; r->index_ = -1; }
  for (auto* r : deleted_) r->set_ = nullptr;
}

// A record leaving the set still names it until the set goes.
void MemoryRecordSet::forget(MemoryRecord& r) {
  r.index_ = -1;
  deleted_.insert(&r);
}

void MemoryRecordSet::init(Args& args) {
  std::vector<Ref<RecordField>> fields;
  for (auto& v : args.positional()) fields.push_back(v.as_ref<RecordField>());
  // The fields are used up here, so RecordSet::init does not meet them as positional arguments.
  args.positional().clear();
  fields_ = make<RecordFields>(std::move(fields));
  modifiable_ = args.take_or("modifiable?", true).as_bool();
  RecordSet::init(args);
}

Record& MemoryRecordSet::get(std::ptrdiff_t i) const {
  if (i < 0 || i >= static_cast<std::ptrdiff_t>(records_.size()))
    aref_out_of_bounds(i, static_cast<std::ptrdiff_t>(records_.size()));
  return *records_[static_cast<std::size_t>(i)];
}

int MemoryRecordSet::index_of(const Record& r) const {
  auto* m = dynamic_cast<const MemoryRecord*>(&r);
  // A record of another set gives -1, and so does a deleted one, through its own index_.
  return m && m->set_ == this ? static_cast<int>(m->index_) : -1;
}

// Checks and converts every value before the record exists, so a refused value adds nothing.
std::vector<Any> MemoryRecordSet::complete(std::vector<Any> values) const {
  std::size_t n = fields_->size();
  if (values.size() > n) raise<DataException>("%1!d! values for %2!d! fields.", int(values.size()), int(n));
  for (std::size_t i = 0; i < n; ++i) {
    const RecordField& f = (*fields_)[i];
    // values grows by one for each missing field, so its size keeps pace with i: one value for
    // three fields is checked, then two initial values follow.
    if (i >= values.size()) { values.push_back(f.initial_value()); continue; }
    values[i] = checked_value(f, std::move(values[i]));
  }
  return values;
}

Ref<Record> MemoryRecordSet::append(std::vector<Any> values) {
  return insert(static_cast<std::ptrdiff_t>(records_.size()), std::move(values));
}

Ref<Record> MemoryRecordSet::insert(std::ptrdiff_t index, std::vector<Any> values) {
  check_modifiable();
  // An index equal to the size is allowed; append relies on it.
  if (index < 0 || index > static_cast<std::ptrdiff_t>(records_.size()))
    aref_out_of_bounds(index, static_cast<std::ptrdiff_t>(records_.size()));
  Ref<MemoryRecord> r = make<MemoryRecord>();
  r->values_ = complete(std::move(values));
  r->set_ = this;
  records_.insert(records_.begin() + index, r);
  // Has to precede the event: until now the new record's index_ is -1 and it would read as
  // deleted.
  renumber_from(static_cast<std::size_t>(index));
  announce(make<RecordAdded>(static_cast<int>(index), r));
  return r;
}

void MemoryRecordSet::write(MemoryRecord& r, int field_index, const Any& value) {
  check_modifiable();
  const RecordField& f = fields_->get(field_index);
  if (!f.may_be_modified()) raise<DataNotModifiable>("The field '%1!s!' may not be modified.", f.name());
  Any v = checked_value(f, value);
  Any& slot = r.values_[static_cast<std::size_t>(field_index)];
  // Comparing types as well makes a write that changes only the type count as a change.
  if (slot.type() == v.type() && slot.equals(v)) return;  // not a change: nothing to announce
  slot = std::move(v);
  announce(make<RecordModified>(static_cast<int>(r.index_), Ref<Record>(&r)));
}

void MemoryRecordSet::remove(MemoryRecord& r) {
  check_modifiable();
  // The vector may hold the last reference to the record, which forget and the event still need.
  Ref<MemoryRecord> keep(&r);
  // Read before forget overwrites index_ with -1.
  auto i = static_cast<std::size_t>(r.index_);
  records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(i));
  forget(r);
  renumber_from(i);
  announce(make<RecordRemoved>(static_cast<int>(i), keep));
}

void MemoryRecordSet::delete_records(const std::vector<Ref<Record>>& records) {
  if (records.empty()) return;
  check_modifiable();
  // Keeps the set alive through the event and the deletions after it, should a listener let go of
  // it.
  Ref<MemoryRecordSet> keep_set(this);
  std::vector<Ref<Record>> keep(records);  // a record leaving the set may hold its last reference here
  std::size_t n = 0;
  for (; n < records.size(); ++n) {
    auto* m = dynamic_cast<MemoryRecord*>(records[n].get());
    if (!m || m->set_ != this || m->deleted()) break;
    forget(*m);  // a record given twice is deleted by then, as it would be one by one
  }
  // Given a, b, a, the loop stops at n = 2: a and b leave with one event, and the second a goes to
  // delete_ below.
  if (n > 0) {
    // forget has marked the leaving records with -1, so one sweep closes all the gaps instead of
    // shifting the vector once per record.
    std::erase_if(records_, [](const Ref<MemoryRecord>& r) { return r->index_ < 0; });
    renumber_from(0);
    announce(make<RecordSetChanged>());
  }
  for (std::size_t i = n; i < records.size(); ++i) records[i]->delete_();
}

void MemoryRecordSet::renumber_from(std::size_t i) {
  // Records before i must already have the right index.
  for (; i < records_.size(); ++i) records_[i]->index_ = static_cast<std::ptrdiff_t>(i);
}

void MemoryRecordSet::add_field(Ref<RecordField> field) {
  check_modifiable();
  if (!field) raise<DataException>("A record set cannot take a null field.");
  std::vector<Ref<RecordField>> fields = fields_->vector();
  fields.push_back(field);
  Ref<RecordFields> next = make<RecordFields>(std::move(fields));  // raises on a second field of the name
  // Read once, so every record gets the same value. It goes at the end of values_, matching the
  // new field's place.
  Any initial = field->initial_value();
  for (auto& r : records_) r->values_.push_back(initial);
  fields_ = next;
  announce(make<RecordFieldsChanged>());
}

void MemoryRecordSet::remove_field(const String& name) {
  check_modifiable();
  int i = fields_->find(name);
  if (i < 0) raise<DataException>("No field named '%1!s!'.", name);
  std::vector<Ref<RecordField>> fields = fields_->vector();
  // Values lie in field order, so the same position is cut from both: removing b from a, b, c
  // takes index 1 from the fields and from each record.
  fields.erase(fields.begin() + i);
  fields_ = make<RecordFields>(std::move(fields));
  for (auto& r : records_) r->values_.erase(r->values_.begin() + i);
  announce(make<RecordFieldsChanged>());
}

void MemoryRecordSet::clear() {
  check_modifiable();
  if (records_.empty()) return;
  // Marking comes before clearing: a record that dies in clear finds index_ at -1 and takes itself
  // out of deleted_, while one held elsewhere stays listed.
  for (auto& r : records_) forget(*r);
  records_.clear();
  announce(make<RecordSetChanged>());
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(MemoryRecordSet, method("append", [](MemoryRecordSet& s, const std::vector<Any>& v) { return s.append(v); }),
           method("size", &MemoryRecordSet::size), method("clear", &MemoryRecordSet::clear));

}  // namespace orvo
