#include "gui-toolkit/controls/logical-controls/undo-cb-helpers.h"

#include <iostream>

namespace orvo {

int ComboBoxUndoItem::trim_index(int i, const ComboBoxUndoTarget& control) const {
  return std::clamp(i, 0, static_cast<int>(control.value().size()));
}

void ComboBoxUndoItem::apply_internal(int count, const String* replacement, ComboBoxUndoTarget& control, bool redo) {
  RecordingOff<ComboBoxUndoTarget> off(control);
  auto& range = control.string_selected_range();
  select_stretch_for_undo(range, index, count, static_cast<int>(control.value().size()));
  if (replacement) {
    control.replace_selection_with_string(*replacement);
    if (redo) range.collapse_to_point();
  } else {
    control.delete_selection();
  }
}

void ComboBoxUndoItem::dump() const { dump(std::cerr); }

namespace {
std::string text_of(const std::optional<StringBuf>& b) { return b ? b->to_String().to_utf8() : "null"; }
std::string text_of(const std::optional<String>& s) { return s ? s->to_utf8() : "null"; }
}  // namespace

void TypingComboBoxUndoItem::dump(std::ostream& out) const {
  out << "self=" << object_describe().to_utf8() << ", self.index=" << index << ", self.undo-buf=" << text_of(undo_buf)
      << ", self.redo-buf=" << text_of(redo_buf) << "\n";
}

void ConstantComboBoxUndoItem::dump(std::ostream& out) const {
  out << "self=" << object_describe().to_utf8() << ", self.index=" << index << ", self.undo-str=" << text_of(undo_str)
      << ", self.redo-str=" << text_of(redo_str) << "\n";
}

Ref<ComboBoxUndoItem> ComboBoxUndoTarget::create_typing_undo_item(char16_t c) {
  auto& r = string_selected_range();
  return Ref<ComboBoxUndoItem>(new TypingComboBoxUndoItem(value(), r.start(), r.size(), c));
}

Ref<ComboBoxUndoItem> ComboBoxUndoTarget::create_typing_deletion_undo_item(int count, bool forward) {
  auto& r = string_selected_range();
  String text = value();
  auto s = typing_deletion_stretch(r.start(), r.size(), r.point(), count, forward, static_cast<int>(text.size()));
  return Ref<ComboBoxUndoItem>(new TypingComboBoxUndoItem(text, s.index, s.count));
}

Ref<ComboBoxUndoItem> ComboBoxUndoTarget::create_replacement_undo_item(const String& text) {
  auto& r = string_selected_range();
  return Ref<ComboBoxUndoItem>(new ConstantComboBoxUndoItem(r.start(), value().substr(r.start(), r.size()), text));
}

Ref<ComboBoxUndoItem> ComboBoxUndoTarget::create_splice_undo_item(const StringSpliceMessage& m) {
  return Ref<ComboBoxUndoItem>(new ConstantComboBoxUndoItem(m.index, std::nullopt, value().substr(m.index, m.length)));
}

Ref<ComboBoxUndoItem> ComboBoxUndoTarget::create_remove_undo_item(const StringRemoveMessage& m) {
  String removed;
  if (previous_value_for_undo && m.index <= static_cast<int>(previous_value_for_undo->size()))
    removed = previous_value_for_undo->substr(m.index, m.length);
  return Ref<ComboBoxUndoItem>(new ConstantComboBoxUndoItem(m.index, removed, std::nullopt));
}

Ref<ComboBoxUndoItem> ComboBoxUndoTarget::create_generic_undo_item() {
  return Ref<ComboBoxUndoItem>(new ConstantComboBoxUndoItem(0, previous_value_for_undo.value_or(String()), value()));
}

}  // namespace orvo
