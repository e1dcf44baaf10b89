// RecordSetDisplay: a control that shows the records of a record set, sorted and filtered, with a
// current record.
//
// The displayed records (DisplayedRecords) are a view of the record source: a record set of their own,
// listing the source's records that the filter includes, in the sort's order (the source's order without
// a sort; records that sort equal keep the source's order). The view follows each change of the source as
// it happens and tells of it with an event in display indexes:
//   - an added record that the filter includes: RecordAdded at its sorted place;
//   - a removed record that was shown: RecordRemoved at its place;
//   - a modified record: RecordModified at its place when it stays there; RecordAdded or RecordRemoved when
//     the filter now shows or hides it; RecordSetChanged (no index) when the sort moves it elsewhere;
//   - fields added or removed: RecordFieldsChanged; anything wholesale, and every new source, sort or
//     filter: RecordSetChanged.
// The display hears the view's events (note_record_set_event), keeps the current record by identity, and
// announces a change of the current record through note_current_record_changed, which queues
// CurrentRecordChanged.
//
// Commands "move-first", "move-previous", "move-next" and "move-last" move the current record.
#pragma once

#include <unordered_map>

#include "platform/control-base/ControlFrame.h"
#include "platform/data-access/RecordSort.h"
#include "package-frame/Names.h"

namespace orvo {

class DisplayedRecords : public RecordSet, public Observer {
public:
  ~DisplayedRecords() override;

  RecordSet* source() const { return source_.get(); }
  RecordSort* sort() const { return sort_.get(); }
  RecordFilter* filter() const { return filter_.get(); }
  // Each rebuilds the view and announces RecordSetChanged.
  void set_source(Ref<RecordSet> s);
  void set_sort(Ref<RecordSort> s);
  void set_filter(Ref<RecordFilter> f);

  std::size_t size() const override { return records_.size(); }
  Record& get(std::ptrdiff_t i) const override;
  const RecordFields& fields() const override;
  int index_of(const Record& r) const override;
  bool may_be_modified() const override { return source_ && source_->may_be_modified(); }
  // Appending and the field changes go to the source; the view follows.
  Ref<Record> append(std::vector<Any> values) override;
  void add_field(Ref<RecordField> field) override;
  void remove_field(const String& name) override;
  void reload() override;

  void handle_observer_message(Observable& sender, const Any& message) override;

private:
  // Source order and the filter, then the sort. A sort that cannot run on the source's fields (a field
  // it names went) leaves the source's order.
  void rebuild();
  // Source order shows when there is neither sort nor filter: display index = source index.
  bool identity() const { return !sort_ && !filter_; }
  bool included(const Record& r) const { return !filter_ || filter_->includes(r); }
  // Where r belongs among records_ (before the first record that sorts after it).
  std::size_t place_of(const Record& r) const;
  bool before(const Record& a, const Record& b) const;
  // The display index of r, or -1. Large views answer from an index of positions built on demand and
  // dropped whenever records_ gains, loses or reorders records, so a run of modifications in place costs
  // one pass, not one pass each.
  int find(const Record& r) const;
  void positions_changed() { positions_valid_ = false; }

  Ref<RecordSet> source_;
  Ref<RecordSort> sort_;
  Ref<RecordFilter> filter_;
  std::vector<Ref<Record>> records_;
  mutable std::unordered_map<const Record*, int> positions_;
  mutable bool positions_valid_ = false;
};

// Queued on a display when its current record changes.
class CurrentRecordChanged : public Event {};

class RecordSetDisplay;

// The record-moving commands of a display; enabled while there is somewhere to move to.
class RecordSetDisplayMoveCommand : public Command {
public:
  enum class Kind { first, previous, next, last };

protected:
  friend struct ::orvo::Construct;
  RecordSetDisplayMoveCommand(String name, RecordSetDisplay& d, Kind k) : Command(std::move(name)), display_(&d), kind_(k) {}

public:
  bool enabled() const override;
  ORVO_NAME(RecordSetDisplayMoveCommand::enabled, "enabled?");
  void execute() override;
  // The index the command moves to (-1 when none).
  int target() const;

private:
  friend class RecordSetDisplay;
  RecordSetDisplay* display_;  // cleared by the display when it goes
  Kind kind_;
};

class RecordSetDisplay : public MultiUIControlFrame {
  friend struct ::orvo::Construct;

protected:
  RecordSetDisplay();

public:
  ~RecordSetDisplay() override;
  // Keywords: record-source, sort, filter, key-spec; the rest as MultiUIControlFrame::init.
  void init(Args& args) override;

  RecordSet* record_source() const { return records_->source(); }
  virtual void set_record_source(Ref<RecordSet> s);
  RecordSort* sort() const { return records_->sort(); }
  virtual void set_sort(Ref<RecordSort> s);
  RecordFilter* filter() const { return records_->filter(); }
  virtual void set_filter(Ref<RecordFilter> f);

  // The key spec: null (records have no key), standard_key_spec() (a record is its own key), a
  // field name (the record's value of that field) or a procedure (Record) -> any. Other values raise
  // IllegalArgumentException.
  const Any& key_spec() const { return key_spec_; }
  virtual void set_key_spec(const Any& spec);
  static const Any& standard_key_spec();
  bool has_key() const { return !key_spec_.is_null(); }
  // The record's key under the key spec (null without one).
  Any key_of(const Record& r) const;

  DisplayedRecords& records() const { return *records_; }
  int current_index() const { return current_index_; }
  Record* current_record() const { return current_record_.get(); }
  // Raises the core's index error outside [-1, size).
  void set_current_index(int i);
  // Answers false (and changes nothing) for an index outside [-1, size); otherwise moves there.
  virtual bool request_current_record_change(int i);
  void reload();

  // follow: the selection should follow the new current record; queue_event: queue CurrentRecordChanged.
  // The base queues the event when asked.
  virtual void note_current_record_changed(bool follow, bool queue_event);
  // An event of the displayed records, in display indexes, after the view changed. The base keeps the
  // current record and updates the commands.
  virtual void note_record_set_event(RecordSetEvent& e);

  // "move-first", "move-previous", "move-next", "move-last"; null for other names.
  virtual Ref<Command> create_command(const String& name);
  // Where the display's commands are made and kept: the display's own context, unless a subclass that is
  // a command context itself answers itself.
  virtual CommandContext& display_command_context() { return commands_; }
  Command* get_display_command(const String& name) { return display_command_context().get_command(name); }

private:
  struct Commands : CommandContext {
    explicit Commands(RecordSetDisplay& d) : display(&d) {}
    Ref<Command> create_command(const String& name) override { return display->create_command(name); }
    RecordSetDisplay* display;
  };
  void follow_current(RecordSetEvent& e);
  void change_current(int i, Ref<Record> r);

  Ref<DisplayedRecords> records_;
  EventTarget::HandlerId handler_ = 0;
  Any key_spec_;
  int current_index_ = -1;
  Ref<Record> current_record_;
  Commands commands_;
  std::vector<Ref<RecordSetDisplayMoveCommand>> move_commands_;
};

}  // namespace orvo
