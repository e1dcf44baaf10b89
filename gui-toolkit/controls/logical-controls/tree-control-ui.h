// The UI side of the tree control: the TreeControlUI protocol a look and feel implements (and its
// do-nothing placeholder), the items that stand for nodes in the outline, and the items' icons.
//
// Contents:
//   TreeControlUI, PlaceholderTreeControlUI
//   TreeItem                 the abstract item: its node, its control, the node's state in the control
//   DefaultTreeItem          an icon and a label in a row, with the selection fill and the focus rectangle
//   DefaultTreeIcon          the mix-in of an item's icon
//   DefaultPixmapTreeIcon    pixmaps chosen by the node's state
//   DefaultFrameTreeIcon     any graphic as an icon
//
// Layout, connectors, toggle buttons and keyboard navigation belong to the look and feel; an item only
// answers where connectors meet it (connector_anchor).
#pragma once

#include "gui-toolkit/controls/logical-controls/tree-control.h"
#include "platform/graphics/Renderer2d.h"

namespace orvo {

class TreeControlUI : public ControlUIOf<Frame> {
  ORVO_MADE_BY_MAKE(TreeControlUI)
  // The control told of each change; all do nothing here.
  virtual void note_tree_model_change(const TreeModelChange& change) {}
  virtual void note_current_node_changed(TreeNode* old_node, TreeNode* new_node) {}
  virtual void note_selection_changed() {}
  virtual void note_expansion_toggled(TreeNode* node = nullptr) {}
  // The node's label as a String: itself, a Visual's text, else "".
  virtual String get_node_label_text(TreeNode& node);

  // Attaching to a control rebuilds from a bulk change.
  void set_control(MultiUIControlFrame* c) override;
  bool focus() const { return focus_; }
  void on_focus_in(FocusIn& e) override;
  void on_focus_out(FocusOut& e) override;
  TreeControl* tree_control() const;

private:
  bool focus_ = false;
};

class PlaceholderTreeControlUI : public TreeControlUI {
  ORVO_MADE_BY_MAKE(PlaceholderTreeControlUI)
  ~PlaceholderTreeControlUI() override;
};

// The label text rule of TreeControlUI.get-node-label-text.
String tree_node_label_text(TreeNode& node);

// --- items -------------------------------------------------------------------------------------------

class TreeItem : public BaseFrame {
public:
  ~TreeItem() override;
  // The node (positional, required); the rest go to the frame.
  void init(Args& args) override;

  TreeNode& node() const { return *node_; }
  TreeControl* control() const { return control_; }
  // Set by the UI when it places the item (null takes it out).
  virtual void set_control(TreeControl* c);

  // Each is false (or does nothing) without a control.
  virtual bool selected() const;
  ORVO_NAME(TreeItem::selected, "selected?");
  virtual bool current() const;
  ORVO_NAME(TreeItem::current, "current?");
  virtual bool expanded() const;
  ORVO_NAME(TreeItem::expanded, "expanded?");
  virtual bool selectable() const { return true; }
  virtual void fire_action();
  // Collapses an expanded node, else expands it.
  virtual void toggle_node();
  // The UI calls it when the node's state or label may have changed.
  virtual void refresh() {}
  struct Anchor { Distance left, right, top, bottom; };
  // Where connector lines meet the item.
  virtual Anchor connector_anchor() const { return {}; }

  String style_element() const override { return style_element_or(*this, "TreeItem"); }

protected:
  TreeItem() = default;

private:
  friend class TreeControl;
  Ref<TreeNode> node_;
  TreeControl* control_ = nullptr;  // cleared by the control when it goes
};

class DefaultTreeItem;

// The side of a graphic that makes it an item's icon.
class DefaultTreeIcon {
public:
  virtual ~DefaultTreeIcon();
  DefaultTreeItem* item() const { return item_; }
  void set_item(DefaultTreeItem* i) { item_ = i; }
  virtual void refresh() {}
  Graphic& icon_graphic() { return *dynamic_cast<Graphic*>(this); }

private:
  DefaultTreeItem* item_ = nullptr;  // the item holds the icon
};

class DefaultTreeItem : public TreeItem {
  ORVO_MADE_BY_MAKE(DefaultTreeItem)

  static const OptionKey& spacing_option;   // "spacing", 5px, copied to the row
  static const OptionKey& valign_option;    // "valign", 0.5, copied to the row
  static const OptionKey& vstretch_option;  // "vstretch?", false, copied to the row
  static Distance internal_margin() { return Distance{0.0254 / 96}; }

  // The node (positional), keyword icon (a DefaultTreeIcon graphic, or null); the rest go to the frame.
  void init(Args& args) override;

  DefaultTreeIcon* icon() const { return icon_; }
  // Nothing when unchanged. Accepts a graphic that is a DefaultTreeIcon, or null.
  void set_icon(Ref<Graphic> icon);
  virtual Any get_label() const { return node().node_label(); }
  virtual void modify_for_selected(bool selected);
  virtual void modify_for_current(bool current);

  void refresh() override;
  void draw(Renderer2d& r) override;
  void before_reposition(const LayoutContext& lc) { request_draw(); }
  void after_reposition(const LayoutContext& lc) { request_draw(); }
  Anchor connector_anchor() const override;
  String style_element() const override { return style_element_or(*this, "DefaultTreeItem"); }

  HBox& row() const { return *hbox_; }
  const Ref<FillPattern>& label_background() const { return label_background_; }
  bool draw_border() const { return draw_border_; }

private:
  void internal_set_icon(Ref<Graphic> icon);
  void on_spacing_changed(const Any& v);
  void on_valign_changed(const Any& v);
  void on_vstretch_changed(const Any& v);
  void on_selected_look_changed(const Any& v);
  static const OptionKey& selected_background_hook;  // the nonlocal "selected-background", heard here
  static const OptionKey& selected_color_hook;       // the nonlocal "selected-color", heard here

  Ref<HBox> hbox_;
  Any cached_label_;
  bool has_cached_label_ = false;
  DefaultTreeIcon* icon_ = nullptr;  // the row holds its graphic
  Ref<FillPattern> label_background_;
  bool cached_selected_ = false;
  bool cached_current_ = false;
  bool draw_border_ = false;
};

class DefaultPixmapTreeIcon : public Graphic, public DefaultTreeIcon {
  ORVO_MADE_BY_MAKE(DefaultPixmapTreeIcon)

  // The pixmap (positional), keywords parent-pixmap and expanded-parent-pixmap (null); the rest as a box.
  void init(Args& args) override;

  Pixmap* pixmap() const { return pixmap_.get(); }
  void set_pixmap(Ref<Pixmap> p);
  Pixmap* parent_pixmap() const { return parent_pixmap_.get(); }
  void set_parent_pixmap(Ref<Pixmap> p);
  Pixmap* expanded_parent_pixmap() const { return expanded_parent_pixmap_.get(); }
  void set_expanded_parent_pixmap(Ref<Pixmap> p);

  // Rigid preferences of the largest pixmap, in the layout's pixels.
  Distance get_width_preference(const LayoutContext& lc) const;
  Distance get_height_preference(const LayoutContext& lc) const;
  // As the base toolkit's fills answer: the other dimension's preference, whatever the constraint.
  Distance constrain_width(const LayoutContext& lc, Distance) const { return get_height_preference(lc); }
  Distance constrain_height(const LayoutContext& lc, Distance) const { return get_width_preference(lc); }
  // The pixmap the node's state chooses, or null.
  Pixmap* chosen_pixmap() const;
  void draw(Renderer2d& r) override;

private:
  int max_width() const;
  int max_height() const;
  Ref<Pixmap> pixmap_, parent_pixmap_, expanded_parent_pixmap_;
};

class DefaultFrameTreeIcon : public Frame, public DefaultTreeIcon {
  ORVO_MADE_BY_MAKE(DefaultFrameTreeIcon)
  // The graphic to show (positional) and frame options; the content is centred.
  void init(Args& args) override;
};

}  // namespace orvo
