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

class TypingRichTextStringUndoItem final : public RichTextStringUndoItem {
public:
  TypingRichTextStringUndoItem(const RichTextString& value, int index, int count, char16_t ch = no_undo_char,
                               bool has_value = true);

  Ref<RichTextString> original_value;  // the whole value when typing began
  int length;                          // how much of it, from index, the typing replaced
  Ref<RichTextString> redo_buf;        // the text typed, with its styles; null when none is left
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
class RichUndoTarget : public TextUndoHistoryOf<RichTextStringUndoItem> {
public:
  // The last non-empty value seen (the value when the history was last cleared), or null.
  const Ref<RichTextString>& previous_value_for_undo() const { return previous_value_; }

  virtual bool has_value() const = 0;
  // The value as the area sees it (data-model-value), and with unset attributes kept.
  virtual Ref<RichTextString> undo_value() const = 0;
  virtual Ref<RichTextString> value_with_unset_attributes() const = 0;
  virtual RichTextStringDataModelWritableRange& selected_range() = 0;
  virtual void replace_selection_with_string(const String& text) = 0;
  virtual void replace_selection_with_rich_string(const RichTextString& text) = 0;
  virtual void delete_selection() = 0;
  virtual void unset_value() = 0;

  Ref<RichTextStringUndoItem> create_typing_undo_item(char16_t c) override;
  Ref<RichTextStringUndoItem> create_typing_deletion_undo_item(int count, bool forward) override;
  virtual Ref<RichTextStringUndoItem> create_replacement_undo_item(const String& text);
  virtual Ref<RichTextStringUndoItem> create_splice_undo_item(const StringSpliceMessage& m);
  virtual Ref<RichTextStringUndoItem> create_remove_undo_item(const StringRemoveMessage& m);
  virtual Ref<RichTextStringUndoItem> create_generic_undo_item();

  void note_undo_history_cleared() override {
    if (has_value()) remember_text_for_undo();
  }
  // After an undo or redo that changed the text without one of the edit operations (a redone attribute
  // change): the area treats it as a user edit.
  virtual void note_undo_edit() {}

  // The stretch (start, length) of the previous value, clipped to it; null when empty or there is none.
  Ref<RichTextString> previous_stretch(int start, int length) const;

protected:
  // The same three steps as the plain controls' (undo-helpers.h). The rich value is kept whole: the styles
  // a removal took are not in its message.
  void follow_model_for_undo(const Any&) {
    auto v = undo_value();
    if (v->size() > 0) previous_value_ = v;
  }
  void remember_text_for_undo() { previous_value_ = undo_value(); }
  void keep_text_before_new_model() {}

private:
  Ref<RichTextString> previous_value_;
};

}  // namespace orvo
