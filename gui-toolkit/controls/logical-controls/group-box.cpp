/*
 * Builds a titled group whose children sit in one inner traversal container, with the box standing
 * in for that container towards the outside. Adding, clearing and the tab index are forwarded to
 * it, and a change of label or content then asks for a visual update, so that the UI object can
 * show the current title and container. Activation, by mnemonic or by traversal, ends in the
 * container's own choice of control.
 */
#include "gui-toolkit/controls/logical-controls/group-box.h"

#include "gui-toolkit/controls/logical-controls/group-box-ui.h"
#include "package-frame/Names.h"
#include "platform/core/Exception.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

const OptionKey& GroupBox::title_area_skin =
    declare_option<GroupBox>("title-area-skin", OptionScope::local, Type::any_type(), nullptr);
const OptionKey& GroupBox::label_skin =
    declare_option<GroupBox>("label-skin", OptionScope::local, Type::any_type(), nullptr);
const OptionKey& GroupBox::content_skin =
    declare_option<GroupBox>("content-skin", OptionScope::local, Type::any_type(), nullptr);
// An int or null, checked before it is stored.
ORVO_NAME(GroupBox::tab_index_handler_, "[{proc} inside GroupBox]");
const OptionKey& GroupBox::tab_index_handler_ =
    declare_option<GroupBox>("tab-index", OptionScope::local, Type::any_type(), nullptr,
                             &GroupBox::on_tab_index_changed, &GroupBox::check_tab_index);

void GroupBox::check_tab_index(const Any& v) {
  if (!v.is_null() && !v.holds<std::int32_t>()) throw_cast_error(v, Type::int_type());
}

void GroupBox::init(Args& args) {
  Ref<Label> label = make<Label>("GroupBox");
  if (auto v = args.take("label")) label = to_label(*v);
  // The container must exist before the frame's init below, because children among the remaining
  // arguments are added to it.
  traversor_container_ = make<StandardActiveTraversalContainer>();
  set_label(std::move(label));
  set_option(opt::takes_focus, false);
  set_option(opt::discrete_select_in_range, false);
  // Only checked here: the keyword stays in args for the frame's init to apply, and null passes.
  for (auto& k : args.keywords())
    if (k.name == String("ui-object") && !k.value.is_null() && !k.value.isa<GroupBoxUI>())
      throw_cast_error(k.value, Type::nullable<GroupBoxUI>());
  MultiUIControlFrame::init(args);
  react_to_state_change();
}

Ref<Graphic> GroupBox::create_default_ui_object() {
  return create_default_ui_object_for<GroupBox, PlaceholderGroupBoxUI>();
}

void GroupBox::set_label(Ref<Label> l) {
  if (l == label_) return;
  label_ = std::move(l);
  if (label_ && label_->has_mnemonic()) set_option(opt::mnemonic, label_->mnemonic());
  react_to_visual_change();
}

Ref<Graphic> GroupBox::add(Ref<Graphic> child, bool replace) {
  Ref<Graphic> added = traversor_container_->add(std::move(child), replace);
  react_to_visual_change();
  return added;
}

void GroupBox::clear() {
  traversor_container_->clear();
  react_to_visual_change();
}

void GroupBox::remove_child() {
  traversor_container_->clear();
  react_to_visual_change();
}

void GroupBox::on_tab_index_changed(const Any& v) {
  // Null removes the option instead of storing null, so the container is left without a setting of
  // its own.
  if (v.is_null()) traversor_container_->remove_option(opt::tab_index);
  else traversor_container_->set_option(opt::tab_index, v);
}

void GroupBox::handle_mnemonic() { become_active_from_traversal(true); }

bool GroupBox::become_active_from_traversal(bool forward) {
  if (!enabled()) return false;
  // Holds the container while the activation runs, since focus handlers may change the group's
  // content or drop the box.
  Ref<Graphic> keep(traversor_container_);
  // On failure the enclosing container's current position stays as it was.
  if (!traversor_container_->become_active(forward)) return false;
  // The group is where the enclosing traversal stands now, so it goes on after the group.
  if (auto* outer = traversal_container()) outer->set_current_active(this);
  return true;
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(GroupBox);

}  // namespace orvo
