// MemoryRecordSet: a record set held in memory that writes through.
//
// Every write, insertion, deletion and field change takes effect at once and is announced with one
// event. A record holds its values in field order and knows its index, so that reading, writing and
// finding a record cost constant time; inserting or deleting renumbers the records after it.
//
// make<MemoryRecordSet>(field, field..., kw("modifiable?", true)).
#pragma once

#include "platform/data-access/RecordSet.h"

#include <unordered_set>

namespace orvo {

class MemoryRecordSet;

class MemoryRecord : public Record {
public:
  ~MemoryRecord() override;
  RecordSet* record_set() const override;
  bool deleted() const override { return index_ < 0; }
  Any get_at(int field_index) const override;
  void set_at(int field_index, const Any& value) override;
  void delete_() override;

private:
  friend class MemoryRecordSet;
  MemoryRecordSet* set_ = nullptr;  // cleared by the set when it goes
  std::ptrdiff_t index_ = -1;
  std::vector<Any> values_;
};

class MemoryRecordSet : public RecordSet {
  ORVO_MADE_BY_MAKE(MemoryRecordSet)
  ~MemoryRecordSet() override;
  void init(Args& args) override;

  std::size_t size() const override { return records_.size(); }
  Record& get(std::ptrdiff_t i) const override;
  const RecordFields& fields() const override { return *fields_; }
  int index_of(const Record& r) const override;
  bool may_be_modified() const override { return modifiable_; }
  void set_may_be_modified(bool v) { modifiable_ = v; }

  Ref<Record> append(std::vector<Any> values) override;
  Ref<Record> insert(std::ptrdiff_t index, std::vector<Any> values) override;
  // A new field gets its initial value in every record.
  void add_field(Ref<RecordField> field) override;
  void remove_field(const String& name) override;
  // Removes every record with one RecordSetChanged.
  void clear();
  // In one pass, with one RecordSetChanged; from the first record that is not this set's or is deleted
  // already, one by one through delete_.
  void delete_records(const std::vector<Ref<Record>>& records) override;

private:
  friend class MemoryRecord;
  void write(MemoryRecord& r, int field_index, const Any& value);
  void remove(MemoryRecord& r);
  void renumber_from(std::size_t i);
  void forget(MemoryRecord& r);
  std::vector<Any> complete(std::vector<Any> values) const;

  Ref<RecordFields> fields_;
  std::vector<Ref<MemoryRecord>> records_;
  std::unordered_set<MemoryRecord*> deleted_;  // deleted records still alive, which name this set
  bool modifiable_ = true;
};

}  // namespace orvo
