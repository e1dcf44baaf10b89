// ReactiveLabel: the label of a button, showing a different visual for each visual state of the button.
//
// Two regimes. Direct: while only the plain `label` visual is set, it is the label's content. Overlaid:
// from the first visual set for another state on, the content is an overlay box holding one hidden frame
// per distinct visual (a visual used for several states keeps one frame), and exactly one frame is visible:
// the frame of `current_label()`. There is no way back to the direct regime.
//
// Each show operation records its state and shows the first visual set along the state's fallback chain;
// the chain always ends with `label`, which is shown even when it is null.
#pragma once

#include <array>
#include <unordered_map>

#include "platform/gui-base/Box.h"
#include "platform/gui-base/Label.h"

namespace orvo {

enum class ReactiveLabelState : std::uint8_t {
  normal, rollover, pressed, disabled, checked, rollover_checked, pressed_checked, disabled_checked
};
constexpr std::size_t reactive_label_state_count = 8;

class ReactiveLabel : public Label {
  ORVO_MADE_BY_MAKE(ReactiveLabel)
  // The option of each state: "label", "label-rollover", ..., "label-disabled-checked" (all local, any
  // value that converts to a visual, default null).
  static const OptionKey& state_option(ReactiveLabelState s);
  static const OptionKey& label_option() { return state_option(ReactiveLabelState::normal); }

  // Keyword `mnemonic` (a char), then the rest arguments, which set the state options.
  void init(Args& args) override;

  virtual void show_label();
  virtual void show_label_rollover();
  virtual void show_label_pressed();
  virtual void show_label_disabled();
  virtual void show_label_checked();
  virtual void show_label_rollover_checked();
  virtual void show_label_pressed_checked();
  virtual void show_label_disabled_checked();
  // The show operation of s.
  void show_state(ReactiveLabelState s);

  // Records v as the visual of s and updates the content (see the regimes above).
  void setup(Ref<Graphic> v, ReactiveLabelState s);
  // Gives v its frame in the overlay box (or puts v back into a frame that lost it).
  void ensure_framed(Graphic& v);
  // Drops the frame of v once no state uses v any more.
  void maybe_cull_frame(Graphic& v);
  void set_current_label(Ref<Graphic> v);
  // Shows v when it is not null.
  bool try_set_label(const Ref<Graphic>& v);

  // The text of the `label` visual, or "".
  String get_text() const override;
  String style_element() const override;

  // --- state, for the button UIs and tests
  Graphic* current_label() const { return current_label_.get(); }
  ReactiveLabelState current_state() const { return current_state_; }
  // The visual set for s (null when none).
  Graphic* visual_for(ReactiveLabelState s) const { return labels_[index(s)].get(); }
  OverlayBox* overlay_box() const { return overlay_box_.get(); }
  // The frame of v in the overlaid regime, or null.
  Frame* frame_for(const Graphic& v) const;

private:
  static std::size_t index(ReactiveLabelState s) { return static_cast<std::size_t>(s); }
  // The visual an option value stands for. The process-wide default of `label` is one graphic shared by
  // every label that has no text of its own; since a graphic has one parent, each label shows its own
  // copy of it instead.
  Ref<Graphic> visual_of_option(ReactiveLabelState s, const Any& value);
  void on_state_option(ReactiveLabelState s, const Any& value);
  void check_state_option(ReactiveLabelState s, const Any& value);
  bool used_by_any_state(const Graphic& v) const;

  std::array<Ref<Graphic>, reactive_label_state_count> labels_;
  Ref<OverlayBox> overlay_box_;
  std::unordered_map<const Graphic*, Ref<Frame>> frames_;  // filled only in the overlaid regime
  Ref<Graphic> current_label_;
  Ref<Graphic> own_default_label_;  // this label's copy of the shared default `label`
  ReactiveLabelState current_state_ = ReactiveLabelState::normal;
  bool initializing_ = true;

  friend struct ReactiveLabelOptions;
};

namespace logical_controls {
// Package start: the process-wide default of `label`, an empty text graphic.
void install_reactive_label_defaults();
}  // namespace logical_controls

}  // namespace orvo
