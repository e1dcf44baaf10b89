/*
 * Maps each visual state of a button to a graphic and shows the best one available. An option
 * change is checked, converted to a graphic and handed to setup, which updates the table of
 * visuals and the content and then repeats the current show operation. Showing walks a fallback
 * chain through the table and swaps which frame is visible. During construction setup only records
 * and places visuals; init makes the first one current at its end. The table, the frame map and
 * the current label must agree, so they are changed in a fixed order.
 */
#include "gui-toolkit/controls/logical-controls/reactive-label.h"

#include "gui-toolkit/controls/logical-controls/shared.h"
#include "platform/core/Exception.h"
#include "platform/core/Message.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

using S = ReactiveLabelState;

// --- options -----------------------------------------------------------------------------------------------

struct ReactiveLabelOptions {
  // The state is captured in both lambdas, so one check and one handler serve all eight options.
  static const OptionKey& declare(const char* name, S s) {
    return declare_option_fn<ReactiveLabel>(
        name, OptionScope::local, Type::any_type(), Any(),
        [s](ReactiveLabel& l, const Any& v) { l.on_state_option(s, v); },
        [s](ReactiveLabel& l, const Any& v) { l.check_state_option(s, v); });
  }
  static const std::array<const OptionKey*, reactive_label_state_count>& keys() {
    // The order must match the enum, because state_option indexes this array with the state's
    // numeric value.
    static const std::array<const OptionKey*, reactive_label_state_count> k = {
        &declare("label", S::normal),
        &declare("label-rollover", S::rollover),
        &declare("label-pressed", S::pressed),
        &declare("label-disabled", S::disabled),
        &declare("label-checked", S::checked),
        &declare("label-rollover-checked", S::rollover_checked),
        &declare("label-pressed-checked", S::pressed_checked),
        &declare("label-disabled-checked", S::disabled_checked),
    };
    return k;
  }
};

namespace {
// Declared with the package, not on first use, so that setting an option by name finds the keys.
[[maybe_unused]] const auto& declared_keys = ReactiveLabelOptions::keys();

String mnemonic_text(char16_t c) { return c ? String::from_char(c) : String(); }

// The fallback chain of each state; the last link is always the plain label.
constexpr std::size_t max_chain = 4;
// Only the first size entries of links are meaningful; the rest are value-initialized, which makes
// them S::normal.
struct Chain { std::size_t size; std::array<S, max_chain> links; };
// One row per state, in enum order, since the show operations index it by state. With only label
// and label-pressed set, pressed_checked finds no visual for itself or for checked and shows the
// pressed one. A disabled and checked button prefers the disabled look to the checked one.
constexpr std::array<Chain, reactive_label_state_count> chains = {{
    {1, {S::normal}},
    {2, {S::rollover, S::normal}},
    {3, {S::pressed, S::rollover, S::normal}},
    {2, {S::disabled, S::normal}},
    {2, {S::checked, S::normal}},
    {4, {S::rollover_checked, S::checked, S::rollover, S::normal}},
    {4, {S::pressed_checked, S::checked, S::pressed, S::normal}},
    {4, {S::disabled_checked, S::disabled, S::checked, S::normal}},
}};
}  // namespace

const OptionKey& ReactiveLabel::state_option(S s) { return *ReactiveLabelOptions::keys()[index(s)]; }

void ReactiveLabel::check_state_option(S s, const Any& value) {
  // A visual that is not a graphic cannot be framed; refuse it before anything is stored.
  if (value.as<Visual>() && !value.as<Graphic>()) throw_cast_error(value, Type::of_class<Graphic>());
  if (s != S::normal) return;
  // A value that is not an object, such as null or a plain string, has no mnemonic of its own. The
  // comparison below applies only to Label values, so other values pass whatever the mnemonic is.
  char16_t theirs = value.is_object() ? get_label_mnemonic(value.as<Visual>()) : 0;
  if (value.isa<Label>() && theirs != mnemonic())
    error("Cannot change the label with a mnemonic of '%1!s!' to the new label with a mnemonic of '%2!s!' "
          "because mnemonic is a constant field.",
          mnemonic_text(mnemonic()), mnemonic_text(theirs));
}

Ref<Graphic> ReactiveLabel::visual_of_option(S s, const Any& value) {
  const OptionKey& key = state_option(s);
  // The comparison is by object identity: only the shared default itself is copied, not an equal
  // text set by the application.
  if (key.has_process_default() && value.is_object() && value.object() == key.process_default().object()) {
    // The copy is made once and kept, so returning to the default later gives the same graphic and
    // setup can recognise it as unchanged.
    if (!own_default_label_) {
      auto* shared = value.as<TextGraphic>();
      own_default_label_ = shared ? Ref<Graphic>(text(shared->text_value())) : to_graphic(value);
    }
    return own_default_label_;
  }
  return to_graphic(value);
}

void ReactiveLabel::on_state_option(S s, const Any& value) { setup(visual_of_option(s, value), s); }

// --- construction ------------------------------------------------------------------------------------------

void ReactiveLabel::init(Args& args) {
  Any mnemonic_kw = args.take_or("mnemonic", Any());
  char16_t m = 0;
  bool from_label = false;
  // A label given here decides the mnemonic even when it has none: the keyword mnemonic is then
  // ignored. Only the first label keyword is looked at.
  for (auto& k : args.keywords()) {
    if (k.name == String("label")) {
      m = k.value.is_object() ? get_label_mnemonic(k.value.as<Visual>()) : 0;
      from_label = true;
      break;
    }
  }
  // The Label part takes the centred alignment and the mnemonic before the rest, so that the rest may
  // override the alignment and the `label` check sees the final mnemonic.
  auto& kws = args.keywords();
  kws.insert(kws.begin(), Args::Keyword{"mnemonic", from_label ? Any(m) : mnemonic_kw});
  // Inserted last and therefore first in the list, ahead of the mnemonic and of whatever the
  // caller passed.
  kws.insert(kws.begin(), Args::Keyword{"halign", 0.5});
  Label::init(args);

  // The `label` handler has set up a value given here; an unset `label` (or one equal to the default,
  // which runs no handler) is set up now.
  if (!labels_[index(S::normal)]) setup(visual_of_option(S::normal, get_option(label_option())), S::normal);
  // Until now setup left the choice of the visible visual alone; from here on each setup call that
  // changes a visual shows the current state again.
  initializing_ = false;
  show_label();
}

// --- showing -----------------------------------------------------------------------------------------------

void ReactiveLabel::show_state(S s) {
  // Goes through the virtual show operations, so a subclass that overrides one is honoured here
  // and when setup refreshes the label.
  switch (s) {
    case S::normal: show_label(); break;
    case S::rollover: show_label_rollover(); break;
    case S::pressed: show_label_pressed(); break;
    case S::disabled: show_label_disabled(); break;
    case S::checked: show_label_checked(); break;
    case S::rollover_checked: show_label_rollover_checked(); break;
    case S::pressed_checked: show_label_pressed_checked(); break;
    case S::disabled_checked: show_label_disabled_checked(); break;
  }
}

// The loop stops before the last link, which is S::normal and is set without a null test, so a
// missing label clears the current visual. For S::normal the chain has one link and the loop body
// does not run.
#define ORVO_SHOW(fn, state)                                                      \
  void ReactiveLabel::fn() {                                                      \
    current_state_ = state;                                                       \
    const Chain& c = chains[index(state)];                                        \
    for (std::size_t i = 0; i + 1 < c.size; ++i)                                  \
      if (try_set_label(labels_[index(c.links[i])])) return;                      \
    set_current_label(labels_[index(S::normal)]);                                 \
  }
ORVO_SHOW(show_label, S::normal)
ORVO_SHOW(show_label_rollover, S::rollover)
ORVO_SHOW(show_label_pressed, S::pressed)
ORVO_SHOW(show_label_disabled, S::disabled)
ORVO_SHOW(show_label_checked, S::checked)
ORVO_SHOW(show_label_rollover_checked, S::rollover_checked)
ORVO_SHOW(show_label_pressed_checked, S::pressed_checked)
ORVO_SHOW(show_label_disabled_checked, S::disabled_checked)
#undef ORVO_SHOW

bool ReactiveLabel::try_set_label(const Ref<Graphic>& v) {
  if (!v) return false;
  set_current_label(v);
  return true;
}

void ReactiveLabel::set_current_label(Ref<Graphic> v) {
  // The old frame is hidden before the new one is shown. When both are the same visual, which
  // happens when two states share it, the frame therefore ends up visible. In the direct regime
  // only the pointer changes.
  if (overlay_box_) {
    if (current_label_) {
      if (Frame* f = frame_for(*current_label_)) f->set_option(opt::visible, false);
    }
    if (v) {
      if (Frame* f = frame_for(*v)) f->set_option(opt::visible, true);
    }
  }
  current_label_ = std::move(v);
}

// --- the regimes -------------------------------------------------------------------------------------------

void ReactiveLabel::setup(Ref<Graphic> v, S s) {
  // This reference keeps the old visual alive after its table entry is overwritten, since it is
  // still needed for the cleanup below.
  Ref<Graphic> old = labels_[index(s)];
  if (old == v) return;

  // The first visual for a state other than normal switches regimes. Visuals already in the table
  // get their frames now; v is not in the table yet and gets its frame further down.
  if (s != S::normal && v && !overlay_box_) {
    overlay_box_ = make<OverlayBox>();
    for (auto& l : labels_)
      if (l) ensure_framed(*l);
    add(overlay_box_, true);
  }

  // Stored before the cleanup, because maybe_cull_frame searches the table: the old visual keeps
  // its frame only if another state still lists it.
  labels_[index(s)] = v;

  if (old) {
    // Clearing the shown visual hides its frame: another state may still use that frame, and the next
    // show must leave exactly one frame visible.
    if (current_label_ == old) set_current_label(nullptr);
    if (overlay_box_) maybe_cull_frame(*old);
    else clear();
  }

  if (v) {
    if (overlay_box_) ensure_framed(*v);
    else add(v, true);
  }

  // New frames start hidden, so the current state is shown again to make the right one visible.
  // This also lets a newly set visual take over from a fallback.
  if (!initializing_) show_state(current_state_);
}

Frame* ReactiveLabel::frame_for(const Graphic& v) const {
  auto it = frames_.find(&v);
  return it == frames_.end() ? nullptr : it->second.get();
}

void ReactiveLabel::ensure_framed(Graphic& v) {
  if (Frame* f = frame_for(v)) {
    // The frame may have lost its content when the visual was placed elsewhere; the same frame is
    // filled again so the map keeps one entry per visual.
    if (!f->has_content()) f->add(Ref<Graphic>(&v));
    return;
  }
  // Created hidden, because only set_current_label may make a frame visible.
  auto frame = make<Frame>(kw("halign", 0.5), kw("visible?", false));
  frame->add(Ref<Graphic>(&v));
  overlay_box_->add(frame);
  frames_.emplace(&v, std::move(frame));
}

bool ReactiveLabel::used_by_any_state(const Graphic& v) const {
  for (auto& l : labels_)
    if (l.get() == &v) return true;
  return false;
}

void ReactiveLabel::maybe_cull_frame(Graphic& v) {
  if (used_by_any_state(v)) return;
  auto it = frames_.find(&v);
  if (it == frames_.end()) return;
  // Taken out of the map before the entry is erased, so the frame survives until it has been
  // detached and emptied.
  Ref<Frame> frame = std::move(it->second);
  frames_.erase(it);
  frame->detach();
  if (frame->content() == &v) frame->clear();  // v is free to be shown elsewhere
}

// --- text and style ----------------------------------------------------------------------------------------

String ReactiveLabel::get_text() const {
  const auto& l = labels_[index(S::normal)];
  return l ? l->get_text() : String();
}

String ReactiveLabel::style_element() const { return style_element_or(*this, "ReactiveLabel"); }

namespace logical_controls {
void install_reactive_label_defaults() {
  const_cast<OptionKey&>(ReactiveLabel::label_option()).set_process_default(text());
}
}  // namespace logical_controls

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(ReactiveLabel);

}  // namespace orvo
