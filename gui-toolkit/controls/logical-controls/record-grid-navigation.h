// RecordSetDisplayNavigationPanel: a bar that moves the current record of a record-set display, with four
// buttons bound to the display's move commands, a field showing (and taking) the one-based number of the
// current record, and the count of displayed records. The look and feel places one under a display.
#pragma once

#include "gui-toolkit/controls/logical-controls/buttons.h"
#include "gui-toolkit/controls/logical-controls/reactive-label.h"
#include "gui-toolkit/controls/logical-controls/text-fields.h"
#include "platform/control-base/Dialog.h"
#include "platform/control-base/RecordSetDisplay.h"
#include "platform/control-base/Traversal.h"
#include "platform/gui-base/Box.h"

namespace orvo {

class RecordSetDisplayNavigationPanel : public Dialog, public StandardActiveTraversor {
public:
  // Keyword: display (#RecordSetDisplay, required).
  void init(Args& args) override;
  ~RecordSetDisplayNavigationPanel() override;

  // Both bases know how to become active; the panel does it as the container of its bar.
  bool become_active(bool forward = true) override { return Dialog::become_active(forward); }

  RecordSetDisplay* display() const { return display_.get(); }
  TextField& text_control() const { return *text_control_; }
  // The record-count text now shown.
  String suffix_text() const;
  // The bar keeps its own size at the start of the room it is given, whatever its options say.
  Any halign_spec() const { return Any(std::int32_t{0}); }
  Any valign_spec() const { return Any(std::int32_t{0}); }
  bool hstretch_spec() const { return false; }
  bool vstretch_spec() const { return false; }
  // Gives the keyboard focus back to the display after a button or the field was used.
  virtual void activate_display();

private:
  void synchronize();
  void on_value_finished();
  // The buttons, the field and the count at 0.8 of the panel's font size; the field five of them wide.
  void size_controls_to_font();
  void on_font_size_changed(const Any&) { if (box_) size_controls_to_font(); }
  static const OptionKey& font_size_handler_;

  Ref<HBox> box_;

  Ref<RecordSetDisplay> display_;
  Ref<TextField> text_control_;
  Ref<Frame> size_holder_;
  EventTarget::HandlerId display_handler_ = 0;
  EventTarget::HandlerId source_handler_ = 0;
  Ref<RecordSet> source_;  // the source heard from at construction
};

// The image label of a move button; its images are style options so that a style sheet can replace them.
class RSDMoveButtonLabel : public ReactiveLabel {
public:
  static const String base_url;
  // Keyword: name (the command name), then the rest as ReactiveLabel::init.
  void init(Args& args) override;
  const String& normal_url() const { return normal_url_; }
  const String& disabled_url() const { return disabled_url_; }
  // Drops the images a style sheet put in place of the defaults and, with no style manager to supply
  // others, puts the default images back so the button never goes blank.
  void remove_styles();

private:
  void set_labels_as_style_options();
  String normal_url_, disabled_url_;
};

// A button of the bar, bound to the display's command of its name.
class RSDMoveButton : public CommandButton {
public:
  // Keywords: panel (#RecordSetDisplayNavigationPanel), name (the command name).
  void init(Args& args) override;
  void on_action(Action& e) override;

private:
  RecordSetDisplayNavigationPanel* panel_ = nullptr;  // the panel holds the button
};

}  // namespace orvo
