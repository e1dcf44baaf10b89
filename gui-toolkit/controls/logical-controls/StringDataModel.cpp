#include "gui-toolkit/controls/logical-controls/StringDataModel.h"

#include "platform/core/Message.h"
#include "platform/util/StringBoundaryLocator.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

String StringSpliceMessage::object_describe() const {
  return format_message("StringSpliceMessage(%s, %s)", {index, length});
}
String StringRemoveMessage::object_describe() const {
  return format_message("StringRemoveMessage(%s, %s)", {index, length});
}

// ---- Models ---------------------------------------------------------------------------------------------

Ref<StringDataModel> StringDataModel::create(const String& text) { return make<SimpleStringDataModel>(text); }

void SimpleStringDataModel::init(Args& args) {
  auto& pos = args.positional();
  if (!pos.empty()) {
    rep_ = StringBuf(pos.front().as_string());
    pos.erase(pos.begin());
  }
  StringDataModel::init(args);
}

String BufferedStringDataModel::to_String() const {
  if (!cached_) cached_ = rep_.to_String();
  return *cached_;
}

void BufferedStringDataModel::clear() { remove(0, size()); }

void BufferedStringDataModel::set_contents(const String& text) {
  clear();
  splice(text, 0);
}

void SimpleStringDataModel::splice(const String& text, int index) {
  drop_cached_string();
  rep_.insert(index, text);
  const int n = static_cast<int>(text.size());
  if (splicing_ > 0) {
    // An observer splices while a splice is announced: the message being read stays as it is.
    notify_observers(Any(make<StringSpliceMessage>(index, n)));
    return;
  }
  Object* last = splice_message_.object();
  if (last && last->ref_count() == 1) {
    auto* m = static_cast<StringSpliceMessage*>(last);
    m->index = index;
    m->length = n;
  } else {
    splice_message_ = Any(make<StringSpliceMessage>(index, n));
  }
  ++splicing_;
  struct Done {
    int& n;
    ~Done() { --n; }
  } done{splicing_};
  notify_observers(splice_message_);
}

void SimpleStringDataModel::remove(int index, int length, bool error_if_missing) {
  if (length <= 0) return;
  // The index (and, when asked to, the length) are checked before anything changes.
  const int n = size();
  if (index < 0 || index > n) aref_out_of_bounds(index, n);
  if (length > n - index) {
    if (error_if_missing) aref_out_of_bounds(static_cast<std::ptrdiff_t>(index) + length, n);
    length = n - index;
  }
  if (length == 0) return;
  String removed = rep_.substr(index, length);
  drop_cached_string();
  rep_.remove(index, static_cast<std::size_t>(length));
  notify_observers(Any(make<StringRemoveMessage>(index, length, std::move(removed))));
}

// ---- StringDataModelRange -------------------------------------------------------------------------------

void StringDataModelRange::init(Args& args) {
  auto& pos = args.positional();
  if (pos.size() < 3) throw_assert_failed("args.size == 3");
  Ref<StringDataModel> model = pos[0].as_ref<StringDataModel>();
  int anchor = pos[1].as_int(), point = pos[2].as_int();
  pos.erase(pos.begin(), pos.begin() + 3);
  Object::init(args);
  attach(model, anchor, point);
}

void StringDataModelRange::attach(const Ref<StringDataModel>& model, int anchor, int point) {
  ORVO_ASSERT(model, "data-model != null");
  model_ = model;
  set_anchor(anchor);
  set_point(point);
  observe(*model_);
}

Ref<StringDataModelRange> StringDataModelRange::create(const Ref<StringDataModel>& model, int anchor, int point) {
  return create_as<StringDataModelRange>(model, anchor, point);
}
Ref<StringDataModelRange> StringDataModelRange::from_Range(const StringDataModelRange& r) {
  return create(r.data_model(), r.anchor(), r.point());
}

void StringDataModelRange::handle_observer_message(Observable&, const Any& message) {
  // Every range of a long text hears every keystroke, and most edits come after both positions or before
  // both: those two cases are settled here with nothing to call, the rest apart. The message classes'
  // type_info is emitted once (their key function is out of line), so its address settles the usual case
  // without comparing names.
  const Object* o = message.object();
  if (!o) return;
  const std::type_info& type = typeid(*o);
  if (&type != &typeid(StringSpliceMessage)) {
    follow_message(type, *o);
    return;
  }
  const auto& m = static_cast<const StringSpliceMessage&>(*o);
  const int hi = std::max(point_, anchor_);
  if (m.index > hi) return;
  if (m.index <= std::min(point_, anchor_) && hi + static_cast<long long>(m.length) <= model_->size()) {
    // The whole range moves (the usual case of a range after the caret): its size stays.
    point_ += m.length;
    anchor_ += m.length;
    return;
  }
  follow_splice(m.index, m.length);
}

void StringDataModelRange::follow_message(const std::type_info& type, const Object& o) {
  if (type == typeid(StringSpliceMessage)) {
    const auto& m = static_cast<const StringSpliceMessage&>(o);
    if (m.index <= std::max(point_, anchor_)) follow_splice(m.index, m.length);
  } else if (type == typeid(StringRemoveMessage)) {
    const auto& m = static_cast<const StringRemoveMessage&>(o);
    if (m.index < std::max(point_, anchor_)) follow_remove(m.index, m.length);
  }
}

// In 64 bits: a plain range may hold any int, and the sums must not overflow.
void StringDataModelRange::follow_splice(long long i, long long len) {
  const int before = size();
  const long long n = model_->size();
  auto follow = [&](int& p) {
    if (i <= p) p = static_cast<int>(std::min(p + len, n));
  };
  follow(point_);
  follow(anchor_);
  if (size() != before) notify_observers();
}

void StringDataModelRange::follow_remove(long long i, long long len) {
  const int before = size();
  auto follow = [&](int& p) {
    if (i < p) p = static_cast<int>(i + len < p ? std::max(p - len, 0LL) : i);
  };
  follow(point_);
  follow(anchor_);
  if (size() != before) notify_observers();
}


// ---- StringDataModelMovableRange ------------------------------------------------------------------------

Ref<StringDataModelMovableRange> StringDataModelMovableRange::create(const Ref<StringDataModel>& model, int anchor,
                                                                     int point) {
  return create_as<StringDataModelMovableRange>(model, anchor, point);
}
Ref<StringDataModelMovableRange> StringDataModelMovableRange::from_Range(const StringDataModelRange& r) {
  return create(r.data_model(), r.anchor(), r.point());
}

void StringDataModelMovableRange::refuse(const char* message) {
  throw StringDataModelRangeBoundaryException(Ref<StringDataModelRange>(this), localize(message));
}

void StringDataModelMovableRange::set_checked(int& position, int v, const char* message) {
  if (v == position) return;
  if (v < 0 || v > max_index())
    throw StringDataModelRangeBoundaryException(Ref<StringDataModelRange>(this), localize_and_format(message, {v}));
  position = v;
  notify_observers();
}

void StringDataModelMovableRange::set_anchor(int v) { set_checked(anchor_, v, "Invalid anchor index: %s"); }
void StringDataModelMovableRange::set_point(int v) { set_checked(point_, v, "Invalid point index: %s"); }

void StringDataModelMovableRange::swap_anchor_and_point() {
  const int a = anchor_, p = point_;
  set_anchor(p);
  set_point(a);
}

void StringDataModelMovableRange::collapse_to_point() {
  set_anchor(point_);
  notify_observers();
}

void StringDataModelMovableRange::widen_to_all() {
  const int a = anchor_, p = point_;
  set_anchor(0);
  set_point(max_index());
  if (point_ == p && anchor_ != a) notify_observers();
}

namespace {
// Whether the boundary between two adjacent characters is one that no character-boundary rule looks
// across: both lie below U+0300 (controls and letters that neither extend, join nor pair with a
// neighbour) and they are not CR LF. Walking from such a boundary sees what a walk of the whole text sees.
bool plain_boundary_between(char16_t before, char16_t after) {
  return before < 0x300 && after < 0x300 && !(before == u'\r' && after == u'\n');
}
}  // namespace

// The locator walks a short stretch around the point, not the whole text: the stretch runs from the nearest
// plain boundary before the point (at it, going forward) to the nearest after it (at it, going backward),
// or to an end of the text, so no character is cut at either end. Without plain boundaries near the point
// the stretch doubles until it finds some or holds the whole text.
void StringDataModelMovableRange::move_point_one_character(SearchDirection dir) {
  const int n = max_index(), p = point_;
  const bool forward = dir == SearchDirection::forward;
  for (int reach = 32;; reach *= 2) {
    const int lo = std::max(0, p - reach), hi = std::min(n, p + reach);
    const String text = model_->substr(lo, hi - lo);
    auto plain = [&](int i) {  // i a position of the model within [lo, hi]
      if (i == 0 || i == n) return true;
      if (i == lo || i == hi) return false;  // its neighbour outside is not known here
      return plain_boundary_between(text.get(i - 1 - lo), text.get(i - lo));
    };
    int from = forward ? p : p - 1;
    while (from >= lo && !plain(from)) --from;
    int to = forward ? p + 1 : p;
    while (to <= hi && !plain(to)) ++to;
    if (from < lo || to > hi) continue;  // lo = 0 and hi = n are plain, so this ends
    auto loc = StringBoundaryLocatorMaker::get(BoundaryKind::character);
    loc->set_text(text, from - lo, to - lo);
    loc->set_position(p - lo);
    loc->set_direction(dir);
    if (auto next = loc->next()) set_point(lo + static_cast<int>(*next));
    return;
  }
}

void StringDataModelMovableRange::move_point_forward_one_character() {
  if (point_ >= max_index()) refuse("Point already at max-index");
  move_point_one_character(SearchDirection::forward);
}

void StringDataModelMovableRange::move_point_backward_one_character() {
  if (point_ <= 0) refuse("Point already at 0");
  move_point_one_character(SearchDirection::backward);
}

bool StringDataModelMovableRange::word_start_at(int i) const {
  return word_start_between_pair(model_->get(i - 1), model_->get(i));
}

void StringDataModelMovableRange::move_point_to_next_word_start() {
  const int max = max_index();
  if (point_ == max) refuse("Point already at max-index");
  int i = point_ + 1;
  while (i != max && !word_start_at(i)) ++i;
  set_point(i);
}

void StringDataModelMovableRange::move_point_to_previous_word_start() {
  if (point_ == 0) refuse("Point already at 0");
  int i = point_ - 1;
  while (i != 0 && !word_start_at(i)) --i;
  set_point(i);
}

int StringDataModelMovableRange::character_boundary_from(const Ref<StringDataModel>& model, int p, bool forward) {
  auto probe = create(model, p, p);
  if (forward) probe->move_point_forward_one_character();
  else probe->move_point_backward_one_character();
  return probe->point();
}

bool StringDataModelMovableRange::point_at_word_start() const {
  if (point_ == 0 || point_ == max_index()) return true;
  return word_start_at(point_);
}

void StringDataModelMovableRange::move_point_to_next_paragraph_start() {
  const int max = max_index();
  if (point_ == max) refuse("Point already at max-index");
  for (int j = point_; j < max; ++j)
    if (model_->get(j) == u'\n') return set_point(j + 1);
  set_point(max);
}

void StringDataModelMovableRange::move_point_to_previous_paragraph_start() {
  if (point_ == 0) refuse("Point already at 0");
  // Starting at point - 2 skips a newline just before the point.
  for (int j = point_ - 2; j >= 0; --j)
    if (model_->get(j) == u'\n') return set_point(j + 1);
  set_point(0);
}

bool StringDataModelMovableRange::point_at_paragraph_start() const {
  if (point_ == 0 || point_ == max_index()) return true;
  return model_->get(point_ - 1) == u'\n';
}

void StringDataModelMovableRange::widen_to_paragraph() {
  if (max_index() == 0) return;
  const bool backward = point_ < anchor_;
  if (!backward) swap_anchor_and_point();
  if (!point_at_paragraph_start() || point_ == max_index()) move_point_to_previous_paragraph_start();
  swap_anchor_and_point();
  ORVO_ASSERT(point_ >= anchor_, "point >= anchor");
  if (!point_at_paragraph_start() || collapsed()) move_point_to_next_paragraph_start();
  if (backward) swap_anchor_and_point();
}

void StringDataModelMovableRange::widen_to_word() {
  int new_start = start(), new_end = end();
  {
    auto loc = StringBoundaryLocatorMaker::get(BoundaryKind::word);
    // Over the model's buffer in place when it has one: no copy of the whole text.
    if (const StringBuf* buf = model_->text_buffer()) loc->set_text(*buf);
    else loc->set_text(model_->to_String());
    loc->set_position(new_start);
    loc->set_direction(SearchDirection::backward);
    if (!(loc->is_boundary() && new_start != max_index()))
      if (auto b = loc->next()) new_start = static_cast<int>(*b);
    loc->set_position(new_end);
    loc->set_direction(SearchDirection::forward);
    if (!(loc->is_boundary() && !collapsed()))
      if (auto b = loc->next()) new_end = static_cast<int>(*b);
  }
  if (point_ < anchor_) {
    set_anchor(new_end);
    set_point(new_start);
  } else {
    set_anchor(new_start);
    set_point(new_end);
  }
}

// ---- StringDataModelWritableRange -----------------------------------------------------------------------

Ref<StringDataModelWritableRange> StringDataModelWritableRange::create(const Ref<StringDataModel>& model, int anchor,
                                                                       int point) {
  return create_as<StringDataModelWritableRange>(model, anchor, point);
}
Ref<StringDataModelWritableRange> StringDataModelWritableRange::from_Range(const StringDataModelRange& r) {
  return create(r.data_model(), r.anchor(), r.point());
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(SimpleStringDataModel);

}  // namespace orvo
