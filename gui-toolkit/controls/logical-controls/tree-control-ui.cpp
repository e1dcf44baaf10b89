// Sections: TreeControlUI · TreeItem · DefaultTreeItem · icons
#include "gui-toolkit/controls/logical-controls/tree-control-ui.h"

#include "platform/controls-helpers/FocusRectangle.h"
#include "platform/core/Message.h"
#include "platform/gui-base/Border.h"
#include "platform/gui-base/Label.h"

namespace orvo {

// ---- TreeControlUI ------------------------------------------------------------------------------------

String tree_node_label_text(TreeNode& node) {
  const Any label = node.node_label();
  if (label.holds<String>()) return label.as_string();
  if (auto* v = label.as<Visual>()) return v->get_text();
  return String();
}

String TreeControlUI::get_node_label_text(TreeNode& node) { return tree_node_label_text(node); }

void TreeControlUI::set_control(MultiUIControlFrame* c) {
  ControlUIOf<Frame>::set_control(c);
  // Detaching (null) sends no note. The base call runs first, so the control is already handed
  // over when an override of the note starts to rebuild. The version in this class does nothing,
  // so the effect comes from the look and feel's override.
  if (c) note_tree_model_change(TreeModelChange(TreeModelChangeType::bulk_changes));
}

void TreeControlUI::on_focus_in(FocusIn& e) {
  // DefaultTreeItem::draw reads this flag through focus() to decide on the dotted rectangle. It
  // changes before the base handler runs, so code reached from there sees the new state.
  focus_ = true;
  ControlUIOf<Frame>::on_focus_in(e);
}

void TreeControlUI::on_focus_out(FocusOut& e) {
  focus_ = false;
  ControlUIOf<Frame>::on_focus_out(e);
}

PlaceholderTreeControlUI::~PlaceholderTreeControlUI() = default;
DefaultTreeIcon::~DefaultTreeIcon() = default;

// Null when there is no control or when the control is not a TreeControl.
TreeControl* TreeControlUI::tree_control() const { return dynamic_cast<TreeControl*>(control()); }

// ---- TreeItem -----------------------------------------------------------------------------------------

TreeItem::~TreeItem() {
  // The control knows its items by registration, so an item must withdraw before its memory goes.
  if (control_) control_->unregister_item(*this);
}

void TreeItem::init(Args& args) {
  auto& pos = args.positional();
  // The first positional argument must be a TreeNode. A missing one and one of another type both
  // throw, so after init node_ is non-null, which node() and the state queries rely on when they
  // dereference it unchecked.
  if (pos.empty()) throw_cast_error(Any(), Type::of_class<TreeNode>());
  node_ = pos.front().as_ref<TreeNode>();
  if (!node_) throw_cast_error(pos.front(), Type::of_class<TreeNode>());
  // The node is removed so that BaseFrame::init does not receive it as one of its own arguments.
  pos.erase(pos.begin());
  set_option(opt::control_appearance_changeable, true);
  BaseFrame::init(args);
}

void TreeItem::set_control(TreeControl* c) {
  if (c == control_) return;
  // Unregistering has to happen while control_ still names the old control. The early return above
  // keeps a repeated call from registering the item twice.
  if (control_) control_->unregister_item(*this);
  control_ = c;
  if (control_) control_->register_item(*this);
}

bool TreeItem::selected() const { return control_ && control_->is_selected(*node_); }
bool TreeItem::current() const { return control_ && control_->current_node() == node_.get(); }
bool TreeItem::expanded() const { return control_ && control_->is_expanded(*node_); }

void TreeItem::fire_action() {
  // The event is queued on the control rather than the item, so handlers belong on the control.
  if (control_) control_->queue_event<Action>();
}

void TreeItem::toggle_node() {
  if (!control_) return;
  if (expanded()) control_->collapse_node(*node_);
  else control_->expand_node(*node_);
}

// ---- DefaultTreeItem ----------------------------------------------------------------------------------

const OptionKey& DefaultTreeItem::spacing_option = declare_option<DefaultTreeItem>(
    "spacing", OptionScope::local, Type::any_type(), px(5), &DefaultTreeItem::on_spacing_changed);
const OptionKey& DefaultTreeItem::valign_option = declare_option<DefaultTreeItem>(
    "valign", OptionScope::local, Type::any_type(), 0.5, &DefaultTreeItem::on_valign_changed);
const OptionKey& DefaultTreeItem::vstretch_option = declare_option<DefaultTreeItem>(
    "vstretch?", OptionScope::local, Type::bool_type(), false, &DefaultTreeItem::on_vstretch_changed);
const OptionKey& DefaultTreeItem::selected_background_hook = add_option_handler<DefaultTreeItem>(
    "selected-background", OptionScope::nonlocal, &DefaultTreeItem::on_selected_look_changed);
const OptionKey& DefaultTreeItem::selected_color_hook = add_option_handler<DefaultTreeItem>(
    "selected-color", OptionScope::nonlocal, &DefaultTreeItem::on_selected_look_changed);
ORVO_NAME(DefaultTreeItem::spacing_option, "[local-option DefaultTreeItem.spacing]");
ORVO_NAME(DefaultTreeItem::valign_option, "[local-option DefaultTreeItem.valign]");
ORVO_NAME(DefaultTreeItem::vstretch_option, "[local-option DefaultTreeItem.vstretch?]");
ORVO_NAME(DefaultTreeItem::selected_background_hook, "[{proc} inside DefaultTreeItem]");
ORVO_NAME(DefaultTreeItem::selected_color_hook, "[{proc} inside DefaultTreeItem.selected-color]");

void DefaultTreeItem::on_spacing_changed(const Any& v) {
  // The row may not exist yet when an option changes; init then reads the current value as it
  // builds the row. Later changes are forwarded here.
  if (hbox_) hbox_->set_option(opt::spacing, v);
}
void DefaultTreeItem::on_valign_changed(const Any& v) {
  if (hbox_) hbox_->set_option(opt::valign, v);
}
void DefaultTreeItem::on_vstretch_changed(const Any& v) {
  if (hbox_) hbox_->set_option(opt::vstretch, v);
}
void DefaultTreeItem::on_selected_look_changed(const Any&) {
  // Only an item shown as selected needs restyling. An unselected one reads both options afresh
  // when it is next selected, so the new value itself is ignored here.
  if (hbox_ && cached_selected_) modify_for_selected(true);
}

void DefaultTreeItem::init(Args& args) {
  // Taken out first so that the base init does not see the keyword.
  Any icon = args.take_or("icon", Any());
  cached_label_ = Any();
  has_cached_label_ = false;
  icon_ = nullptr;
  label_background_ = standard_empty_fill();
  draw_border_ = false;
  set_option(opt::text_breakable, false);
  hbox_ = make<HBox>(kw("spacing", get_option(spacing_option)), kw("valign", get_option(valign_option)),
                     kw("vstretch?", get_option(vstretch_option)), kw("margin", px(1)));
  // The icon goes in before any label, which keeps it at index 0 of the row. The label is left to
  // the first refresh().
  internal_set_icon(icon.as_ref<Graphic>());
  BaseFrame::add(hbox_);
  // The node is stored only in this call, so nothing above it may use node(), get_label() or
  // refresh().
  TreeItem::init(args);
}

void DefaultTreeItem::set_icon(Ref<Graphic> icon) {
  // Compares the graphics themselves; null with no current icon also counts as unchanged.
  if (icon.get() == (icon_ ? &icon_->icon_graphic() : nullptr)) return;
  internal_set_icon(std::move(icon));
}

void DefaultTreeItem::internal_set_icon(Ref<Graphic> icon) {
  DefaultTreeIcon* new_icon = nullptr;
  if (icon) {
    // The type is checked before anything is modified, so a graphic of the wrong kind throws and
    // leaves the present icon in place.
    new_icon = dynamic_cast<DefaultTreeIcon*>(icon.get());
    if (!new_icon) throw_cast_error(Any(icon), Type::nullable<DefaultTreeIcon>());
  }
  if (new_icon) {
    new_icon->set_item(this);
    if (icon_) hbox_->replace(icon_->icon_graphic(), icon);
    else hbox_->add_at(icon, 0);
    // Both options are set only for a row without an icon, so they are withdrawn once one is
    // present.
    hbox_->remove_option(opt::horigin);
    hbox_->remove_option(opt::border_spec);
  } else {
    if (icon_) {
      icon_->set_item(nullptr);
      icon_->icon_graphic().detach();
    }
    hbox_->set_option(opt::horigin, 0);
    // A small gap before the label where an icon would be.
    hbox_->set_option(opt::border_spec, Any(make<BorderSpec>(kw("gap", px(2)))));
  }
  if (icon_ && icon_ != new_icon) icon_->set_item(nullptr);
  icon_ = new_icon;
}

void DefaultTreeItem::refresh() {
  const Any label = get_label();
  // The label's index in the row: 1 after an icon, else 0.
  const std::size_t at = icon_ ? 1 : 0;
  // Rebuilds the label when it was never built, differs from the cached value, or is absent from
  // the row. With an icon and no label yet, child_count() is 1 and at is 1, so the label is added;
  // later changes replace child 1.
  if (!has_cached_label_ || !label.equals(cached_label_) || hbox_->child_count() <= at) {
    const bool was_graphic = label.isa<Graphic>();
    Ref<Graphic> g = to_graphic(label);
    // An empty text stands in when the label gives no graphic, so the row still has a label child.
    // Labels that were already graphics keep their own margin.
    if (!g) g = text();
    if (!was_graphic) g->set_option(opt::margin, px(1));
    if (hbox_->child_count() > at) hbox_->replace(hbox_->child(at), g);
    else hbox_->add(g);
    cached_label_ = label;
    has_cached_label_ = true;
  }
  // The modify methods run only when a state flips, so overrides see transitions rather than every
  // refresh. The cache is updated before the call.
  if (current() != cached_current_) {
    cached_current_ = !cached_current_;
    modify_for_current(cached_current_);
  }
  if (selected() != cached_selected_) {
    cached_selected_ = !cached_selected_;
    modify_for_selected(cached_selected_);
  }
  // Focus is not among the cached states, so the current item is redrawn on each refresh to let
  // its focus rectangle follow.
  if (current()) request_draw();
  if (icon_) icon_->refresh();
}

void DefaultTreeItem::modify_for_current(bool current) {
  // This only permits the rectangle; draw() also requires the UI to have focus.
  draw_border_ = current;
  request_draw();
}

void DefaultTreeItem::modify_for_selected(bool selected) {
  if (selected) {
    // A null option falls back to the standard selection fill or color.
    const Any bg = get_option(opt::selected_background);
    const Any fg = get_option(opt::selected_color);
    label_background_ = bg.is_null() ? standard_selection_fill() : FillPattern::from_any(bg);
    hbox_->set_option(opt::color, Any(fg.is_null() ? standard_selection_color() : FillPattern::from_any(fg)));
  } else {
    // The standard empty fill, not null, is the mark for "no background" that draw() tests
    // against.
    label_background_ = standard_empty_fill();
    hbox_->remove_option(opt::color);
  }
  request_draw();
}

void DefaultTreeItem::draw(Renderer2d& r) {
  TreeControl* c = control();
  TreeControlUI* ui = c ? c->tree_control_ui() : nullptr;
  // An item without a control or UI draws no focus rectangle.
  const bool focus = draw_border_ && ui && ui->focus();
  if (label_background_ != standard_empty_fill() || focus) {
    // The label area: the row's height, and the whole row, or from just left of the label to the
    // row's right edge when an icon precedes it.
    const GRect& rb = hbox_->bounds();
    const double top = hbox_->y().metres - rb.ascent.metres;
    const double right = hbox_->x().metres + rb.rextent.metres;
    double left = hbox_->x().metres - rb.lextent.metres;
    if (hbox_->child_count() > 1) {
      Graphic& label = hbox_->child(1);
      // The label's position is relative to the row, so the row's x is added. With the row at 2
      // mm, the label at 8 mm and no left extent, the left edge is 10 mm less the margin of about
      // 0.26 mm, or 9.74 mm.
      left = hbox_->x().metres + label.x().metres - label.bounds().lextent.metres - internal_margin().metres;
    }
    const Distance x{left}, y{top}, w{right - left}, h{rb.height().metres};
    if (label_background_ != standard_empty_fill()) r.fill_rect(*label_background_, x, y, w, h);
    if (focus) draw_dotted_focus_rectangle(r, x, y, w, h, *focus_color());
  }
  // Drawn last so that the icon and label lie over the fill.
  BaseFrame::draw(r);
}

TreeItem::Anchor DefaultTreeItem::connector_anchor() const {
  if (!icon_) return {};
  Graphic& g = icon_->icon_graphic();
  const GRect& b = g.bounds();
  // The icon's place in the item: the row's offset plus the icon's within the row.
  const Distance dx{hbox_->x().metres + g.x().metres}, dy{hbox_->y().metres + g.y().metres};
  // Each value is an outward distance from the item's origin to that edge of the icon. With
  // extents of 3 on both sides and dx of 10, left is -7 and right is 13: the icon spans 7 to 13 to
  // the right of the origin.
  return {Distance{b.lextent.metres - dx.metres}, Distance{b.rextent.metres + dx.metres},
          Distance{b.ascent.metres - dy.metres}, Distance{b.descent.metres + dy.metres}};
}

// ---- icons --------------------------------------------------------------------------------------------

void DefaultPixmapTreeIcon::init(Args& args) {
  auto& pos = args.positional();
  if (pos.empty()) throw_cast_error(Any(), Type::of_class<Pixmap>());
  pixmap_ = pos.front().as_ref<Pixmap>();
  // The main pixmap is required because chosen_pixmap() falls back to it; set_pixmap refuses null
  // for the same reason.
  if (!pixmap_) throw_cast_error(pos.front(), Type::of_class<Pixmap>());
  pos.erase(pos.begin());
  parent_pixmap_ = args.take_or("parent-pixmap", Any()).as_ref<Pixmap>();
  expanded_parent_pixmap_ = args.take_or("expanded-parent-pixmap", Any()).as_ref<Pixmap>();
  set_item(nullptr);
  set_option(opt::horigin, 0.5);
  set_option(opt::vorigin, 0.5);
  Graphic::init(args);
}

void DefaultPixmapTreeIcon::set_pixmap(Ref<Pixmap> p) {
  if (!p) throw_cast_error(Any(), Type::of_class<Pixmap>());
  if (p == pixmap_) return;
  pixmap_ = std::move(p);
  request_layout();
}

void DefaultPixmapTreeIcon::set_parent_pixmap(Ref<Pixmap> p) {
  if (p == parent_pixmap_) return;
  parent_pixmap_ = std::move(p);
  // Any of the three pixmaps can determine the icon's size, so a new one calls for layout. Null is
  // accepted here and makes chosen_pixmap() fall back.
  request_layout();
}

void DefaultPixmapTreeIcon::set_expanded_parent_pixmap(Ref<Pixmap> p) {
  if (p == expanded_parent_pixmap_) return;
  expanded_parent_pixmap_ = std::move(p);
  request_layout();
}

int DefaultPixmapTreeIcon::max_width() const {
  // Takes the largest of all the pixmaps, not the one showing, so expanding or collapsing a node
  // never alters the icon's size. Widths of 16, 16 and 20 give 20 in each state.
  int w = pixmap_ ? pixmap_->width() : 0;
  if (parent_pixmap_) w = std::max(w, parent_pixmap_->width());
  if (expanded_parent_pixmap_) w = std::max(w, expanded_parent_pixmap_->width());
  return w;
}

int DefaultPixmapTreeIcon::max_height() const {
  int h = pixmap_ ? pixmap_->height() : 0;
  if (parent_pixmap_) h = std::max(h, parent_pixmap_->height());
  if (expanded_parent_pixmap_) h = std::max(h, expanded_parent_pixmap_->height());
  return h;
}

Distance DefaultPixmapTreeIcon::get_width_preference(const LayoutContext& lc) const {
  // Pixels become metres: 16 pixels at 0.0254/96 metres each make about 4.23 mm.
  return Distance{max_width() * lc.pixel_size};
}

Distance DefaultPixmapTreeIcon::get_height_preference(const LayoutContext& lc) const {
  return Distance{max_height() * lc.pixel_size};
}

Pixmap* DefaultPixmapTreeIcon::chosen_pixmap() const {
  DefaultTreeItem* it = item();
  // A node with children prefers the expanded pixmap while expanded, then the parent pixmap, then
  // the main one. If only the expanded pixmap was given, a collapsed parent shows the main one.
  // Leaves and icons without an item also use the main one.
  if (it && it->node().has_children()) {
    if (expanded_parent_pixmap_ && it->expanded()) return expanded_parent_pixmap_.get();
    if (parent_pixmap_) return parent_pixmap_.get();
  }
  return pixmap_.get();
}

void DefaultPixmapTreeIcon::draw(Renderer2d& r) {
  const GRect& b = bounds();
  // The pixmap is given the icon's whole bounds, not its own width and height.
  if (Pixmap* p = chosen_pixmap()) r.draw_pixmap(*p, -b.lextent, -b.ascent, b.width(), b.height());
}

void DefaultFrameTreeIcon::init(Args& args) {
  // The icon starts without an item; DefaultTreeItem sets itself when it takes the icon into its
  // row.
  set_item(nullptr);
  set_option(opt::halign, 0.5);
  set_option(opt::valign, 0.5);
  Frame::init(args);
}

}  // namespace orvo
