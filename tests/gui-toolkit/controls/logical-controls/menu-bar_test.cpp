#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui-toolkit/controls/logical-controls/menu-bar.h"
#include "gui-toolkit/controls/logical-controls/menu-pane.h"
#include "platform/testing/Harness.h"

namespace orvo {
namespace {

using Log = std::vector<std::string>;

class RecordingMenuBarUI : public MenuBarUI {
public:
  Log log;
  void note_item_added(std::size_t i) override { log.push_back("added " + std::to_string(i)); }
  void note_item_removed(std::size_t i) override { log.push_back("removed " + std::to_string(i)); }
  void note_items_cleared() override { log.push_back("cleared"); }
  void react_to_state_change() override { log.push_back("state"); }
};

// A bar that hears the key presses its UI passes on.
class KeyedMenuBar : public MenuBar {
public:
  Log keys;
  void on_key_press(KeyPress& e) override { keys.push_back(std::to_string(int(e.value))); }
};

struct MenuBarTest : ::testing::Test {
  test::Harness h;
  ~MenuBarTest() override {
    current_look_and_feel().clear();
    if (auto* m = MenuManager::current()) m->end_menu_traversal();
  }
};

TEST_F(MenuBarTest, ConstructionSetsTheMenuOptionsAndAPlaceholder) {
  auto file = make<SubMenu>("File", kw("cascade-pane", make<MenuPane>(make<MenuAction>("Open"))));
  auto bar = make<MenuBar>(file, make<SubMenu>("Edit"));
  EXPECT_NE(dynamic_cast<PlaceholderMenuBarUI*>(bar->ui_object()), nullptr);
  EXPECT_EQ(bar->event_delegate(), bar->ui_object()->ui_graphic());
  EXPECT_TRUE(bar->initialized());
  EXPECT_TRUE(bar->use_look_and_feel());
  EXPECT_EQ(bar->item_count(), 2u);
  EXPECT_EQ(menu_of(*file), bar.get());
  ASSERT_NE(bar->own_menu_manager(), nullptr);
  EXPECT_EQ(bar->own_menu_manager()->root_menu(), bar.get());
  EXPECT_EQ(menu_manager_of(*file), bar->own_menu_manager());
  // Items of a cascade inherit the bar's manager through their submenu.
  auto& open = file->cascade_pane()->item(0);
  EXPECT_EQ(menu_manager_of(open), bar->own_menu_manager());
  EXPECT_EQ(menu_of(open), file->cascade_pane());
  EXPECT_TRUE(bar->has_local_option(opt::selection_context));
  EXPECT_TRUE(bar->get_option(opt::selection_context).is_null());
  EXPECT_FALSE(bar->get_bool(opt::takes_focus));
  EXPECT_EQ(bar->get_option(opt::font_size), Any(Distance::pt(10)));
  EXPECT_EQ(bar->style_element(), String("MenuBar"));
  bar->set_option(opt::style_element, "Top");
  EXPECT_EQ(bar->style_element(), String("Top"));
  EXPECT_FALSE(make<MenuBar>(kw("use-look-and-feel?", false))->use_look_and_feel());

  // With the placeholder the notes go nowhere, and items come and go all the same.
  bar->remove(*file);
  bar->clear();
  EXPECT_EQ(bar->item_count(), 0u);
  EXPECT_THROW(bar->remove(*file), KeyNotFoundException);
}

TEST_F(MenuBarTest, ItemChangesReachTheUIObjectInOrder) {
  auto ui = make<RecordingMenuBarUI>();
  auto a = make<SubMenu>("A"), b = make<SubMenu>("B");
  auto bar = make<MenuBar>(kw("ui-object", ui), a, b);
  // The items given at construction are noted; the state is shown once, when construction ends.
  EXPECT_EQ(ui->log, (Log{"added 0", "added 1", "state"}));
  EXPECT_EQ(ui->menu_bar(), bar.get());
  ui->log.clear();
  bar->add(make<SubMenu>("C"), Args().kw("index", 1));
  bar->add(a);  // a move: out, then in at the end
  bar->remove(*b);
  bar->remove(*b, false);
  bar->clear();
  bar->clear();
  EXPECT_EQ(ui->log, (Log{"added 1", "removed 0", "added 2", "removed 1", "cleared"}));

  // The frame's add also goes to the menu, not to the UI's place.
  ui->log.clear();
  static_cast<BaseFrame&>(*bar).add(Ref<Graphic>(b));
  EXPECT_EQ(ui->log, (Log{"added 0"}));
  EXPECT_EQ(bar->ui_object()->ui_graphic(), ui.get());

  ui->log.clear();
  bar->set_use_look_and_feel(true);  // unchanged: nothing to show
  bar->set_use_look_and_feel(false);
  EXPECT_EQ(ui->log, (Log{"state"}));
}

TEST_F(MenuBarTest, NotesToAUIOfAnotherKindAreSkipped) {
  auto bar = make<MenuBar>(kw("ui-object", make<PlaceholderControlUI>()));
  bar->add(make<SubMenu>("A"));
  bar->clear();
  EXPECT_EQ(bar->item_count(), 0u);
}

TEST_F(MenuBarTest, TheLookAndFeelSuppliesTheUIOfMenuBarAndItsSubclasses) {
  current_look_and_feel().register_factory<MenuBar>([] { return make<RecordingMenuBarUI>(); });
  auto bar = make<KeyedMenuBar>();
  auto* ui = dynamic_cast<RecordingMenuBarUI*>(bar->ui_object());
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->log, (Log{"state"}));
  auto other = make<MenuBar>();
  EXPECT_NE(other->ui_object(), bar->ui_object());  // one per control
}

TEST_F(MenuBarTest, TabStopsAtTheUIOtherKeysReachTheBar) {
  auto bar = make<KeyedMenuBar>();
  for (char16_t v : {KEY_TAB, u'a', KEY_DOWN}) {
    auto e = make<KeyPress>();
    e->value = v;
    bar->ui_object()->ui_graphic()->handle_event(*e);
    EXPECT_EQ(e->consumed(), v == KEY_TAB);
  }
  EXPECT_EQ(bar->keys, (Log{std::to_string(int(u'a')), std::to_string(int(KEY_DOWN))}));
}

TEST_F(MenuBarTest, TheBarsManagerOpensCascadesAndFiresActions) {
  auto save = make<MenuAction>("Save");
  int saved = 0;
  save->on<Action>([&](Action&) { ++saved; });
  auto recent = make<MenuPane>(make<MenuAction>("one.txt"));
  auto file_pane = make<MenuPane>(make<MenuAction>("Open"), make<SubMenu>("Recent", kw("cascade-pane", recent)), save);
  auto file = make<SubMenu>("File", kw("cascade-pane", file_pane));
  auto bar = make<MenuBar>(file);
  MenuManager& m = *bar->own_menu_manager();
  m.begin_menu_traversal();
  m.activate(*file);
  m.activate(static_cast<MenuItem&>(file_pane->item(1)));
  EXPECT_TRUE(recent->opened());
  EXPECT_EQ(m.open_panes(), (std::vector<BaseMenuPane*>{file_pane.get(), recent.get()}));
  // Opening another item's cascade from the bar closes the ones open now.
  m.activate(*file);
  EXPECT_FALSE(recent->opened());
  m.activate(*save);
  EXPECT_FALSE(m.in_traversal());
  EXPECT_FALSE(file_pane->opened());
  EXPECT_EQ(saved, 0);
  h.run_until_idle();
  EXPECT_EQ(saved, 1);
  // The test driver reaches the same action through a path from the bar's menu.
  select_menu_path(bar->items(), "File;Save", *bar);
  h.run_until_idle();
  EXPECT_EQ(saved, 2);
}

}  // namespace
}  // namespace orvo
