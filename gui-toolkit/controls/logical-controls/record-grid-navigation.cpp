/*
 * Connects a record-set display with a bar of buttons, a number field and a count, keeping no
 * record position of its own. Requests go out to the display, either through the commands bound to
 * the buttons or from on_value_finished when a number is entered. The answer comes back as an
 * event, and synchronize then rewrites the field and the count from the display's present state.
 * The handlers capture the bare panel pointer, so init keeps their ids and the destructor takes
 * them off.
 */
#include "gui-toolkit/controls/logical-controls/record-grid-navigation.h"

#include <charconv>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Message.h"
#include "platform/gui-base/Box.h"
#include "platform/gui-base/Elastic.h"
#include "platform/text-formats/TextFormats.h"

namespace orvo {

namespace {
// The texts use no-break spaces so that the count never wraps away from its number.
const char* const of_format = "\u00A0of\u00A0%s\u00A0";
const char* const filtered_marker = "(filtered)\u00A0";

// The field's text as a number; text that is not a number, or a number beyond an int, reads as 0.
int read_number(const String& text) {
  std::string s = text.to_utf8();
  int n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  // from_chars stops at the first character it cannot use, so "12a" would parse as 12; comparing
  // the end pointer turns such text into 0. The caller subtracts 1, which makes 0 the index -1 and
  // so a refused entry.
  if (ec != std::errc() || end != s.data() + s.size()) return 0;
  return n;
}

// Both texts go through the localiser, as every message does, before the count is put in.
String of_text(std::size_t count) {
  return localize_and_format(String(of_format), {Any(static_cast<std::int64_t>(count))});
}

// The panel's width and height: its natural extent with the stretch order of both halves brought to 0,
// so that the bar never takes extra room away from the display above it.
Ref<Elastic> without_stretch_order(const Elastic& e) {
  Args a;
  a.kw("stretch-order", 0);
  return e.set_elastic_parameters(std::move(a));
}

// One procedure object, built on first use, serves both the width and the height option of each
// panel.
const Any& natural_size_procedure() {
  static const Any proc(make<Procedure>(
      std::vector<Type>{Type::of_class<OriginElastic>()}, Type::of_class<OriginElastic>(),
      [](std::vector<Any>& args) {
        auto* e = args.at(0).as<OriginElastic>();
        if (!e) throw_cast_error(args.at(0), Type::of_class<OriginElastic>());
        return Any(make<OriginElastic>(without_stretch_order(*e->first()), without_stretch_order(*e->last())));
      }));
  return proc;
}
}  // namespace

void RecordSetDisplayNavigationPanel::init(Args& args) {
  // The display has to be set before the buttons are made, because RSDMoveButton::init asks the
  // panel for it to find its command.
  auto d = args.take("display");
  display_ = d ? d->as_ref<RecordSetDisplay>() : nullptr;
  if (!display_) throw IllegalArgumentException(String("RecordSetDisplayNavigationPanel needs a display"));

  text_control_ = make<TextField>(kw("halign", 1.0), kw("style-class", "rsd-nav-panel-text-control"));
  text_control_->on<ValueFinished>([this](ValueFinished&) { on_value_finished(); });
  text_control_->on<PointerRelease>([](PointerRelease& e) { e.consume(); });
  size_holder_ = make<Frame>();

  // box_ is assigned after the field and the count frame on purpose: the font-size handler tests
  // only box_ and then uses the other two unchecked.
  auto box = box_ = make<HBox>(kw("valign", 0.5), kw("vstretch?", true), kw("margin", px(1)));
  Ref<RecordSetDisplayNavigationPanel> self(this);
  box->add(make<RSDMoveButton>(kw("panel", self), kw("name", "move-first")));
  box->add(make<RSDMoveButton>(kw("panel", self), kw("name", "move-previous")));
  box->add(text_control_);
  box->add(make<RSDMoveButton>(kw("panel", self), kw("name", "move-next")));
  box->add(make<RSDMoveButton>(kw("panel", self), kw("name", "move-last")));
  auto holder = make<Frame>();
  holder->add(size_holder_);
  box->add(holder);

  Dialog::init(args);
  add(box);
  set_option(opt::active_traversal_container, Any());
  set_option(opt::width, natural_size_procedure());
  set_option(opt::height, natural_size_procedure());
  request_layout();

  display_handler_ = display_->on<CurrentRecordChanged>([this](CurrentRecordChanged&) { synchronize(); });
  if (auto* src = display_->record_source()) {
    // The panel holds its own reference to the source, so the destructor removes the handler from
    // the source it was added to, even if the display has changed its source by then.
    source_ = Ref<RecordSet>(src);
    source_handler_ = source_->on<RecordSetEvent>([this](RecordSetEvent&) { synchronize(); });
  }
  // Events report later changes only, so the first number and count are filled in by hand.
  synchronize();
  size_controls_to_font();
}

ORVO_NAME(RecordSetDisplayNavigationPanel::font_size_handler_, "[{proc} inside RecordSetDisplayNavigationPanel]");
const OptionKey& RecordSetDisplayNavigationPanel::font_size_handler_ = add_option_handler<RecordSetDisplayNavigationPanel>(
    "font-size", OptionScope::nonlocal, &RecordSetDisplayNavigationPanel::on_font_size_changed);

// Works in metres from the panel's own font size. With a font of 10 points the controls get 8
// points and the field a width of 40 points, which is five times the reduced size.
void RecordSetDisplayNavigationPanel::size_controls_to_font() {
  Distance size{get_option(opt::font_size).as_distance().metres * 0.8};
  for (auto& child : box_->graphical_children()) {
    auto* control = dynamic_cast<MultiUIControlFrame*>(child.get());
    // Children without a user interface object are passed over. The count sits in a plain frame
    // and gets its size separately below; the size is set on that frame, not on the label, because
    // synchronize makes a new label each time.
    if (!control || !control->ui_object()) continue;
    Graphic* ui = control->ui_object()->ui_graphic();
    if (!ui) continue;
    ui->remove_option(opt::font_size);
    ui->set_option(opt::font_size, size);
  }
  size_holder_->remove_option(opt::font_size);
  size_holder_->set_option(opt::font_size, size);
  text_control_->set_option(opt::width, Distance{size.metres * 5});
}

// The display and the source may outlive the panel, and their handlers would then call into a
// destroyed object. The tests cover an init that raised before it subscribed, and a display
// without a source.
RecordSetDisplayNavigationPanel::~RecordSetDisplayNavigationPanel() {
  if (display_ && display_handler_) display_->remove_event_handler(display_handler_);
  if (source_ && source_handler_) source_->remove_event_handler(source_handler_);
}

String RecordSetDisplayNavigationPanel::suffix_text() const { return size_holder_->get_text(); }

void RecordSetDisplayNavigationPanel::activate_display() {
  // A display that is not an ActiveTraversor is left alone, and the focus stays where it is.
  if (auto* t = dynamic_cast<ActiveTraversor*>(display_.get())) t->become_active();
}

void RecordSetDisplayNavigationPanel::synchronize() {
  auto& records = display_->records();
  std::size_t count = records.size();
  int current = display_->current_index();
  if (count > 0 && current >= 0) {
    // Dropping the local value, instead of setting true, lets the field follow whatever the option
    // would otherwise be.
    text_control_->remove_option(opt::enabled);
    // Indexes count from zero and the field from one, so index 0 shows as 1.
    text_control_->set_value(String(std::to_string(current + 1)));
  } else {
    text_control_->set_option(opt::enabled, false);
    text_control_->unset_value();
  }
  String suffix = of_text(count);
  // The marker appears only when the display shows fewer records than its source holds: 3 out of
  // 10 gives "of 3 (filtered)", while 10 out of 10 gives "of 10".
  if (auto* src = display_->record_source(); src && count < src->size())
    suffix = suffix + localize(String(filtered_marker));
  size_holder_->add(make<Label>(suffix), true);
}

// With 5 records, "5" becomes index 4 and is requested, while "6" and "abc" are refused. An
// accepted number is not written back here; that happens when the display reports the change. A
// refused one is replaced by the current number, selected so that the user can type over it.
void RecordSetDisplayNavigationPanel::on_value_finished() {
  int index = read_number(text_control_->value()) - 1;
  if (index >= 0 && static_cast<std::size_t>(index) < display_->records().size()) {
    display_->request_current_record_change(index);
    activate_display();
  } else {
    synchronize();
    text_control_->select_all();
  }
}

const String RSDMoveButtonLabel::base_url("orvo://install/orvo-resources/default/images/rsd-");

// The name picks both images: "move-first" gives a normal image ending in
// "rsd-move-first-normal.gif" and a disabled one ending in "rsd-move-first-disabled.gif".
void RSDMoveButtonLabel::init(Args& args) {
  String name = args.take_or("name", String()).to_display_string();
  normal_url_ = String(base_url.to_utf8() + name.to_utf8() + "-normal.gif");
  disabled_url_ = String(base_url.to_utf8() + name.to_utf8() + "-disabled.gif");
  ReactiveLabel::init(args);
  set_option(opt::style_class, String("rsd-nav-panel-label-" + name.to_utf8()));
  set_labels_as_style_options();
}

void RSDMoveButtonLabel::remove_styles() {
  remove_option(state_option(ReactiveLabelState::normal));
  remove_option(state_option(ReactiveLabelState::disabled));
  // The toolkit has no style manager, so none is ever in effect to supply the images.
  set_labels_as_style_options();
}

void RSDMoveButtonLabel::set_labels_as_style_options() {
  set_option(state_option(ReactiveLabelState::normal), Any(image(normal_url_)));
  set_option(state_option(ReactiveLabelState::disabled), Any(image(disabled_url_)));
}

void RSDMoveButton::init(Args& args) {
  auto p = args.take("panel");
  // Kept as a plain pointer, since the panel already owns the button through its box and an owning
  // reference back would form a cycle.
  panel_ = p ? p->as<RecordSetDisplayNavigationPanel>() : nullptr;
  if (!panel_) throw IllegalArgumentException(String("RSDMoveButton needs a panel"));
  String name = args.take_or("name", String()).to_display_string();
  auto label = make<RSDMoveButtonLabel>(kw("name", name));
  Command* command = panel_->display()->get_display_command(name);
  args.kw("reactive-label", label);
  args.kw("takes-focus?", false);
  args.kw("show-focus?", false);
  // A display without a command of this name leaves the button unbound instead of failing.
  args.kw("bound-command", command ? Any(Ref<Command>(command)) : Any());
  args.kw("style-class", "rsd-nav-panel-move-button");
  args.kw("label-inset", px(0));
  CommandButton::init(args);
}

void RSDMoveButton::on_action(Action& e) {
  CommandButton::on_action(e);
  // The base class runs first, and the focus moves to the display only if the action was consumed.
  if (e.consumed()) panel_->activate_display();
}

ORVO_CLASS(RecordSetDisplayNavigationPanel);
ORVO_CLASS(RSDMoveButton);
ORVO_CLASS(RSDMoveButtonLabel);

}  // namespace orvo
