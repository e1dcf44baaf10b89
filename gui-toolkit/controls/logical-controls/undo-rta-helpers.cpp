/*
 * Records edits of a rich text control and takes them back or repeats them by swapping one stretch
 * of styled text for another. The factories near the end read the selection, a model message or
 * the previous value and build an item, whose apply_undo and apply_redo later work on the control.
 * A typing run stays open after it is made and grows through append, delete_ and backspace. The
 * target also tracks the previous value, either as the live one or in kept_, and falls back on it
 * when a message lacks the old text.
 */
#include "gui-toolkit/controls/logical-controls/undo-rta-helpers.h"

namespace orvo {

namespace {
int rich_size(const Ref<RichTextString>& r) { return r ? r->size() : 0; }
}  // namespace

// ---- RichTextStringUndoItem -----------------------------------------------------------------------------

int RichTextStringUndoItem::trim_index(int i, const RichUndoTarget& control) const {
  return std::clamp(i, 0, control.undo_value_size());
}

void RichTextStringUndoItem::apply_internal(int count, const String* replacement, RichUndoTarget& control, bool redo) {
  apply_stretch_for_undo(control, control.selected_range(), index, count, control.undo_value_size(), replacement, redo,
                         [&](const String& text) { control.replace_selection_with_string(text); });
}

void RichTextStringUndoItem::apply_internal_rich(int count, const RichTextString* replacement, RichUndoTarget& control,
                                                 bool redo) {
  apply_stretch_for_undo(control, control.selected_range(), index, count, control.undo_value_size(), replacement, redo,
                         [&](const RichTextString& text) { control.replace_selection_with_rich_string(text); });
}

// ---- Typing -----------------------------------------------------------------------------------------------

namespace {

// a followed by b, made from the two (both are given up); when one run of the value spans the seam, b's
// first run continues a's last. The shorter text is the one copied.
Ref<RichTextString> join_stretches(Ref<RichTextString> a, Ref<RichTextString> b, bool one_run_at_seam) {
  if (!a) return b;
  if (!b) return a;
  const int at = a->size();
  TextStyles styles = std::move(a->mutable_styles());
  TextStyles& more = b->mutable_styles();
  styles.reserve(styles.size() + more.size());
  // With a = "ab" (run at 0), b = "cde" (runs at 0 and 2) and one run over the seam, b's first run
  // is skipped and its second moves to 4, giving runs at 0 and 4.
  for (std::size_t k = one_run_at_seam ? 1 : 0; k < more.size(); ++k) {
    more[k]->index += at;
    styles.push_back(std::move(more[k]));
  }
  Ref<RichTextString> out;
  if (a->size() <= b->size()) {
    b->rep().insert(0, a->rep().to_String());
    out = std::move(b);
  } else {
    a->rep().append(b->rep(), 0, b->rep().size());
    out = std::move(a);
  }
  out->mutable_styles() = std::move(styles);
  return out;
}

}  // namespace

TypingRichTextStringUndoItem::TypingRichTextStringUndoItem(const RichUndoTarget& control, int index, int count,
                                                           char16_t ch, bool has_value)
    : length(count), has_value(has_value), value_size_(control.undo_value_size()) {
  this->index = index;
  if (count > 0 && index >= 0 && index <= value_size_) {
    undo_buf = control.undo_rich_substr(index, count);
  }
  // Both ends of the value count as run starts, which also keeps undo_run_begins_at from being
  // asked about a position outside the text.
  run_begins_at_start_ = index <= 0 || index >= value_size_ || control.undo_run_begins_at(index);
  const int after = index + length;
  run_begins_at_end_ = after <= 0 || after >= value_size_ || control.undo_run_begins_at(after);
  if (value_size_ == 0) only_style_ = TextStyle::from_TextStyle(0, control.undo_style_at(0));
  read_neighbours(control, after);
  if (ch != no_undo_char) redo_buf = one_character(ch);
}

void TypingRichTextStringUndoItem::read_neighbours(const RichUndoTarget& control, int after_pos) {
  before_one_ = index >= 1 && index - 1 < control.undo_value_size() ? control.undo_rich_substr(index - 1, 1) : nullptr;
  // The first test uses positions of the value when the run began, the others those of the present
  // one. In "abcdef" with "c" replaced by "xy", index 2 and length 1 give 3 < 6, while "d" now
  // stands at after_pos 4.
  after_one_ = index + length < value_size_ && after_pos >= 0 && after_pos < control.undo_value_size()
                   ? control.undo_rich_substr(after_pos, 1)
                   : nullptr;
}

Ref<RichTextString> TypingRichTextStringUndoItem::one_character(char16_t c) const {
  const bool paragraph_start = index <= 0 || (before_one_ && before_one_->get(0) == u'\n');
  // In "a\nb" at index 2 the character before is a newline, so "b" gives the style. With nothing
  // after the stretch, even a paragraph start falls back to the character before.
  const Ref<RichTextString>& source = paragraph_start && after_one_ ? after_one_ : before_one_ ? before_one_ : after_one_;
  if (source) {
    auto r = source->clone();
    r->set(0, c);
    return r;
  }
  // No neighbour: the whole text is replaced, and the model is left with a default style; an empty model
  // keeps the one style it has.
  if (value_size_ > 0 || !only_style_) return RichTextString::from_string(String::from_char(c));
  return make<RichTextString>(String::from_char(c), TextStyles{only_style_});
}

void TypingRichTextStringUndoItem::append(char16_t c) {
  if (!redo_buf) {
    redo_buf = one_character(c);
    return;
  }
  const int typed = redo_buf->size();
  if (redo_buf->get(typed - 1) == u'\n' && after_one_) {
    // After a typed newline the model gives the character the style of the text that follows.
    TextStyles styles = redo_buf->styles();
    styles.push_back(TextStyle::from_TextStyle(typed, *after_one_->styles().front()));
    redo_buf = make<RichTextString>(redo_buf->to_String() + String::from_char(c), styles);
    return;
  }
  redo_buf->append(c);
}

// Called before the deletion: what goes stands right after the typed text.
void TypingRichTextStringUndoItem::delete_(RichUndoTarget& control, int n) {
  if (n <= 0) return;
  // The end of the value bounds it; in 64 bits, so that no count overflows.
  const int more = static_cast<int>(std::min<long long>(n, static_cast<long long>(value_size_) - index - length));
  if (more <= 0) return;
  // The typed text now stands where the stretch was, so what follows it starts after redo_buf, not
  // at index + length.
  const int from = index + rich_size(redo_buf);
  undo_buf = join_stretches(undo_buf, control.undo_rich_substr(from, more), !run_begins_at_end_);
  length += more;
  // length already covers the new part, so the end is tested in the old positions while the run is
  // looked up in the present ones.
  run_begins_at_end_ = index + length >= value_size_ || control.undo_run_begins_at(from + more);
  read_neighbours(control, from + more);
}

// Called before the deletion: typed characters go first, then what stands before the run.
void TypingRichTextStringUndoItem::backspace(RichUndoTarget& control, int n) {
  if (n <= 0) return;
  const int typed = rich_size(redo_buf);
  if (n < typed) {
    redo_buf->set_size(typed - n);
    return;
  }
  // Nothing typed is left: the next character takes its neighbour's style again.
  redo_buf = nullptr;
  n -= typed;
  // With index 5, two characters typed and n = 4, two are left to take and the stretch grows back
  // to index 3. At index 0 nothing stands before it and k is 0.
  const int k = std::min(n, index);
  if (k <= 0) return;
  undo_buf = join_stretches(control.undo_rich_substr(index - k, k), undo_buf, !run_begins_at_start_);
  index -= k;
  length += k;
  run_begins_at_start_ = index <= 0 || control.undo_run_begins_at(index);
  // index + k is the old index, and the typed text is still in the value, so the character after
  // the stretch stands typed places further on.
  read_neighbours(control, index + k + typed);
}

void TypingRichTextStringUndoItem::set_attribute(const SetAttributeMessage& m) {
  if (!redo_buf) return;
  // The message counts from the start of the value and redo_buf from index, so both ends are
  // shifted and clipped to the typed text: with index 4 and 3 characters typed, 5 to 20 becomes 1
  // to 3.
  const int start = std::max(m.start - index, 0), limit = std::min(m.limit - index, redo_buf->size());
  redo_buf->set_attribute(m.key, m.value, start, limit);
}

void TypingRichTextStringUndoItem::apply_undo(RichUndoTarget& control) {
  // Undo and redo each measure the text the other one left: undo replaces the typed characters
  // with undo_buf, redo replaces length characters with redo_buf. A null buffer makes it a
  // deletion.
  apply_internal_rich(rich_size(redo_buf), undo_buf.get(), control, false);
  unset_after_undo(control, has_value);
}

void TypingRichTextStringUndoItem::apply_redo(RichUndoTarget& control) {
  apply_internal_rich(length, redo_buf.get(), control, true);
}

// ---- Constant, replacement, attribute -----------------------------------------------------------------

ConstantRichTextStringUndoItem::ConstantRichTextStringUndoItem(int index, Ref<RichTextString> undo_str,
                                                               Ref<RichTextString> redo_str, bool has_value)
    : undo_str(std::move(undo_str)), redo_str(std::move(redo_str)), has_value(has_value) {
  this->index = index;
}

void ConstantRichTextStringUndoItem::apply_undo(RichUndoTarget& control) {
  apply_internal_rich(rich_size(redo_str), undo_str.get(), control, false);
  unset_after_undo(control, has_value);
}

void ConstantRichTextStringUndoItem::apply_redo(RichUndoTarget& control) {
  // Either text may be null: an insertion has no undo_str, so redo replaces 0 characters, and a
  // removal has no redo_str, so redo deletes.
  apply_internal_rich(rich_size(undo_str), redo_str.get(), control, true);
}

RichTextStringReplacementUndoItem::RichTextStringReplacementUndoItem(int index, Ref<RichTextString> undo_str,
                                                                     std::optional<String> redo_str, bool has_value)
    : undo_str(std::move(undo_str)), redo_str(std::move(redo_str)), has_value(has_value) {
  this->index = index;
}

void RichTextStringReplacementUndoItem::apply_undo(RichUndoTarget& control) {
  apply_internal_rich(str_size(redo_str), undo_str.get(), control, false);
  unset_after_undo(control, has_value);
}

void RichTextStringReplacementUndoItem::apply_redo(RichUndoTarget& control) {
  apply_internal(rich_size(undo_str), redo_str ? &*redo_str : nullptr, control, true);
}

SetAttributeUndoItem::SetAttributeUndoItem(int index, Ref<RichTextString> undo_str, int redo_length, String redo_key,
                                           Any redo_value)
    : undo_str(std::move(undo_str)), redo_length(redo_length), redo_key(std::move(redo_key)),
      redo_value(std::move(redo_value)) {
  this->index = index;
}

void SetAttributeUndoItem::apply_undo(RichUndoTarget& control) {
  // An attribute change leaves the length alone, so redo_length is also the size of the stretch
  // that undo replaces.
  apply_internal_rich(redo_length, undo_str.get(), control, false);
}

void SetAttributeUndoItem::apply_redo(RichUndoTarget& control) {
  // Recording stays off until the method returns, so the repeated change does not enter the
  // history as a new item.
  RecordingOff<RichUndoTarget> off(control);
  auto range = RichTextStringDataModelWritableRange::from_Range(control.selected_range());
  range->set_anchor(trim_index(index, control));
  range->set_point(trim_index(index + redo_length, control));
  range->set_attribute(redo_key, redo_value);
  control.note_undo_edit();
}

// ---- Factories --------------------------------------------------------------------------------------------

const TextStyle& RichUndoTarget::undo_style_at(int index) const {
  auto v = undo_value();
  return *rich_runs::get_style_for_index(v->styles(), index, v->size(), false).style;
}

bool RichUndoTarget::undo_run_begins_at(int index) const {
  auto v = undo_value();
  // The lookup gives the run holding index and where that run starts. With runs at 0 and 4, index
  // 4 gives true and index 5, whose run starts at 4, gives false.
  return rich_runs::get_style_for_index(v->styles(), index, v->size(), false).start == index;
}

Ref<RichTextString> RichUndoTarget::previous_value_for_undo() const {
  return previous_is_current_ ? undo_value() : kept_;
}

Ref<RichTextString> RichUndoTarget::previous_stretch(int start, int length) const {
  if (previous_is_current_) {
    const int n = undo_value_size();
    if (start < 0 || start >= n) return nullptr;
    return undo_rich_substr(start, std::min(length, n - start));
  }
  if (!kept_) return nullptr;
  const int n = kept_->size();
  if (start < 0 || start >= n) return nullptr;
  return kept_->rich_substr(start, std::min(length, n - start));
}

void RichUndoTarget::follow_model_for_undo(const Any& message) {
  if (undo_value_size() > 0) {
    previous_is_current_ = undo_text_told_by_messages();
    kept_ = previous_is_current_ ? nullptr : undo_value();
    return;
  }
  // A control whose messages do not tell every change also ends here: its kept_ still holds the
  // text from before the emptying.
  if (!previous_is_current_) return;  // emptied again: the last value stays
  // Emptied: the removal took what was left, which is the value before it.
  previous_is_current_ = false;
  kept_ = nullptr;
  // Any other message leaves kept_ null, so there is then no previous value. If "ab" and then "c"
  // are removed from "abc", kept_ becomes "c".
  if (auto* r = message_as<StringRemoveMessage>(message)) kept_ = ref_cast<RichTextString>(r->removed_styled);
}

void RichUndoTarget::remember_text_for_undo() {
  previous_is_current_ = undo_value_size() > 0 && undo_text_told_by_messages();
  kept_ = previous_is_current_ ? nullptr : undo_value();
}

void RichUndoTarget::keep_text_before_new_model() {
  // undo_value() still reads the old model here; after the exchange it would give the new model's
  // text, so the live value has to go into kept_ first.
  if (previous_is_current_) kept_ = undo_value();
  previous_is_current_ = false;
}

Ref<RichTextStringUndoItem> RichUndoTarget::create_typing_undo_item(char16_t c) {
  auto& r = selected_range();
  return make<TypingRichTextStringUndoItem>(*this, r.start(), r.size(), c, has_value());
}

Ref<RichTextStringUndoItem> RichUndoTarget::create_typing_deletion_undo_item(int count, bool forward) {
  auto& r = selected_range();
  auto s = typing_deletion_stretch(r.start(), r.size(), r.point(), count, forward, undo_value_size());
  return make<TypingRichTextStringUndoItem>(*this, s.index, s.count, no_undo_char, has_value());
}

Ref<RichTextStringUndoItem> RichUndoTarget::create_replacement_undo_item(const String& text) {
  auto& r = selected_range();
  return make<RichTextStringReplacementUndoItem>(r.start(), previous_stretch(r.start(), r.size()), text, has_value());
}

Ref<RichTextStringUndoItem> RichUndoTarget::create_splice_undo_item(const StringSpliceMessage& m) {
  // The inserted text is read back from the value, so this must run once the splice is in place.
  // The null undo text makes undo a deletion.
  return make<ConstantRichTextStringUndoItem>(m.index, nullptr, undo_rich_substr(m.index, m.length), has_value());
}

Ref<RichTextStringUndoItem> RichUndoTarget::create_remove_undo_item(const StringRemoveMessage& m) {
  Ref<RichTextString> removed = ref_cast<RichTextString>(m.removed_styled);
  // The live value has already lost the stretch, so only kept_ can supply it. This has to come
  // before follow_model_for_undo handles the same message, which may replace kept_ with the text
  // after the removal.
  if (!removed && !previous_is_current_) removed = previous_stretch(m.index, m.length);
  return make<ConstantRichTextStringUndoItem>(m.index, std::move(removed), nullptr, has_value());
}

Ref<RichTextStringUndoItem> RichUndoTarget::create_attribute_undo_item(const SetAttributeMessage& m) {
  const int length = m.limit - m.start;
  Ref<RichTextString> before = m.before;
  if (!before && !previous_is_current_) before = previous_stretch(m.start, length);
  return make<SetAttributeUndoItem>(m.start, std::move(before), length, m.key, m.value);
}

Ref<RichTextStringUndoItem> RichUndoTarget::create_generic_undo_item() {
  // No message tells what changed, so the whole text is exchanged from index 0. Both sides are
  // cloned so that later edits in place cannot reach the recorded texts.
  auto before = previous_value_for_undo();
  return make<ConstantRichTextStringUndoItem>(0, before ? before->clone() : nullptr, undo_value()->clone(),
                                              has_value());
}

RichTextStringUndoItem::~RichTextStringUndoItem() = default;

}  // namespace orvo
