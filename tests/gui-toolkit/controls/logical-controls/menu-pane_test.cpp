#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "gui-toolkit/controls/logical-controls/menu-pane.h"
#include "platform/testing/Harness.h"

namespace orvo {
namespace {

using Log = std::vector<std::string>;

class RecordingMenuPaneUI : public MenuPaneUI {
public:
  Log log;
  std::vector<std::pair<long, long>> asked;  // whole points, in the UI's coordinates
  bool exited = false;
  bool pointer_exited_contents(Distance x, Distance y) override {
    asked.emplace_back(std::lround(x.points()), std::lround(y.points()));
    return exited;
  }
  void note_item_added(std::size_t i) override { log.push_back("added " + std::to_string(i)); }
  void note_item_removed(std::size_t i) override { log.push_back("removed " + std::to_string(i)); }
  void note_items_cleared() override { log.push_back("cleared"); }
  void react_to_state_change() override { log.push_back("state"); }
};

Ref<ContextMenuEvent> context_event(double x, double y) {
  auto e = make<ContextMenuEvent>();
  e->button = right_button;
  e->x = pt(x);
  e->y = pt(y);
  return e;
}

struct MenuPaneTest : ::testing::Test {
  test::Harness h;
  ~MenuPaneTest() override {
    current_look_and_feel().clear();
    if (auto* m = MenuManager::current()) m->end_menu_traversal();
  }
};

TEST_F(MenuPaneTest, ConstructionAndTheDropdownVariant) {
  auto open = make<MenuAction>("Open");
  auto pane = make<MenuPane>(open, menu_separator());
  EXPECT_NE(dynamic_cast<PlaceholderMenuPaneUI*>(pane->ui_object()), nullptr);
  EXPECT_EQ(pane->ui_object()->ui_graphic()->style_element(), String("MenuPaneUI"));
  EXPECT_EQ(pane->style_element(), String("MenuPane"));
  EXPECT_EQ(pane->item_count(), 2u);
  EXPECT_EQ(menu_of(*open), pane.get());
  EXPECT_EQ(menu_manager_of(*pane), nullptr);  // no manager of its own
  EXPECT_FALSE(pane->get_bool(opt::takes_focus));
  EXPECT_TRUE(pane->get_option(opt::selection_context).is_null());
  EXPECT_TRUE(pane->vscroll());
  EXPECT_FALSE(make<MenuPane>(kw("vscroll?", false))->vscroll());
  EXPECT_FALSE(make<MenuPane>(kw("use-look-and-feel?", false))->use_look_and_feel());
  EXPECT_TRUE(pane->always_show_selection() == false && pane->wrap_selection());

  auto drop = make<DropdownMenuPane>(make<MenuAction>("a"), make<MenuAction>("b"), kw("vscroll?", false));
  EXPECT_TRUE(drop->always_show_selection());
  EXPECT_FALSE(drop->wrap_selection());
  EXPECT_FALSE(drop->vscroll());
  EXPECT_EQ(drop->style_element(), String("DropdownMenuPane"));
  EXPECT_NE(dynamic_cast<PlaceholderMenuPaneUI*>(drop->ui_object()), nullptr);  // MenuPane's UI
  // Its selection stops at the last item instead of going round.
  auto target = make<VBox>();
  drop->popup(*target, pt(0), pt(0));
  auto* m = MenuManager::current();
  m->select(*drop, 1);
  EXPECT_FALSE(m->move_selection(*drop, true));
  EXPECT_EQ(drop->selected_index(), 1);
}

TEST_F(MenuPaneTest, ItemChangesReachTheUIObjectInOrder) {
  auto ui = make<RecordingMenuPaneUI>();
  auto a = make<MenuAction>("A");
  auto pane = make<MenuPane>(kw("ui-object", ui), a, menu_separator());
  EXPECT_EQ(ui->log, (Log{"added 0", "added 1", "state"}));
  EXPECT_EQ(ui->menu_pane(), pane.get());
  ui->log.clear();
  pane->add(make<MenuAction>("B"), Args().kw("index", 0));
  pane->remove(*a);
  pane->add(Any());  // nothing to add: no note
  pane->clear();
  pane->clear();
  pane->set_use_look_and_feel(false);
  EXPECT_EQ(ui->log, (Log{"added 0", "removed 1", "cleared", "state"}));
}

TEST_F(MenuPaneTest, PointerExitedContentsAsksTheUIInItsCoordinates) {
  auto ui = make<RecordingMenuPaneUI>();
  auto pane = make<MenuPane>(kw("ui-object", ui));
  ui->set_position(pt(5), pt(7));
  ui->exited = true;
  EXPECT_TRUE(pane->pointer_exited_contents(pt(10), pt(10)));
  ui->exited = false;
  EXPECT_FALSE(pane->pointer_exited_contents(pt(0), pt(0)));
  EXPECT_EQ(ui->asked, (std::vector<std::pair<long, long>>{{5, 3}, {-5, -7}}));
  EXPECT_FALSE(make<MenuPane>()->pointer_exited_contents(pt(1000), pt(0)));  // the placeholder
  EXPECT_TRUE(make<MenuPane>(kw("ui-object", make<PlaceholderControlUI>()))->pointer_exited_contents(pt(0), pt(0)));

  // During a traversal the manager asks it: the selection stays while the UI says the pointer is inside.
  pane->add(make<MenuAction>("A"));
  auto target = make<VBox>();
  pane->popup(*target, pt(0), pt(0));
  MenuManager::current()->select(*pane, 0);
  MenuManager::current()->note_pointer_motion(*pane, pt(500), pt(500));
  EXPECT_EQ(pane->selected_index(), 0);
  ui->exited = true;
  MenuManager::current()->note_pointer_motion(*pane, pt(500), pt(500));
  EXPECT_EQ(pane->selected_index(), -1);
}

TEST_F(MenuPaneTest, ContextPopupShowsThePaneAtTheEvent) {
  auto pane = make<MenuPane>(make<MenuAction>("Copy"));
  auto visual = make<VBox>();
  add_context_popup(*visual, pane);
  auto e = context_event(12, 34);
  visual->handle_event(*e);
  EXPECT_TRUE(e->consumed());
  ASSERT_TRUE(pane->opened());
  EXPECT_EQ(MenuManager::current()->root_menu(), pane.get());
  EXPECT_EQ(pane->popup_visual(), visual.get());
  EXPECT_EQ(pane->popup_x(), pt(12));
  EXPECT_EQ(pane->popup_y(), pt(34));

  // Dismissal: Esc closes the popped-up pane and ends the traversal.
  auto esc = make<KeyPress>();
  esc->value = KEY_ESC;
  EXPECT_TRUE(MenuManager::current()->handle_key_press(*esc));
  EXPECT_FALSE(pane->opened());
  EXPECT_EQ(MenuManager::current(), nullptr);

  // Choosing an item dismisses it too, and its Action follows later.
  visual->handle_event(*context_event(0, 0));
  pane->test_run("Select", {Any("Copy")});
  EXPECT_FALSE(pane->opened());
  EXPECT_EQ(test::pending_classes(&pane->item(0)), (std::vector<std::string>{"Action"}));

  // A second pane popped up anywhere dismisses the first.
  visual->handle_event(*context_event(0, 0));
  auto other = make<MenuPane>();
  other->popup(*visual, pt(1), pt(1));
  EXPECT_FALSE(pane->opened());
  EXPECT_TRUE(other->opened());
}

TEST_F(MenuPaneTest, AddContextPopupReplacesEveryContextMenuHandler) {
  auto first = make<MenuPane>(), second = make<MenuPane>();
  int other_events = 0, asked = 0;
  auto visual = make<VBox>(context_popup(nullptr, [&](Visual&) { ++asked; return first; }));
  visual->on<ContextMenuEvent>([](ContextMenuEvent&) {});
  visual->on<Action>([&](Action&) { ++other_events; });
  add_context_popup(*visual, first);
  add_context_popup(*visual, second);
  EXPECT_EQ(visual->handler_count_for(typeid(ContextMenuEvent)), 1u);
  visual->handle_event(*context_event(0, 0));
  EXPECT_EQ(asked, 0);  // the handler given at construction went too
  EXPECT_FALSE(first->opened());
  EXPECT_TRUE(second->opened());
  auto a = make<Action>();
  visual->handle_event(*a);
  EXPECT_EQ(other_events, 1);  // handlers of other events stay
}

TEST_F(MenuPaneTest, ContextPopupWithoutAPaneOnlyConsumes) {
  auto visual = make<VBox>();
  add_context_popup(*visual);
  auto e = context_event(0, 0);
  visual->handle_event(*e);
  EXPECT_TRUE(e->consumed());
  EXPECT_EQ(MenuManager::current(), nullptr);
  // A procedure that answers null shows nothing either.
  add_context_popup(*visual, nullptr, [](Visual&) { return Ref<MenuPane>(); });
  visual->handle_event(*context_event(0, 0));
  EXPECT_EQ(MenuManager::current(), nullptr);
}

TEST_F(MenuPaneTest, ThePaneProcedureIsAskedForEveryEventWithItsVisual) {
  std::vector<Visual*> asked;
  auto pane = make<MenuPane>();
  auto proc = [&](Visual& v) {
    asked.push_back(&v);
    return pane;
  };
  auto a = make<VBox>(), b = make<VBox>();
  add_context_popup(*a, nullptr, proc);
  add_context_popup(*b, nullptr, proc);
  a->handle_event(*context_event(1, 1));
  EXPECT_EQ(pane->popup_visual(), a.get());
  b->handle_event(*context_event(2, 2));
  EXPECT_EQ(pane->popup_visual(), b.get());
  EXPECT_EQ(asked, (std::vector<Visual*>{a.get(), b.get()}));
  // A given pane wins over the procedure.
  auto fixed = make<MenuPane>();
  add_context_popup(*a, fixed, proc);
  a->handle_event(*context_event(0, 0));
  EXPECT_TRUE(fixed->opened());
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(MenuPaneTest, AThreadEndingAmidATraversalLeavesNothingBehind) {
  // The pane holds the visual it was popped up for, and the visual's handler holds the pane.
  std::thread applet([] {
    auto pane = make<MenuPane>(make<MenuAction>("Copy"));
    auto visual = make<VBox>();
    add_context_popup(*visual, pane);
    visual->handle_event(*context_event(0, 0));
  });
  applet.join();
  EXPECT_EQ(MenuManager::current(), nullptr);  // this thread's traversal is its own
}

// Panes of panes, several levels deep, built, walked by path and by keyboard, and torn down (the
// sanitizer build checks that nothing is left behind).
TEST_F(MenuPaneTest, DeepPaneTree) {
  constexpr int depth = 6;
  std::vector<RecordingMenuPaneUI*> uis;
  Ref<MenuPane> below;
  for (int level = depth - 1; level >= 0; --level) {
    auto ui = make<RecordingMenuPaneUI>();
    uis.insert(uis.begin(), ui.get());
    auto pane = make<MenuPane>(kw("ui-object", ui), make<MenuAction>("first"), menu_separator());
    if (below) pane->add(make<SubMenu>("down", kw("cascade-pane", below)));
    pane->add(make<MenuAction>(String("leaf" + std::to_string(level))));
    below = pane;
  }
  Ref<MenuPane> top = below;
  below = nullptr;
  for (auto* ui : uis) EXPECT_EQ(ui->log.front(), "added 0");

  // Walk by path to the bottom.
  std::string path;
  for (int i = 1; i < depth; ++i) path += "down;";
  path += "leaf" + std::to_string(depth - 1);
  top->test_run("Select", {Any(String(path))});
  ASSERT_EQ(h.pending(), 1u);
  h.run_until_idle();

  // Walk by keyboard: down to the submenu, Right, at every level.
  auto target = make<VBox>();
  top->popup(*target, pt(0), pt(0));
  MenuManager& m = *MenuManager::current();
  auto key = [&](char16_t v) {
    auto e = make<KeyPress>();
    e->value = v;
    m.handle_key_press(*e);
  };
  key(KEY_DOWN);  // "first"; a cascade opens with it selected
  for (int level = 0; level < depth - 1; ++level) {
    key(KEY_DOWN);  // past the separator to "down"
    key(KEY_RIGHT);
  }
  EXPECT_EQ(m.open_panes().size(), static_cast<std::size_t>(depth));
  // Items deep down find their own pane.
  auto* bottom = m.innermost_pane();
  EXPECT_EQ(menu_of(bottom->item(0)), bottom);
  key(KEY_LEFT);
  EXPECT_EQ(m.open_panes().size(), static_cast<std::size_t>(depth - 1));

  // Tear down while open: the traversal holds the tree until it ends.
  top = nullptr;
  MenuManager::current()->end_menu_traversal();
  EXPECT_EQ(MenuManager::current(), nullptr);
}

}  // namespace
}  // namespace orvo
