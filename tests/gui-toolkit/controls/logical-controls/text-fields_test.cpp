/*
 * Checks the text controls (field, password field, area and display) for value rules, events,
 * undo, clipboard, models, focus, automation and UI objects. A typical test acts on a control,
 * reads the events still pending for it, and then drains the queue so that the next step starts
 * from nothing. Setters called from code stay silent, while keys, edit commands and automation
 * count as user edits: they queue ValueChanged and leave a pending value until a commit or a focus
 * change finishes it. One parameterized script runs over the three editable controls to hold them
 * to the same behaviour.
 */
#include <gtest/gtest.h>

#include "gui-toolkit/controls/logical-controls/text-area-ui.h"
#include "gui-toolkit/controls/logical-controls/text-field-uis.h"
#include "platform/clipboard/Clipboard.h"
#include "gui-toolkit/controls/logical-controls/menu-pane.h"
#include "platform/keyboard/SoftKeyboard.h"
#include "platform/testing/GuiHarness.h"
#include "text-state.h"

namespace orvo {
namespace {

using Strings = std::vector<std::string>;
using test::expect_state;

struct TextFieldsTest : ::testing::Test {
  test::GuiHarness h;
  test::InputInjector in;
  // The clipboard and the soft keyboard counters are shared by the tests, so both start from zero
  // here; the later checks on starts and stops rely on it.
  TextFieldsTest() {
    Clipboard::get_system_clipboard().clear();
    soft_keyboard_calls() = {};
  }
  // A test may leave a popup menu open. This body runs before the members are destroyed, so the
  // traversal ends while the harness still exists.
  ~TextFieldsTest() override {
    if (auto* m = MenuManager::current()) m->end_menu_traversal();
  }
  void press(char16_t v, Modifiers m = {}) { in.key(v, m); }
  void type(std::u16string_view s) { in.type(String(s)); }
  void ctrl(char16_t c) { in.key(c, Modifiers{false, true, false, false}); }
  // The value events pending for t, in order (SelectionChanged left out).
  static Strings value_events(const EventTarget& t) {
    Strings out;
    for (auto& c : test::pending_classes(&t))
      if (c != "SelectionChanged") out.push_back(c);
    return out;
  }
  void drain() { h.run_until_idle(); }
};

String text(const BaseTextField& f) { return f.data_model()->to_String(); }

// ---- value and event rules ----------------------------------------------------------------------------------

TEST_F(TextFieldsTest, ProgrammaticChangesQueueNothing) {
  auto f = make<TextField>(kw("value", "ab\ncd"));
  EXPECT_EQ(f->value(), String("ab"));  // the first line only
  EXPECT_TRUE(f->has_value());
  f->set_value("xy");
  f->set_value_as_any(Any("xy"));
  f->unset_value();
  EXPECT_FALSE(f->has_value());
  f->set_max_chars(4);
  f->set_prompt("name");
  // The whole queue is checked, not just the value events, so even a SelectionChanged from a
  // setter would fail here.
  EXPECT_EQ(h.pending(), 0u);
  EXPECT_FALSE(f->pending_value());
  // FAIL returns from the test if nothing was thrown, so the handler's message check can't be
  // skipped unnoticed.
  try {
    f->set_value_as_any(Any(3));
    FAIL();
  } catch (const ControlValueException& e) {
    EXPECT_EQ(e.message(), String("Attempting to set TextField to a value of type: int"));
  }
}

TEST_F(TextFieldsTest, OnlyTheOneLineControlsCutTheValueAtTheFirstLineFeed) {
  struct Case {
    Ref<StringValueControlFrame> c;
    const char* kept;
  };
  for (auto& c : {Case{make<TextField>(), "a"}, Case{make<PasswordField>(), "a"},
                  Case{make<TextArea>(), "a\nb"}, Case{make<TextDisplay>(), "a"}}) {
    c.c->set_value("a\nb");
    EXPECT_EQ(c.c->value(), String(c.kept));
  }
}

// A new limit does not shorten the text to "ab": it empties the field and makes it unset, without
// any event.
TEST_F(TextFieldsTest, ChangingTheLimitEmptiesASetField) {
  auto f = make<TextField>(kw("value", "abc"));
  f->set_max_chars(2);
  EXPECT_EQ(text(*f), String(""));
  EXPECT_FALSE(f->has_value());
  EXPECT_EQ(h.pending(), 0u);
}

// Being set is a state of the field, not of its model. Going from unset to "" leaves the model's
// text as it was, so the model's observers must hear nothing, although has_value() changes.
TEST_F(TextFieldsTest, SettingAnUnsetFieldToTheEmptyStringOnlyMarksItSet) {
  auto model = StringDataModel::create();
  int messages = 0;
  struct Counter : Observer {
    int* n;
    void handle_observer_message(Observable&, const Any&) override { ++*n; }
  } counter;
  // The pointer has no value until this line, so it must be filled in before the counter starts
  // observing.
  counter.n = &messages;
  counter.observe(*model);
  auto f = make<TextField>(kw("data-model", model));
  EXPECT_FALSE(f->has_value());
  f->set_value("");
  EXPECT_TRUE(f->has_value());
  EXPECT_EQ(messages, 0);
  f->set_value("");  // the same value: nothing
  EXPECT_EQ(messages, 0);
}

TEST_F(TextFieldsTest, TypingQueuesValueChangedAndFocusLossFinishesOnce) {
  auto f = make<TextField>();
  auto other = make<TextField>();
  f->become_active();
  // Activating an editable field starts the soft keyboard once; the count began at zero in the
  // fixture.
  EXPECT_EQ(soft_keyboard_calls().starts, 1u);
  expect_state(*f, {u"", false, false, false, false, {}}, "activated");
  type(u"ab");
  expect_state(*f, {u"ab", true, true, true, false, {"ValueChanged", "ValueChanged"}}, "typed");
  drain();
  // The window losing focus finishes nothing; the next loss inside the view does, once.
  in.view_lost_focus();
  expect_state(*f, {u"ab", true, true, true, false, {}}, "window lost focus");
  // The field has to be active again before focus can move to the other one, which is the kind of
  // loss that commits the edit. The pending value is cleared by it, so the second round of the
  // same moves has nothing to finish.
  f->become_active();
  other->become_active();
  expect_state(*f, {u"ab", true, false, true, false, {"ValueFinished"}}, "focus moved on");
  drain();
  f->become_active();
  other->become_active();
  expect_state(*f, {u"ab", true, false, true, false, {}}, "focus moved again");
}

// The comparison uses the value after the cut at the line feed: "a\nb" becomes "a", which equals
// the stored text, so ValueChanged is left out. An unset field given "" does count as changed,
// since it goes from no value to a value. ValueFinished comes in every row.
TEST_F(TextFieldsTest, SetValueWithEventsQueuesChangedOnlyForANewValue) {
  struct Case {
    const char* start;  // null: unset
    const char* commit;
    const char* stored;
    Strings events;
  };
  for (const Case& c : {Case{"a", "a", "a", {"ValueFinished"}},
                        Case{"a", "b", "b", {"ValueChanged", "ValueFinished"}},
                        Case{"a", "a\nb", "a", {"ValueFinished"}},  // the first line is all a field keeps
                        Case{nullptr, "", "", {"ValueChanged", "ValueFinished"}}}) {
    auto f = c.start ? make<TextField>(kw("value", c.start)) : make<TextField>();
    f->set_value_with_events(c.commit);
    EXPECT_EQ(value_events(*f), c.events) << c.commit;
    EXPECT_EQ(f->value(), String(c.stored));
    EXPECT_TRUE(f->has_value());
    drain();
  }
}

// Enter finishes a pending edit; it does not turn an unset field into an empty set one. The two
// ValueChanged events from typing are drained first, so the ValueFinished that is left comes from
// Enter.
TEST_F(TextFieldsTest, EnterCommitsAOneLineField) {
  auto f = make<TextField>();
  f->become_active();
  press(KEY_ENTER);  // untouched and unset: nothing to commit
  EXPECT_EQ(h.pending(), 0u);
  type(u"ab");
  drain();
  press(KEY_ENTER);
  EXPECT_EQ(value_events(*f), Strings{"ValueFinished"});
  EXPECT_FALSE(f->pending_value());
}

TEST_F(TextFieldsTest, AFullFieldTakesNoTypingAndPastesOnlyTheFirstLineThatFits) {
  auto f = make<TextField>(kw("value", "abcd"), kw("max-chars", 4));
  f->become_active();
  press(KEY_END);
  // Moving the caret may queue selection events; they are drained so that the empty queue below
  // speaks for the keystroke alone.
  drain();
  type(u"x");
  EXPECT_EQ(text(*f), String("abcd"));
  EXPECT_EQ(h.pending(), 0u);
  EXPECT_FALSE(f->pending_value());
  EXPECT_FALSE(f->can_undo());  // nothing recorded for a keystroke that changed nothing
  // Replacing a selection still works, and a pasted second line never arrives.
  f->select_all();
  Clipboard::get_system_clipboard().write_text("12\n34");
  // With everything selected, the four old characters make room for the paste, so the limit does
  // not stop it; the line feed then cuts "12\n34" to "12".
  ctrl(u'v');
  EXPECT_EQ(text(*f), String("12"));
  EXPECT_TRUE(f->pending_value());
  // The limit guards the value setter before the model is touched.
  try {
    // Unlike a paste, which is shortened to fit, a value from code that is too long is refused
    // outright, and the text stays "12".
    f->set_value("abcde");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), String("BaseTextField value 'abcde' is too long. The maximum size is 4."));
  }
  EXPECT_EQ(text(*f), String("12"));
}

// "b" is selected in "abc", so the room under a limit of 5 is 5 - 3 + 1 = 3 and "wxy" goes in,
// giving "awxyc" with 1 to 4 selected. Undo has to remove those three characters and not the four
// on the clipboard, or it would take the "c" as well.
TEST_F(TextFieldsTest, PastingPastTheLimitRecordsWhatWasInserted) {
  auto f = make<TextField>(kw("value", "abc"), kw("max-chars", 5));
  f->selected_range().set_anchor(1);
  f->selected_range().set_point(2);
  Clipboard::get_system_clipboard().write_text("wxyz");
  ASSERT_TRUE(f->edit_command("paste")->do_command());
  EXPECT_EQ(text(*f), String("awxyc"));
  EXPECT_EQ(f->selected_range().anchor(), 1);
  EXPECT_EQ(f->selected_range().point(), 4);
  f->undo();
  EXPECT_EQ(text(*f), String("abc"));
  EXPECT_EQ(f->selected_range().start(), 1);  // the restored letter is selected
  EXPECT_EQ(f->selected_range().end(), 2);
  // A paste leaves its text selected, but redoing it leaves a bare caret after the inserted text,
  // at 4.
  f->redo();
  EXPECT_EQ(text(*f), String("awxyc"));
  EXPECT_EQ(f->selected_range().point(), 4);
  EXPECT_TRUE(f->selected_range().collapsed());
}

// The limit counts UTF-16 units, and the emoji takes two of them. "a" plus the emoji therefore
// needs 3, and at 2 the cut moves back to "a". In the same way "e" and its accent are two units
// that stay or go together.
TEST_F(TextFieldsTest, TheLimitCutsOnlyBetweenCharacters) {
  struct Case { const char16_t* paste; int max_chars; const char16_t* result; };
  const Case cases[] = {
      {u"a\U0001F600", 2, u"a"},        // the pair does not fit: no lone high surrogate
      {u"a\U0001F600", 3, u"a\U0001F600"},
      {u"ae\u0301x", 3, u"ae\u0301"},    // a combining accent stays with its letter
      {u"ae\u0301x", 2, u"a"},
      {u"\U0001F600", 1, u""},
  };
  for (const auto& c : cases) {
    auto f = make<TextField>(kw("max-chars", c.max_chars));
    Clipboard::get_system_clipboard().write_text(String(c.paste).to_utf8());
    f->edit_command("paste")->do_command();
    EXPECT_EQ(text(*f), String(c.result)) << c.max_chars;
  }
}

// The field hears of the change after the model has made it, so its exception passes out through
// splice to the caller while the five characters remain. Code that shares a model with a limited
// field must expect this.
TEST_F(TextFieldsTest, AnotherUserOfTheModelMayOverfillItButTheFieldRaises) {
  auto model = StringDataModel::create("abc");
  auto f = make<TextField>(kw("data-model", model), kw("max-chars", 4));
  EXPECT_THROW(model->splice("xy", 3), Error);
  EXPECT_EQ(model->to_String(), String("abcxy"));  // the model keeps the change
}

TEST_F(TextFieldsTest, TypingUndoAndRedoRestoreTheUnsetState) {
  auto f = make<TextField>();
  f->become_active();
  type(u"abc");
  EXPECT_EQ(f->stack_size(), 1);  // one typing run
  expect_state(*f, {u"abc", true, true, true, false, Strings(3, "ValueChanged")}, "typed");
  drain();
  ctrl(u'z');
  // Undo restores the flag as well as the text, so the field is unset again instead of holding "".
  // It stays pending, because undoing is itself a user edit.
  expect_state(*f, {u"", false, true, false, true, {"ValueChanged"}}, "undone");
  drain();
  ctrl(u'y');
  expect_state(*f, {u"abc", true, true, true, false, {"ValueChanged"}}, "redone");
  EXPECT_EQ(f->selected_range().point(), 3);
  EXPECT_TRUE(f->selected_range().collapsed());
  drain();
  // Moving the caret ends a run; a backspace after it starts a new one.
  press(KEY_LEFT);
  press(KEY_BACKSPACE);
  EXPECT_EQ(f->stack_size(), 2);
  expect_state(*f, {u"ac", true, true, true, false, {"ValueChanged"}}, "backspace");
  drain();
  ctrl(u'z');
  expect_state(*f, {u"abc", true, true, true, true, {"ValueChanged"}}, "backspace undone");
  drain();
  // Nothing to redo after a fresh edit; the key does nothing and raises nothing.
  type(u"Q");
  ctrl(u'y');
  expect_state(*f, {u"aQc", true, true, true, false, {"ValueChanged"}}, "typed over the restored letter");
  // The key is ignored when there is nothing to redo, but a direct call raises, so callers need to
  // ask can_redo() first.
  EXPECT_THROW(f->redo(), Error);
}

// Home, Right and two Shift+Rights select "bc". "X" replaces the selection and "Y" continues the
// same run, so one undo takes both letters out and puts "bc" back, selected.
TEST_F(TextFieldsTest, TypingOverASelectionUndoesToTheSelectedText) {
  auto f = make<TextField>(kw("value", "abcd"));
  f->become_active();
  press(KEY_HOME);
  press(KEY_RIGHT);
  press(KEY_RIGHT, Modifiers{true, false, false, false});
  press(KEY_RIGHT, Modifiers{true, false, false, false});
  type(u"XY");
  EXPECT_EQ(text(*f), String("aXYd"));
  ctrl(u'z');
  EXPECT_EQ(text(*f), String("abcd"));
  EXPECT_EQ(f->selected_range().start(), 1);
  EXPECT_EQ(f->selected_range().end(), 3);
}

// The emoji fills offsets 1 and 2, so "b" starts at 3. Left from the end stops there, and one
// backspace takes both halves of the pair.
TEST_F(TextFieldsTest, DeletionByKeyTakesAWholeCharacter) {
  auto f = make<TextField>(kw("value", String(u"a\U0001F600b")));
  f->become_active();
  press(KEY_END);
  press(KEY_LEFT);
  press(KEY_BACKSPACE);
  EXPECT_EQ(text(*f), String("ab"));
  press(KEY_HOME);
  press(KEY_DELETE);
  press(KEY_DELETE);
  EXPECT_EQ(text(*f), String(""));
  ctrl(u'z');  // the two forward deletions are one run
  EXPECT_EQ(text(*f), String("ab"));
  ctrl(u'z');
  EXPECT_EQ(text(*f), String(u"a\U0001F600b"));
}

// ---- the edit commands and keys on each editable control ------------------------------------------------------

struct EditCase {
  const char* name;
  std::function<Ref<BaseTextField>()> make;
  bool copies;  // a password field gives nothing out
};

// Deriving from the fixture gives the shared script the same key helpers and the same clean start
// as the other tests.
class EditingTest : public TextFieldsTest, public ::testing::WithParamInterface<EditCase> {};

// One script for the three editable controls. Both branches must come back to "hell" with the
// typing run as the next thing to undo, since the steps after them are common. The backspace that
// follows "hello" directly belongs to that run, so a single undo later empties the field.
TEST_P(EditingTest, KeysAndCommandsEditWithUndoAndRedo) {
  const EditCase& c = GetParam();
  Ref<BaseTextField> f = c.make();
  auto& clip = Clipboard::get_system_clipboard();
  // Comparing the number of writes shows that a password field never touched the clipboard, even
  // if a write had left its content looking the same.
  const auto writes = clip.write_count();
  f->become_active();
  type(u"hello");
  press(KEY_BACKSPACE);
  EXPECT_EQ(text(*f), String("hell"));
  ctrl(u'a');
  EXPECT_EQ(f->selected_range().size(), 4);
  ctrl(u'c');
  ctrl(u'x');
  if (c.copies) {
    EXPECT_EQ(text(*f), String(""));
    EXPECT_EQ(clip.read_text().text, String("hell"));
    ctrl(u'v');
    EXPECT_EQ(f->selected_range().size(), 4);  // the pasted text stays selected
    // End drops the selection left by the paste, so the second paste is appended and does not
    // replace the first.
    press(KEY_END);
    ctrl(u'v');
    EXPECT_EQ(text(*f), String("hellhell"));
    // The undos unwind in reverse order: the second paste goes first ("hell"), then the first
    // paste (empty), and then the cut ("hell").
    ctrl(u'z');
    EXPECT_EQ(text(*f), String("hell"));
    ctrl(u'z');  // the cut comes back
    ctrl(u'z');  // (and then the paste before it)
  } else {
    EXPECT_EQ(clip.write_count(), writes);
    EXPECT_EQ(text(*f), String("hell"));
    EXPECT_EQ(f->edit_command("cut"), nullptr);
    EXPECT_EQ(f->edit_command("copy"), nullptr);
    clip.write_text("pw");
    // Select-all is still in force because copy and cut did nothing, so the paste replaces the
    // whole password and one undo restores it.
    ctrl(u'v');
    EXPECT_EQ(text(*f), String("pw"));
    ctrl(u'z');
  }
  EXPECT_EQ(text(*f), String("hell"));
  ctrl(u'z');  // the typing run
  EXPECT_EQ(text(*f), String(""));
  EXPECT_FALSE(f->has_value());
  ctrl(u'y');
  EXPECT_EQ(text(*f), String("hell"));
  // Undo and redo go through the edit operations: they count as user edits.
  EXPECT_TRUE(f->pending_value());
  EXPECT_EQ(value_events(*f).back(), "ValueChanged");
  // The commands follow the state: a new edit leaves nothing to redo, and a read-only control offers no
  // edits.
  EXPECT_TRUE(f->edit_command("redo")->enabled());
  type(u"o");
  EXPECT_FALSE(f->edit_command("redo")->enabled());
  EXPECT_TRUE(f->edit_command("undo")->enabled());
  const auto updates = f->update_request_count();
  // Turning editing off asks for exactly one update, disables undo although there are entries on
  // the stack, and makes typed keys have no effect.
  f->set_option("editable?", false);
  EXPECT_EQ(f->update_request_count(), updates + 1);
  EXPECT_FALSE(f->edit_command("undo")->enabled());
  EXPECT_FALSE(f->edit_command("paste")->enabled());
  type(u"zz");
  EXPECT_EQ(text(*f), String("hello"));
}

INSTANTIATE_TEST_SUITE_P(
    Controls, EditingTest,
    ::testing::Values(EditCase{"TextField", [] { return Ref<BaseTextField>(make<TextField>()); }, true},
                      EditCase{"PasswordField", [] { return Ref<BaseTextField>(make<PasswordField>()); }, false},
                      EditCase{"TextArea", [] { return Ref<BaseTextField>(make<TextArea>()); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextFieldsTest, TheTextDisplayHasNothingToEdit) {
  auto d = make<TextDisplay>(kw("value", "one\ntwo"));
  EXPECT_EQ(d->value(), String("one"));
  EXPECT_TRUE(d->has_value());
  EXPECT_FALSE(d->become_active());  // takes-focus? is false
  // A display has no unset state: unsetting empties the text, but it still reports a value and
  // gives a form the empty string.
  d->unset_value();
  EXPECT_EQ(d->value(), String(""));
  EXPECT_TRUE(d->has_value());
  EXPECT_EQ(d->form_value(), Any(""));
  EXPECT_EQ(d->get_option(opt::selection_context), Any());
  EXPECT_EQ(h.pending(), 0u);
}

// ---- the password field keeps its text ------------------------------------------------------------------------

TEST_F(TextFieldsTest, APasswordNeverLeavesInTheClear) {
  // Six characters give six echo characters wherever the text is shown or read by automation,
  // while value() and the form value return the real text.
  auto p = make<PasswordField>(kw("value", "s3cret"), kw("echo-char", u'#'));
  auto& clip = Clipboard::get_system_clipboard();
  const auto writes = clip.write_count();
  p->select_all();
  EXPECT_EQ(p->text_selection()->get_text(), String("######"));
  p->copy_selection();
  p->cut_selection();
  // The same copy is asked for through the base interface, since callers that know just a
  // selection context take this way; it must write nothing either.
  static_cast<WritableTextSelectionContext&>(*p).copy_selection();
  EXPECT_EQ(clip.write_count(), writes);
  EXPECT_EQ(p->value(), String("s3cret"));
  EXPECT_EQ(p->get_test_property("value"), Any("######"));
  EXPECT_EQ(p->form_value(), Any("s3cret"));  // a submitted form carries what was typed
  EXPECT_FALSE(p->get_bool(opt::input_method_enabled));
  EXPECT_EQ(p->test_type_name(), String("OrvoEdit"));
}

// ---- models ------------------------------------------------------------------------------------------------------

TEST_F(TextFieldsTest, ReplacingTheModelMovesTheFieldAndStopsItHearingTheOldOne) {
  // The selected range belongs to one model, so a new model brings a new range, and the text
  // selection must refer to that same new object. Otherwise selection and edits would work on
  // different texts.
  auto m1 = StringDataModel::create("abc");
  auto m2 = StringDataModel::create("xyz");
  auto f = make<TextField>(kw("data-model", m1));
  auto* old_range = &f->selected_range();
  f->set_data_model(m2);
  EXPECT_EQ(f->data_model(), m2);
  EXPECT_EQ(f->value(), String("xyz"));
  EXPECT_NE(&f->selected_range(), old_range);
  EXPECT_EQ(f->selected_range().data_model(), m2);
  EXPECT_EQ(f->text_selection()->range.get(), &f->selected_range());
  EXPECT_EQ(h.pending(), 0u);
  // The stack size is taken after the swap and compared relatively. A change to the old model must
  // not alter it, while a change to the new one adds an entry even though no user made it.
  const int items = f->stack_size();
  m1->splice("!!!!", 0);
  EXPECT_EQ(f->value(), String("xyz"));
  EXPECT_EQ(f->stack_size(), items);
  EXPECT_EQ(h.pending(), 0u);
  m2->splice("+", 3);
  EXPECT_EQ(f->value(), String("xyz+"));
  EXPECT_EQ(f->stack_size(), items + 1);
  // An empty model never makes an unset field set.
  auto g = make<TextField>();
  g->set_data_model(StringDataModel::create());
  EXPECT_FALSE(g->has_value());
}

TEST_F(TextFieldsTest, AModelWithTextMakesTheFieldSet) {
  auto f = make<TextField>(kw("data-model", StringDataModel::create("abc")));
  EXPECT_TRUE(f->has_value());
  EXPECT_EQ(f->previous_value_for_undo(), std::optional<String>(String("abc")));
  // The removal is made on the model, behind the field's back, so undo gets "abc" from the value
  // the field remembered beforehand.
  f->data_model()->remove(0, 3);  // a removal recovers its text for undo
  f->undo();
  EXPECT_EQ(f->value(), String("abc"));
  EXPECT_FALSE(make<TextField>(kw("data-model", StringDataModel::create()))->has_value());
}

// ---- selection context, traversal, focus ----------------------------------------------------------------------------

TEST_F(TextFieldsTest, FocusActivatesTheContextAndLeavingItClearsTheSelection) {
  auto a = make<TextField>(kw("value", "abc"));
  auto b = make<TextField>();
  auto& fm = GuiManager::current().focus_manager();
  // The control is its own selection context, and its UI object inherits it.
  EXPECT_EQ(a->ui_object()->ui_graphic()->get_option(opt::selection_context).object(), static_cast<Object*>(a.get()));
  EXPECT_TRUE(a->become_active_from_traversal());
  EXPECT_EQ(a->selected_range().size(), 3);  // entered by Tab: all selected
  EXPECT_EQ(fm.active_selection_context(), static_cast<SelectionContext*>(a.get()));
  EXPECT_TRUE(a->selection_context_active());
  b->become_active();
  EXPECT_FALSE(a->selection_context_active());
  EXPECT_TRUE(a->selected_range().collapsed());
  // Selection changes are the sole events here: nothing was edited, so losing focus brings no
  // ValueFinished.
  EXPECT_EQ(test::pending_classes(a.get()), (Strings{"SelectionChanged", "SelectionChanged", "SelectionChanged"}));
  EXPECT_EQ(fm.active_selection_context(), static_cast<SelectionContext*>(b.get()));
}

TEST_F(TextFieldsTest, AReadOnlyFieldStartsNoSoftKeyboard) {
  auto f = make<TextField>(kw("editable?", false));
  f->become_active();
  EXPECT_EQ(soft_keyboard_calls().starts, 0u);
  EXPECT_FALSE(f->writable());
  // Stopping is not tied to starting: the blur calls stop once even for a field that never opened
  // the keyboard.
  in.blur();
  EXPECT_EQ(soft_keyboard_calls().stops, 1u);
}

// ---- automation ----------------------------------------------------------------------------------------------------

TEST_F(TextFieldsTest, AutomationEditsLikeAUser) {
  auto f = make<TextField>(kw("value", "abcdef"));
  // Arguments name characters and the properties name caret positions, so the inclusive 1 to 3
  // reads back as 1 and 4.
  f->test_run("SetSelection", {Any(1), Any(3)});  // inclusive: b, c, d
  EXPECT_EQ(f->get_test_property("start_selection"), Any(1));
  EXPECT_EQ(f->get_test_property("end_selection"), Any(4));
  f->test_run("SetCaretPos", {Any(2)});
  EXPECT_EQ(f->get_test_property("caret_position"), Any(2));
  drain();
  // The bounds may come in either order: 3 and 1 still remove "bcd". Each of the three edits then
  // queues one ValueChanged and leaves the value pending.
  f->test_run("Delete", {Any(3), Any(1)});
  EXPECT_EQ(f->value(), String("aef"));
  f->test_run("Insert", {Any("XY"), Any(1)});
  EXPECT_EQ(f->value(), String("aXYef"));
  f->test_run("Replace", {Any("-"), Any(1), Any(2)});
  EXPECT_EQ(f->get_test_property("value"), Any("a-ef"));
  EXPECT_EQ(value_events(*f), (Strings{"ValueChanged", "ValueChanged", "ValueChanged"}));
  EXPECT_TRUE(f->pending_value());
  drain();
  // Activate acts as Enter does: it finishes the pending value first and then reports the Action.
  f->test_run("Activate", {});
  EXPECT_EQ(value_events(*f), (Strings{"ValueFinished", "Action"}));
  drain();
  f->test_run("Set", {Any("new")});
  EXPECT_EQ(value_events(*f), (Strings{"ValueChanged", "ValueFinished"}));
  // A plain text field accepts this command but keeps its text.
  f->test_run("SetSecure", {Any("ignored")});
  EXPECT_EQ(f->value(), String("new"));
  try {
    f->test_run("SetCaretPos", {});
    FAIL();
  } catch (const AssertionFailure& e) {
    EXPECT_EQ(e.message(), String("args.size == 1"));
  }
}

// ---- UI objects -------------------------------------------------------------------------------------------------------

TEST_F(TextFieldsTest, EachControlGetsItsPlaceholderOrTheRegisteredUI) {
  EXPECT_NE(dynamic_cast<PlaceholderTextFieldUI*>(make<TextField>()->ui_object()), nullptr);
  EXPECT_NE(dynamic_cast<PlaceholderPasswordFieldUI*>(make<PasswordField>()->ui_object()), nullptr);
  EXPECT_NE(dynamic_cast<PlaceholderTextAreaUI*>(make<TextArea>()->ui_object()), nullptr);
  EXPECT_NE(dynamic_cast<PlaceholderTextDisplayUI*>(make<TextDisplay>()->ui_object()), nullptr);
  struct FancyUI : TextFieldUI {};
  // Registration affects text fields made from here on, which is why the placeholder checks come
  // first.
  current_look_and_feel().register_factory(typeid(TextField), [] { return Ref<Graphic>(make<FancyUI>()); });
  EXPECT_NE(dynamic_cast<FancyUI*>(make<TextField>()->ui_object()), nullptr);
  struct Case {
    Ref<Visual> v;
    const char* style;
  };
  for (auto& c : {Case{make<TextField>(), "TextField"}, Case{make<PasswordField>(), "PasswordField"},
                  Case{make<TextArea>(), "TextArea"}, Case{make<TextDisplay>(), "TextDisplay"}})
    EXPECT_EQ(c.v->style_element(), String(c.style));
  EXPECT_EQ(make<TextField>(kw("_style-element", "Search"))->style_element(), String("Search"));
}

TEST_F(TextFieldsTest, TheContextMenuOptionPopsUpOnlyWhenSet) {
  auto f = make<TextField>();
  Graphic& ui = *f->ui_object()->ui_graphic();
  // Sends the event straight to the UI's graphic and reports whether it was consumed, which is how
  // a menu popping up shows itself to the caller.
  auto context_menu = [&] {
    auto e = make<ContextMenuEvent>();
    e->x = Distance::pt(12);
    e->y = Distance::pt(3);
    ui.handle_event(*e);
    return e->consumed();
  };
  EXPECT_FALSE(context_menu());
  f->set_option(opt::context_menu_for_text_field, Any(make<Frame>()));  // not a menu pane
  EXPECT_FALSE(context_menu());
  auto pane = make<MenuPane>();
  // The option takes the pane's handle; a plain frame was accepted above too, but popped nothing
  // up. The menu opens on the UI graphic at the event's position, and the fixture's destructor
  // closes it.
  f->set_option(opt::context_menu_for_text_field, Any(pane->menu_handle()));
  EXPECT_TRUE(context_menu());
  EXPECT_EQ(pane->popup_visual(), &ui);
  EXPECT_EQ(pane->popup_x(), Distance::pt(12));
}

}  // namespace
}  // namespace orvo
