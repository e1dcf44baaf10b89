// Text undo: the item protocol, the history each editable text control owns, and the items of the plain
// text controls.
//
// Index:
//   UndoItemOf<Target>           the protocol: index, typing?, delete, backspace, append, apply-undo/redo
//   TextUndoHistoryOf<Item>      the control's side: the bounded queue, redo index, typing runs
//   TypingUndoItemOf, ConstantUndoItemOf
//                                the plain-text typing and constant items, shared with the combo box
//   PlainTextUndoTargetOf        what a control with plain text offers the items, and its item factories;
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

// The last non-empty text a control saw, kept to take removed text back. It reads like an optional String
// (assign a String or nullopt, test it, *, ->, value_or, compare), and a control may keep it up to date edit
// by edit with insert and remove, each costing the edit's size; the whole String is only made when asked for.
class UndoTextMirror {
public:
  UndoTextMirror() = default;
  UndoTextMirror(std::nullopt_t) {}
  UndoTextMirror(const String& s) { assign(s); }
  UndoTextMirror(const std::optional<String>& s) {
    if (s) assign(*s);
  }
  UndoTextMirror& operator=(const String& s) {
    assign(s);
    return *this;
  }
  UndoTextMirror& operator=(const std::optional<String>& s) {
    if (s) assign(*s);
    else reset();
    return *this;
  }
  UndoTextMirror& operator=(std::nullopt_t) {
    reset();
    return *this;
  }

  bool has_value() const { return set_; }
  explicit operator bool() const { return set_; }
  const String& value() const {
    if (!cached_) cached_ = buf_.to_String();
    return *cached_;
  }
  const String& operator*() const { return value(); }
  const String* operator->() const { return &value(); }
  String value_or(const String& other) const { return set_ ? value() : other; }
  operator std::optional<String>() const { return set_ ? std::optional<String>(value()) : std::nullopt; }

  int size() const { return static_cast<int>(buf_.size()); }
  String substr(int start, int length) const { return buf_.substr(start, length); }
  // Changes to a set text, following an edit of the text it mirrors.
  void insert(int index, const String& text) {
    cached_.reset();
    buf_.insert(index, text);
  }
  void remove(int index, int length) {
    cached_.reset();
    buf_.remove(index, static_cast<std::size_t>(length), false);
  }
  // Raised by every assignment (not by insert and remove): a control that follows edits sees from it that
  // someone else set the text.
  unsigned generation() const { return generation_; }

  friend bool operator==(const UndoTextMirror& a, const std::optional<String>& b) {
    return a.set_ == b.has_value() && (!b || a.value() == *b);
  }
  friend bool operator==(const UndoTextMirror& a, const String& b) { return a.set_ && a.value() == b; }

private:
  void assign(const String& s) {
    buf_ = StringBuf(s);
    cached_ = s;
    set_ = true;
    ++generation_;
  }
  void reset() {
    buf_.clear();
    cached_.reset();
    set_ = false;
    ++generation_;
  }

  StringBuf buf_;
  mutable std::optional<String> cached_;
  bool set_ = false;
  unsigned generation_ = 0;
};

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
  explicit RecordingOff(Control& c) : c_(c), saved_(c.record_for_undo) { c.record_for_undo = false; }
  ~RecordingOff() { c_.record_for_undo = saved_; }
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

template <class ItemT>
class TextUndoHistoryOf {
public:
  using Item = ItemT;
  using Target = typename Item::Target;

  virtual ~TextUndoHistoryOf() = default;

  // The control's fields.
  int undo_stack_depth_limit = 100;  // negative: unlimited; 0: no undo
  std::unique_ptr<std::deque<Ref<Item>>> undo_stack;  // null until the first recording
  int redo_index = 0;  // items below it can be undone, items from it on redone
  bool combine_typing_undo = false;
  bool record_for_undo = true;

  // What the control supplies.
  virtual bool writable() const = 0;
  virtual Ref<Item> create_typing_undo_item(char16_t c) = 0;
  virtual Ref<Item> create_typing_deletion_undo_item(int count, bool forward) = 0;
  // After the history is cleared or trimmed to nothing undoable (the text controls remember the value).
  virtual void note_undo_history_cleared() {}
  // The selection context's own undo and redo, for when there is nothing to do: they raise.
  [[noreturn]] virtual void superclass_undo() { error("Nothing to undo"); }
  [[noreturn]] virtual void superclass_redo() { error("Nothing to redo"); }

  bool can_undo() const { return writable() && redo_index > 0; }
  bool can_redo() const { return writable() && undo_stack && redo_index < stack_size(); }

  void undo() {
    if (!(writable() && redo_index - 1 >= 0)) superclass_undo();
    (*undo_stack)[redo_index - 1]->apply_undo(target());
    --redo_index;
    combine_typing_undo = false;
  }

  void redo() {
    if (!can_redo()) superclass_redo();
    (*undo_stack)[redo_index]->apply_redo(target());
    ++redo_index;
    combine_typing_undo = false;
  }

  void record_undo_item(Ref<Item> item) {
    if (undo_stack_depth_limit == 0) return;
    auto& stack = get_undo_stack_for_recording();
    stack.push_back(std::move(item));
    redo_index = stack_size();
    trim_undo_stack();
    combine_typing_undo = false;
  }

  // Drops what could be redone, or makes the queue.
  std::deque<Ref<Item>>& get_undo_stack_for_recording() {
    if (!undo_stack) undo_stack = std::make_unique<std::deque<Ref<Item>>>();
    while (stack_size() > redo_index) undo_stack->pop_back();
    return *undo_stack;
  }

  void trim_undo_stack() {
    if (undo_stack_depth_limit < 0) return;
    if (undo_stack_depth_limit == 0) clear_undo_stack();
    if (!undo_stack) return;
    int excess = std::min(stack_size() - undo_stack_depth_limit, redo_index);
    if (excess > 0) {
      undo_stack->erase(undo_stack->begin(), undo_stack->begin() + excess);
      redo_index -= excess;
      if (redo_index == 0) {
        combine_typing_undo = false;
        note_undo_history_cleared();
      }
    }
  }

  void clear_undo_stack() {
    undo_stack.reset();
    redo_index = 0;
    combine_typing_undo = false;
    note_undo_history_cleared();
  }

  void request_undo_stack_depth_limit(int limit) {
    undo_stack_depth_limit = limit;
    trim_undo_stack();
  }

  Item* current_typing_undo_item() const {
    if (!combine_typing_undo || !undo_stack || undo_stack->empty() || redo_index != stack_size()) return nullptr;
    Item* top = (*undo_stack)[redo_index - 1].get();
    return top->typing() ? top : nullptr;
  }

  // Called before a typed character is put in.
  void record_typing_for_undo(char16_t c) {
    if (Item* item = current_typing_undo_item()) item->append(c);
    else record_undo_item(create_typing_undo_item(c));
    combine_typing_undo = true;
  }

  // Called before characters are deleted by key.
  void record_typing_deletion_for_undo(int count, bool forward = false) {
    if (Item* item = current_typing_undo_item()) {
      if (forward) item->delete_(target(), count);
      else item->backspace(target(), count);
    } else {
      record_undo_item(create_typing_deletion_undo_item(count, forward));
    }
    combine_typing_undo = true;
  }

  void end_undo_typing_sequence() { combine_typing_undo = false; }

  int stack_size() const { return undo_stack ? static_cast<int>(undo_stack->size()) : 0; }

private:
  Target& target() { return static_cast<Target&>(*this); }
};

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
  void delete_(Target& control, int n) override {
    if (n <= 0) return;
    const int from = this->index + buf_size(redo_buf), size = control.undo_value_size();
    if (from > size) return;
    n = std::min(n, size - from);
    if (n <= 0) return;
    if (!undo_buf) undo_buf.emplace();
    undo_buf->append(control.undo_substr(from, n));
  }

  // Backward deletion while typing: typed characters go first, then what stood before the run.
  void backspace(Target& control, int n) override {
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

  void apply_undo(Target& control) override {
    std::optional<String> text;
    if (undo_buf) text = undo_buf->to_String();
    this->apply_internal(buf_size(redo_buf), text ? &*text : nullptr, control, false);
    unset_after_undo(control, has_value);
  }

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
template <class ItemT, class TypingItem, class ConstantItem>
class PlainTextUndoTargetOf : public TextUndoHistoryOf<ItemT> {
public:
  using Item = ItemT;

  UndoTextMirror previous_value_for_undo;  // the last non-empty value seen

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
    return Ref<Item>(new ConstantItem(r.start(), undo_substr(r.start(), r.size()), text, recorded_has_value()));
  }

  virtual Ref<Item> create_splice_undo_item(const StringSpliceMessage& m) {
    return Ref<Item>(new ConstantItem(m.index, std::nullopt, undo_substr(m.index, m.length), recorded_has_value()));
  }

  // The removed text comes from the value before the removal, or is empty when there was none.
  virtual Ref<Item> create_remove_undo_item(const StringRemoveMessage& m) {
    String removed;
    if (previous_value_for_undo && m.index <= previous_value_for_undo.size())
      removed = previous_value_for_undo.substr(m.index, m.length);
    return Ref<Item>(new ConstantItem(m.index, removed, std::nullopt, recorded_has_value()));
  }

  virtual Ref<Item> create_generic_undo_item() {
    return Ref<Item>(new ConstantItem(0, previous_value_for_undo.value_or(String()), undo_value(), recorded_has_value()));
  }

protected:
  // The has-value? the items keep: the control's flag, or true where an undo never unsets the control.
  virtual bool recorded_has_value() const { return has_value(); }

private:
  // A typing item over the stretch (index, count) of the current text, made from that stretch alone: the
  // item keeps only the count characters from the index of the value it is given.
  Ref<Item> make_typing_item(int index, int count, char16_t c) {
    const bool keeps = count > 0 && index >= 0 && index <= undo_value_size();
    Ref<Item> item(new TypingItem(keeps ? undo_substr(index, count) : String(), 0, keeps ? count : 0, c,
                                  recorded_has_value()));
    item->index = index;
    return item;
  }
};

// The text controls: text field, password field, text area.
class StringUndoTarget : public PlainTextUndoTargetOf<StringUndoItem, TypingStringUndoItem, ConstantStringUndoItem> {
public:
  virtual StringDataModelWritableRange& selected_range() = 0;
  StringDataModelWritableRange& undo_range() override { return selected_range(); }

  void note_undo_history_cleared() override {
    if (has_value()) previous_value_for_undo = undo_value();
  }
};

}  // namespace orvo
