// The events a record set sends, synchronously, after each change.
//
// RecordAdded, RecordRemoved and RecordModified carry the index of the record (in the set that sends the
// event) and the record itself. RecordFieldsChanged and RecordSetChanged carry no index (-1):
// RecordFieldsChanged after a field was added or removed, RecordSetChanged after anything wholesale (a
// reload, the end of a batch, a new sort or filter of a view).
#pragma once

#include "platform/core/Args.h"
#include "platform/core/Event.h"

namespace orvo {

class Record;

class RecordSetEvent : public Event {
  ORVO_MADE_BY_MAKE(RecordSetEvent)
  // make<RecordAdded>(index, record); the non-indexed events take nothing.
  void init(Args& args) override;
  // The index of the record concerned, or -1 when the event names none.
  int index() const { return index_; }
  // The record concerned, or null.
  Record* record() const { return record_.get(); }
  const Ref<Record>& record_ref() const { return record_; }
  bool indexed() const { return index_ >= 0; }

private:
  int index_ = -1;
  Ref<Record> record_;
};

class RecordAdded : public RecordSetEvent { ORVO_MADE_BY_MAKE(RecordAdded) };
class RecordRemoved : public RecordSetEvent { ORVO_MADE_BY_MAKE(RecordRemoved) };
class RecordModified : public RecordSetEvent { ORVO_MADE_BY_MAKE(RecordModified) };
class RecordFieldsChanged : public RecordSetEvent { ORVO_MADE_BY_MAKE(RecordFieldsChanged) };
class RecordSetChanged : public RecordSetEvent { ORVO_MADE_BY_MAKE(RecordSetChanged) };

}  // namespace orvo
