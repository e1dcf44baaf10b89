/*
 * Checks the tree of graphics and the values around it: moving children between containers,
 * building from mixed arguments, converting values to visuals and labels, and geometry. A
 * recurring rule is that a refused change throws and leaves parents and contents as they were, so
 * the tests look at the tree again after the exception. Each test makes its own harness before any
 * graphic.
 */
#include <gtest/gtest.h>

#include "platform/core/Message.h"
#include "platform/gui-base/GuiBase.h"
#include "platform/testing/Harness.h"

namespace orvo {
namespace {

TEST(GraphicTree, AGraphicHasOneParentAndAddingElsewhereMovesIt) {
  test::Harness h;
  auto a = make<VBox>();
  auto b = make<HBox>();
  auto g = text("x");
  a->add(g);
  b->add(g);
  EXPECT_EQ(g->parent(), b.get());
  EXPECT_EQ(a->child_count(), 0u);
  EXPECT_EQ(b->child_count(), 1u);
  // Into a frame, replacing its content; the old content is detached.
  auto f = make<Frame>("old");
  Ref<Graphic> old(f->content());
  // A frame holds one content, so a plain add to a full frame is refused; passing true allows the
  // replacement.
  EXPECT_THROW(f->add(g), Error);
  EXPECT_EQ(g->parent(), b.get());  // the refused add left it where it was
  f->add(g, true);
  EXPECT_EQ(f->content(), g.get());
  EXPECT_EQ(old->parent(), nullptr);
  EXPECT_EQ(b->child_count(), 0u);
  // No cycles.
  auto outer = make<VBox>();
  auto inner = make<VBox>();
  outer->add(inner);
  EXPECT_THROW(inner->add(outer), Error);
  EXPECT_THROW(outer->add(outer), Error);
  // A refused replacement keeps what was there.
  auto holder = make<Frame>();
  auto content = make<VBox>();
  holder->add(content);
  EXPECT_THROW(content->add(holder), Error);
  auto framed = make<Frame>();
  content->add(framed);
  framed->add(text("kept"));
  // framed sits in content, which sits in holder, so this would close a ring. The check has to
  // come before the old content is detached, or "kept" would be lost.
  EXPECT_THROW(framed->add(holder, true), Error);
  EXPECT_EQ(framed->get_text(), String("kept"));
  EXPECT_THROW(content->replace(*framed, holder), Error);
  EXPECT_EQ(framed->parent(), content.get());
  // Order and index operations.
  auto box = make<HBox>("a", "b", "c");
  box->add_at(text("first"), 0);
  ASSERT_EQ(box->child_count(), 4u);
  EXPECT_EQ(box->child(0).get_text(), String("first"));
  // After the insertion at 0 the children are first, a, b, c, so index 1 is "a" and its
  // replacement takes the same place.
  EXPECT_TRUE(box->replace(box->child(1), text("A")));
  EXPECT_EQ(box->child(1).get_text(), String("A"));
  EXPECT_THROW(box->child(9), IndexError);
  box->clear();
  EXPECT_EQ(box->child_count(), 0u);
}

TEST(GraphicTree, ConstructionArgumentsAreOptionsChildrenAndHandlers) {
  test::Harness h;
  int actions = 0;
  // Arguments are sorted by type: the keyword becomes an option, the string becomes a text child,
  // and the handler is attached. That leaves one child, not three.
  auto box = make<VBox>(kw("spacing", Distance::pt(5)), "one", make_event_handler<Action>([&](Action&) { ++actions; }));
  EXPECT_EQ(box->get_option(opt::spacing), Any(Distance::pt(5)));
  ASSERT_EQ(box->child_count(), 1u);
  EXPECT_EQ(box->child(0).get_text(), String("one"));
  auto e = make<Action>();
  box->handle_event(*e);
  EXPECT_EQ(actions, 1);
  EXPECT_THROW(make<TextGraphic>(3), Error);  // a text graphic takes no child
}

TEST(Conversions, ValuesToVisualsAndLabels) {
  test::Harness h;
  EXPECT_EQ(to_visual(Any()), nullptr);
  EXPECT_EQ(to_visual("hi")->get_text(), String("hi"));
  EXPECT_EQ(to_visual(42)->get_text(), String("42"));
  auto t = text("same");
  EXPECT_EQ(to_visual(Any(t)).get(), t.get());
  auto l = to_label("OK");
  EXPECT_EQ(l->get_text(), String("OK"));
  EXPECT_EQ(to_label(Any(l)).get(), l.get());
  // A visual that is not a label gets wrapped in one, while a label passes through as the same
  // object.
  auto wrapped = to_label(Any(t));
  EXPECT_EQ(wrapped->content(), t.get());
  // Labels are stricter than visuals: to_visual turns the number 42 into text, but a number is
  // refused here.
  EXPECT_THROW(to_label(1.5), CastException);
  auto m = make<Label>(kw("mnemonic", 'O'), "OK");
  EXPECT_EQ(get_label_mnemonic(m.get()), u'O');
  EXPECT_EQ(get_label_mnemonic(t.get()), 0);
  EXPECT_EQ(m->test_description(), Any("OK"));
}

TEST(Graphic, StyleElementAndGeometry) {
  test::Harness h;
  auto f = make<Frame>();
  EXPECT_EQ(f->style_element(), String("Frame"));
  f->set_option(opt::style_element, String("Fancy"));
  EXPECT_EQ(f->style_element(), String("Fancy"));
  auto box = make<HBox>();
  auto child = make<Frame>();
  box->add(child);
  child->set_position(pt(10), pt(5));
  child->set_size(LayoutContext{3}, GRect::of_size(pt(20), pt(10)));
  EXPECT_TRUE(child->laid_out());
  EXPECT_EQ(child->layout_pass(), 3);
  // Points are in the child's own coordinates, and its far edge at 20 counts as inside; 21 is past
  // it.
  EXPECT_TRUE(child->contains_point(pt(20), pt(10)));
  EXPECT_FALSE(child->contains_point(pt(21), pt(0)));
  Distance x = pt(1), y = pt(1);
  // Converts x and y in place by adding the child's position: 1 + 10 = 11 and 1 + 5 = 6.
  EXPECT_TRUE(child->transform_coordinates(x, y, *box));
  EXPECT_NEAR(x.points(), 11, 1e-9);
  EXPECT_NEAR(y.points(), 6, 1e-9);
  auto stranger = make<Frame>();
  // There is no path from child to stranger, so the result is false.
  EXPECT_FALSE(child->transform_coordinates(x, y, *stranger));
  // Size specs are values: equal ones are equal and hash alike, as hashed lookups expect.
  Any a(ensure_min_size(pt(3))), b(ensure_min_size(pt(3)));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  EXPECT_NE(a, Any(ensure_min_size(pt(4))));
}

}  // namespace
}  // namespace orvo
