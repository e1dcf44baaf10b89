#include "gui-toolkit/controls/logical-controls/reactive-label.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/core/Exception.h"
#include "platform/testing/Harness.h"

namespace orvo {
namespace {

using S = ReactiveLabelState;

const std::vector<S> all_states = {S::normal,  S::rollover,         S::pressed,         S::disabled,
                                   S::checked, S::rollover_checked, S::pressed_checked, S::disabled_checked};

class ReactiveLabelTest : public ::testing::Test {
protected:
  ReactiveLabelTest() { logical_controls::install_reactive_label_defaults(); }
  test::Harness harness;
};

// The frames of the overlay box that are visible.
std::vector<Frame*> visible_frames(const ReactiveLabel& l) {
  std::vector<Frame*> out;
  if (!l.overlay_box()) return out;
  for (auto& c : l.overlay_box()->graphical_children()) {
    auto* f = dynamic_cast<Frame*>(c.get());
    if (f && f->get_bool(opt::visible)) out.push_back(f);
  }
  return out;
}

// The regime's invariant: exactly one visible frame, the one holding the shown visual.
void expect_shows(const ReactiveLabel& l, Graphic* v) {
  EXPECT_EQ(l.current_label(), v);
  auto vis = visible_frames(l);
  ASSERT_EQ(vis.size(), 1u);
  EXPECT_EQ(vis[0]->content(), v);
  EXPECT_EQ(l.frame_for(*v), vis[0]);
}

TEST_F(ReactiveLabelTest, FallbackChainsPickTheFirstVisualSetAlongEachChain) {
  // Each case sets some states (by letter) and names what every state shows, in all_states order.
  struct Case { std::string set; std::string shown; };
  const std::map<char, S> letter = {{'L', S::normal},  {'R', S::rollover}, {'P', S::pressed},
                                    {'D', S::disabled}, {'C', S::checked}};
  const std::vector<Case> cases = {
      // pressed-checked and disabled-checked both fall to the checked visual
      {"LPC", "LLPLCCCC"},
      // pressed falls through rollover; pressed-checked does not try rollover; disabled-checked tries
      // the disabled visual before the checked one
      {"LRD", "LRRDLRLD"},
      {"LRDC", "LRRDCCCD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    auto l = make<ReactiveLabel>();
    std::map<char, Ref<Graphic>> v;
    for (char ch : c.set) {
      v[ch] = text(String(std::string(1, ch)));
      l->set_option(ReactiveLabel::state_option(letter.at(ch)), v[ch]);
    }
    for (std::size_t i = 0; i < all_states.size(); ++i) {
      l->show_state(all_states[i]);
      EXPECT_EQ(l->current_state(), all_states[i]);
      expect_shows(*l, v[c.shown[i]].get());
    }
  }

  // Every state with its own visual shows it.
  auto l = make<ReactiveLabel>();
  std::vector<Ref<Graphic>> own;
  for (S s : all_states) {
    own.push_back(text("x"));
    l->set_option(ReactiveLabel::state_option(s), own.back());
  }
  for (std::size_t i = 0; i < all_states.size(); ++i) {
    l->show_state(all_states[i]);
    expect_shows(*l, own[i].get());
  }
  EXPECT_EQ(l->overlay_box()->child_count(), 8u);
}

TEST_F(ReactiveLabelTest, OnlyTheLabelStaysDirect) {
  auto v = text("OK");
  auto l = make<ReactiveLabel>(kw("label", v));
  for (S s : all_states) {
    l->show_state(s);
    EXPECT_EQ(l->current_label(), v.get());
  }
  EXPECT_EQ(l->overlay_box(), nullptr);
  EXPECT_EQ(l->content(), v.get());
  EXPECT_EQ(l->get_text(), String("OK"));

  // Replacing the label while it is shown shows the new one at once; a string becomes a text graphic.
  l->set_option(ReactiveLabel::label_option(), "Cancel");
  EXPECT_EQ(l->content(), l->current_label());
  EXPECT_EQ(l->get_text(), String("Cancel"));
  EXPECT_EQ(v->parent(), nullptr);
  EXPECT_EQ(l->overlay_box(), nullptr);

  // The option's default and null label: the label shows nothing and has no text.
  l->set_option(ReactiveLabel::label_option(), Any());
  EXPECT_EQ(l->content(), nullptr);
  EXPECT_EQ(l->current_label(), nullptr);
  EXPECT_EQ(l->get_text(), String());
}

TEST_F(ReactiveLabelTest, SwitchesToTheOverlayOnceAndFollowsReplacements) {
  auto normal = text("n");
  auto pressed = text("p");
  auto l = make<ReactiveLabel>(kw("label", normal));
  l->show_label_pressed();
  l->set_option(ReactiveLabel::state_option(S::pressed), pressed);
  ASSERT_NE(l->overlay_box(), nullptr);
  EXPECT_EQ(l->content(), l->overlay_box());
  expect_shows(*l, pressed.get());  // the shown state follows the change

  // Replacing the label while the normal state is shown shows the new one at once, in its own frame.
  l->show_label();
  auto replacement = text("r");
  l->set_option(ReactiveLabel::label_option(), replacement);
  expect_shows(*l, replacement.get());
  EXPECT_EQ(l->frame_for(*normal), nullptr);  // no state uses it: its frame is gone
  EXPECT_EQ(normal->parent(), nullptr);
  EXPECT_EQ(l->overlay_box()->child_count(), 2u);

  // Clearing every other state keeps the overlay: there is no way back.
  l->set_option(ReactiveLabel::state_option(S::pressed), Any());
  EXPECT_EQ(l->content(), l->overlay_box());
  expect_shows(*l, replacement.get());
  EXPECT_EQ(l->overlay_box()->child_count(), 1u);
}

TEST_F(ReactiveLabelTest, AVisualUsedForTwoStatesSharesOneFrame) {
  auto v = text("same");
  auto l = make<ReactiveLabel>(kw("label", v));
  l->set_option(ReactiveLabel::state_option(S::rollover), v);
  ASSERT_NE(l->overlay_box(), nullptr);
  EXPECT_EQ(l->overlay_box()->child_count(), 1u);
  Frame* shared = l->frame_for(*v);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->get_option(opt::halign), Any(0.5));
  l->show_label_rollover();
  expect_shows(*l, v.get());

  // Back to null: the label still uses the visual, so the frame stays and stays shown.
  l->set_option(ReactiveLabel::state_option(S::rollover), Any());
  EXPECT_EQ(l->frame_for(*v), shared);
  EXPECT_EQ(l->overlay_box()->child_count(), 1u);
  expect_shows(*l, v.get());

  // A frame whose visual was taken elsewhere gets it back when a state uses the visual again.
  auto elsewhere = make<Frame>();
  elsewhere->add(v);
  EXPECT_FALSE(shared->has_content());
  l->set_option(ReactiveLabel::state_option(S::pressed), v);
  EXPECT_EQ(shared->content(), v.get());
  EXPECT_EQ(l->frame_for(*v), shared);
}

TEST_F(ReactiveLabelTest, ReplacingTheShownVisualLeavesExactlyOneFrameVisible) {
  // The label and the pressed state share a; the pressed state is shown; replacing its visual must hide
  // a's frame (the label still uses it) before the new visual's frame is shown.
  auto a = text("a");
  auto b = text("b");
  auto c = text("c");
  auto l = make<ReactiveLabel>(kw("label", a), kw("label-pressed", a), kw("label-rollover", b));
  l->show_label_pressed();
  expect_shows(*l, a.get());
  l->set_option(ReactiveLabel::state_option(S::pressed), c);
  expect_shows(*l, c.get());
  EXPECT_EQ(l->overlay_box()->child_count(), 3u);

  // The same with a state that now falls back to a still framed visual.
  l->set_option(ReactiveLabel::state_option(S::pressed), Any());
  expect_shows(*l, b.get());  // pressed falls back to rollover
  EXPECT_EQ(l->frame_for(*c), nullptr);
}

class CountingLabel : public ReactiveLabel {
public:
  void show_label() override {
    ++shows;
    shown_at_show = current_label();
    ReactiveLabel::show_label();
  }
  int shows = 0;
  Graphic* shown_at_show = nullptr;
};

TEST_F(ReactiveLabelTest, ConstructionShowsOnlyAtItsEnd) {
  auto n = text("n");
  auto r = text("r");
  auto p = text("p");
  auto l = make<CountingLabel>(kw("label", n), kw("label-rollover", r), kw("label-pressed", p));
  EXPECT_EQ(l->shows, 1);
  EXPECT_EQ(l->shown_at_show, nullptr);  // nothing was shown before the last step
  ASSERT_NE(l->overlay_box(), nullptr);
  EXPECT_EQ(l->overlay_box()->child_count(), 3u);
  expect_shows(*l, n.get());
  EXPECT_EQ(l->get_option(opt::halign), Any(0.5));

  // After construction each change shows again.
  l->set_option(ReactiveLabel::state_option(S::disabled), text("d"));
  EXPECT_EQ(l->shows, 2);
}

TEST_F(ReactiveLabelTest, LabelsWithoutTextEachHaveTheirOwnEmptyText) {
  const Any shared = ReactiveLabel::label_option().process_default();
  auto a = make<ReactiveLabel>();
  auto b = make<ReactiveLabel>();
  ASSERT_NE(a->content(), nullptr);
  ASSERT_NE(b->content(), nullptr);
  EXPECT_NE(a->content(), b->content());
  EXPECT_NE(a->content(), shared.object());
  EXPECT_EQ(a->current_label(), a->content());
  EXPECT_EQ(b->current_label(), b->content());
  EXPECT_EQ(a->get_text(), String());
  EXPECT_EQ(shared.as<Graphic>()->parent(), nullptr);

  // The label's own copy survives the move into the overlay, and returns after a removed local label.
  a->set_option(ReactiveLabel::label_option(), "x");
  a->remove_option(ReactiveLabel::label_option());
  EXPECT_EQ(a->get_text(), String());
  EXPECT_NE(a->current_label(), shared.object());
  EXPECT_EQ(a->current_label()->parent(), a.get());
}

TEST_F(ReactiveLabelTest, TheLabelsMnemonicIsConstant) {
  auto with_x = make<Label>(kw("mnemonic", 'x'), "Exit");
  // The mnemonic comes from a label given as the `label` keyword, over the `mnemonic` keyword.
  auto l = make<ReactiveLabel>(kw("mnemonic", 'y'), kw("label", with_x));
  EXPECT_EQ(l->mnemonic(), u'x');
  EXPECT_EQ(l->get_text(), String("Exit"));
  EXPECT_EQ(make<ReactiveLabel>(kw("mnemonic", 'y'))->mnemonic(), u'y');

  auto with_z = make<Label>(kw("mnemonic", 'z'), "Zoom");
  try {
    l->set_option(ReactiveLabel::label_option(), with_z);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), String("Cannot change the label with a mnemonic of 'x' to the new label with a "
                                  "mnemonic of 'z' because mnemonic is a constant field."));
  }
  EXPECT_EQ(l->visual_for(S::normal), with_x.get());
  EXPECT_EQ(l->get_option(ReactiveLabel::label_option()).object(), with_x.get());

  // Visuals that are not labels, and the other states, are not checked.
  l->set_option(ReactiveLabel::label_option(), "plain");
  l->set_option(ReactiveLabel::state_option(S::pressed), with_z);
  EXPECT_EQ(l->visual_for(S::pressed), with_z.get());
}

TEST_F(ReactiveLabelTest, StyleElement) {
  auto l = make<ReactiveLabel>();
  EXPECT_EQ(l->style_element(), String("ReactiveLabel"));
  l->set_option(opt::style_element, "Fancy");
  EXPECT_EQ(l->style_element(), String("Fancy"));
}

}  // namespace
}  // namespace orvo
