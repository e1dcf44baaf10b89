#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Message.h"
#include "platform/gui-base/menus/Menus.h"
#include "platform/testing/Harness.h"

namespace orvo {
namespace {

using Log = std::vector<std::string>;

// Concrete menus over the mixins, as a toolkit class would make them; they log the item notes.
template <class MenuPart>
class Logged : public Graphic, public MenuPart {
public:
  Log* log = nullptr;
  void init(Args& args) override {
    this->init_menu_part();
    Graphic::init(args);
  }
  void add_from_init_args(const Any& v) override { this->add(v); }
  void note_item_added(std::size_t i) override { note("added " + std::to_string(i)); }
  void note_item_removed(std::size_t i) override { note("removed " + std::to_string(i)); }
  void note_items_cleared() override { note("cleared"); }

private:
  void note(std::string s) { if (log) log->push_back(std::move(s)); }
};

class Pane : public Logged<BaseMenuPane> {
public:
  Log* traversals = nullptr;
  bool wraps = true;
  bool shows_selection = false;
  bool wrap_selection() const override { return wraps; }
  bool always_show_selection() const override { return shows_selection; }
  void record_traversals(MenuManager& m, MenuAction& a) override {
    if (traversals) traversals->push_back(get_text().to_utf8() + ":" + a.get_text().to_utf8());
  }
  String get_text() const override { return get_option(opt::style_element).as_string(); }
  Any test_run(const String& action, const std::vector<Any>& args) override { return menu_test_run(action, args); }
};
class Bar : public Logged<BaseMenuBar> {};

Ref<MenuAction> action(const char* label) { return make<MenuAction>(label); }
Ref<SubMenu> submenu(const char* label, Ref<Pane> pane) { return make<SubMenu>(label, kw("cascade-pane", pane)); }
Ref<Pane> pane(const char* name) { return make<Pane>(kw("_style-element", name)); }

std::vector<std::string> texts(const Menu& m) {
  std::vector<std::string> out;
  for (auto& g : m.items()) out.push_back(g->get_text().to_utf8());
  return out;
}

// Tests leave no traversal behind for the next one.
struct MenusTest : ::testing::Test {
  test::Harness h;
  ~MenusTest() override {
    if (auto* m = MenuManager::current()) m->end_menu_traversal();
  }
};

TEST_F(MenusTest, ItemChangesReachTheNotesInOrder) {
  Log log;
  auto p = make<Pane>();
  p->log = &log;
  auto a = action("A"), b = action("B"), c = action("C");
  p->add(a);
  p->add(b);
  p->add(c, Args().kw("index", 0));
  EXPECT_EQ(texts(*p), (std::vector<std::string>{"C", "A", "B"}));
  p->add(c);  // already here: it moves to the end
  EXPECT_EQ(texts(*p), (std::vector<std::string>{"A", "B", "C"}));
  p->remove(*a);
  p->add(menu_separator(), Args().kw("index", 1));
  p->clear();
  p->clear();  // nothing left: no note
  EXPECT_EQ(log, (Log{"added 0", "added 1", "added 0", "removed 0", "added 2", "removed 0", "added 1", "cleared"}));
  EXPECT_EQ(p->add(Any()), nullptr);
  EXPECT_EQ(log.size(), 8u);
}

TEST_F(MenusTest, RefusedChangesLeaveTheMenuAsItWas) {
  Log log;
  auto p = make<Pane>(action("A"));
  p->log = &log;
  auto stray = action("X");
  try {
    p->remove(*stray);
    FAIL();
  } catch (const KeyNotFoundException& e) {
    EXPECT_EQ(e.message(), String("Key 'MenuAction' not found."));
  }
  p->remove(*stray, false);
  for (auto& bad : {Any(2), Any(-1), Any("first"), Any(1.0)}) {
    try {
      p->add(stray, Args().kw("index", bad));
      FAIL() << bad.to_display_string().to_utf8();
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), String("Invalid index " + bad.to_display_string().to_utf8() +
                                    " for adding child graphic to Pane"));
    }
  }
  EXPECT_THROW(p->add(stray, Args().kw("where", 0)), Error);
  // Moving the only item to index 1 is refused: without it the menu is empty.
  EXPECT_THROW(p->add(Any(&p->item(0)), Args().kw("index", 1)), Error);
  EXPECT_THROW(p->add(p), Error);
  EXPECT_EQ(texts(*p), (std::vector<std::string>{"A"}));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(menu_of(*stray), nullptr);
}

TEST_F(MenusTest, ItemsFindTheirMenuAndManagerThroughOptions) {
  auto inner = pane("inner");
  auto deep = action("deep");
  inner->add(deep);
  auto sub = submenu("Sub", inner);
  auto bar = make<Bar>(sub);
  auto manager = make<MenuManager>(bar.get());
  bar->set_option(opt::menu_manager, manager);
  EXPECT_EQ(menu_of(*sub), bar.get());
  EXPECT_EQ(menu_of(*deep), inner.get());
  EXPECT_EQ(menu_manager_of(*deep), manager.get());
  EXPECT_EQ(deep->menu(), inner.get());

  // An item moved to another menu leaves the first one.
  auto other = make<Bar>();
  other->add(sub);
  EXPECT_EQ(bar->item_count(), 0u);
  EXPECT_EQ(menu_of(*sub), other.get());
  EXPECT_EQ(menu_manager_of(*deep), nullptr);
  other->remove(*sub);
  EXPECT_EQ(menu_of(*sub), nullptr);

  // A menu that is gone is named by nobody, and its manager no longer has a root.
  bar->add(sub);
  Ref<MenuHandle> handle = bar->menu_handle();
  bar = nullptr;
  EXPECT_EQ(handle->menu(), nullptr);
  EXPECT_EQ(manager->root_menu(), nullptr);
  EXPECT_EQ(menu_of(*sub), nullptr);
  EXPECT_THROW(sub->set_cascade_pane(action("not a pane")), Error);
  // A pane cannot cascade from one of its own items.
  auto own = make<SubMenu>("own");
  inner->add(own);
  EXPECT_THROW(own->set_cascade_pane(inner), Error);
}

TEST_F(MenusTest, PopupOpensATraversalRootedAtThePaneUntilItEnds) {
  auto target = make<VBox>();
  auto p = pane("p");
  auto q = pane("q");
  p->popup(*target, pt(3), pt(4));
  ASSERT_NE(MenuManager::current(), nullptr);
  EXPECT_EQ(MenuManager::current()->root_menu(), p.get());
  EXPECT_TRUE(p->opened());
  EXPECT_EQ(p->popup_visual(), target.get());
  EXPECT_EQ(p->popup_y(), pt(4));

  // Only one traversal at a time: popping up another pane closes the first.
  q->popup(*target, pt(0), pt(0));
  EXPECT_FALSE(p->opened());
  EXPECT_EQ(p->popup_visual(), nullptr);
  EXPECT_TRUE(q->opened());

  // The thread keeps a popped-up pane alive until its traversal ends.
  Pane* raw = q.get();
  q = nullptr;
  EXPECT_TRUE(raw->opened());
  MenuManager::current()->end_menu_traversal();
  EXPECT_EQ(MenuManager::current(), nullptr);
}

TEST_F(MenusTest, FiringAnActionEndsTheTraversalThenQueuesAction) {
  Log traversals;
  auto root = pane("root"), mid = pane("mid"), leaf = pane("leaf");
  for (auto* p : {root.get(), mid.get(), leaf.get()}) p->traversals = &traversals;
  auto fire = action("Fire");
  int heard = 0;
  fire->on<Action>([&](Action&) { ++heard; });
  leaf->add(fire);
  auto to_leaf = submenu("ToLeaf", leaf);
  mid->add(to_leaf);
  auto to_mid = submenu("ToMid", mid);
  root->add(to_mid);

  auto target = make<VBox>();
  root->popup(*target, pt(0), pt(0));
  auto* m = MenuManager::current();
  m->activate(*to_mid);
  m->activate(*to_leaf);
  ASSERT_EQ(m->open_panes().size(), 3u);
  EXPECT_EQ(leaf->selected_item(), fire.get());  // opening a cascade selects its first item

  m->activate(*fire);
  EXPECT_EQ(traversals, (Log{"leaf:Fire", "mid:Fire", "root:Fire"}));
  EXPECT_EQ(MenuManager::current(), nullptr);
  for (auto* p : {root.get(), mid.get(), leaf.get()}) EXPECT_FALSE(p->opened());
  EXPECT_EQ(heard, 0);  // queued, not delivered inside the call
  EXPECT_EQ(test::pending_classes(fire.get()), (std::vector<std::string>{"Action"}));
  h.run_until_idle();
  EXPECT_EQ(heard, 1);

  // A disabled action does nothing when activated.
  fire->set_option(opt::enabled, false);
  m = nullptr;
  root->popup(*target, pt(0), pt(0));
  MenuManager::current()->activate(*fire);
  EXPECT_EQ(h.pending(), 0u);
  EXPECT_TRUE(root->opened());
}

TEST_F(MenusTest, KeyboardTraversal) {
  auto leaf = pane("leaf");
  leaf->add(action("L0"));
  auto disabled = action("off");
  disabled->set_option(opt::enabled, false);
  auto root = make<Pane>(action("A"), menu_separator(), disabled, submenu("Sub", leaf), action("Z"));
  auto target = make<VBox>();
  root->popup(*target, pt(0), pt(0));
  auto* m = MenuManager::current();
  auto key = [&](char16_t v) {
    auto e = make<KeyPress>();
    e->value = v;
    return m->handle_key_press(*e) && e->consumed();
  };
  std::vector<std::ptrdiff_t> seen;
  for (int i = 0; i < 4; ++i) {
    key(KEY_DOWN);
    seen.push_back(root->selected_index());
  }
  EXPECT_EQ(seen, (std::vector<std::ptrdiff_t>{0, 3, 4, 0}));  // separators and disabled items skipped; wraps
  key(KEY_UP);
  EXPECT_EQ(root->selected_index(), 4);
  key(KEY_UP);
  EXPECT_TRUE(key(KEY_RIGHT));
  ASSERT_EQ(m->innermost_pane(), leaf.get());
  EXPECT_EQ(leaf->selected_index(), 0);
  EXPECT_TRUE(key(KEY_LEFT));
  EXPECT_FALSE(leaf->opened());
  EXPECT_FALSE(key(KEY_LEFT));  // the root pane is not a cascade
  EXPECT_FALSE(key(u'x'));

  // A pane that does not wrap stops at its ends.
  root->wraps = false;
  m->select(*root, 4);
  EXPECT_FALSE(m->move_selection(*root, true));
  EXPECT_EQ(root->selected_index(), 4);
  m->select(*root, -1);
  EXPECT_TRUE(m->move_selection(*root, false));
  EXPECT_EQ(root->selected_index(), 4);
  EXPECT_THROW(m->select(*root, 5), IndexError);

  EXPECT_TRUE(key(KEY_ENTER));  // fires Z
  EXPECT_EQ(MenuManager::current(), nullptr);
  EXPECT_EQ(h.pending(), 1u);
}

TEST_F(MenusTest, SelectionOutsideThePaneAndItemChangesDuringATraversal) {
  auto p = make<Pane>(action("A"), action("B"));
  p->set_size(LayoutContext{}, GRect::of_size(pt(50), pt(40)));
  auto target = make<VBox>();
  p->popup(*target, pt(0), pt(0));
  auto* m = MenuManager::current();
  m->select(*p, 1);
  m->note_pointer_motion(*p, pt(10), pt(10));
  EXPECT_EQ(p->selected_index(), 1);
  p->shows_selection = true;
  m->note_pointer_motion(*p, pt(60), pt(10));
  EXPECT_EQ(p->selected_index(), 1);
  p->shows_selection = false;
  m->note_pointer_motion(*p, pt(60), pt(10));
  EXPECT_EQ(p->selected_index(), -1);

  // The selection follows its item through insertions and removals.
  m->select(*p, 1);
  p->add(action("first"), Args().kw("index", 0));
  EXPECT_EQ(p->selected_item()->get_text(), String("B"));
  p->remove(p->item(0));
  p->remove(p->item(1));
  EXPECT_EQ(p->selected_index(), -1);

  // Removing a submenu whose cascade is open closes the cascade.
  auto leaf = pane("leaf");
  auto sub = submenu("Sub", leaf);
  p->add(sub);
  m->activate(*sub);
  ASSERT_TRUE(leaf->opened());
  p->remove(*sub);
  EXPECT_FALSE(leaf->opened());
  EXPECT_TRUE(p->opened());
  EXPECT_EQ(&MenuManager::event_target_for(*p), p.get());
}

TEST_F(MenusTest, ClearingABarEndsItsTraversal) {
  auto leaf = pane("leaf");
  auto bar = make<Bar>(submenu("File", leaf));
  auto manager = make<MenuManager>(bar.get());
  manager->begin_menu_traversal();
  manager->activate(static_cast<MenuItem&>(bar->item(0)));
  EXPECT_TRUE(leaf->opened());
  EXPECT_EQ(manager->open_panes().size(), 1u);
  auto esc = make<KeyPress>();
  esc->value = KEY_ESC;
  EXPECT_TRUE(manager->handle_key_press(*esc));
  EXPECT_FALSE(leaf->opened());
  EXPECT_TRUE(manager->in_traversal());  // a bar's traversal outlives its cascades
  bar->clear();
  EXPECT_FALSE(manager->in_traversal());
}

TEST_F(MenusTest, SelectingByTestPath) {
  auto leaf = pane("leaf");
  auto deep = action("Deep");
  leaf->add(deep);
  auto root = make<Pane>(action("Open"), menu_separator(), submenu("More", leaf), make<MenuItem>("Plain"), make<MenuAction>());
  root->test_run("Select", {Any("#0")});
  root->test_run("Select", {Any("Open")});
  root->test_run("Select", {Any("More;Deep")});
  root->test_run("Select", {Any("")});
  EXPECT_EQ(test::pending_classes(), (std::vector<std::string>{"Action", "Action", "Action"}));
  EXPECT_EQ(test::pending_classes(deep.get()).size(), 1u);

  struct Case { const char* path; const char* message; };
  for (auto c : std::initializer_list<Case>{
           {"#1", "Failed to execute '#1' for 'Pane'."},          // a separator
           {"#9", "Failed to execute '#9' for 'Pane'."},          // out of range
           {"#x", "Failed to execute '#x' for 'Pane'."},          // not a number
           {"More", "Failed to execute 'More' for 'Pane'."},      // a submenu as the last part
           {"Plain", "Failed to execute 'Plain' for 'Pane'."},    // neither action nor submenu
           {"More;Nope", "Failed to execute 'Nope' for 'Pane'."}, // the cascade pane reports its own part
       }) {
    try {
      root->test_run("Select", {Any(c.path)});
      FAIL() << c.path;
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), String(c.message)) << c.path;
    }
  }
  EXPECT_THROW(root->test_run("Select", {}), AssertionFailure);
}

bool top_opened(const MenuManager& m) { return !m.open_panes().empty() && m.open_panes()[0]->opened(); }

// A tree several levels deep: every level a pane of actions and a submenu to the next level.
TEST_F(MenusTest, DeepPaneTreeIsBuiltWalkedAndTornDown) {
  constexpr int depth = 8, width = 5;
  Ref<Pane> top;
  Ref<Pane> below;
  std::string path;
  for (int level = depth - 1; level >= 0; --level) {
    auto p = pane(("level" + std::to_string(level)).c_str());
    for (int i = 0; i < width; ++i) p->add(action(("a" + std::to_string(i)).c_str()));
    if (below) p->add(submenu("next", below), Args().kw("index", 2));
    below = p;
  }
  top = below;
  below = nullptr;
  auto bar = make<Bar>(submenu("Top", top));
  auto manager = make<MenuManager>(bar.get());
  bar->set_option(opt::menu_manager, manager);

  // Walk down by options and by traversal.
  Pane* p = top.get();
  int levels = 1;
  manager->begin_menu_traversal();
  manager->activate(static_cast<MenuItem&>(bar->item(0)));
  while (auto* sub = dynamic_cast<SubMenu*>(&p->item(2))) {
    EXPECT_EQ(menu_manager_of(*sub), manager.get());
    manager->activate(*sub);
    p = static_cast<Pane*>(sub->cascade_pane());
    ++levels;
  }
  EXPECT_EQ(levels, depth);
  EXPECT_EQ(manager->open_panes().size(), static_cast<std::size_t>(depth));
  EXPECT_EQ(manager->innermost_pane(), p);
  EXPECT_EQ(menu_manager_of(p->item(0)), manager.get());

  // A path to the deepest level fires its action and closes every pane.
  path = "Top";
  for (int i = 1; i < depth; ++i) path += ";next";
  path += ";a4";
  select_menu_path(bar->items(), String(path), *bar);
  EXPECT_FALSE(manager->in_traversal());
  EXPECT_EQ(test::pending_classes(&p->item(p->item_count() - 1)), (std::vector<std::string>{"Action"}));
  h.run_until_idle();

  // Dropped while a traversal runs, the tree lives until the traversal ends.
  manager->begin_menu_traversal();
  manager->activate(static_cast<MenuItem&>(bar->item(0)));
  top = nullptr;
  bar = nullptr;
  ASSERT_NE(manager->root_menu(), nullptr);
  EXPECT_TRUE(top_opened(*manager));
  manager->end_menu_traversal();
  EXPECT_EQ(manager->root_menu(), nullptr);
}

}  // namespace
}  // namespace orvo
