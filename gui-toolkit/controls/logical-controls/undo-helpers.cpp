#include "gui-toolkit/controls/logical-controls/undo-helpers.h"

namespace orvo {

UndoStretch typing_deletion_stretch(int selection_start, int selection_size, int caret, int count, bool forward,
                                    int text_size) {
  count = std::max(count, 0);
  if (selection_size > 0) return {selection_start, selection_size};
  if (forward) return {caret, std::max(0, std::min(count, text_size - caret))};
  return {std::max(caret - count, 0), std::min(count, caret)};
}

int StringUndoItem::trim_index(int i, const StringUndoTarget& control) const {
  return std::clamp(i, 0, static_cast<int>(control.undo_value().size()));
}

void StringUndoItem::apply_internal(int count, const String* replacement, StringUndoTarget& control, bool redo) {
  RecordingOff<StringUndoTarget> off(control);
  auto& range = control.selected_range();
  select_stretch_for_undo(range, index, count, static_cast<int>(control.undo_value().size()));
  if (replacement) {
    control.replace_selection_with_string(*replacement);
    if (redo) range.collapse_to_point();
  } else {
    control.delete_selection();
  }
}

Ref<StringUndoItem> StringUndoTarget::create_typing_undo_item(char16_t c) {
  auto& r = selected_range();
  return Ref<StringUndoItem>(new TypingStringUndoItem(undo_value(), r.start(), r.size(), c, has_value()));
}

Ref<StringUndoItem> StringUndoTarget::create_typing_deletion_undo_item(int count, bool forward) {
  auto& r = selected_range();
  String value = undo_value();
  auto s = typing_deletion_stretch(r.start(), r.size(), r.point(), count, forward, static_cast<int>(value.size()));
  return Ref<StringUndoItem>(new TypingStringUndoItem(value, s.index, s.count, no_undo_char, has_value()));
}

Ref<StringUndoItem> StringUndoTarget::create_replacement_undo_item(const String& text) {
  auto& r = selected_range();
  return Ref<StringUndoItem>(
      new ConstantStringUndoItem(r.start(), undo_value().substr(r.start(), r.size()), text, has_value()));
}

Ref<StringUndoItem> StringUndoTarget::create_splice_undo_item(const StringSpliceMessage& m) {
  return Ref<StringUndoItem>(
      new ConstantStringUndoItem(m.index, std::nullopt, undo_value().substr(m.index, m.length), has_value()));
}

Ref<StringUndoItem> StringUndoTarget::create_remove_undo_item(const StringRemoveMessage& m) {
  String removed;
  if (previous_value_for_undo && m.index <= static_cast<int>(previous_value_for_undo->size()))
    removed = previous_value_for_undo->substr(m.index, m.length);
  return Ref<StringUndoItem>(new ConstantStringUndoItem(m.index, removed, std::nullopt, has_value()));
}

Ref<StringUndoItem> StringUndoTarget::create_generic_undo_item() {
  return Ref<StringUndoItem>(
      new ConstantStringUndoItem(0, previous_value_for_undo.value_or(String()), undo_value(), has_value()));
}

}  // namespace orvo
