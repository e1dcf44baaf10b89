/*
 * Supplies the parts of records and record sets that do not depend on where the data lives: lookup
 * of a field by name, the checks before a change, and the delivery of events. A concrete set
 * changes its data first and then calls announce, which tells observers and, outside a batch, the
 * handlers. The batch flags decide whether handlers hear each change or one summary.
 */
#include "platform/data-access/RecordSet.h"

#include "platform/core/Message.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

void RecordSetEvent::init(Args& args) {
  auto& pos = args.positional();
  if (!pos.empty()) {
    index_ = pos[0].as_int();
    if (pos.size() > 1) record_ = pos[1].as_ref<Record>();
    pos.clear();
  }
  Event::init(args);
}

int Record::field_index(const String& field_name) const {
  RecordSet* set = record_set();
  // A record without a set takes the same path as an unknown name, since both give -1.
  int i = set ? set->fields().find(field_name) : -1;
  if (i < 0) raise<DataException>("No field named '%1!s!'.", field_name);
  return i;
}

void Record::check_changeable() const {
  if (deleted()) raise<DataException>("The record has been deleted.");
  if (!record_set()) raise<DataException>("The record belongs to no record set.");
}

int Record::compare_at(int field_index, const Any& other) const {
  RecordSet* set = record_set();
  if (!set) raise<DataException>("The record belongs to no record set.");
  return set->fields().get(field_index).domain().compare(get_at(field_index), other);
}

void RecordSet::set_batch_events(bool v) {
  if (v == batch_) return;
  batch_ = v;
  if (!v && changed_while_batching_) {
    // Cleared before the handlers run, so that a batch one of them opens starts with nothing
    // noted.
    changed_while_batching_ = false;
    // The views followed every change already; only the handlers hear the summary.
    Ref<RecordSetEvent> e = make<RecordSetChanged>();
    ++delivered_;
    handle_event(*e);
  }
}

void RecordSet::announce(Ref<RecordSetEvent> e) {
  // An observer or handler may let go of the last reference to the set, and members are still used
  // after the observers return.
  Ref<RecordSet> keep(this);
  notify_observers(Any(Ref<Object>(e)));
  if (batch_) {
    changed_while_batching_ = true;
    return;
  }
  ++delivered_;
  handle_event(*e);
}

void RecordSet::check_modifiable() const {
  if (!may_be_modified()) raise<DataNotModifiable>("The record set may not be modified.");
}

Any RecordSet::checked_value(const RecordField& f, Any v) {
  // Null does not reach the domain: the field's own flag decides about it, while another value is
  // validated before it is converted.
  if (v.is_null()) {
    if (!f.nullable()) raise<ValidationException>("The field '%1!s!' may not be null.", f.name());
    return v;
  }
  f.domain().validate_value(v);
  return f.domain().convert(v);
}

Ref<Record> RecordSet::append(std::vector<Any>) { raise<DataNotModifiable>("Cannot add records to this record set."); }
Ref<Record> RecordSet::insert(std::ptrdiff_t, std::vector<Any>) {
  raise<DataNotModifiable>("Cannot add records to this record set.");
}
void RecordSet::add_field(Ref<RecordField>) { raise<DataNotModifiable>("Cannot change the fields of this record set."); }
void RecordSet::remove_field(const String&) { raise<DataNotModifiable>("Cannot change the fields of this record set."); }
void RecordSet::reload() { announce(make<RecordSetChanged>()); }

void RecordSet::delete_records(const std::vector<Ref<Record>>& records) {
  for (auto& r : records) r->delete_();
}
// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(RecordSetEvent);

}  // namespace orvo
