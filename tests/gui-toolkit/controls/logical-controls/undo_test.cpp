// Text undo against small fixtures that play the text controls' part: a plain field, a combo box's text and
// a rich text area, each doing what its control does with the model, the selection and the undo history.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <sstream>

#include "gui-toolkit/controls/logical-controls/undo-cb-helpers.h"
#include "gui-toolkit/controls/logical-controls/undo-helpers.h"
#include "gui-toolkit/controls/logical-controls/undo-rta-helpers.h"

namespace orvo {
inline void PrintTo(const String& s, std::ostream* os) { *os << '"' << s.to_utf8() << '"'; }
}  // namespace orvo

using namespace orvo;

namespace {

// ---- Fixtures -------------------------------------------------------------------------------------------

// What both fixtures do as their controls do.

// After inserting at `at`: select the inserted text, anchor at its start and point after it.
template <class Range>
void select_inserted(Range& range, int at) {
  range.swap_anchor_and_point();
  range.set_point(at);
  range.swap_anchor_and_point();
}

// A model message, recorded as the text controls record it.
template <class Control>
void record_model_message(Control& c, const Any& m) {
  if (auto* s = m.as<StringSpliceMessage>()) c.record_undo_item(c.create_splice_undo_item(*s));
  else if (auto* r = m.as<StringRemoveMessage>()) c.record_undo_item(c.create_remove_undo_item(*r));
  else c.record_undo_item(c.create_generic_undo_item());
}

// The UI object's keys: report to undo first, then edit with recording off.
template <class Control>
void type_key(Control& c, char16_t ch) {
  c.record_typing_for_undo(ch);
  RecordingOff<Control> off(c);
  c.replace_selection_with_string(String::from_char(ch));
  c.range->collapse_to_point();
}

template <class Control>
void delete_key(Control& c, bool forward) {
  auto& r = *c.range;
  if (r.collapsed() && (forward ? r.point() == c.model->size() : r.point() == 0)) return;
  c.record_typing_deletion_for_undo(1, forward);
  RecordingOff<Control> off(c);
  if (r.collapsed()) r.set_anchor(r.point() + (forward ? 1 : -1));
  c.delete_selection();
}

// A one-model text control over a plain string model: the value setter, the edit operations and the
// model and selection handling of the text controls. Base is StringUndoTarget or ComboBoxUndoTarget.
template <class Base>
struct PlainFieldOf : Base, Observer {
  Ref<StringDataModel> model;
  Ref<StringDataModelWritableRange> range;
  bool has_value_ = false, writable_ = true, fail_next_replace = false;

  explicit PlainFieldOf(const char16_t* text = u"") : model(StringDataModel::create(String(text))) {
    range = make<StringDataModelWritableRange>(model, 0, 0);  // the range hears the model first
    observe(*model);
    observe(*range);
    if (!model->empty()) {
      has_value_ = true;
      this->remember_text_for_undo();
    }
  }
  ~PlainFieldOf() override { stop_observing_all(); }

  bool writable() const override { return writable_; }
  bool has_value() const override { return has_value_; }
  String value() const { return model->to_String(); }
  String undo_value() const { return model->to_String(); }
  StringDataModelWritableRange& selected_range() { return *range; }
  StringDataModelWritableRange& string_selected_range() { return *range; }

  void set_value(const String& v) {
    if (has_value_ && value() == v) return;
    if (!(value() == v)) {
      if (this->record_for_undo()) {
        range->widen_to_all();
        this->record_undo_item(this->create_replacement_undo_item(v));
      }
      RecordingOff<Base> off(*this);
      model->clear();
      model->splice(v, 0);
    }
    has_value_ = true;
  }

  void replace_selection_with_string(const String& text) override {
    if (fail_next_replace) {
      fail_next_replace = false;
      error("replace failed");
    }
    if (this->record_for_undo()) this->record_undo_item(this->create_replacement_undo_item(text));
    RecordingOff<Base> off(*this);
    const bool had_selection = !range->collapsed();
    range->delete_range();
    if (!text.empty()) {
      const int at = range->point();
      range->insert_string_at_point(text);
      select_inserted(*range, at);
    }
    if (!text.empty() || had_selection) set_value(model->to_String());
  }

  void delete_selection() override {
    if (range->collapsed()) return;
    model->remove(range->start(), range->size());
    set_value(model->to_String());
  }

  void unset_value() override {
    if (!has_value_) return;
    model->clear();
    has_value_ = false;
  }

  void handle_observer_message(Observable& sender, const Any& m) override {
    if (&sender == range.get()) {
      if (this->record_for_undo()) this->end_undo_typing_sequence();
      return;
    }
    if (this->record_for_undo()) record_model_message(*this, m);
    if (!model->empty()) has_value_ = true;
    this->follow_model_for_undo(m);
  }

  void type(char16_t c) { type_key(*this, c); }
  void delete_key(bool forward) { ::delete_key(*this, forward); }
  void select(int anchor, int point) {
    range->set_anchor(anchor);
    range->set_point(point);
  }
};

using PlainField = PlainFieldOf<StringUndoTarget>;
using ComboText = PlainFieldOf<ComboBoxUndoTarget>;

// The rich text area's part, with unset attributes distinguished.
struct RichArea : RichUndoTarget, Observer {
  Ref<RichTextStringDataModel> model;
  Ref<RichTextStringDataModelWritableRange> range;
  bool has_value_ = false;

  explicit RichArea(const RichTextString& text) : model(make<RichTextStringDataModel>(text)) {
    range = make<RichTextStringDataModelWritableRange>(model, 0, 0);
    observe(*model);
    observe(*range);
    if (!model->empty()) {
      has_value_ = true;
      remember_text_for_undo();
    }
  }
  ~RichArea() override { stop_observing_all(); }

  bool writable() const override { return true; }
  bool has_value() const override { return has_value_; }
  Ref<RichTextString> undo_value() const override { return model->to_RichTextString(true); }
  Ref<RichTextString> value_with_unset_attributes() const override { return model->to_RichTextString(true); }
  RichTextStringDataModelWritableRange& selected_range() override { return *range; }

  void set_value(const RichTextString& r) {
    if (!model->equal_to_value(r)) model->set_rich_text_contents(r);
    has_value_ = true;
  }

  void set_attribute(const String& key, const Any& value) {
    const int start = range->start(), size = range->size();
    if (record_for_undo())
      record_undo_item(make<SetAttributeUndoItem>(start, previous_stretch(start, size), size, key, value));
    {
      RecordingOff<RichUndoTarget> off(*this);
      range->set_attribute(key, value);
    }
    has_value_ = true;
  }

  void replace_selection_with_string(const String& text) override {
    if (record_for_undo()) record_undo_item(create_replacement_undo_item(text));
    RecordingOff<RichUndoTarget> off(*this);
    const bool had_selection = !range->collapsed();
    range->delete_range();
    if (!text.empty()) {
      const int at = range->point();
      range->insert_string_at_point(text);
      select_inserted(*range, at);
    }
    if (!text.empty() || had_selection) has_value_ = true;
  }

  void replace_selection_with_rich_string(const RichTextString& r) override {
    if (record_for_undo())
      record_undo_item(make<ConstantRichTextStringUndoItem>(
          range->start(), range->collapsed() ? nullptr : previous_stretch(range->start(), range->size()), r.clone(),
          has_value_));
    RecordingOff<RichUndoTarget> off(*this);
    range->delete_range();
    if (r.size() <= 0) return;
    const int at = range->point();
    range->splice_rich_substring_at_point(r, 0, r.size());
    select_inserted(*range, at);
    has_value_ = true;
  }

  void delete_selection() override {
    if (range->collapsed()) return;
    model->remove(range->start(), range->size());
    has_value_ = true;
  }

  void unset_value() override {
    if (!has_value_) return;
    model->clear();
    has_value_ = false;
  }

  void handle_observer_message(Observable& sender, const Any& m) override {
    if (&sender == range.get()) {
      if (record_for_undo()) end_undo_typing_sequence();
      return;
    }
    if (auto* a = m.as<SetAttributeMessage>())
      if (record_for_undo() && current_typing_undo_item() && !(a->start == range->start() && a->limit == range->end())) {
        current_typing_undo_item()->set_attribute(*a);
        remember_text_for_undo();
        return;
      }
    if (record_for_undo()) record_model_message(*this, m);
    if (!model->empty()) has_value_ = true;
    follow_model_for_undo(m);
  }

  void type(char16_t c) { type_key(*this, c); }
  void delete_key(bool forward) { ::delete_key(*this, forward); }
  void select(int anchor, int point) {
    range->set_anchor(anchor);
    range->set_point(point);
  }
};

std::string error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.message().to_utf8();
  }
  return "no error";
}

// The text in runs, each given by where it begins and whether it is bold.
Ref<RichTextString> styled(const char16_t* text, std::vector<std::pair<int, bool>> bold_runs) {
  const std::u16string t = text;
  std::vector<RichTextString::Run> runs;
  for (std::size_t k = 0; k < bold_runs.size(); ++k) {
    const std::size_t from = bold_runs[k].first, to = k + 1 < bold_runs.size() ? bold_runs[k + 1].first : t.size();
    Ref<TextStyle> style = bold_runs[k].second ? make<TextStyle>(kw("font-weight", "bold")) : nullptr;
    runs.push_back({String(t.substr(from, to - from)), style});
  }
  return RichTextString::from_runs(runs);
}

bool same_rich(const RichTextString& a, const RichTextString& b) {
  if (!(a.to_String() == b.to_String())) return false;
  for (int k = 0; k < a.size(); ++k)
    if (!rich_runs::style_at(a.styles(), k, a.size()).equal(rich_runs::style_at(b.styles(), k, b.size()), true))
      return false;
  return true;
}

}  // namespace

// ---- Typing runs ----------------------------------------------------------------------------------------

TEST(TextUndo, TypingIntoAnEmptyUnsetFieldIsOneItem) {
  PlainField f;
  for (char16_t c : std::u16string(u"abc")) f.type(c);
  EXPECT_EQ(f.stack_size(), 1);
  EXPECT_TRUE(f.has_value());
  f.undo();
  EXPECT_EQ(f.value(), String());
  EXPECT_FALSE(f.has_value());
  f.redo();
  EXPECT_EQ(f.value(), String(u"abc"));
  EXPECT_TRUE(f.range->collapsed());
  EXPECT_EQ(f.range->point(), 3);
}

TEST(TextUndo, BackspaceAndForwardDeleteExtendTheRun) {
  PlainField f(u"xy");
  f.select(1, 1);
  f.type(u'a');
  f.type(u'b');
  f.delete_key(false);
  f.delete_key(false);
  f.type(u'c');
  EXPECT_EQ(f.stack_size(), 1);
  auto* item = static_cast<TypingStringUndoItem*>(f.current_typing_undo_item());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->redo_buf->to_String(), String(u"c"));
  f.delete_key(true);  // takes the y after the typed text
  f.delete_key(false);
  f.delete_key(false);  // past the typed c: takes the x before the run
  EXPECT_EQ(f.value(), String());
  EXPECT_EQ(f.stack_size(), 1);
  EXPECT_EQ(item->index, 0);
  EXPECT_EQ(item->undo_buf->to_String(), String(u"xy"));
  f.undo();
  EXPECT_EQ(f.value(), String(u"xy"));
  f.redo();
  EXPECT_EQ(f.value(), String());
}

// A deletion of nothing (a count of 0 or less) reported during a run changes neither the item nor the text
// the run undoes to; a deletion run holds no typed text at all.
TEST(TextUndo, DeletionsOfNothingLeaveTheRunAlone) {
  PlainField f(u"abc");
  f.select(3, 3);
  f.delete_key(false);                         // a run of deletions: no typed text
  f.record_typing_deletion_for_undo(0, false);
  f.record_typing_deletion_for_undo(0, true);
  f.type(u'x');
  f.record_typing_deletion_for_undo(-2, false);
  f.record_typing_deletion_for_undo(-2, true);
  auto* item = static_cast<TypingStringUndoItem*>(f.current_typing_undo_item());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->redo_buf->to_String(), String(u"x"));
  EXPECT_EQ(item->undo_buf->to_String(), String(u"c"));
  f.undo();
  EXPECT_EQ(f.value(), String(u"abc"));
  f.redo();
  EXPECT_EQ(f.value(), String(u"abx"));

  RichArea a(*styled(u"abc", {{0, false}}));
  a.select(3, 3);
  a.delete_key(false);
  a.record_typing_deletion_for_undo(0, false);
  a.type(u'x');
  a.record_typing_deletion_for_undo(-2, false);
  a.record_typing_deletion_for_undo(-2, true);
  auto* rich_item = static_cast<TypingRichTextStringUndoItem*>(a.current_typing_undo_item());
  ASSERT_NE(rich_item, nullptr);
  EXPECT_EQ(rich_item->redo_buf->to_String(), String(u"x"));
  EXPECT_EQ(rich_item->length, 1);
  rich_item->delete_(a, INT_MAX);  // a forward deletion is cut at the end of the value
  EXPECT_EQ(rich_item->length, 1);
  a.undo();
  EXPECT_EQ(a.model->to_String(), String(u"abc"));
}

TEST(TextUndo, TypingOverASelectionRestoresItSelected) {
  PlainField f(u"abcd");
  f.select(1, 3);
  f.type(u'X');
  EXPECT_EQ(f.value(), String(u"aXd"));
  auto* item = static_cast<const TypingStringUndoItem*>(&f.undo_item(0));
  EXPECT_EQ(item->undo_buf->to_String(), String(u"bc"));
  f.undo();
  EXPECT_EQ(f.value(), String(u"abcd"));
  EXPECT_EQ(f.range->start(), 1);
  EXPECT_EQ(f.range->end(), 3);
  EXPECT_EQ(f.range->to_String(), String(u"bc"));
}

TEST(TextUndo, RunsEndWhereTheyShould) {
  struct Case {
    const char* what;
    std::function<void(PlainField&)> between;
    int items;
  };
  const std::vector<Case> cases = {
      {"nothing between", [](PlainField&) {}, 1},
      {"a caret move", [](PlainField& f) { f.range->set_point(0); f.range->set_point(2); }, 2},
      {"end-undo-typing-sequence", [](PlainField& f) { f.end_undo_typing_sequence(); }, 2},
      {"another item recorded", [](PlainField& f) { f.model->splice(String(u"!"), 2); f.range->set_point(2); }, 3},
      {"an undo then a redo", [](PlainField& f) { f.undo(); f.redo(); }, 2},
  };
  for (const auto& c : cases) {
    PlainField f;
    f.type(u'a');
    f.type(u'b');
    c.between(f);
    f.type(u'c');
    EXPECT_EQ(f.stack_size(), c.items) << c.what;
  }
}

// ---- The stack --------------------------------------------------------------------------------------------

TEST(TextUndo, StackLimitsRedoTailAndErrors) {
  PlainField f(u"0");
  auto three = [&] {
    for (char16_t c : std::u16string(u"abc")) {
      f.end_undo_typing_sequence();
      f.type(c);
    }
  };
  f.request_undo_stack_depth_limit(2);
  three();
  EXPECT_EQ(f.stack_size(), 2);  // the oldest went
  f.undo();
  f.undo();
  EXPECT_EQ(f.value(), String(u"a0"));  // the caret stood at 0
  EXPECT_EQ(error_of([&] { f.undo(); }), "Nothing to undo");
  EXPECT_EQ(f.redo_index(), 0);

  f.request_undo_stack_depth_limit(1);  // only undoable items are trimmed: the two redoable stay
  EXPECT_EQ(f.stack_size(), 2);
  EXPECT_TRUE(f.can_redo());
  f.type(u'z');  // a new edit drops what could be redone
  EXPECT_EQ(f.stack_size(), 1);
  EXPECT_FALSE(f.can_redo());
  EXPECT_EQ(error_of([&] { f.redo(); }), "Nothing to redo");

  f.request_undo_stack_depth_limit(0);  // no undo: the history goes, nothing is recorded
  EXPECT_EQ(f.has_undo_stack(), false);
  f.type(u'q');
  EXPECT_EQ(f.has_undo_stack(), false);
  EXPECT_FALSE(f.can_undo());

  PlainField ro(u"x");
  ro.request_undo_stack_depth_limit(-1);
  ro.type(u'y');
  ro.writable_ = false;
  EXPECT_FALSE(ro.can_undo());
  EXPECT_EQ(error_of([&] { ro.undo(); }), "Nothing to undo");
  EXPECT_EQ(ro.stack_size(), 1);
}

TEST(TextUndo, UndoDuringARunEndsItAndAFailedApplyRestoresRecording) {
  PlainField f(u"hi");
  f.select(2, 2);
  f.type(u'!');
  f.type(u'?');
  f.undo();  // in the middle of the run
  EXPECT_EQ(f.value(), String(u"hi"));
  f.range->collapse_to_point();
  f.type(u'.');
  EXPECT_EQ(f.stack_size(), 1);  // a new item replaced the undone one, which cannot be redone
  EXPECT_FALSE(f.can_redo());

  f.fail_next_replace = true;
  f.model->splice(String(u"#"), 0);  // an outside change: a constant item
  f.undo();
  f.fail_next_replace = true;
  EXPECT_EQ(error_of([&] { f.redo(); }), "replace failed");
  EXPECT_TRUE(f.record_for_undo());
}

TEST(TextUndo, ReplacementAndOutsideChangesRestoreTextAndSelection) {
  PlainField f(u"hello world");
  f.select(6, 11);
  f.replace_selection_with_string(String(u"there"));  // a paste
  f.set_value(String(u"new text"));                    // a programmatic value
  f.model->remove(0, 4);                               // a change by someone else
  EXPECT_EQ(f.stack_size(), 3);
  f.undo();
  EXPECT_EQ(f.value(), String(u"new text"));
  f.undo();
  EXPECT_EQ(f.value(), String(u"hello there"));
  f.undo();
  EXPECT_EQ(f.value(), String(u"hello world"));
  EXPECT_EQ(f.range->to_String(), String(u"world"));
  f.redo();
  f.redo();
  f.redo();
  EXPECT_EQ(f.value(), String(u"text"));
}

// ---- Combo box ------------------------------------------------------------------------------------------

TEST(TextUndo, ComboBoxTextUndoesLikeAField) {
  ComboText c;
  for (char16_t ch : std::u16string(u"red")) c.type(ch);
  EXPECT_EQ(c.stack_size(), 1);
  c.undo();
  EXPECT_EQ(c.value(), String());
  EXPECT_TRUE(c.has_value());  // combo items never record an unset state
  c.redo();
  c.select(1, 1);
  c.type(u'x');  // the caret moved: a second item
  EXPECT_EQ(c.stack_size(), 2);
  std::ostringstream out;
  static_cast<const ComboBoxUndoItem&>(c.undo_item(1)).dump(out);
  EXPECT_EQ(out.str(), "self=TypingComboBoxUndoItem, self.index=1, self.undo-buf=null, self.redo-buf=x\n");
  c.select(0, 2);
  c.replace_selection_with_string(String(u"gr"));
  std::ostringstream out2;
  static_cast<const ComboBoxUndoItem&>(c.undo_item(2)).dump(out2);
  EXPECT_EQ(out2.str(), "self=ConstantComboBoxUndoItem, self.index=0, self.undo-str=rx, self.redo-str=gr\n");
  c.undo();
  c.undo();
  c.undo();
  EXPECT_EQ(c.value(), String());
}

// ---- Rich text ------------------------------------------------------------------------------------------

TEST(TextUndo, RichAttributeChangeIsOneItemAndUndoRestoresRuns) {
  RichArea a(*styled(u"0123456789", {{0, false}}));
  a.select(2, 5);
  a.set_attribute("font-weight", Any("bold"));
  EXPECT_EQ(a.stack_size(), 1);  // the model's own message is not a second item
  EXPECT_EQ(a.model->styles().size(), 3u);
  a.undo();
  EXPECT_TRUE(same_rich(*a.undo_value(), *styled(u"0123456789", {{0, false}})));
  a.redo();
  EXPECT_TRUE(same_rich(*a.undo_value(), *styled(u"0123456789", {{0, false}, {2, true}, {5, false}})));
}

TEST(TextUndo, RichTypingTakesTheNeighbourStyleAndFoldsAttributeChanges) {
  RichArea a(*styled(u"ab\ncd", {{0, true}, {3, false}}));
  a.select(1, 1);
  a.type(u'x');  // inside the bold run: bold
  a.type(u'y');
  a.model->set_attribute("text-underline?", Any(true), 1, 2);  // restyles the typed x, folded into the run
  EXPECT_EQ(a.stack_size(), 1);
  auto end = a.undo_value()->clone();
  a.undo();
  EXPECT_TRUE(same_rich(*a.undo_value(), *styled(u"ab\ncd", {{0, true}, {3, false}})));
  a.redo();
  EXPECT_TRUE(same_rich(*a.undo_value(), *end));

  RichArea b(*styled(u"ab\ncd", {{0, true}, {3, false}}));
  b.select(3, 3);
  b.type(u'z');  // after a newline: the style of the run that begins there
  auto typed = b.undo_value()->clone();
  EXPECT_FALSE(rich_runs::style_at(typed->styles(), 3, typed->size()).is_set(TextStyle::font_weight));
  b.undo();
  b.redo();
  EXPECT_TRUE(same_rich(*b.undo_value(), *typed));
}

TEST(TextUndo, RichReplacementRestoresStyledText) {
  RichArea a(*styled(u"plain bold", {{0, false}, {6, true}}));
  a.select(4, 8);
  a.replace_selection_with_string(String(u"--"));
  a.select(0, 0);
  a.replace_selection_with_rich_string(*styled(u"B", {{0, true}}));
  EXPECT_EQ(a.stack_size(), 2);
  a.undo();
  a.undo();
  EXPECT_TRUE(same_rich(*a.undo_value(), *styled(u"plain bold", {{0, false}, {6, true}})));
  EXPECT_EQ(a.range->to_String(), String(u"n bo"));
}

// ---- Property: undo all and redo all ----------------------------------------------------------------------

// After every edit the state is kept as the one that belongs to the number of applied items; every undo
// and every redo must then land exactly on the state kept for where it arrives. same(now, kept, redo?).
template <class Field, class Edit, class Snapshot, class Same>
void undo_redo_property(unsigned seed, Field& f, Edit random_edit, Snapshot snapshot, Same same) {
  std::mt19937 rng(seed);
  f.request_undo_stack_depth_limit(-1);
  std::vector<decltype(snapshot())> states{snapshot()};
  for (int step = 0; step < 60; ++step) {
    random_edit(rng);
    states.resize(f.redo_index() + 1, states.back());
    states[f.redo_index()] = snapshot();
  }
  ASSERT_EQ(f.redo_index(), f.stack_size());
  while (f.can_undo()) {
    f.undo();
    ASSERT_TRUE(same(snapshot(), states[f.redo_index()], false)) << "seed " << seed << " after undo to " << f.redo_index();
  }
  ASSERT_EQ(f.redo_index(), 0);
  while (f.can_redo()) {
    f.redo();
    ASSERT_TRUE(same(snapshot(), states[f.redo_index()], true)) << "seed " << seed << " after redo to " << f.redo_index();
  }
  ASSERT_EQ(f.redo_index(), static_cast<int>(states.size()) - 1);
}

// The edits every control sees: typing (sometimes a newline), deletion by key, caret moves and selections,
// and a character spliced in by someone else. Answers false for a pick that is the caller's own.
template <class Field, class Pick>
bool common_edit(Field& f, int what, Pick& pick) {
  const int n = f.model->size();
  switch (what) {
    case 0: case 1: case 2: f.type(pick(0, 4) ? u'a' + pick(0, 25) : u'\n'); return true;
    case 3: f.delete_key(false); return true;
    case 4: f.delete_key(true); return true;
    case 5: f.range->set_point(pick(0, n)); return true;
    case 6: f.select(pick(0, n), pick(0, n)); return true;
    case 7: f.model->splice(String(u"@"), pick(0, n)); return true;
  }
  return false;
}

// Odd seeds start from an empty, unset field, so that undo also has to give the unset state back. Redo
// cannot mark a field set whose redone text is empty (replacing nothing by nothing is no edit), so there
// only the text is compared; the combo box's items never record an unset state at all.
template <class Field>
void plain_undo_redo_property(bool unset_restored) {
  for (unsigned seed = 1; seed <= 150; ++seed) {
    Field f(seed % 2 ? u"" : u"Hello world\nsecond line");
    auto edit = [&](std::mt19937& rng) {
      auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
      const int what = pick(0, 9);
      if (common_edit(f, what, pick)) return;
      if (what == 8) f.replace_selection_with_string(String(std::u16string(pick(0, 3), u'P')));
      else f.set_value(String(std::u16string(pick(0, 5), u'V')));
    };
    auto snap = [&] { return std::make_pair(f.value(), f.has_value()); };
    auto same = [&](const std::pair<String, bool>& now, const std::pair<String, bool>& kept, bool redo) {
      if (!(now.first == kept.first)) return false;
      if (!unset_restored || (redo && now.first.empty())) return true;
      return now.second == kept.second;
    };
    undo_redo_property(seed, f, edit, snap, same);
  }
}

TEST(TextUndo, UndoAllAndRedoAllPlain) { plain_undo_redo_property<PlainField>(true); }
TEST(TextUndo, UndoAllAndRedoAllComboBox) { plain_undo_redo_property<ComboText>(false); }

TEST(TextUndo, UndoAllAndRedoAllRich) {
  for (unsigned seed = 1; seed <= 150; ++seed) {
    RichArea a(seed % 2 ? *styled(u"", {{0, false}}) : *styled(u"Hello world\nsecond line", {{0, false}, {6, true}, {14, false}}));
    auto edit = [&](std::mt19937& rng) {
      auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
      const int n = a.model->size();
      const int what = pick(0, 11);
      if (common_edit(a, what, pick)) return;
      switch (what) {
        case 8: a.replace_selection_with_string(String(pick(0, 1) ? u"P\nQ" : u"")); break;
        case 9:  // as the attribute commands, only over a selection (an empty one would mark the area set)
          if (a.range->collapsed()) break;
          if (pick(0, 1)) a.set_attribute("font-weight", Any(pick(0, 1) ? "bold" : "normal"));
          else a.set_attribute("text-underline?", Any(pick(0, 1) == 1));
          break;
        case 10: a.replace_selection_with_rich_string(*styled(u"RRR", {{0, true}, {pick(1, 2), false}})); break;
        case 11: {  // an attribute change made to the model directly: over the text of an open typing run it
                    // is folded into that run, elsewhere it is an item of its own
          int lo = 0, hi = n;
          if (auto* t = static_cast<TypingRichTextStringUndoItem*>(a.current_typing_undo_item())) {
            lo = t->index;
            hi = t->index + (t->redo_buf ? t->redo_buf->size() : 0);
          }
          const int s = pick(lo, hi), l = pick(s, hi);
          a.model->set_attribute("font-style", Any(pick(0, 1) ? "italic" : "normal"), s, l);
          break;
        }
      }
    };
    auto snap = [&] { return std::make_pair(a.undo_value()->clone(), a.has_value()); };
    auto same = [](const std::pair<Ref<RichTextString>, bool>& now, const std::pair<Ref<RichTextString>, bool>& kept,
                   bool redo) {
      // As for the plain field, redo cannot mark set an area whose redone text is empty.
      return same_rich(*now.first, *kept.first) && (now.second == kept.second || (redo && now.first->empty()));
    };
    undo_redo_property(seed, a, edit, snap, same);
  }
}
