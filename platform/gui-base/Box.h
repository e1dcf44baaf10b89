// Containers: Box (any number of children) with HBox, VBox and OverlayBox; BaseFrame (one content) and
// Frame.
//
// Adding a graphic that already has a parent detaches it from that parent first. A Box or frame takes
// positional construction arguments as children (values are converted to graphics: a String becomes a
// text graphic).
#pragma once

#include "platform/gui-base/Graphic.h"

namespace orvo {

class Box : public Graphic {
  ORVO_MADE_BY_MAKE(Box)
  void add_from_init_args(const Any& value) override;

  // Appends child (moving it here if it is elsewhere) and answers it.
  virtual Ref<Graphic> add(Ref<Graphic> child);
  // Inserts child before index (at the end when index >= count).
  virtual Ref<Graphic> add_at(Ref<Graphic> child, std::size_t index);
  Ref<Graphic> add_value(const Any& value);  // converted with to_graphic
  // Removes child; false when it is not a child of this box.
  virtual bool remove(Graphic& child);
  // Puts replacement where old is (old is detached); false when old is not a child.
  bool replace(Graphic& old, Ref<Graphic> replacement);
  virtual void clear();

  std::size_t child_count() const { return graphical_child_count(); }
  Graphic& child(std::size_t i) const;  // raises the index error outside [0, count)
  std::ptrdiff_t index_of(const Graphic& g) const { return index_of_graphical_child(g); }
};

// Children side by side; the layout itself belongs to a layout engine (tests lay out by hand).
class HBox : public Box { ORVO_MADE_BY_MAKE(HBox) };
class VBox : public Box { ORVO_MADE_BY_MAKE(VBox) };
// Children on top of each other.
class OverlayBox : public Box { ORVO_MADE_BY_MAKE(OverlayBox) };

// A graphic with one content.
class BaseFrame : public Graphic {
  ORVO_MADE_BY_MAKE(BaseFrame)
  void add_from_init_args(const Any& value) override;

  // Makes child the content. With a content present, replace must be true (the old content is detached),
  // else the error "%1!s! already has a child" is raised and nothing changes.
  virtual Ref<Graphic> add(Ref<Graphic> child, bool replace = false);
  Ref<Graphic> add_value(const Any& value, bool replace = false);
  // Detaches the content.
  virtual void clear();
  Graphic* content() const { return graphical_children().empty() ? nullptr : graphical_children()[0].get(); }
  bool has_content() const { return content() != nullptr; }

  // The text of the content.
  String get_text() const override;
};

// A BaseFrame with alignment and visibility (options `halign`, `valign`, `visible?`).
class Frame : public BaseFrame { ORVO_MADE_BY_MAKE(Frame) };

}  // namespace orvo
