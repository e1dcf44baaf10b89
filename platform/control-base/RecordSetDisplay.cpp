/*
 * Keeps a filtered and sorted view of a record set, and a current record that stays with its
 * record as the view changes. DisplayedRecords observes the source, applies each source event to
 * its own list and then announces an event carrying view indexes. RecordSetDisplay handles those
 * events, corrects its current index and queues CurrentRecordChanged only when the record itself
 * differs. The move commands compute their target from the display's size and index, so each
 * change also requests a command update.
 */
#include "platform/control-base/RecordSetDisplay.h"

#include <algorithm>

#include "platform/core/Message.h"
#include "platform/gui-base/GuiErrors.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

// ---- DisplayedRecords ------------------------------------------------------------------------------------

DisplayedRecords::~DisplayedRecords() { stop_observing_all(); }

// The old source is unobserved before it is let go, and the list is rebuilt before the
// announcement, so handlers already see the new records.
void DisplayedRecords::set_source(Ref<RecordSet> s) {
  if (source_) stop_observing(*source_);
  source_ = std::move(s);
  if (source_) observe(*source_);
  rebuild();
  announce(make<RecordSetChanged>());
}

void DisplayedRecords::set_sort(Ref<RecordSort> s) {
  sort_ = std::move(s);
  rebuild();
  announce(make<RecordSetChanged>());
}

void DisplayedRecords::set_filter(Ref<RecordFilter> f) {
  filter_ = std::move(f);
  rebuild();
  announce(make<RecordSetChanged>());
}

Record& DisplayedRecords::get(std::ptrdiff_t i) const {
  if (i < 0 || i >= static_cast<std::ptrdiff_t>(records_.size()))
    aref_out_of_bounds(i, static_cast<std::ptrdiff_t>(records_.size()));
  return *records_[static_cast<std::size_t>(i)];
}

const RecordFields& DisplayedRecords::fields() const {
  static const Ref<RecordFields> none = make<RecordFields>();
  return source_ ? source_->fields() : *none;
}

// Under identity() the source's own indexes serve as view indexes, so the source can answer
// directly.
int DisplayedRecords::index_of(const Record& r) const {
  if (identity() && source_) return source_->index_of(r);
  return find(r);
}

int DisplayedRecords::find(const Record& r) const {
  // Short lists are scanned; from 64 records on, a map from address to index is built on first use
  // and kept until the positions change. If a record occurs twice, both ways answer its first
  // index, because emplace keeps the existing entry.
  if (records_.size() < 64) {
    for (std::size_t i = 0; i < records_.size(); ++i)
      if (records_[i].get() == &r) return static_cast<int>(i);
    return -1;
  }
  if (!positions_valid_) {
    positions_.clear();
    positions_.reserve(records_.size());
    for (std::size_t i = 0; i < records_.size(); ++i) positions_.emplace(records_[i].get(), static_cast<int>(i));
    positions_valid_ = true;
  }
  auto it = positions_.find(&r);
  return it == positions_.end() ? -1 : it->second;
}

// Writes to the source alone; the view's own list is left to handle_observer_message.
Ref<Record> DisplayedRecords::append(std::vector<Any> values) {
  if (!source_) raise<DataNotModifiable>("Cannot add records to this record set.");
  return source_->append(std::move(values));
}

void DisplayedRecords::add_field(Ref<RecordField> field) {
  if (!source_) raise<DataNotModifiable>("Cannot change the fields of this record set.");
  source_->add_field(std::move(field));
}

void DisplayedRecords::remove_field(const String& name) {
  if (!source_) raise<DataNotModifiable>("Cannot change the fields of this record set.");
  source_->remove_field(name);
}

void DisplayedRecords::reload() {
  if (source_) source_->reload();
  else announce(make<RecordSetChanged>());
}

void DisplayedRecords::rebuild() {
  positions_changed();
  records_.clear();
  if (!source_) return;
  records_.reserve(source_->size());
  for (auto& r : *source_)
    if (included(r)) records_.push_back(Ref<Record>(&r));
  if (!sort_) return;
  // A sort that raises DataException may have reordered part of the list, so this copy brings back
  // the source order and the view stays usable.
  std::vector<Ref<Record>> unsorted = records_;
  try {
    sort_->sort_sequence(records_, source_.get());
  } catch (const DataException&) {
    records_ = std::move(unsorted);
  }
}

// The sort's order, and the source's order among records that sort equal.
bool DisplayedRecords::before(const Record& a, const Record& b) const {
  if (sort_) {
    int c = sort_->compare(a, b);
    if (c != 0) return c < 0;
  }
  // Breaking ties by source position gives distinct records a definite order, which place_of and
  // the in-place test rely on.
  return source_->index_of(a) < source_->index_of(b);
}

// Binary search for the first record that r sorts before; the list must already be in before()
// order. With sort keys 10, 20, 20, 30, a new 20 that comes last in the source gets index 3, after
// its equals.
std::size_t DisplayedRecords::place_of(const Record& r) const {
  auto it = std::partition_point(records_.begin(), records_.end(),
                                 [&](const Ref<Record>& x) { return !before(r, *x); });
  return static_cast<std::size_t>(it - records_.begin());
}

void DisplayedRecords::handle_observer_message(Observable& sender, const Any& message) {
  auto* e = message.as<RecordSetEvent>();
  if (!e || &sender != source_.get()) return;
  // A handler of the announced event may drop the last outside reference to this view.
  Ref<DisplayedRecords> keep(this);
  Record* r = e->record();
  if (dynamic_cast<RecordAdded*>(e) && r) {
    if (!included(*r)) return;
    std::size_t at = identity() ? static_cast<std::size_t>(e->index()) : place_of(*r);
    records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(at), Ref<Record>(r));
    positions_changed();
    announce(make<RecordAdded>(static_cast<int>(at), Ref<Record>(r)));
  } else if (dynamic_cast<RecordRemoved*>(e) && r) {
    // The lookup goes by address, not by sort order, so it doesn't depend on the record's values.
    int at = identity() ? e->index() : find(*r);
    if (at < 0) return;
    records_.erase(records_.begin() + at);
    positions_changed();
    announce(make<RecordRemoved>(at, Ref<Record>(r)));
  } else if (dynamic_cast<RecordModified*>(e) && r) {
    int at = identity() ? e->index() : find(*r);
    bool shown = included(*r);
    // The record was not in the view: if the filter now accepts it, listeners hear of an addition
    // rather than a modification.
    if (at < 0) {
      if (!shown) return;
      std::size_t to = place_of(*r);
      records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(to), Ref<Record>(r));
      positions_changed();
      announce(make<RecordAdded>(static_cast<int>(to), Ref<Record>(r)));
      return;
    }
    // The edit made the filter reject a displayed record, so listeners hear of a removal.
    if (!shown) {
      records_.erase(records_.begin() + at);
      positions_changed();
      announce(make<RecordRemoved>(at, Ref<Record>(r)));
      return;
    }
    auto i = static_cast<std::size_t>(at);
    // Without a sort an edit never moves a record; with one, comparing the two neighbours is
    // enough. In 10, 20, 30, changing 20 to 25 keeps index 1, while 35 fails against 30 and moves
    // to index 2.
    bool in_place = !sort_ || ((i == 0 || before(*records_[i - 1], *r)) &&
                               (i + 1 == records_.size() || before(*r, *records_[i + 1])));
    if (in_place) {
      announce(make<RecordModified>(at, Ref<Record>(r)));
      return;
    }
    Ref<Record> moving = records_[i];
    // Erased before place_of runs, since the search needs a list that is in order without the
    // misplaced record.
    records_.erase(records_.begin() + at);
    records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(place_of(*moving)), moving);
    positions_changed();
    announce(make<RecordSetChanged>());
  } else if (dynamic_cast<RecordFieldsChanged*>(e)) {
    // New fields can affect the sort, so a sorted view is rebuilt before the event is passed on.
    if (sort_) rebuild();
    announce(make<RecordFieldsChanged>());
  } else {
    rebuild();
    announce(make<RecordSetChanged>());
  }
}

// ---- the move commands -----------------------------------------------------------------------------------

int RecordSetDisplayMoveCommand::target() const {
  // Answers -1 when there is nowhere to go, which also disables the command. With five records and
  // index 4, next gives -1 and previous gives 3; with no current record (-1), first, previous and
  // next all give 0 and last gives 4.
  if (!display_) return -1;
  int n = static_cast<int>(display_->records().size());
  int cur = display_->current_index();
  if (n == 0) return -1;
  switch (kind_) {
    case Kind::first: return cur == 0 ? -1 : 0;
    case Kind::previous: return cur == 0 ? -1 : (cur < 0 ? 0 : cur - 1);
    case Kind::next: return cur == n - 1 ? -1 : cur + 1;
    case Kind::last: return cur == n - 1 ? -1 : n - 1;
  }
  return -1;
}

bool RecordSetDisplayMoveCommand::enabled() const { return target() >= 0; }

void RecordSetDisplayMoveCommand::execute() {
  // Computed afresh, because the records or the current index may have changed since enabled() was
  // asked.
  int t = target();
  if (t >= 0) display_->request_current_record_change(t);
}

// ---- RecordSetDisplay ------------------------------------------------------------------------------------

namespace {
class StandardKeySpec : public Object {
public:
  String object_describe() const override { return "standard-key-spec"; }
};
}  // namespace

// One shared marker value, recognized by set_key_spec; key_of answers the record itself for it.
const Any& RecordSetDisplay::standard_key_spec() {
  static const Any spec(Ref<Object>(make<StandardKeySpec>()));
  return spec;
}

RecordSetDisplay::RecordSetDisplay() : records_(make<DisplayedRecords>()), commands_(*this) {}

RecordSetDisplay::~RecordSetDisplay() {
  // The handler captures this, and the view or a command may be held elsewhere and outlive the
  // display. Clearing display_ leaves such a command disabled.
  records_->remove_event_handler(handler_);
  for (auto& c : move_commands_) c->display_ = nullptr;
}

void RecordSetDisplay::init(Args& args) {
  Any source = args.take_or("record-source", Any());
  Any sort = args.take_or("sort", Any());
  Any filter = args.take_or("filter", Any());
  Any key = args.take_or("key-spec", Any());
  set_key_spec(key);
  // Filter and sort go in while there is no source, when a rebuild only empties the list; the
  // records are then filtered and sorted once, when the source arrives.
  records_->set_filter(filter.as_ref<RecordFilter>());
  records_->set_sort(sort.is_null() ? nullptr : RecordSort::from_any(sort));
  records_->set_source(source.as_ref<RecordSet>());
  // Attached after the view is set up, so that a subclass hears no event before it is built.
  handler_ = records_->on<RecordSetEvent>([this](RecordSetEvent& e) { note_record_set_event(e); });
  // Runs last because it installs the UI object and calls react_to_state_change, by which time the
  // records and key spec are in place.
  MultiUIControlFrame::init(args);
}

void RecordSetDisplay::set_record_source(Ref<RecordSet> s) {
  // Setting the same source again skips the rebuild and the announcement.
  if (s.get() == records_->source()) return;
  records_->set_source(std::move(s));
}

void RecordSetDisplay::set_sort(Ref<RecordSort> s) { records_->set_sort(std::move(s)); }
void RecordSetDisplay::set_filter(Ref<RecordFilter> f) { records_->set_filter(std::move(f)); }

void RecordSetDisplay::set_key_spec(const Any& spec) {
  bool ok = spec.is_null() || spec.holds<String>() || &spec == &standard_key_spec() ||
            spec.equals(standard_key_spec());
  // key_of calls the procedure with the record as its one argument, so any other parameter count
  // is refused.
  if (auto p = spec.get_if<Ref<Procedure>>()) ok = (*p)->params().size() == 1;
  if (!ok) raise<IllegalArgumentException>("Invalid key-spec value: %1!s!", spec);
  key_spec_ = spec;
}

// A String spec names a field; the key is null if the record belongs to no set or the set has no
// such field.
Any RecordSetDisplay::key_of(const Record& r) const {
  if (key_spec_.is_null()) return Any();
  if (auto name = key_spec_.get_if<String>()) {
    RecordSet* set = r.record_set();
    int i = set ? set->fields().find(*name) : -1;
    return i < 0 ? Any() : r.get_at(i);
  }
  if (auto p = key_spec_.get_if<Ref<Procedure>>()) return (*p)->call({Any(const_cast<Record*>(&r))});
  return Any(const_cast<Record*>(&r));
}

void RecordSetDisplay::set_current_index(int i) {
  int n = static_cast<int>(records_->size());
  // -1 means no current record, so with three records -1 to 2 are accepted.
  if (i < -1 || i >= n) aref_out_of_bounds(i, n);
  Ref<Record> r = i < 0 ? nullptr : Ref<Record>(&records_->get(i));
  // The record is compared as well as the index, since the same index can come to hold a different
  // record.
  if (i == current_index_ && r == current_record_) return;
  change_current(i, std::move(r));
}

// Answers false for an index out of range, where set_current_index raises.
bool RecordSetDisplay::request_current_record_change(int i) {
  if (i < -1 || i >= static_cast<int>(records_->size())) return false;
  set_current_index(i);
  return true;
}

void RecordSetDisplay::reload() { records_->reload(); }

void RecordSetDisplay::change_current(int i, Ref<Record> r) {
  // A shift in index alone queues no event: inserting a record ahead of the current one changes
  // its index but not the record.
  bool same_record = r == current_record_;
  current_index_ = i;
  current_record_ = std::move(r);
  display_command_context().request_update_commands();
  if (!same_record) note_current_record_changed(true, true);
}

void RecordSetDisplay::note_current_record_changed(bool, bool queue_event) {
  if (queue_event) enqueue_event(make<CurrentRecordChanged>());
}

void RecordSetDisplay::note_record_set_event(RecordSetEvent& e) {
  follow_current(e);
  // Needed even if the current index stays put: a record added after the last one makes move-next
  // possible.
  display_command_context().request_update_commands();
}

// The current record stays current wherever it moves; when it goes, there is none.
void RecordSetDisplay::follow_current(RecordSetEvent& e) {
  if (!current_record_) return;
  int at = current_index_;
  if (dynamic_cast<RecordAdded*>(&e) && e.indexed()) {
    // An insertion at the current index pushes the current record down: at index 2, an addition at
    // 2 gives 3, and one at 3 changes nothing.
    if (e.index() <= at) ++at;
  } else if (dynamic_cast<RecordRemoved*>(&e) && e.indexed()) {
    // Removing the current record leaves none selected; a removal ahead of it lowers the index by
    // one.
    if (e.record() == current_record_.get()) at = -1;
    else if (e.index() < at) --at;
  } else if (!dynamic_cast<RecordModified*>(&e)) {
    // Other events may have reordered the list, so the record is looked up again, giving -1 if it
    // is gone. RecordModified needs no lookup, because the view announces it only for a record
    // that kept its place.
    at = records_->index_of(*current_record_);
  }
  if (at == current_index_) return;
  change_current(at, at < 0 ? nullptr : current_record_);
}

// Answers null for a name other than the four move commands.
Ref<Command> RecordSetDisplay::create_command(const String& name) {
  using K = RecordSetDisplayMoveCommand::Kind;
  K kind;
  if (name == String("move-first")) kind = K::first;
  else if (name == String("move-previous")) kind = K::previous;
  else if (name == String("move-next")) kind = K::next;
  else if (name == String("move-last")) kind = K::last;
  else return nullptr;
  auto c = make<RecordSetDisplayMoveCommand>(name, *this, kind);
  // Kept so that the destructor can clear the command's pointer back to this display.
  move_commands_.push_back(c);
  return c;
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(CurrentRecordChanged);

}  // namespace orvo
