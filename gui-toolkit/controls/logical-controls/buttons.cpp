#include "gui-toolkit/controls/logical-controls/buttons.h"

#include "gui-toolkit/controls/logical-controls/button-uis.h"
#include "gui-toolkit/controls/logical-controls/shared.h"
#include "platform/core/Exception.h"
#include "platform/core/Message.h"
#include "package-frame/Names.h"

namespace orvo {

// --- CommandButtonStyle ------------------------------------------------------------------------------------

String command_button_style_name(CommandButtonStyle s) {
  switch (s) {
    case CommandButtonStyle::standard: return "standard";
    case CommandButtonStyle::label_only: return "label-only";
    case CommandButtonStyle::rollover: return "rollover";
  }
  unreachable();
}

CommandButtonStyle command_button_style_from(const Any& v) {
  constexpr CommandButtonStyle all[] = {CommandButtonStyle::standard, CommandButtonStyle::label_only,
                                        CommandButtonStyle::rollover};
  if (auto s = v.get_if<String>()) {
    for (auto c : all)
      if (command_button_style_name(c) == *s) return c;
    error("Unknown CommandButtonStyle '%1!s!'", *s);
  }
  int i = v.as_int();
  if (i < 0 || i > 2) error("Unknown CommandButtonStyle '%1!s!'", v);
  return all[i];
}

// --- options -----------------------------------------------------------------------------------------------

ORVO_NAME(CommandButton::repeating, "[local-option CommandButton.repeating?]");
const OptionKey& CommandButton::repeating =
    declare_option<CommandButton>("repeating?", OptionScope::local, Type::bool_type(), false);
ORVO_NAME(CommandButton::fire_on_press, "[local-option CommandButton.fire-on-press?]");
const OptionKey& CommandButton::fire_on_press =
    declare_option<CommandButton>("fire-on-press?", OptionScope::local, Type::bool_type(), false);
ORVO_NAME(CommandButton::show_focus, "[local-option CommandButton.show-focus?]");
const OptionKey& CommandButton::show_focus =
    declare_option<CommandButton>("show-focus?", OptionScope::local, Type::bool_type(), true,
                                  &CommandButton::on_appearance_option_changed);
ORVO_NAME(CommandButton::label_inset, "[local-option CommandButton.label-inset]");
const OptionKey& CommandButton::label_inset =
    declare_option<CommandButton>("label-inset", OptionScope::local, Type::any_type(), px(4),
                                  &CommandButton::on_appearance_option_changed, &CommandButton::check_label_inset);
ORVO_NAME(CommandButton::repeat_delay, "[nonlocal-option CommandButton.repeat-delay]");
const OptionKey& CommandButton::repeat_delay =
    declare_option<CommandButton>("repeat-delay", OptionScope::nonlocal, Type::time_type(), Time::s(0.4));
ORVO_NAME(CommandButton::repeat_interval, "[nonlocal-option CommandButton.repeat-interval]");
const OptionKey& CommandButton::repeat_interval =
    declare_option<CommandButton>("repeat-interval", OptionScope::nonlocal, Type::time_type(), Time::s(0.012));
ORVO_NAME(CommandButton::enabled_handler_, "[{proc} inside CommandButton]");
const OptionKey& CommandButton::enabled_handler_ =
    add_option_handler<CommandButton>("enabled?", OptionScope::nonlocal, &CommandButton::on_enabled_changed);

void CommandButton::check_label_inset(const Any& v) { verify_any_is_distance_type(v, "label-inset"); }

// --- construction ------------------------------------------------------------------------------------------

void CommandButton::init(Args& args) {
  default_ = false;
  Ref<Label> label = make<Label>("CommandButton");
  if (auto v = args.take("label")) label = to_label(*v);
  Ref<ReactiveLabel> rl;
  if (auto v = args.take("reactive-label")) rl = v->as_ref<ReactiveLabel>();
  if (!rl) rl = ref_cast<ReactiveLabel>(label);
  if (!rl) rl = make<ReactiveLabel>(kw("label", label));
  reactive_label_ = std::move(rl);
  if (auto v = args.take("style")) style_ = command_button_style_from(*v);

  set_option(opt::avoid_page_break, true);
  set_option(opt::text_breakable, args.take_or("text-breakable?", false).as_bool());

  // The UI object must be a button UI; the control frame itself only checks that it is a UI object.
  for (auto& k : args.keywords())
    if (k.name == String("ui-object") && !k.value.is_null() && !k.value.isa<CommandButtonUI>())
      throw_cast_error(k.value, Type::nullable<CommandButtonUI>());
  MultiUIControlFrame::init(args);

  apply_label_mnemonic();
  react_to_state_change();
  refresh_style_options();
}

Ref<Graphic> CommandButton::create_default_ui_object() {
  return create_default_ui_object_for<CommandButton, PlaceholderCommandButtonUI>();
}

// --- properties --------------------------------------------------------------------------------------------

void CommandButton::set_label(Ref<Label> l) {
  Ref<ReactiveLabel> rl = ref_cast<ReactiveLabel>(l);
  if (!rl && l) rl = make<ReactiveLabel>(kw("label", l));
  set_reactive_label(std::move(rl));
}

void CommandButton::set_reactive_label(Ref<ReactiveLabel> l) {
  if (l == reactive_label_) return;
  reactive_label_ = std::move(l);
  apply_label_mnemonic();
  react_to_visual_change();
}

void CommandButton::apply_label_mnemonic() {
  if (reactive_label_ && reactive_label_->has_mnemonic()) set_option(opt::mnemonic, reactive_label_->mnemonic());
}

void CommandButton::set_style(CommandButtonStyle s) {
  style_ = s;
  react_to_visual_change();
  refresh_style_options();
}

void CommandButton::set_default(bool v) {
  default_ = v;
  react_to_visual_change();
}

String CommandButton::style_element() const {
  if (style_ == CommandButtonStyle::standard) return style_element_or(*this, "CommandButton");
  return style_element_or(*this, String("CommandButton+") + command_button_style_name(style_));
}

// --- actions -----------------------------------------------------------------------------------------------

void CommandButton::take_action() { enqueue_event(Ref<Event>(new Action())); }

void CommandButton::on_action(Action& e) {
  if (e.consumed()) return;
  Command* c = bound_command_impl();
  if (!c) return;
  Ref<Command> keep(c);
  c->prepare();
  if (c->enabled() && (c->invokable_by_control() || c->invokable_always())) {
    c->do_command();
    e.consume();
  }
}

void CommandButton::on_command_changed(CommandChanged& e) {
  if (e.consumed()) return;
  Command* c = bound_command_impl();
  if (c && c->enabled()) remove_option(opt::enabled);
  else set_option(opt::enabled, false);
  e.consume();
}

void CommandButton::handle_mnemonic() {
  MultiUIControlFrame::handle_mnemonic();
  if (enabled()) take_action();
}

// --- test automation ---------------------------------------------------------------------------------------

Any CommandButton::test_run(const String& action, const std::vector<Any>& args) {
  if (action == String("Click")) {
    become_active();
    ORVO_ASSERT(args.empty(), "args.size == 0");
    if (auto* ui = dynamic_cast<CommandButtonUI*>(ui_object())) ui->do_press_action();
    return Any();
  }
  return Visual::test_run(action, args);
}

String CommandButton::test_type_name() const { return test_type_names::button; }

Any CommandButton::test_description() const {
  return reactive_label_ ? reactive_label_->test_description() : Any();
}

}  // namespace orvo
