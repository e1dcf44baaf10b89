/*
 * Turns keyboard and pointer events into operations on the text control. A key is matched first as
 * a Ctrl command, then as an editing or caret key, and last as a character to type; handle_enter
 * and handle_vertical let subclasses decide whether their keys are used up. A key that was used is
 * consumed before the event goes on to the base class.
 */
#include "gui-toolkit/controls/logical-controls/text-field-uis.h"

#include "platform/gui-base/menus/Menu.h"

namespace orvo {

// The option may hold a menu handle or the pane itself. Anything else, including a handle whose
// menu is not a BaseMenuPane, ends up as null, and the event is then left unconsumed.
BaseMenuPane* BaseTextControlUI::context_menu_pane() const {
  Any v = get_option(opt::context_menu_for_text_field);
  if (auto* h = v.as<MenuHandle>()) return dynamic_cast<BaseMenuPane*>(h->menu());
  return dynamic_cast<BaseMenuPane*>(v.object());
}

void BaseTextControlUI::on_context_menu_event(ContextMenuEvent& e) {
  if (e.consumed()) return;
  BaseMenuPane* pane = context_menu_pane();
  if (!pane) return;
  e.consume();
  pane->popup(*this, e.x, e.y);
}

namespace {
// Key values of the KEY_ range are not characters.
bool typable(char16_t c) { return c >= 0x20 && c != KEY_DELETE && (c < 0xEF80 || c > 0xEFFF); }
// Folds ASCII letters only, which is enough for the command keys: with Shift or Caps Lock, Ctrl+Z
// may arrive as 'Z' and must still undo.
char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }
}  // namespace

void BaseTextFieldUI::run_edit_command(BaseTextField& f, const char* name) {
  // A control may lack the command, as a password field lacks copy; nothing runs then, but
  // on_key_press still consumes the key.
  if (Command* c = f.edit_command(String(name))) c->do_command();
}

void BaseTextFieldUI::move_caret(BaseTextField& f, char16_t key, bool extend) {
  auto& r = f.selected_range();
  // Without extend, left and right on a selection drop it at its near edge instead of stepping:
  // with 2 to 5 selected, left puts the caret at 2 and right at 5.
  if (!extend && !r.collapsed() && (key == KEY_LEFT || key == KEY_RIGHT)) {
    const int to = key == KEY_LEFT ? r.start() : r.end();
    r.set_anchor(to);
    r.set_point(to);
    return;
  }
  switch (key) {
    case KEY_LEFT: if (r.point() > 0) r.move_point_backward_one_character(); break;
    case KEY_RIGHT: if (r.point() < r.max_index()) r.move_point_forward_one_character(); break;
    case KEY_HOME: r.set_point(0); break;
    case KEY_END: r.set_point(r.max_index()); break;
    default: break;
  }
  // Only the point has moved so far. Keeping the anchor is what extends the selection; collapsing
  // makes it a plain caret move.
  if (!extend) r.collapse_to_point();
}

void BaseTextFieldUI::on_key_press(KeyPress& e) {
  BaseTextField* f = field();
  // Without a text field, or when something else has used the key, only the base class handles it.
  if (!f || e.consumed()) return BaseTextControlUI::on_key_press(e);
  bool used = true;
  if (e.ctrl() && !e.alt() && !e.meta()) {
    switch (lower(e.value)) {
      case u'a': run_edit_command(*f, "select-all"); break;
      case u'c': run_edit_command(*f, "copy"); break;
      case u'x': run_edit_command(*f, "cut"); break;
      case u'v': run_edit_command(*f, "paste"); break;
      case u'z': run_edit_command(*f, "undo"); break;
      case u'y': run_edit_command(*f, "redo"); break;
      default: used = false;
    }
  } else if (!e.no_modifiers()) {
    // Other modifier combinations are never typed as text, so they stay free for shortcuts
    // elsewhere.
    used = false;
  } else {
    switch (e.value) {
      case KEY_BACKSPACE: f->delete_by_key(false); break;
      case KEY_DELETE: f->delete_by_key(true); break;
      case KEY_LEFT: case KEY_RIGHT: case KEY_HOME: case KEY_END: move_caret(*f, e.value, e.shift()); break;
      case KEY_UP: case KEY_DOWN: used = handle_vertical(*f, e.value, e.shift()); break;
      case KEY_ENTER: used = handle_enter(*f); break;
      default:
        if (typable(e.value)) f->type_character(e.value);
        else used = false;
    }
  }
  // Must come before the base call, so that the base handler sees whether the key was taken.
  if (used) e.consume();
  BaseTextControlUI::on_key_press(e);
}

void BaseTextFieldUI::on_pointer_press(PointerPress& e) {
  if (!e.consumed() && e.button == left_button)
    if (BaseTextField* f = field()) f->become_active();
  BaseTextControlUI::on_pointer_press(e);
}

}  // namespace orvo
