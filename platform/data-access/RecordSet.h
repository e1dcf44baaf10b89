// RecordSet and Record: the data a record display shows.
//
// A record set is an ordered collection of records over a field collection. It tells of each change with
// one event, synchronously, after the change (RecordSetEvent.h). While `batch-events?` is true it sends
// no events; when batching ends and something changed meanwhile it sends one RecordSetChanged.
//
// Views (a display's sorted and filtered records) observe the set as Observers and hear every change as
// it happens, batching or not, so that they never list a deleted record. Other parties attach event
// handlers and hear the events batching lets through.
//
// A record reads and writes the values of its fields. A write the set, the field or the record refuses
// raises DataException (DataNotModifiable for a set or field that may not be modified, ValidationException
// for a value the field's domain does not accept) and leaves the record unchanged.
#pragma once

#include <vector>

#include "platform/data-access/DataException.h"
#include "platform/data-access/RecordField.h"
#include "platform/data-access/RecordSetEvent.h"
#include "platform/util/Observer.h"

namespace orvo {

class RecordSet;

class Record : public Object {
public:
  // The set that holds the record; a deleted record still names the set it left (null once that is gone).
  virtual RecordSet* record_set() const = 0;
  virtual bool deleted() const = 0;
  // The value of the field at that index of the set's fields.
  virtual Any get_at(int field_index) const = 0;
  // Stores the value (converted to the field's type) and announces RecordModified when it changed.
  virtual void set_at(int field_index, const Any& value) = 0;
  // Deletes the record from its set (RecordRemoved). Raises DataException when it is already deleted.
  virtual void delete_() = 0;

  // By field name; a name the set does not have raises DataException "No field named '%1!s!'.".
  Any get(const String& field_name) const { return get_at(field_index(field_name)); }
  void set(const String& field_name, const Any& value) { set_at(field_index(field_name), value); }
  // The order of this record's value of the field against other (negative, zero or positive), by the
  // field's domain: null first.
  int compare(const String& field_name, const Any& other) const { return compare_at(field_index(field_name), other); }
  int compare_at(int field_index, const Any& other) const;

protected:
  int field_index(const String& field_name) const;
  // Raises DataException for a deleted record or one that belongs to no set: neither may change.
  void check_changeable() const;
};

class RecordSet : public EventTarget, public Observable {
public:
  virtual std::size_t size() const = 0;
  // Raises the core's index error outside [0, size).
  virtual Record& get(std::ptrdiff_t i) const = 0;
  Record& operator[](std::size_t i) const { return get(static_cast<std::ptrdiff_t>(i)); }
  virtual const RecordFields& fields() const = 0;
  // The record's index in this set, or -1 when it is not in it.
  virtual int index_of(const Record& r) const = 0;
  // Whether records may be written, added or deleted.
  virtual bool may_be_modified() const { return true; }

  // Batching (`batch-events?`): see above. Callers nest by saving and restoring the setting.
  bool batch_events() const { return batch_; }
  virtual void set_batch_events(bool v);

  // Changes. The base refuses each with DataNotModifiable.
  // A new record at the end (append) or at index in [0, size] (insert); values in field order, missing
  // ones get the field's initial value.
  virtual Ref<Record> append(std::vector<Any> values);
  virtual Ref<Record> insert(std::ptrdiff_t index, std::vector<Any> values);
  virtual void add_field(Ref<RecordField> field);
  virtual void remove_field(const String& name);
  // Reads the records again from wherever they come from; announces RecordSetChanged.
  virtual void reload();
  // Deletes the records in order, with the outcome of calling each one's delete_ in turn (a failure
  // leaves those before it deleted). The base does just that; a set that can delete many records in one
  // pass does so and announces one RecordSetChanged for them.
  virtual void delete_records(const std::vector<Ref<Record>>& records);

  class Iterator {
  public:
    Iterator(const RecordSet* s, std::size_t i) : s_(s), i_(i) {}
    Record& operator*() const { return (*s_)[i_]; }
    Iterator& operator++() { ++i_; return *this; }
    bool operator==(const Iterator& o) const { return i_ == o.i_; }
  private:
    const RecordSet* s_;
    std::size_t i_;
  };
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }

  // How many events reached the handlers, for tests.
  std::size_t delivered_event_count() const { return delivered_; }

protected:
  // Views hear e at once; the handlers hear it unless batching is on, which only notes that something
  // changed.
  void announce(Ref<RecordSetEvent> e);
  // Raises DataNotModifiable unless the set may be modified.
  void check_modifiable() const;
  // The value as the field stores it: null where the field allows it, else checked and converted by the
  // field's domain (ValidationException for a value it refuses).
  static Any checked_value(const RecordField& f, Any v);

private:
  bool batch_ = false;
  bool changed_while_batching_ = false;
  std::size_t delivered_ = 0;
};

}  // namespace orvo
