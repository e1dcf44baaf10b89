// Text undo: the item protocol, the history each editable text control owns, and the items of the plain
// text controls.
//
// Index:
//   UndoItemOf<Target>           the protocol: index, typing?, delete, backspace, append, apply-undo/redo
//   TextUndoHistoryOf<Item>      the control's side: the bounded queue, redo index, typing runs
//   TypingUndoItemOf, ConstantUndoItemOf
//                                the plain-text typing and constant items, shared with the combo box
//   PlainTextUndoTargetOf        what a control with plain text offers the items, its item factories, and
//                                what it remembers of its text for undo (previous-value-for-undo);
//   StringUndoTarget             its instance for the text controls (the combo box's is in undo-cb-helpers)
//   StringUndoItem, TypingStringUndoItem, ConstantStringUndoItem
//
// An item takes the text back by selecting a stretch and replacing it through the control's own edit
// operations, with recording switched off, so undo and redo behave like a user's edit.
#pragma once

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>

#include "gui-toolkit/controls/logical-controls/StringDataModel.h"
#include "platform/core/Message.h"

namespace orvo {

// The typing constructors' "no character".
inline constexpr char16_t no_undo_char = 0xFFFE;

// The stretch a deletion by key removes: the selection when there is one; otherwise, from the caret,
// count characters forward or backward, cut at the ends of the text.
struct UndoStretch {
  int index, count;
};
UndoStretch typing_deletion_stretch(int selection_start, int selection_size, int caret, int count, bool forward,
                                    int text_size);

// ---- The item protocol ----------------------------------------------------------------------------------

template <class TargetT>
class UndoItemOf : public Object {
public:
  using Target = TargetT;
  int index = 0;
  virtual bool typing() const { return false; }
  virtual void delete_(Target& control, int count) {}
  virtual void backspace(Target& control, int count) {}
  virtual void append(char16_t c) {}
  virtual void apply_undo(Target& control) = 0;
  virtual void apply_redo(Target& control) = 0;
};

// Switches a control's record-for-undo? off and puts it back, also when an error passes.
template <class Control>
class RecordingOff {
public:
  explicit RecordingOff(Control& c) : c_(c), saved_(c.record_for_undo_) { c.record_for_undo_ = false; }
  ~RecordingOff() { c_.record_for_undo_ = saved_; }
  RecordingOff(const RecordingOff&) = delete;
  RecordingOff& operator=(const RecordingOff&) = delete;

private:
  Control& c_;
  bool saved_;
};

// Selects (index, count) of a text of text_size characters, clamped to it; count 0 leaves a caret.
template <class Range>
void select_stretch_for_undo(Range& range, int index, int count, int text_size) {
  auto trim = [&](int i) { return std::clamp(i, 0, text_size); };
  range.set_point(trim(index));
  if (count > 0) {
    range.swap_anchor_and_point();
    range.set_point(trim(range.anchor() + count));
  } else {
    range.collapse_to_point();
  }
}

// The body of every item's apply-internal: with recording off, select (index, count) and put replacement
// there through replace (the control's replace-selection operation), or delete the stretch when there is
// none; in redo mode the caret then stands after the new text.
template <class Control, class Range, class Text, class Replace>
void apply_stretch_for_undo(Control& control, Range& range, int index, int count, int text_size,
                            const Text* replacement, bool redo, Replace replace) {
  RecordingOff<Control> off(control);
  select_stretch_for_undo(range, index, count, text_size);
  if (replacement) {
    replace(*replacement);
    if (redo) range.collapse_to_point();
  } else {
    control.delete_selection();
  }
}

// After an undo: a control that had no value before the edit is made unset again, with recording off.
template <class Control>
void unset_after_undo(Control& control, bool had_value) {
  if (had_value) return;
  RecordingOff<Control> off(control);
  control.unset_value();
}

// ---- The control's history ------------------------------------------------------------------------------

// The history: a bounded queue of items and the redo index between what can be undone (below it) and what
// can be redone (from it on). Its state changes only through the operations below; the control reads it
// through the getters. Recording is switched off only by a RecordingOff, which puts it back however the
// scope ends.
template <class ItemT>
class TextUndoHistoryOf {
public:
  using Item = ItemT;
  using Target = typename Item::Target;

  virtual ~TextUndoHistoryOf() = default;

  // What the control supplies.
  virtual bool writable() const = 0;
  virtual Ref<Item> create_typing_undo_item(char16_t c) = 0;
  virtual Ref<Item> create_typing_deletion_undo_item(int count, bool forward) = 0;
  // After the history is cleared or trimmed to nothing undoable (the text controls remember the value).
  virtual void note_undo_history_cleared() {}
  // The selection context's own undo and redo, for when there is nothing to do: they raise.
  [[noreturn]] virtual void superclass_undo() { error("Nothing to undo"); }
  [[noreturn]] virtual void superclass_redo() { error("Nothing to redo"); }

  // --- reading the state
  int undo_stack_depth_limit() const { return undo_stack_depth_limit_; }  // negative: unlimited; 0: no undo
  bool has_undo_stack() const { return undo_stack_ != nullptr; }  // none until the first recording
  int stack_size() const { return undo_stack_ ? static_cast<int>(undo_stack_->size()) : 0; }
  const Item& undo_item(int i) const { return *(*undo_stack_)[static_cast<std::size_t>(i)]; }
  int redo_index() const { return redo_index_; }
  bool combine_typing_undo() const { return combine_typing_undo_; }  // the top item may absorb more typing
  bool record_for_undo() const { return record_for_undo_; }  // model messages become items

  bool can_undo() const { return writable() && redo_index_ > 0; }
  bool can_redo() const { return writable() && undo_stack_ && redo_index_ < stack_size(); }

  // Takes back the item before the redo index (superclass_undo raises when there is none).
  void undo();

  // Does again the item at the redo index (superclass_redo raises when there is none).
  void redo();

  // Drops what could be redone, pushes item and trims to the depth limit; nothing with a limit of 0.
  void record_undo_item(Ref<Item> item);

  // Drops the oldest items beyond the depth limit, never one that could be redone.
  void trim_undo_stack();

  // Forgets every item (note_undo_history_cleared follows).
  void clear_undo_stack();

  void request_undo_stack_depth_limit(int limit) {
    undo_stack_depth_limit_ = limit;
    trim_undo_stack();
  }

  Item* current_typing_undo_item() const {
    if (!combine_typing_undo_ || !undo_stack_ || undo_stack_->empty() || redo_index_ != stack_size()) return nullptr;
    Item* top = (*undo_stack_)[redo_index_ - 1].get();
    return top->typing() ? top : nullptr;
  }

  // Called before a typed character is put in.
  void record_typing_for_undo(char16_t c) {
    // With no undo, the item the key would begin is not even made (recording would drop it).
    if (Item* item = current_typing_undo_item()) item->append(c);
    else if (undo_stack_depth_limit_ != 0) record_undo_item(create_typing_undo_item(c));
    combine_typing_undo_ = true;
  }

  // Called before characters are deleted by key.
  void record_typing_deletion_for_undo(int count, bool forward = false);

  void end_undo_typing_sequence() { combine_typing_undo_ = false; }

protected:
  // Drops what could be redone, or makes the queue: the first step of recording.
  std::deque<Ref<Item>>& get_undo_stack_for_recording() {
    if (!undo_stack_) undo_stack_ = std::make_unique<std::deque<Ref<Item>>>();
    while (stack_size() > redo_index_) undo_stack_->pop_back();
    return *undo_stack_;
  }

private:
  template <class Control>
  friend class RecordingOff;
  Target& target() { return static_cast<Target&>(*this); }

  int undo_stack_depth_limit_ = 100;
  std::unique_ptr<std::deque<Ref<Item>>> undo_stack_;
  int redo_index_ = 0;
  bool combine_typing_undo_ = false;
  bool record_for_undo_ = true;
};

template <class ItemT>
void TextUndoHistoryOf<ItemT>::undo() {
  if (!(writable() && redo_index_ - 1 >= 0)) superclass_undo();
  (*undo_stack_)[redo_index_ - 1]->apply_undo(target());
  --redo_index_;
  combine_typing_undo_ = false;
}

template <class ItemT>
void TextUndoHistoryOf<ItemT>::redo() {
  if (!can_redo()) superclass_redo();
  (*undo_stack_)[redo_index_]->apply_redo(target());
  ++redo_index_;
  combine_typing_undo_ = false;
}

template <class ItemT>
void TextUndoHistoryOf<ItemT>::record_undo_item(Ref<Item> item) {
  if (undo_stack_depth_limit_ == 0) return;
  auto& stack = get_undo_stack_for_recording();
  stack.push_back(std::move(item));
  redo_index_ = stack_size();
  trim_undo_stack();
  combine_typing_undo_ = false;
}

template <class ItemT>
void TextUndoHistoryOf<ItemT>::trim_undo_stack() {
  if (undo_stack_depth_limit_ < 0) return;
  if (undo_stack_depth_limit_ == 0) clear_undo_stack();
  if (!undo_stack_) return;
  int excess = std::min(stack_size() - undo_stack_depth_limit_, redo_index_);
  if (excess > 0) {
    undo_stack_->erase(undo_stack_->begin(), undo_stack_->begin() + excess);
    redo_index_ -= excess;
    if (redo_index_ == 0) {
      combine_typing_undo_ = false;
      note_undo_history_cleared();
    }
  }
}

template <class ItemT>
void TextUndoHistoryOf<ItemT>::clear_undo_stack() {
  undo_stack_.reset();
  redo_index_ = 0;
  combine_typing_undo_ = false;
  note_undo_history_cleared();
}

template <class ItemT>
void TextUndoHistoryOf<ItemT>::record_typing_deletion_for_undo(int count, bool forward) {
  if (Item* item = current_typing_undo_item()) {
    if (forward) item->delete_(target(), count);
    else item->backspace(target(), count);
  } else if (undo_stack_depth_limit_ != 0) {
    record_undo_item(create_typing_deletion_undo_item(count, forward));
  }
  combine_typing_undo_ = true;
}

// ---- Typing and constant items, for any target with plain String values --------------------------------

inline int buf_size(const std::optional<StringBuf>& b) { return b ? static_cast<int>(b->size()) : 0; }
inline int str_size(const std::optional<String>& s) { return s ? static_cast<int>(s->size()) : 0; }

// Base supplies apply_internal(count, replacement or null, control, redo?) and the Target type, whose
// undo_value() is the control's current text and unset_value() makes it unset.
template <class Base>
class TypingUndoItemOf : public Base {
public:
  using Target = typename Base::Target;

  TypingUndoItemOf(const String& value, int index, int count, char16_t ch = no_undo_char, bool has_value = true)
      : has_value(has_value) {
    this->index = index;
    if (count > 0 && index >= 0 && index <= static_cast<int>(value.size())) undo_buf.emplace(value.substr(index, count));
    if (ch != no_undo_char) add_typed(ch);
  }

  std::optional<StringBuf> undo_buf;  // the text the typing replaced
  std::optional<StringBuf> redo_buf;  // the text typed
  bool has_value;

  bool typing() const override { return true; }
  void append(char16_t c) override { add_typed(c); }

  // Forward deletion while typing: what goes starts after the typed text.
  void delete_(Target& control, int n) override;

  // Backward deletion while typing: typed characters go first, then what stood before the run.
  void backspace(Target& control, int n) override;

  // The typed text replaced by what the run replaced or deleted; unset again if the run set the control.
  void apply_undo(Target& control) override;

  void apply_redo(Target& control) override {
    std::optional<String> text;
    if (redo_buf) text = redo_buf->to_String();
    this->apply_internal(buf_size(undo_buf), text ? &*text : nullptr, control, true);
  }

private:
  void add_typed(char16_t c) {
    if (!redo_buf) redo_buf.emplace();
    redo_buf->append(c);
  }
};

template <class Base>
void TypingUndoItemOf<Base>::delete_(Target& control, int n) {
  if (n <= 0) return;
  const int from = this->index + buf_size(redo_buf), size = control.undo_value_size();
  if (from > size) return;
  n = std::min(n, size - from);
  if (n <= 0) return;
  if (!undo_buf) undo_buf.emplace();
  undo_buf->append(control.undo_substr(from, n));
}

template <class Base>
void TypingUndoItemOf<Base>::backspace(Target& control, int n) {
  if (n <= 0) return;  // nothing deleted; also keeps a missing redo-buf untouched
  const int typed = buf_size(redo_buf);
  if (n <= typed) {
    redo_buf->set_size(typed - n);
    return;
  }
  if (redo_buf) redo_buf->clear();
  n -= typed;
  const int k = std::min(this->index, n);
  if (k <= 0) return;
  this->index -= k;
  if (this->index + k > control.undo_value_size()) return;
  if (!undo_buf) undo_buf.emplace();
  undo_buf->insert(0, control.undo_substr(this->index, k));
}

template <class Base>
void TypingUndoItemOf<Base>::apply_undo(Target& control) {
  std::optional<String> text;
  if (undo_buf) text = undo_buf->to_String();
  this->apply_internal(buf_size(redo_buf), text ? &*text : nullptr, control, false);
  unset_after_undo(control, has_value);
}

template <class Base>
class ConstantUndoItemOf : public Base {
public:
  using Target = typename Base::Target;

  ConstantUndoItemOf(int index, std::optional<String> undo_str, std::optional<String> redo_str, bool has_value = true)
      : undo_str(std::move(undo_str)), redo_str(std::move(redo_str)), has_value(has_value) {
    this->index = index;
  }

  std::optional<String> undo_str;  // the text before
  std::optional<String> redo_str;  // the text after
  bool has_value;

  void apply_undo(Target& control) override {
    this->apply_internal(str_size(redo_str), undo_str ? &*undo_str : nullptr, control, false);
    unset_after_undo(control, has_value);
  }

  void apply_redo(Target& control) override {
    this->apply_internal(str_size(undo_str), redo_str ? &*redo_str : nullptr, control, true);
  }
};

// ---- The plain text controls ------------------------------------------------------------------------------

class StringUndoTarget;

class StringUndoItem : public UndoItemOf<StringUndoTarget> {
public:
  // Defined out of line, so that the method table is emitted (and listed) in every build.
  ~StringUndoItem() override;
  // Selects (index, count), replaces it with replacement or deletes it, with recording off.
  void apply_internal(int count, const String* replacement, StringUndoTarget& control, bool redo = false);
  int trim_index(int i, const StringUndoTarget& control) const;
};

class TypingStringUndoItem final : public TypingUndoItemOf<StringUndoItem> {
public:
  using TypingUndoItemOf::TypingUndoItemOf;
};

class ConstantStringUndoItem final : public ConstantUndoItemOf<StringUndoItem> {
public:
  using ConstantUndoItemOf::ConstantUndoItemOf;
};

// What a text control with plain String values offers its undo: the edit operations the items call, the
// state the factories read, and the factories. StringUndoTarget (the text controls) and ComboBoxUndoTarget
// (the combo box's text) are its two instances; the control derives from one and so owns its history.
// previous-value-for-undo, the last non-empty text the control saw, is what a removal and a change of
// unknown kind are taken back from. A control over a model that announces every change of its text as a
// splice or a removal carrying the removed text (both models of this package do) keeps no copy of it: while
// the model holds text, the text before any message other than a removal is the model's text itself, and a
// removal names what it took away. Only when an edit empties the model does the control keep that last
// text, which the emptying removal handed over (the model then holds nothing, so there is still one copy).
// A model of another kind may change its text with messages that do not say how; for it the control keeps
// a copy of the text after every edit, as the plain rule says.
template <class ItemT, class TypingItem, class ConstantItem>
class PlainTextUndoTargetOf : public TextUndoHistoryOf<ItemT> {
public:
  using Item = ItemT;

  virtual bool has_value() const = 0;
  virtual String undo_value() const = 0;  // the control's current text
  // Its size and a part of it; a control whose text is not a String at hand answers these without making one.
  virtual int undo_value_size() const { return static_cast<int>(undo_value().size()); }
  virtual String undo_substr(int start, int length) const { return undo_value().substr(start, length); }
  virtual void replace_selection_with_string(const String& text) = 0;
  virtual void delete_selection() = 0;
  virtual void unset_value() = 0;
  // The selected range the factories read.
  virtual StringDataModelWritableRange& undo_range() = 0;

  // The last non-empty text seen (the value when the history was last cleared), or none.
  std::optional<String> previous_value_for_undo() const {
    if (previous_is_current_) return undo_value();
    return kept_text_;
  }

  Ref<Item> create_typing_undo_item(char16_t c) override {
    auto& r = undo_range();
    return make_typing_item(r.start(), r.size(), c);
  }

  Ref<Item> create_typing_deletion_undo_item(int count, bool forward) override {
    auto& r = undo_range();
    auto s = typing_deletion_stretch(r.start(), r.size(), r.point(), count, forward, undo_value_size());
    return make_typing_item(s.index, s.count, no_undo_char);
  }

  virtual Ref<Item> create_replacement_undo_item(const String& text) {
    auto& r = undo_range();
    return make<ConstantItem>(r.start(), undo_substr(r.start(), r.size()), text, recorded_has_value());
  }

  virtual Ref<Item> create_splice_undo_item(const StringSpliceMessage& m) {
    return make<ConstantItem>(m.index, std::nullopt, undo_substr(m.index, m.length), recorded_has_value());
  }

  // The removed text comes with the message, or from the value before the removal, or is empty.
  virtual Ref<Item> create_remove_undo_item(const StringRemoveMessage& m);

  virtual Ref<Item> create_generic_undo_item() {
    return make<ConstantItem>(0, previous_value_for_undo().value_or(String()), undo_value(), recorded_has_value());
  }

protected:
  // The has-value? the items keep: the control's flag, or true where an undo never unsets the control.
  virtual bool recorded_has_value() const { return has_value(); }
  // Whether every change of the text arrives as a splice or as a removal carrying its text.
  virtual bool undo_text_told_by_messages() const { return false; }

  // After each message of the model, once the model has changed.
  void follow_model_for_undo(const Any& message);
  // The current text is the one to remember (construction, the history cleared, a new model).
  void remember_text_for_undo();
  // Before the control's model is replaced: what it remembers may have been the old model's text.
  void keep_text_before_new_model() {
    if (previous_is_current_) kept_text_ = undo_value();
    previous_is_current_ = false;
  }

private:
  // A typing item over the stretch (index, count) of the current text, made from that stretch alone: the
  // item keeps only the count characters from the index of the value it is given.
  Ref<Item> make_typing_item(int index, int count, char16_t c);

  std::optional<String> kept_text_;   // previous-value-for-undo when it is not the current text
  bool previous_is_current_ = false;  // the model's current text is previous-value-for-undo
};

template <class ItemT, class TypingItem, class ConstantItem>
auto PlainTextUndoTargetOf<ItemT, TypingItem, ConstantItem>::create_remove_undo_item(
    const StringRemoveMessage& m) -> Ref<Item> {
  String removed;
  if (m.removed) {
    removed = *m.removed;
  } else if (!previous_is_current_ && kept_text_ && m.index <= static_cast<int>(kept_text_->size())) {
    removed = kept_text_->substr(m.index, m.length);
  }
  return make<ConstantItem>(m.index, removed, std::nullopt, recorded_has_value());
}

template <class ItemT, class TypingItem, class ConstantItem>
void PlainTextUndoTargetOf<ItemT, TypingItem, ConstantItem>::follow_model_for_undo(const Any& message) {
  if (undo_value_size() > 0) {
    previous_is_current_ = undo_text_told_by_messages();
    kept_text_ = previous_is_current_ ? std::nullopt : std::optional<String>(undo_value());
    return;
  }
  if (!previous_is_current_) return;  // emptied again: the last text stays
  // Emptied: the removal took what was left, which is the text before it.
  previous_is_current_ = false;
  kept_text_.reset();
  if (auto* r = message_as<StringRemoveMessage>(message); r && r->removed) kept_text_ = r->removed;
}

template <class ItemT, class TypingItem, class ConstantItem>
void PlainTextUndoTargetOf<ItemT, TypingItem, ConstantItem>::remember_text_for_undo() {
  if (undo_value_size() > 0 && undo_text_told_by_messages()) {
    previous_is_current_ = true;
    kept_text_.reset();
  } else {
    previous_is_current_ = false;
    kept_text_ = undo_value();
  }
}

template <class ItemT, class TypingItem, class ConstantItem>
auto PlainTextUndoTargetOf<ItemT, TypingItem, ConstantItem>::make_typing_item(
    int index, int count, char16_t c) -> Ref<Item> {
  const bool keeps = count > 0 && index >= 0 && index <= undo_value_size();
  Ref<Item> item = make<TypingItem>(keeps ? undo_substr(index, count) : String(), 0, keeps ? count : 0, c,
                                recorded_has_value());
  item->index = index;
  return item;
}

// The text controls: text field, password field, text area.
class StringUndoTarget : public PlainTextUndoTargetOf<StringUndoItem, TypingStringUndoItem, ConstantStringUndoItem> {
public:
  virtual StringDataModelWritableRange& selected_range() = 0;
  StringDataModelWritableRange& undo_range() override { return selected_range(); }

  void note_undo_history_cleared() override {
    if (has_value()) remember_text_for_undo();
  }
};

}  // namespace orvo
