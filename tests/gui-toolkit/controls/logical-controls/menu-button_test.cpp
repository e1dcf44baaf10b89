/*
 * Exercises a button that sorts its graphics into two separately indexed lists, one for menu items
 * and separators and one for anything else, and reports each change to its UI object. The fixture
 * gives graphics short names so that a list can be compared as a string, while a recording UI
 * keeps the notes in order until take() empties them. A table drives adding and moving through
 * positions and keywords; further tests cover removal, buttons built from a procedure, reuse of
 * the add parser, and selection by path. Setup notes have to be taken before the step under test.
 */
#include <gtest/gtest.h>

#include <map>

#include "gui-toolkit/controls/logical-controls/menu-button-ui.h"
#include "gui-toolkit/controls/logical-controls/menu-button.h"
#include "gui-toolkit/controls/logical-controls/menu-pane.h"
#include "platform/core/Message.h"
#include "platform/testing/GuiHarness.h"

namespace orvo {
namespace {

using Strings = std::vector<std::string>;
using IfMissing = MenuButton::IfMissing;

// A UI that writes down every note it hears: "menu+2", "other-0", "cleared", "sync".
class RecordingMenuButtonUI : public MenuButtonUI {
public:
  Strings notes;
  // Lets a test run code in the middle of an add, while the button is still handling it.
  std::function<void()> on_other_added;  // run once, at the next other-element note
  void note_menu_item_added(std::size_t i) override { notes.push_back("menu+" + std::to_string(i)); }
  void note_other_item_added(std::size_t i) override {
    notes.push_back("other+" + std::to_string(i));
    // The callback is taken out before it runs, so another note that arrives during the call
    // cannot start it again.
    if (auto f = std::exchange(on_other_added, nullptr)) f();
  }
  void note_menu_item_removed(std::size_t i) override { notes.push_back("menu-" + std::to_string(i)); }
  void note_other_item_removed(std::size_t i) override { notes.push_back("other-" + std::to_string(i)); }
  void note_items_cleared() override { notes.push_back("cleared"); }
  void synchronize_menu_elements() override { notes.push_back("sync"); }
  // Hands over the notes and leaves the list empty, so each check sees only what happened since
  // the last one.
  Strings take() { return std::exchange(notes, {}); }
};

// Gives the tests named graphics and turns a list of them back into text.
struct MenuButtonTest : ::testing::Test {
  test::GuiHarness h;
  // Every graphic of a test by name, and the names back.
  std::map<const Graphic*, std::string> names;
  // Names are keyed by address and do not keep the graphic alive. Names left from a destroyed
  // graphic could be taken for those of a new one at the same address, hence the clearing between
  // table cases.
  template <class T>
  Ref<T> named(const std::string& name, Ref<T> g) {
    names[g.get()] = name;
    return g;
  }
  // A Frame is neither a menu item nor a separator, so it belongs in the other list; action()
  // makes graphics for the menu list.
  Ref<Graphic> plain(const std::string& name) { return named(name, Ref<Graphic>(make<Frame>())); }
  Ref<Graphic> action(const std::string& name) { return named(name, Ref<Graphic>(make<MenuAction>(String(name)))); }
  std::string list(const std::vector<Ref<Graphic>>& gs) {
    std::string out;
    // A graphic without a name shows as "?", for instance the one the button makes from a string.
    // The count comes first because operator[] would add an empty name.
    for (auto& g : gs) out += (out.empty() ? "" : " ") + (names.count(g.get()) ? names[g.get()] : "?");
    return out;
  }
};

Ref<RecordingMenuButtonUI> recording_ui() { return make<RecordingMenuButtonUI>(); }

// ---- construction ---------------------------------------------------------------------------------------

TEST_F(MenuButtonTest, Construction) {
  auto b = make<MenuButton>();
  EXPECT_TRUE(dynamic_cast<PlaceholderMenuButtonUI*>(b->ui_object()));
  // Neither count can be negative, so a sum of zero means that both lists are empty.
  EXPECT_EQ(b->menu_element_count() + b->other_element_count(), 0u);
  EXPECT_FALSE(b->menu_proc());
  EXPECT_TRUE(b->get_bool(opt::avoid_page_break));
  EXPECT_TRUE(b->get_bool(MenuButton::rollover_option));
  EXPECT_TRUE(b->get_bool(MenuButton::show_focus_option));
  EXPECT_EQ(b->style_element(), String("MenuButton"));
  EXPECT_EQ(b->test_type_name(), String("OrvoMenuButton"));

  // Elements given at construction are added in order, each to its own list.
  auto open = action("open");
  auto face = plain("face");
  auto ui = recording_ui();
  auto c = make<MenuButton>(kw("ui-object", ui), open, String("Label"), face, menu_separator());
  EXPECT_EQ(c->menu_element_count(), 2u);
  EXPECT_EQ(c->other_element_count(), 2u);
  EXPECT_EQ(&c->get_menu_element_at_index(0), open.get());
  EXPECT_EQ(c->get_other_element_at_index(0).get_text(), String("Label"));
  EXPECT_EQ(&c->get_other_element_at_index(1), face.get());
  // Each index counts within its own list: the separator is the fourth argument but the second
  // menu element, hence "menu+1".
  EXPECT_EQ(ui->take(), (Strings{"menu+0", "other+0", "other+1", "menu+1"}));
  EXPECT_EQ(ui->menu_button(), c.get());

  // menu-label must convert to a label; what does not is refused before it is stored.
  EXPECT_THROW(c->set_option(MenuButton::menu_label_option, 5), CastException);
  // The refused value must leave no trace: the option still reads as null after the exception.
  EXPECT_TRUE(c->get_option(MenuButton::menu_label_option).is_null());
  // Taken after the refused change, so the check below sees exactly the one refresh caused by the
  // accepted label.
  auto before = c->state_refresh_count();
  c->set_option(MenuButton::menu_label_option, String("File"));
  EXPECT_EQ(c->state_refresh_count(), before + 1);
}

// ---- adding ---------------------------------------------------------------------------------------------

TEST_F(MenuButtonTest, AddingPlacesEachGraphicInItsList) {
  // One call of add on a button that starts with m0 m1 m2 in the menu and P Q R beside it, with
  // the lists, notes and error it must lead to.
  struct Case {
    const char* what;
    // A function instead of ready arguments, because the graphics it refers to are made anew for
    // each case and exist only once the button is built.
    std::function<Args(MenuButtonTest&)> args;  // the object first, then the rest
    std::string menu, other;
    Strings notes;
    std::string error;  // what add raises, or ""
  };
  auto x = [](MenuButtonTest& t) { return t.plain("X"); };
  // Finds a graphic by its name in the current case. The map holds const pointers, so the const is
  // cast away to make a reference; an unknown name gives null.
  auto g = [](MenuButtonTest& t, const std::string& name) -> Ref<Graphic> {
    for (auto& [p, n] : t.names) if (n == name) return Ref<Graphic>(const_cast<Graphic*>(p));
    return nullptr;
  };
  // Positions count in the list that the added graphic belongs to. A neighbour from the other list
  // lends only its number: Q is at 1, so a menu item put before Q goes to menu index 1. A move
  // removes first and then looks up the place: without P, R is at 1, so P goes in after it at 2.
  // That order is also why a move with a bad index loses the graphic, whereas a new graphic with a
  // bad index changes nothing.
  const Case cases[] = {
      {"plain, no position", [&](auto& t) { return Args{x(t)}; }, "m0 m1 m2", "P Q R X", {"other+3"}, ""},
      {"index first", [&](auto& t) { return Args{x(t)}.kw("index", "first"); }, "m0 m1 m2", "X P Q R", {"other+0"}, ""},
      {"index last", [&](auto& t) { return Args{x(t)}.kw("index", "last"); }, "m0 m1 m2", "P Q R X", {"other+3"}, ""},
      {"index the size", [&](auto& t) { return Args{x(t)}.kw("index", 3); }, "m0 m1 m2", "P Q R X", {"other+3"}, ""},
      {"index 1", [&](auto& t) { return Args{x(t)}.kw("index", 1); }, "m0 m1 m2", "P X Q R", {"other+1"}, ""},
      {"index the size + 1", [&](auto& t) { return Args{x(t)}.kw("index", 4); }, "m0 m1 m2", "P Q R", {},
       "Invalid index 4 for adding child graphic to MenuButton"},
      {"index -1", [&](auto& t) { return Args{x(t)}.kw("index", -1); }, "m0 m1 m2", "P Q R", {},
       "Invalid index -1 for adding child graphic to MenuButton"},
      {"index of another string", [&](auto& t) { return Args{x(t)}.kw("index", "middle"); }, "m0 m1 m2", "P Q R",
       {}, "Invalid index middle for adding child graphic to MenuButton"},
      {"index of another type", [&](auto& t) { return Args{x(t)}.kw("index", 1.0); }, "m0 m1 m2", "P Q R", {},
       "Invalid index 1.0 for adding child graphic to MenuButton"},
      {"before", [&](auto& t) { return Args{x(t)}.kw("before", g(t, "Q")); }, "m0 m1 m2", "P X Q R", {"other+1"}, ""},
      {"after", [&](auto& t) { return Args{x(t)}.kw("after", g(t, "R")); }, "m0 m1 m2", "P Q R X", {"other+3"}, ""},
      {"menu item, index 0", [&](auto& t) { return Args{t.action("m")}.kw("index", 0); }, "m m0 m1 m2", "P Q R",
       {"menu+0"}, ""},
      {"separator after a menu item", [&](auto& t) { return Args{t.named("s", menu_separator())}.kw("after", g(t, "m1")); },
       "m0 m1 s m2", "P Q R", {"menu+2"}, ""},
      {"menu item before a plain graphic", [&](auto& t) { return Args{t.action("m")}.kw("before", g(t, "Q")); },
       "m0 m m1 m2", "P Q R", {"menu+1"}, ""},
      {"plain before a menu item: its index in the other list", [&](auto& t) { return Args{x(t)}.kw("before", g(t, "m2")); },
       "m0 m1 m2", "P Q X R", {"other+2"}, ""},
      {"moving P after R", [&](auto& t) { return Args{g(t, "P")}.kw("after", g(t, "R")); }, "m0 m1 m2", "Q R P",
       {"other-0", "other+2"}, ""},
      {"moving m2 first", [&](auto& t) { return Args{g(t, "m2")}.kw("index", "first"); }, "m2 m0 m1", "P Q R",
       {"menu-2", "menu+0"}, ""},
      {"a failing move leaves the graphic removed", [&](auto& t) { return Args{g(t, "P")}.kw("index", 9); }, "m0 m1 m2",
       "Q R", {"other-0"}, "Invalid index 9 for adding child graphic to MenuButton"},
      {"index with before", [&](auto& t) { return Args{x(t)}.kw("index", 0).kw("before", g(t, "Q")); }, "m0 m1 m2",
       "P Q R", {}, "Invalid keyword argument before=Frame"},
      {"before twice", [&](auto& t) { return Args{x(t)}.kw("before", g(t, "Q")).kw("before", g(t, "R")); },
       "m0 m1 m2", "P Q R", {}, "Invalid keyword argument before=Frame"},
      {"before a graphic not held", [&](auto& t) { return Args{x(t)}.kw("before", t.plain("Y")); }, "m0 m1 m2",
       "P Q R", {}, "Invalid keyword argument before=Frame"},
      {"after a value that is no graphic", [&](auto& t) { return Args{x(t)}.kw("after", 2); }, "m0 m1 m2", "P Q R",
       {}, "Invalid keyword argument after=2"},
      {"index without a value", [&](auto& t) { return Args{x(t)}.kw("index", Any()); }, "m0 m1 m2", "P Q R", {},
       "Invalid index null for adding child graphic to MenuButton"},
      {"before without a value", [&](auto& t) { return Args{x(t)}.kw("before", Any()); }, "m0 m1 m2", "P Q R", {},
       "Invalid keyword argument before=null"},
      {"another keyword", [&](auto& t) { return Args{x(t)}.kw("colour", "red"); }, "m0 m1 m2", "P Q R", {},
       "Invalid keyword argument colour=red"},
      {"two objects", [&](auto& t) { return Args{x(t), t.plain("Y")}; }, "m0 m1 m2", "P Q R", {},
       "More than one object provided as argument to add method."},
      {"null", [&](auto&) { return Args{Any()}; }, "m0 m1 m2", "P Q R", {}, ""},
      {"a string", [&](auto&) { return Args{String("text")}; }, "m0 m1 m2", "P Q R ?", {"other+3"}, ""},
  };
  for (const auto& c : cases) {
    // Also forgets the graphics of the previous case, so that g() finds those of this one.
    names.clear();
    auto ui = recording_ui();
    auto b = make<MenuButton>(kw("ui-object", ui), action("m0"), action("m1"), action("m2"), plain("P"), plain("Q"),
                              plain("R"));
    // Discards the six notes from construction; the expected notes cover the add alone.
    ui->take();
    Args args = c.args(*this);
    Any object = args.positional().front();
    // add takes the object apart from the other arguments, so it is removed from the positional
    // ones. In the case with two objects the second stays behind and is refused.
    args.positional().erase(args.positional().begin());
    Ref<Visual> placed;
    // placed is assigned only if add returns, so after an exception it is still null.
    std::string raised = test::raised_message([&] { placed = b->add(object, args); });
    EXPECT_EQ(raised, c.error.empty() ? "(nothing raised)" : c.error) << c.what;
    EXPECT_EQ(list(b->menu_elements()), c.menu) << c.what;
    EXPECT_EQ(list(b->other_elements()), c.other) << c.what;
    EXPECT_EQ(ui->take(), c.notes) << c.what;
    if (c.error.empty() && !object.is_null()) {
      EXPECT_TRUE(placed) << c.what;
      // Looks for the returned graphic, not the argument: a string is turned into a new graphic,
      // and only the result identifies that one.
      EXPECT_GE(b->find(ref_cast<Graphic>(placed).get()), 0) << c.what;
    }
    // Adding null is no error: nothing is placed, no note is sent and the result is null.
    if (object.is_null()) EXPECT_FALSE(placed);
  }
}

TEST_F(MenuButtonTest, RemovingClearingFinding) {
  auto ui = recording_ui();
  auto m0 = action("m0"), m1 = action("m1"), p = plain("P"), q = plain("Q");
  auto b = make<MenuButton>(kw("ui-object", ui), m0, m1, p, q);
  ui->take();
  EXPECT_EQ(b->find(m0.get()), 0);
  EXPECT_EQ(b->find(p.get()), 0);  // the same index as the first menu element
  EXPECT_EQ(b->find(q.get()), 1);
  // Null and a graphic that is not held give the same answer, -1.
  EXPECT_EQ(b->find(nullptr), -1);
  auto stranger = plain("S");
  EXPECT_EQ(b->find(stranger.get()), -1);
  EXPECT_EQ(b->get_test_property(String("menu items count")), Any(2));
  EXPECT_EQ(b->get_test_property(String("other items count")), Any(2));
  // Two elements make 0 and 1 the valid indexes, so 2 is the first one past the end.
  EXPECT_THROW(b->get_menu_element_at_index(2), IndexError);
  EXPECT_THROW(b->get_other_element_at_index(5), IndexError);

  b->remove(*m1);
  b->remove(*p);
  EXPECT_EQ(ui->take(), (Strings{"menu-1", "other-0"}));
  // The message shows the kind of graphic, not its name in the test. Without IfMissing::ignore,
  // removing something not held is an error.
  EXPECT_EQ(test::raised_message<KeyNotFoundException>([&] { b->remove(*stranger); }), "Key 'Frame' not found.");
  b->remove(*stranger, IfMissing::ignore);
  // m1 was held once but is gone by now; ignoring it sends no note either.
  b->remove(*m1, IfMissing::ignore);
  EXPECT_EQ(ui->take(), Strings{});
  EXPECT_EQ(list(b->menu_elements()) + "|" + list(b->other_elements()), "m0|Q");

  b->clear();
  EXPECT_EQ(ui->take(), Strings{"cleared"});
  // Clearing an empty button must stay silent, since nothing changed.
  b->clear();
  EXPECT_EQ(ui->take(), Strings{});
  b->add(plain("T"));
  ui->take();
  b->clear();  // only other elements: one note
  EXPECT_EQ(ui->take(), Strings{"cleared"});

  b->synchronize_menu_elements();
  EXPECT_EQ(ui->take(), Strings{"sync"});
  // Notes reach only a MenuButtonUI.
  b->set_ui_object(make<PlaceholderControlUI>());
  // The recording UI has been replaced and must hear nothing more; the new UI object is of another
  // kind, so the button skips its notes and still changes its lists.
  b->add(plain("U"));
  b->clear();
  EXPECT_EQ(ui->take(), Strings{});
}

TEST_F(MenuButtonTest, FromProcKeepsTheProcedureForTheUI) {
  int calls = 0;
  auto item = action("item");
  // Counts its calls, so the test can tell whether the button ever ran it by itself.
  MenuProc proc = [&] { ++calls; return std::vector<Ref<Graphic>>{item}; };
  auto b = MenuButton::from_proc(proc, String("Face"));
  ASSERT_TRUE(b->menu_proc());
  EXPECT_EQ(b->other_element_count(), 1u);
  // Building from a procedure takes one visual refresh fewer than building the same button
  // directly.
  EXPECT_EQ(b->visual_refresh_count() + 1, make<MenuButton>(String("Face"))->visual_refresh_count());
  const std::string illegal_add =
      "It is illegal to add a MenuItem or a MenuSeparator if a MenuButton.from-proc was used to construct the "
      "MenuButton.";
  const std::string illegal_remove =
      "It is illegal to remove a MenuItem or a MenuSeparator if a MenuButton.from-proc was used to construct the "
      "MenuButton.";
  EXPECT_EQ(test::raised_message<IllegalArgumentException>([&] { b->add(item); }), illegal_add);
  EXPECT_EQ(test::raised_message<IllegalArgumentException>([&] { b->add(menu_separator()); }), illegal_add);
  // The refusal comes before the search: the item was never in this button, and even
  // IfMissing::ignore does not silence the error.
  EXPECT_EQ(test::raised_message<IllegalArgumentException>([&] { b->remove(*item, IfMissing::ignore); }),
            illegal_remove);
  // Elements given at construction obey the same rule as a later add.
  EXPECT_EQ(test::raised_message<IllegalArgumentException>([&] { MenuButton::from_proc(proc, item); }), illegal_add);
  // Only menu elements are barred; the face of the button can still grow, which makes two other
  // elements with "Face".
  b->add(plain("P"));
  EXPECT_EQ(test::raised_message([&] { b->test_run(String("Select"), {Any("#0")}); }),
            "Failed to execute '#0' for 'MenuButton'.");  // the menu list is empty
  EXPECT_EQ(b->menu_element_count(), 0u);
  EXPECT_EQ(b->other_element_count(), 2u);
  b->clear();
  EXPECT_EQ(calls, 0);  // the button never asks
  b->menu_proc()();
  EXPECT_EQ(calls, 1);
  // An empty function is rejected at once, not when a UI first calls it.
  EXPECT_THROW(MenuButton::from_proc(MenuProc()), CastException);
}

// ---- the parser ----------------------------------------------------------------------------------------

TEST_F(MenuButtonTest, ParsersAreReusedAndNestedAddsGetTheirOwn) {
  auto b = make<MenuButton>();
  auto first = MenuButtonAddParser::create(*b);
  EXPECT_EQ(first->box(), b.get());
  // Kept only to compare identity: the same address coming back shows that the released parser was
  // reused.
  auto* kept = first.get();
  MenuButtonAddParser::release_parser(std::move(first));
  auto again = MenuButtonAddParser::create(*b);
  EXPECT_EQ(again.get(), kept);
  auto other = MenuButtonAddParser::create(*b);  // the slot is empty while one is in use
  EXPECT_NE(other.get(), kept);
  MenuButtonAddParser::release_parser(std::move(again));
  MenuButtonAddParser::release_parser(std::move(other));
  // Releasing null is reported as an internal error instead of being passed over.
  EXPECT_EQ(test::raised_message([] { MenuButtonAddParser::release_parser(nullptr); }),
            "Internal Error: MenuButtonAddParser.release");

  // An add made from a note, while the outer add holds its parser, has one of its own.
  auto ui = recording_ui();
  auto outer = make<MenuButton>(kw("ui-object", ui), plain("P"));
  auto inner = make<MenuButton>();
  // Set after construction on purpose: the callback runs once, and the note for P would have used
  // it up.
  ui->on_other_added = [&] { inner->add(plain("I"), Args{}.kw("index", "first")); };
  // The note for X starts the add to inner before this call returns. A shared parser would have
  // its button, graphic and place overwritten by the inner add.
  outer->add(plain("X"), Args{}.kw("index", 0));
  EXPECT_EQ(list(outer->other_elements()), "X P");
  EXPECT_EQ(list(inner->other_elements()), "I");

  auto parser = MenuButtonAddParser::create(*b);
  // Passes a copy of the reference, so the parser can still be inspected. Release must clear its
  // button, graphic and position, or a parser waiting for reuse would hold on to them.
  MenuButtonAddParser::release_parser(parser);
  EXPECT_EQ(parser->box(), nullptr);
  EXPECT_TRUE(parser->graphic().is_null());
  EXPECT_TRUE(parser->where().is_null());
}

// ---- the "Select" test action ---------------------------------------------------------------------------

TEST_F(MenuButtonTest, SelectByPath) {
  auto open = make<MenuAction>(String("Open"));
  auto deep = make<MenuAction>(String("Deep"));
  // Its label looks like an index but it sits at 4, which lets the table tell the two readings
  // apart.
  auto numbered = make<MenuAction>(String("#7"));
  auto more = make<SubMenu>(String("More"), kw("cascade-pane", make<MenuPane>(deep)));
  // The menu indexes are 0 Open, 1 the separator, 2 More, 3 Plain, 4 "#7" and 5 an item without a
  // label. "Face" goes to the other list.
  auto b = make<MenuButton>(open, menu_separator(), more, make<MenuItem>(String("Plain")), numbered,
                            make<MenuItem>(), String("Face"));
  // A null fired means that no action may be posted, whether or not an error is expected.
  struct Case { const char* path; MenuAction* fired; std::string error; };
  // Each part between semicolons picks one entry, and "#n" is tried as an index before it is tried
  // as a label. "#2;#0" opens More at 2 and takes Deep at 0 of its pane. An error names the menu
  // where the search failed, so "More;Nope" blames the MenuPane. An empty path does nothing and
  // raises nothing.
  const Case cases[] = {
      {"Open", open.get(), ""},
      {"#0", open.get(), ""},
      {"#4", numbered.get(), ""},
      {"#7", numbered.get(), ""},  // out of range: the label
      {"More;Deep", deep.get(), ""},
      {"#2;#0", deep.get(), ""},
      {"", nullptr, ""},
      {"#1", nullptr, "Failed to execute '#1' for 'MenuButton'."},  // a separator, and no such label
      {"#9", nullptr, "Failed to execute '#9' for 'MenuButton'."},
      {"More", nullptr, "Failed to execute 'More' for 'MenuButton'."},
      {"Plain", nullptr, "Failed to execute 'Plain' for 'MenuButton'."},
      {"Face", nullptr, "Failed to execute 'Face' for 'MenuButton'."},  // other elements are not the menu
      {"More;Nope", nullptr, "Failed to execute 'Nope' for 'MenuPane'."},
  };
  for (const auto& c : cases) {
    // Delivers the action posted by the previous case, which would otherwise still be pending and
    // be counted here.
    h.run_until_idle();
    std::string raised = test::raised_message([&] { b->test_run(String("Select"), {Any(c.path)}); });
    EXPECT_EQ(raised, c.error.empty() ? "(nothing raised)" : c.error) << c.path;
    // Looks at the three actions each time, so firing a wrong one is noticed as well as failing to
    // fire the right one.
    for (auto* a : {open.get(), deep.get(), numbered.get()})
      EXPECT_EQ(test::pending_classes(a), a == c.fired ? Strings{"Action"} : Strings{}) << c.path;
  }
  // The action takes exactly one path: both none and two break the assertion.
  EXPECT_EQ(test::raised_message<AssertionFailure>([&] { b->test_run(String("Select"), {}); }), "args.size == 1");
  EXPECT_EQ(test::raised_message<AssertionFailure>([&] { b->test_run(String("Select"), {Any("a"), Any("b")}); }),
            "args.size == 1");
}

}  // namespace
}  // namespace orvo
