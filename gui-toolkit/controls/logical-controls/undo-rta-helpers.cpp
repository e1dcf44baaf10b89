#include "gui-toolkit/controls/logical-controls/undo-rta-helpers.h"

namespace orvo {

namespace {
int rich_size(const Ref<RichTextString>& r) { return r ? r->size() : 0; }
}  // namespace

// ---- RichTextStringUndoItem -----------------------------------------------------------------------------

int RichTextStringUndoItem::trim_index(int i, const RichUndoTarget& control) const {
  return std::clamp(i, 0, control.undo_value()->size());
}

void RichTextStringUndoItem::apply_internal(int count, const String* replacement, RichUndoTarget& control, bool redo) {
  apply_stretch_for_undo(control, control.selected_range(), index, count, control.undo_value()->size(), replacement, redo,
                         [&](const String& text) { control.replace_selection_with_string(text); });
}

void RichTextStringUndoItem::apply_internal_rich(int count, const RichTextString* replacement, RichUndoTarget& control,
                                                 bool redo) {
  apply_stretch_for_undo(control, control.selected_range(), index, count, control.undo_value()->size(), replacement, redo,
                         [&](const RichTextString& text) { control.replace_selection_with_rich_string(text); });
}

// ---- Typing -----------------------------------------------------------------------------------------------

TypingRichTextStringUndoItem::TypingRichTextStringUndoItem(const RichTextString& value, int index, int count,
                                                           char16_t ch, bool has_value)
    : original_value(value.clone()), length(count), has_value(has_value) {
  this->index = index;
  if (ch != no_undo_char) redo_buf = one_character(ch);
}

Ref<RichTextString> TypingRichTextStringUndoItem::one_character(char16_t c) const {
  const RichTextString& v = *original_value;
  const int n = v.size(), after = index + length;
  const bool paragraph_start = index <= 0 || (index - 1 < n && v.get(index - 1) == u'\n');
  int source = -1;
  if (paragraph_start && after < n) source = after;
  else if (index - 1 >= 0 && index - 1 < n) source = index - 1;
  else if (after >= 0 && after < n) source = after;
  if (source >= 0) {
    auto r = v.rich_substr(source, 1);
    r->set(0, c);
    return r;
  }
  // No neighbour: the whole text is replaced, and the model is left with a default style; an empty model
  // keeps the one style it has.
  if (n > 0) return RichTextString::from_string(String::from_char(c));
  return make<RichTextString>(String::from_char(c), TextStyles{TextStyle::from_TextStyle(0, *v.styles().front())});
}

void TypingRichTextStringUndoItem::append(char16_t c) {
  if (!redo_buf) {
    redo_buf = one_character(c);
    return;
  }
  const int typed = redo_buf->size(), after = index + length;
  if (redo_buf->get(typed - 1) == u'\n' && after < original_value->size()) {
    // After a typed newline the model gives the character the style of the text that follows.
    auto next = original_value->rich_substr(after, 1);
    TextStyles styles = redo_buf->styles();
    styles.push_back(TextStyle::from_TextStyle(typed, *next->styles().front()));
    redo_buf = make<RichTextString>(redo_buf->to_String() + String::from_char(c), styles);
    return;
  }
  redo_buf->append(c);
}

void TypingRichTextStringUndoItem::delete_(RichUndoTarget&, int n) {
  if (n <= 0) return;
  // The end of the value bounds it; in 64 bits, so that no count overflows.
  length = static_cast<int>(std::min<long long>(static_cast<long long>(length) + n, original_value->size() - index));
}

void TypingRichTextStringUndoItem::backspace(RichUndoTarget&, int n) {
  if (n <= 0) return;
  const int typed = rich_size(redo_buf);
  if (n < typed) {
    redo_buf->set_size(typed - n);
    return;
  }
  // Nothing typed is left: the next character takes its neighbour's style again.
  redo_buf = nullptr;
  n -= typed;
  if (n <= 0) return;
  if (n <= index) {
    index -= n;
    length += n;
  } else {
    length += index;
    index = 0;
  }
}

void TypingRichTextStringUndoItem::set_attribute(const SetAttributeMessage& m) {
  if (!redo_buf) return;
  const int start = std::max(m.start - index, 0), limit = std::min(m.limit - index, redo_buf->size());
  redo_buf->set_attribute(m.key, m.value, start, limit);
}

void TypingRichTextStringUndoItem::apply_undo(RichUndoTarget& control) {
  auto old = original_value->rich_substr(index, length);
  apply_internal_rich(rich_size(redo_buf), old.get(), control, false);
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
  apply_internal_rich(redo_length, undo_str.get(), control, false);
}

void SetAttributeUndoItem::apply_redo(RichUndoTarget& control) {
  RecordingOff<RichUndoTarget> off(control);
  auto range = RichTextStringDataModelWritableRange::from_Range(control.selected_range());
  range->set_anchor(trim_index(index, control));
  range->set_point(trim_index(index + redo_length, control));
  range->set_attribute(redo_key, redo_value);
  control.note_undo_edit();
}

// ---- Factories --------------------------------------------------------------------------------------------

Ref<RichTextString> RichUndoTarget::previous_stretch(int start, int length) const {
  if (!previous_value_) return nullptr;
  const int n = previous_value_->size();
  if (start < 0 || start >= n) return nullptr;
  return previous_value_->rich_substr(start, std::min(length, n - start));
}

Ref<RichTextStringUndoItem> RichUndoTarget::create_typing_undo_item(char16_t c) {
  auto& r = selected_range();
  return make<TypingRichTextStringUndoItem>(*value_with_unset_attributes(), r.start(), r.size(), c, has_value());
}

Ref<RichTextStringUndoItem> RichUndoTarget::create_typing_deletion_undo_item(int count, bool forward) {
  auto& r = selected_range();
  auto value = value_with_unset_attributes();
  auto s = typing_deletion_stretch(r.start(), r.size(), r.point(), count, forward, value->size());
  return make<TypingRichTextStringUndoItem>(*value, s.index, s.count, no_undo_char, has_value());
}

Ref<RichTextStringUndoItem> RichUndoTarget::create_replacement_undo_item(const String& text) {
  auto& r = selected_range();
  return make<RichTextStringReplacementUndoItem>(r.start(), previous_stretch(r.start(), r.size()), text, has_value());
}

Ref<RichTextStringUndoItem> RichUndoTarget::create_splice_undo_item(const StringSpliceMessage& m) {
  return make<ConstantRichTextStringUndoItem>(m.index, nullptr, undo_value()->rich_substr(m.index, m.length), has_value());
}

Ref<RichTextStringUndoItem> RichUndoTarget::create_remove_undo_item(const StringRemoveMessage& m) {
  return make<ConstantRichTextStringUndoItem>(m.index, previous_stretch(m.index, m.length), nullptr, has_value());
}

Ref<RichTextStringUndoItem> RichUndoTarget::create_generic_undo_item() {
  return make<ConstantRichTextStringUndoItem>(
      0, previous_value_ ? previous_value_->clone() : nullptr, undo_value()->clone(), has_value());
}

RichTextStringUndoItem::~RichTextStringUndoItem() = default;

}  // namespace orvo
