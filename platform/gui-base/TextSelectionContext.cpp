/*
 * Connects a text selection to the system clipboard and to the edit commands. The commands ask
 * selection() whether there is anything to work on, while copy and cut read text_selection()
 * directly. Cut is built from copy_selection and delete_selection, so a subclass that overrides
 * either changes cut too.
 */
#include "platform/gui-base/TextSelectionContext.h"

#include "platform/clipboard/Clipboard.h"
#include "platform/core/Message.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

// One view is made on the first call and pointed at the current text on each later one, so a
// pointer kept from an earlier call shows the newer selection. With no text the view is still
// returned, and reports itself empty.
Selection* TextSelectionContext::selection() {
  if (!view_) view_ = make<TextSelectionView>();
  view_->text = text_selection();
  return view_.get();
}

void TextSelectionContext::copy_selection() {
  TextSelection* s = text_selection();
  if (!s || s->empty()) return;
  Clipboard::get_system_clipboard().write_text(s->get_text());
}

void WritableTextSelectionContext::cut_selection() {
  TextSelection* s = text_selection();
  // Without this test an empty selection would still reach delete_selection.
  if (!s || s->empty()) return;
  copy_selection();
  delete_selection();
}

void WritableTextSelectionContext::paste() {
  auto r = Clipboard::get_system_clipboard().read_text();
  // Text that is available but empty is still passed on.
  if (r.available) replace_selection_with_string(r.text);
}

// Declared [[noreturn]] in the header, which holds only because error does not return.
void raise_nothing_to_undo() { error("Nothing to undo"); }
void raise_nothing_to_redo() { error("Nothing to redo"); }

// can_undo is false in the base, so UndoCommand stays disabled and this raise meets direct
// callers. A subclass with a history overrides both together; redo works the same way.
void WritableTextSelectionContext::undo() { raise_nothing_to_undo(); }
void WritableTextSelectionContext::redo() { raise_nothing_to_redo(); }

// Does not fall back on SelectionContext::create_command, so a command added there must be added
// here too.
Ref<Command> WritableTextSelectionContext::create_command(const String& name) {
  WritableTextSelectionContext& t = *this;
  if (name == String("cut")) return make<CutCommand>(t);
  if (name == String("undo")) return make<UndoCommand>(t);
  if (name == String("redo")) return make<RedoCommand>(t);
  if (name == String("copy")) return make<CopyCommand>(t);
  if (name == String("paste")) return make<PasteCommand>(t);
  if (name == String("delete")) return make<DeleteCommand>(t);
  if (name == String("select-all")) return make<SelectAllCommand>(t);
  return nullptr;
}

bool CutCommand::enabled() const {
  auto* s = context().selection();
  return SelectionContextCommand::enabled() && s && !s->empty() && text_->writable();
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(WritableTextSelectionContext, method("undo", &WritableTextSelectionContext::undo),
           method("redo", &WritableTextSelectionContext::redo),
           method("can-undo?", &WritableTextSelectionContext::can_undo),
           method("can-redo?", &WritableTextSelectionContext::can_redo),
           method("cut-selection", &WritableTextSelectionContext::cut_selection),
           method("replace-selection-with-string", &WritableTextSelectionContext::replace_selection_with_string));

}  // namespace orvo
