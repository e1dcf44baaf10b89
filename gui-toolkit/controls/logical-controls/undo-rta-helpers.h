// Undo items of the rich text area: typed, pasted and replaced text with its styles, and attribute changes.
#pragma once

#include "gui-toolkit/controls/logical-controls/RichTextStringDataModel.h"
#include "gui-toolkit/controls/logical-controls/undo-helpers.h"

namespace orvo {

class RichUndoTarget;

class RichTextStringUndoItem : public UndoItemOf<RichUndoTarget> {
public:
  // Defined out of line, so that the method table is emitted (and listed) in every build.
  ~RichTextStringUndoItem() override;
  // Select (index, count) and replace it with plain text, with rich text, or delete it (null), recording off.
  void apply_internal(int count, const String* replacement, RichUndoTarget& control, bool redo = false);
  void apply_internal_rich(int count, const RichTextString* replacement, RichUndoTarget& control, bool redo = false);
  int trim_index(int i, const RichUndoTarget& control) const;
  // An attribute change that arrived during a typing run; only typing items use it.
  virtual void set_attribute(const SetAttributeMessage& m) {}
};

// A typing run. It keeps what the run replaced or deleted (undo_buf, the stretch (index, length) of the
// value when the run began) and the typed text (redo_buf), each taken from the control's value as the run
// reaches it, never a copy of the whole value.
class TypingRichTextStringUndoItem final : public RichTextStringUndoItem {
public:
  // Made before the run changes anything: (index, count) is the stretch of control's value it replaces.
  TypingRichTextStringUndoItem(const RichUndoTarget& control, int index, int count, char16_t ch = no_undo_char,
                               bool has_value = true);

  Ref<RichTextString> undo_buf;  // the stretch the run replaced, with its styles; null when it is empty
  int length;                    // its size
  Ref<RichTextString> redo_buf;  // the text typed, with its styles; null when none is left
  bool has_value;

  bool typing() const override { return true; }
  void append(char16_t c) override;
  void delete_(RichUndoTarget& control, int n) override;
  void backspace(RichUndoTarget& control, int n) override;
  void set_attribute(const SetAttributeMessage& m) override;
  void apply_undo(RichUndoTarget& control) override;
  void apply_redo(RichUndoTarget& control) override;

private:
  // A typed character with the style the model gives it: that of the character before, or at a paragraph
  // start that of the text after the replaced stretch.
  Ref<RichTextString> one_character(char16_t c) const;
  // The characters around the stretch, read where they stand now: before_pos is index - 1 and after_pos
  // where the character after the stretch is (the value is not yet changed by what is being recorded).
  void read_neighbours(const RichUndoTarget& control, int after_pos);

  int value_size_;                   // of the value when the run began; edits elsewhere end the run
  Ref<RichTextString> before_one_;   // the character before the stretch, or null
  Ref<RichTextString> after_one_;    // the character after it, or null
  Ref<TextStyle> only_style_;        // the style of an empty value
  // Whether a style run began at index and at index + length: joining a stretch read later keeps one run
  // where the value had one.
  bool run_begins_at_start_ = true, run_begins_at_end_ = true;
};

class ConstantRichTextStringUndoItem final : public RichTextStringUndoItem {
public:
  ConstantRichTextStringUndoItem(int index, Ref<RichTextString> undo_str, Ref<RichTextString> redo_str,
                                 bool has_value = true);
  Ref<RichTextString> undo_str, redo_str;
  bool has_value;
  void apply_undo(RichUndoTarget& control) override;
  void apply_redo(RichUndoTarget& control) override;
};

// Plain text put over styled text: undo puts the styled text back, redo the plain text.
class RichTextStringReplacementUndoItem final : public RichTextStringUndoItem {
public:
  RichTextStringReplacementUndoItem(int index, Ref<RichTextString> undo_str, std::optional<String> redo_str,
                                    bool has_value = true);
  Ref<RichTextString> undo_str;
  std::optional<String> redo_str;
  bool has_value;
  void apply_undo(RichUndoTarget& control) override;
  void apply_redo(RichUndoTarget& control) override;
};

class SetAttributeUndoItem final : public RichTextStringUndoItem {
public:
  SetAttributeUndoItem(int index, Ref<RichTextString> undo_str, int redo_length, String redo_key, Any redo_value);
  Ref<RichTextString> undo_str;  // the stretch before the change
  int redo_length;
  String redo_key;
  Any redo_value;
  void apply_undo(RichUndoTarget& control) override;
  void apply_redo(RichUndoTarget& control) override;
};

// What the rich text area offers its undo. The area derives from it and so owns its history.
//
// previous-value-for-undo, the last non-empty value seen, is what a removal and a change of unknown kind
// are taken back from. As with the plain text controls (undo-helpers.h), a control over a model whose
// messages say what every edit took (the rich model's removals carry the removed stretch with its runs,
// its attribute changes the runs they overwrote) keeps no copy of it: while the model holds text the
// previous value is the model's value itself, and only when an edit empties the model is the stretch that
// emptying removal handed over kept. For any other control a copy of the value is kept after every edit.
class RichUndoTarget : public TextUndoHistoryOf<RichTextStringUndoItem> {
public:
  // The last non-empty value seen (the value when the history was last cleared), or null.
  Ref<RichTextString> previous_value_for_undo() const;

  virtual bool has_value() const = 0;
  // The value as the area sees it (data-model-value), and with unset attributes kept.
  virtual Ref<RichTextString> undo_value() const = 0;
  virtual Ref<RichTextString> value_with_unset_attributes() const = 0;
  // The value with unset attributes kept, read in pieces; a control over a model answers these from the
  // model without making the whole value. undo_rich_substr is the value's rich_substr; undo_style_at the
  // style of the run holding index (the last one beginning at or before it); undo_run_begins_at whether a
  // run begins exactly at index.
  virtual int undo_value_size() const { return undo_value()->size(); }
  virtual Ref<RichTextString> undo_rich_substr(int start, int length) const {
    return undo_value()->rich_substr(start, length);
  }
  virtual const TextStyle& undo_style_at(int index) const;
  virtual bool undo_run_begins_at(int index) const;
  virtual RichTextStringDataModelWritableRange& selected_range() = 0;
  virtual void replace_selection_with_string(const String& text) = 0;
  virtual void replace_selection_with_rich_string(const RichTextString& text) = 0;
  virtual void delete_selection() = 0;
  virtual void unset_value() = 0;

  Ref<RichTextStringUndoItem> create_typing_undo_item(char16_t c) override;
  Ref<RichTextStringUndoItem> create_typing_deletion_undo_item(int count, bool forward) override;
  virtual Ref<RichTextStringUndoItem> create_replacement_undo_item(const String& text);
  virtual Ref<RichTextStringUndoItem> create_splice_undo_item(const StringSpliceMessage& m);
  // The removed stretch comes with the message, or from the value before the removal.
  virtual Ref<RichTextStringUndoItem> create_remove_undo_item(const StringRemoveMessage& m);
  // An attribute change the model announced: taken back to the runs the message says it overwrote.
  virtual Ref<RichTextStringUndoItem> create_attribute_undo_item(const SetAttributeMessage& m);
  virtual Ref<RichTextStringUndoItem> create_generic_undo_item();

  void note_undo_history_cleared() override {
    if (has_value()) remember_text_for_undo();
  }
  // After an undo or redo that changed the text without one of the edit operations (a redone attribute
  // change): the area treats it as a user edit.
  virtual void note_undo_edit() {}

  // The stretch (start, length) of the previous value, clipped to it; null when empty or there is none.
  // Before an edit, while the model holds text, that is the stretch of the current value.
  Ref<RichTextString> previous_stretch(int start, int length) const;

protected:
  // Whether every change of the value arrives as a message saying what it took (see above).
  virtual bool undo_text_told_by_messages() const { return false; }
  // The same three steps as the plain controls': after each message of the model, once it has changed;
  // when the current value is the one to remember; before the control's model is replaced.
  void follow_model_for_undo(const Any& message);
  void remember_text_for_undo();
  void keep_text_before_new_model();

private:
  Ref<RichTextString> kept_;          // previous-value-for-undo when it is not the current value
  bool previous_is_current_ = false;  // the model's current value is previous-value-for-undo
};

}  // namespace orvo
