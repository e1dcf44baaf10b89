// The UI classes of the text controls and their placeholders.
//
// BaseTextFieldUI holds the editing logic every look and feel shares: keys become the control's edit
// operations (typing, deletion by key, caret movement, the edit commands on Ctrl+A, C, X, V, Z, Y), with
// typing and deletions reported to the undo history first. A placeholder keeps all of it and draws nothing.
#pragma once

#include "gui-toolkit/controls/logical-controls/text-fields.h"

namespace orvo {

class BaseMenuPane;

class BaseTextControlUI : public ControlUIOf<Frame> {
  ORVO_MADE_BY_MAKE(BaseTextControlUI)
  // Pops up the menu pane in `context-menu-for-text-field`, if there is one, where the event happened,
  // and consumes the event.
  void on_context_menu_event(ContextMenuEvent& e) override;
  // The pane that option holds (the pane itself or a menu handle naming it), or null.
  BaseMenuPane* context_menu_pane() const;
};

class BaseTextFieldUI : public BaseTextControlUI {
  ORVO_MADE_BY_MAKE(BaseTextFieldUI)
  BaseTextField* field() const { return dynamic_cast<BaseTextField*>(control()); }
  void on_key_press(KeyPress& e) override;
  void on_pointer_press(PointerPress& e) override;

protected:
  // Enter: a one-line field commits its value (an untouched unset field stays unset) and leaves the key to
  // others (a dialog's default button); a text area types a line feed. Answers whether the key is used up.
  virtual bool handle_enter(BaseTextField& f) {
    if (f.has_value()) f.set_value_with_events(f.value());
    return false;
  }
  // Up and down: nothing on one line.
  virtual bool handle_vertical(BaseTextField& f, char16_t key, bool extend) { return false; }
  // Runs the control's edit command of that name when it offers one and it is enabled.
  static void run_edit_command(BaseTextField& f, const char* name);
  static void move_caret(BaseTextField& f, char16_t key, bool extend);
};

class TextFieldUI : public BaseTextFieldUI { ORVO_MADE_BY_MAKE(TextFieldUI) };
class PasswordFieldUI : public BaseTextFieldUI { ORVO_MADE_BY_MAKE(PasswordFieldUI) };
class PlaceholderTextFieldUI : public TextFieldUI { ORVO_MADE_BY_MAKE(PlaceholderTextFieldUI) };
class PlaceholderPasswordFieldUI : public PasswordFieldUI { ORVO_MADE_BY_MAKE(PlaceholderPasswordFieldUI) };

class TextDisplayUI : public ControlUIOf<Frame> { ORVO_MADE_BY_MAKE(TextDisplayUI) };
class PlaceholderTextDisplayUI : public TextDisplayUI { ORVO_MADE_BY_MAKE(PlaceholderTextDisplayUI) };

}  // namespace orvo
