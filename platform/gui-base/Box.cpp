/*
 * Routes changes of children through the graphical-child calls of Graphic. In Box, add, add_value
 * and replace all end in add_at, while replace and clear detach through remove, so overriding
 * those two reaches every change made here. BaseFrame uses the same Graphic calls directly and
 * swaps its one child.
 */
#include "platform/gui-base/Box.h"

#include "platform/core/Exception.h"
#include "platform/core/Message.h"
#include "platform/gui-base/Label.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

void Box::add_from_init_args(const Any& value) { add_value(value); }

// SIZE_MAX is past any count, so add_at appends.
Ref<Graphic> Box::add(Ref<Graphic> child) { return add_at(std::move(child), SIZE_MAX); }

Ref<Graphic> Box::add_at(Ref<Graphic> child, std::size_t index) {
  insert_graphical_child(child, index);
  return child;
}

Ref<Graphic> Box::add_value(const Any& value) { return add(to_graphic(value)); }

bool Box::remove(Graphic& child) {
  if (child.parent() != this) return false;
  remove_graphical_child(child);
  return true;
}

bool Box::replace(Graphic& old, Ref<Graphic> replacement) {
  // Read before the removal and reused after it: a newcomer for b in a, b, c goes in at 1, before
  // c.
  auto at = index_of(old);
  if (at < 0) return false;
  check_adoptable(replacement.get());  // before anything changes
  // Holds old through its removal, when the box gives up its own reference.
  Ref<Graphic> keep(&old);
  remove(old);
  add_at(std::move(replacement), static_cast<std::size_t>(at));
  return true;
}

void Box::clear() {
  while (child_count() > 0) remove(child(child_count() - 1));
}

Graphic& Box::child(std::size_t i) const {
  if (i >= child_count()) aref_out_of_bounds(static_cast<std::ptrdiff_t>(i), static_cast<std::ptrdiff_t>(child_count()));
  return *graphical_children()[i];
}

void BaseFrame::add_from_init_args(const Any& value) { add_value(value); }

Ref<Graphic> BaseFrame::add(Ref<Graphic> child, bool replace) {
  Graphic* old = content();
  // Adding the present content again changes nothing, and must be caught here or it would raise
  // the error below.
  if (old && old == child.get()) return child;
  check_adoptable(child.get());  // before the old content goes
  if (old && !replace) error("%1!s! already has a child", class_name());
  if (old) remove_graphical_child(*old);
  insert_graphical_child(child);
  return child;
}

Ref<Graphic> BaseFrame::add_value(const Any& value, bool replace) { return add(to_graphic(value), replace); }

void BaseFrame::clear() {
  if (Graphic* c = content()) remove_graphical_child(*c);
}

String BaseFrame::get_text() const {
  Graphic* c = content();
  return c ? c->get_text() : String();
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(Box);
ORVO_CLASS(HBox);
ORVO_CLASS(VBox);
ORVO_CLASS(OverlayBox);
ORVO_CLASS(BaseFrame);
ORVO_CLASS(Frame);

}  // namespace orvo
