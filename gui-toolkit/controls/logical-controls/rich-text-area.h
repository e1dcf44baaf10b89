// The rich text area: an editable multi-line text with style runs (its value is a RichTextString), on the
// text controls' editing core (text-fields.h) and the rich undo items (undo-rta-helpers.h).
//
// Index:
//   RichTextArea              the value rules, attribute changes over the selection, rich paste, the source
//                             and HTML fragments, the "OrvoRichEdit" automation
//   RichTextAttributeCommand  the toolkit command "modify-" + an attribute key, on the area's selection
//
// Attribute changes and pastes are user edits: pending value and ValueChanged, one undo item each. An
// attribute change that arrives from the model while a typing run is open restyles the typing item only
// when it lies within the typed text; any other becomes an item of its own.
#pragma once

#include <unordered_map>

#include "gui-toolkit/controls/logical-controls/RichTextStringDataModel.h"
#include "gui-toolkit/controls/logical-controls/text-fields.h"
#include "gui-toolkit/controls/logical-controls/undo-rta-helpers.h"
#include "platform/gui-base/SelectionContext.h"

namespace orvo {

class RichTextArea;
using RichTextAreaCore = BaseTextControlOf<RichTextValueControlFrame, RichUndoTarget, RichTextStringDataModel,
                                           RichTextStringDataModelWritableRange>;

class RichTextArea : public RichTextAreaCore {
  ORVO_MADE_BY_MAKE(RichTextArea)
public:
  using Core = RichTextAreaCore;
  static const OptionKey& editable_option;                       // "editable?", local, bool, true
  static const OptionKey& distinguish_unset_attributes_option;   // "distinguish-unset-attributes?", local, false
  static const OptionKey& display_formatting_panel_option;       // "display-formatting-panel?", local, true
  // The class variable command-prefix: "modify-", set when the package starts.
  static String command_prefix;

  ~RichTextArea() override;
  // Keywords: value, prompt, max-chars, data-model, ui-object; then options and handlers.
  void init(Args& args) override;

  // --- value
  // The value as the area sees it: unset attributes replaced by the defaults unless the option says not.
  Ref<RichTextString> data_model_value() const override;
  Ref<RichTextString> value_with_unset_attributes() const override;
  Ref<RichTextString> undo_value() const override { return value_with_unset_attributes(); }
  // The undo reads the model in place: what an edit costs does not grow with the text.
  int undo_value_size() const override { return model_->size(); }
  Ref<RichTextString> undo_rich_substr(int start, int length) const override {
    return model_->rich_substr(start, length, true);
  }
  const TextStyle& undo_style_at(int index) const override { return *model_->runs().find(index).style; }
  bool undo_run_begins_at(int index) const override { return model_->runs().find(index).start == index; }
  // Refuses a value longer than max-chars before the model changes; a change is one undo item.
  void set_value(const Ref<RichTextString>& r) override;
  Ref<RichTextStringDataModel> create_data_model(const Any& value) override;
  const char* too_long_message() const override {
    return "RichTextArea value '%1!s!' is too long. The maximum size is %2!s!.";
  }
  bool distinguish_unset_attributes() const { return get_bool(distinguish_unset_attributes_option); }
  bool writable() const override { return get_bool(editable_option); }

  // --- edits
  // The attribute over the selection; nothing at all (no undo step, no event) when the selection is empty.
  void set_attribute(const String& key, const Any& value);
  // Pasting styled text: cut to max-chars, selected afterwards; deleting a selection counts as an edit.
  void replace_selection_with_rich_string(const RichTextString& r) override;
  void replace_selection_with_string(const String& text) override { Core::replace_selection_with_string(text); }
  void delete_selection() override { Core::delete_selection(); }
  void unset_value() override { Core::unset_value(); }
  RichTextStringDataModelWritableRange& selected_range() override { return Core::selected_range(); }
  bool has_value() const override { return Core::has_value(); }
  // Typing and deletion by key, as the UI object reports them.
  void type_character(char16_t c);
  void delete_by_key(bool forward);
  void handle_observer_message(Observable& sender, const Any& message) override;

  // --- commands
  Ref<Command> create_command(const String& name) override;
  // (key, true) for the prefix followed by exactly one of the seven attribute keys, else ("", false).
  std::pair<String, bool> get_command_attribute_key(const String& name) const;

  // --- fragments
  String format_as_orvo_source_fragment(StringBuf* out = nullptr) const;
  String format_as_html_fragment(StringBuf* out = nullptr) const;
  // Sets the value from a source fragment; answers whether the reader skipped or guessed something.
  bool parse_orvo_source_fragment(const String& text);

  bool become_active_from_traversal(bool forward = true) override;
  Ref<Graphic> create_default_ui_object() override;
  String style_element() const override { return style_element_or(*this, "RichTextArea"); }
  String test_type_name() const override { return test_type_names::rich_edit; }
  Any test_run(const String& action, const std::vector<Any>& args) override;
  Any get_test_property(const String& name) const override;

protected:
  void set_replacement_item_text(RichTextStringUndoItem& item, const String& text) override;
  // The model already holds the value: a set area only redraws.
  void take_value_from_model() override;
  void note_undo_edit() override { note_user_edit(); }
  bool undo_text_told_by_messages() const override { return model_->tells_every_text_change(); }

private:
  void on_editable_changed(const Any&);
  void on_panel_changed(const Any&) { react_to_state_change(); }
};

class RichTextAttributeCommand : public SelectionContextCommand {
protected:
  friend struct ::orvo::Construct;
  RichTextAttributeCommand(String name, String key, RichTextArea& area);

public:
  ~RichTextAttributeCommand() override;

  void prepare() override;
  const Any& new_value_param() const { return new_value_; }
  void set_new_value_param(Any v);
  void execute() override;
  void update() override;
  void set_current_value(const Any& value, bool valid);
  std::pair<Any, bool> get_current_value() const { return {current_value_, current_value_valid_}; }
  Any get_unset_value() const { return Any(RichTextAttributeUnsetValue::get()); }
  // The base's rule, a non-empty selection and an editable area.
  bool enabled() const override;
  ORVO_NAME(RichTextAttributeCommand::enabled, "enabled?");
  const String& key() const { return key_; }
  std::size_t update_requests() const { return update_requests_; }

private:
  RichTextArea* area() const;
  void request_update() {
    ++update_requests_;
    notify_observers(Any(String("update")));
  }
  Any new_value_;
  String key_;
  Any current_value_;
  bool current_value_valid_ = false;
  std::size_t update_requests_ = 0;
};

}  // namespace orvo
