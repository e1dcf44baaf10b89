#include "platform/control-base/ControlFrame.h"

#include <algorithm>

#include "platform/core/Message.h"

namespace orvo {

namespace {
// An intrusive list headed by a trivially destructible thread_local, so that controls dying late in a
// thread's exit never touch a destroyed container.
thread_local MultiUIControlFrame* live_head = nullptr;
}

std::vector<MultiUIControlFrame*> live_controls() {
  std::vector<MultiUIControlFrame*> out;
  for (auto* c = live_head; c; c = c->next_live_) out.push_back(c);
  return out;
}

void ControlFrame::init(Args& args) {
  if (auto c = args.take("bound-command")) set_bound_command(c->as_ref<Command>());
  Frame::init(args);
}

MultiUIControlFrame::MultiUIControlFrame() {
  next_live_ = live_head;
  if (live_head) live_head->prev_live_ = this;
  live_head = this;
}

MultiUIControlFrame::~MultiUIControlFrame() {
  if (prev_live_) prev_live_->next_live_ = next_live_;
  else live_head = next_live_;
  if (next_live_) next_live_->prev_live_ = prev_live_;
  if (ui_) ui_->set_control(nullptr);
}

void MultiUIControlFrame::init(Args& args) {
  Ref<Graphic> ui;
  if (auto v = args.take("ui-object"); v && !v->is_null()) {
    ui = v->as_ref<Graphic>();
    if (!dynamic_cast<ControlUI*>(ui.get())) throw_cast_error(*v, Type::of_class<ControlUI>());
  }
  if (!ui) ui = create_default_ui_object();
  set_ui_object(std::move(ui));
  ControlFrame::init(args);
}

void MultiUIControlFrame::set_ui_object(Ref<Graphic> ui) {
  auto* cui = dynamic_cast<ControlUI*>(ui.get());
  if (!cui) error("%1!s! is not a UI object", ui ? ui->class_name() : String("null"));
  if (ui == ui_graphic_) return;
  // A UI object belongs to one control at a time; taking another's would leave that control drawing
  // through it and, when it goes, cutting this control off from its own UI.
  if (cui->control() && cui->control() != this)
    error("%1!s! already belongs to %2!s!", ui->class_name(), cui->control()->class_name());
  if (ui_) {
    ui_->release_control();
    ui_->set_control(nullptr);
  }
  Ref<Graphic> old = ui_graphic_;
  ui_ = nullptr;
  ui_graphic_ = nullptr;
  if (old) BaseFrame::clear();
  ui_graphic_ = ui;
  ui_ = cui;
  ui_->set_control(this);
  BaseFrame::add(ui, true);
  react_to_state_change();
}

void MultiUIControlFrame::react_to_state_change() {
  if (!ui_) return;
  ++state_refreshes_;
  ui_->react_to_state_change();
}

void MultiUIControlFrame::react_to_visual_change() {
  if (!ui_) return;
  ++visual_refreshes_;
  ui_->react_to_visual_change();
}

Ref<Graphic> MultiUIControlFrame::create_default_ui_object() {
  if (auto* f = current_look_and_feel().factory_for(typeid(MultiUIControlFrame))) return (*f)();
  return make<PlaceholderControlUI>();
}

void MultiUIControlFrame::add_from_init_args(const Any& value) { add(to_graphic(value)); }

Ref<Graphic> MultiUIControlFrame::add(Ref<Graphic> child, bool) {
  error("%1!s! does not take children", class_name());
}

void MultiUIControlFrame::on_local_option_changed(const OptionKey& key) {
  if (!ui_) return;
  for (const OptionKey* k : ui_->copy_options())
    if (k == &key) ui_->control_option_changed(key, get_option(key));
}

}  // namespace orvo
