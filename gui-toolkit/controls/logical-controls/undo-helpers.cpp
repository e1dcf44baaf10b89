/*
 * Works out which stretch a deletion key removes, and applies undo items to the plain text
 * controls through apply_stretch_for_undo.
 */
#include "gui-toolkit/controls/logical-controls/undo-helpers.h"

namespace orvo {

UndoStretch typing_deletion_stretch(int selection_start, int selection_size, int caret, int count, bool forward,
                                    int text_size) {
  // A negative count would otherwise pass through std::min below as a negative length.
  count = std::max(count, 0);
  if (selection_size > 0) return {selection_start, selection_size};
  if (forward) return {caret, std::max(0, std::min(count, text_size - caret))};
  // Both parts are cut at the text's start: caret 2 with count 5 gives {0, 2}.
  return {std::max(caret - count, 0), std::min(count, caret)};
}

int StringUndoItem::trim_index(int i, const StringUndoTarget& control) const {
  return std::clamp(i, 0, control.undo_value_size());
}

void StringUndoItem::apply_internal(int count, const String* replacement, StringUndoTarget& control, bool redo) {
  apply_stretch_for_undo(control, control.selected_range(), index, count, control.undo_value_size(),
                         replacement, redo, [&](const String& text) { control.replace_selection_with_string(text); });
}

StringUndoItem::~StringUndoItem() = default;

}  // namespace orvo
