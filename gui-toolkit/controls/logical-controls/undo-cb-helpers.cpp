/*
 * Carries out undo and redo on a combo box's text: the items' apply_undo and apply_redo end in
 * apply_internal, which hands the box's selected range and replace operation to the shared
 * apply_stretch_for_undo. The rest prints items for debugging.
 */
#include "gui-toolkit/controls/logical-controls/undo-cb-helpers.h"

#include <iostream>

namespace orvo {

int ComboBoxUndoItem::trim_index(int i, const ComboBoxUndoTarget& control) const {
  return std::clamp(i, 0, static_cast<int>(control.value().size()));
}

void ComboBoxUndoItem::apply_internal(int count, const String* replacement, ComboBoxUndoTarget& control, bool redo) {
  // count measures the text being taken out, not replacement: undoing "abc" typed at index 2
  // selects 2 to 5. A null replacement deletes that stretch.
  apply_stretch_for_undo(control, control.string_selected_range(), index, count, static_cast<int>(control.value().size()),
                         replacement, redo, [&](const String& text) { control.replace_selection_with_string(text); });
}

void ComboBoxUndoItem::dump() const { dump(std::cerr); }

namespace {
// "null" tells a missing buffer from an empty one.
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

ComboBoxUndoItem::~ComboBoxUndoItem() = default;

}  // namespace orvo
