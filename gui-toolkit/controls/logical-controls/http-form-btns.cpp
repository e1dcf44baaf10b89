/*
 * Makes command buttons whose Action handler looks up the enclosing dialog through the `dialog`
 * option and submits or resets it. Both makers take out their own keywords first, then hand the
 * rest to a shared builder that fills in label and width. The dialog is looked up at click time,
 * so a button can be made before it is placed in a form.
 */
#include "gui-toolkit/controls/logical-controls/http-form-btns.h"

#include "platform/core/Message.h"
#include "platform/gui-base/LayoutSpecs.h"

namespace orvo {

namespace {
// #String: a String or null.
Any take_nullable_string(Args& args, const char* name) {
  Any v = args.take_or(name, Any());
  if (!v.is_null() && !v.holds<String>()) throw_cast_error(v, Type::string_type());
  return v;
}

// The button with its label and width, the handler, then the caller's arguments.
Ref<CommandButton> form_button(Args& args, const char* default_text, Ref<EventHandler> handler) {
  // Taking label and width out of args keeps the loop below from passing them twice; an explicit
  // null gets the default too.
  Any label = args.take_or("label", Any());
  if (label.is_null()) label = make<Label>(localize(String(default_text)));
  Any width = args.take_or("width", Any());
  if (width.is_null()) width = ensure_min_size(pt(60));
  Args call;
  // The handler goes in as the first positional argument, ahead of the caller's.
  call.kw("label", label).kw("width", width).add(handler);
  args.for_each_in_order([&](const Args::Keyword& k) { call.kw(k.name, k.value); },
                         [&](const Any& v) { call.add(v); });
  return make_with<CommandButton>(std::move(call));
}
}  // namespace

Ref<CommandButton> submit_button(Args args) {
  Any name = take_nullable_string(args, "submit-name");
  Any value = take_nullable_string(args, "submit-value");
  // Name and value are captured by copy because the handler outlives args.
  auto handler = make_event_handler<Action>([name, value](Action&, EventTarget& t) {
    auto* form = dynamic_cast<Visual&>(t).get_option(opt::dialog).as<HttpForm>();
    if (!form) error("Button created by submit-button used outside of an HttpForm");
    Ref<Object> keep(form);
    form->submit(name, value);
  });
  return form_button(args, "Submit", std::move(handler));
}

Ref<CommandButton> reset_button(Args args) {
  auto handler = make_event_handler<Action>([](Action&, EventTarget& t) {
    if (auto* dialog = dynamic_cast<Visual&>(t).get_option(opt::dialog).as<Dialog>()) {
      Ref<Object> keep(dialog);
      dialog->reset();
    }
  });
  return form_button(args, "Reset", std::move(handler));
}

}  // namespace orvo
