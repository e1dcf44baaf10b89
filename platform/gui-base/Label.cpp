/*
 * Turns loosely typed values into visuals, graphics and labels, and draws text. The three
 * converters test for null first, then for a value already of the wanted class, and build
 * something new after that. to_graphic falls through to to_visual, which makes a text graphic,
 * while to_label wraps strings and graphics in a new Label.
 */
#include "platform/gui-base/Label.h"

#include "platform/core/Exception.h"
#include "platform/core/Message.h"
#include "platform/graphics/Renderer2d.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

void TextGraphic::add_from_init_args(const Any& value) {
  if (auto s = value.get_if<String>()) set_text(*s);
  else Graphic::add_from_init_args(value);
}

Ref<TextGraphic> text(String s) {
  if (s.empty()) return make<TextGraphic>();
  return make<TextGraphic>(std::move(s));
}

void Label::init(Args& args) {
  if (auto m = args.take("mnemonic")) {
    // A String of one character counts as that character: "s" gives 's'. Null gives 0, and an
    // empty or longer String goes on to as_char.
    if (m->is_null()) mnemonic_ = 0;
    else if (auto s = m->get_if<String>(); s && s->size() == 1) mnemonic_ = (*s)[0];
    else mnemonic_ = m->as_char();
  }
  Frame::init(args);
}

char16_t get_label_mnemonic(const Visual* v) {
  auto* l = dynamic_cast<const Label*>(v);
  return l ? l->mnemonic() : 0;
}

Ref<Visual> to_visual(const Any& v) {
  if (v.is_null()) return nullptr;
  if (auto* vis = v.as<Visual>()) return Ref<Visual>(vis);
  if (auto s = v.get_if<String>()) return text(*s);
  return text(v.to_display_string());
}

Ref<Graphic> to_graphic(const Any& v) {
  if (v.is_null()) return nullptr;
  if (auto* g = v.as<Graphic>()) return Ref<Graphic>(g);
  // Without this check a Visual that is no Graphic would pass through to_visual unchanged and
  // reach ref_cast.
  if (v.as<Visual>()) throw_cast_error(v, Type::of_class<Graphic>());
  return ref_cast<Graphic>(to_visual(v));
}

Ref<Label> to_label(const Any& v) {
  if (v.is_null()) return nullptr;
  if (auto* l = v.as<Label>()) return Ref<Label>(l);
  if (v.holds<String>()) return make<Label>(v);
  if (auto* g = v.as<Graphic>()) return make<Label>(Ref<Graphic>(g));
  throw_cast_error(v, Type::of_class<Label>());
}

void TextGraphic::draw(Renderer2d& r) { r.draw_text(text_, Distance{}, Distance{}, get_option(opt::color)); }

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(Label);

}  // namespace orvo
