/*
 * Puts a navigation bar over a record grid and checks both directions: the grid's current record
 * and count appear in the bar, and typed numbers and buttons move the grid. The bar shows the
 * current index plus one. The fixture makes index 4 current before it builds the panel, so the
 * field starts at 5. Input and updates need the event queue, so tests run the harness until idle
 * between acting and reading. Later tests cover the focus, the sizes, the release of the grid and
 * the buttons' images.
 */
#include <gtest/gtest.h>

#include "gui-toolkit/controls/logical-controls/record-grid-navigation.h"
#include "gui-toolkit/controls/logical-controls/record-grid.h"
#include "platform/data-access/MemoryRecordSet.h"
#include "platform/testing/FakeRecordGridUI.h"
#include "platform/testing/GuiHarness.h"
#include "platform/text-formats/TextFormats.h"

namespace orvo {
namespace {

Ref<MemoryRecordSet> numbers(int n) {
  auto set = make<MemoryRecordSet>(make<RecordField>("n", make<StandardIntDomain>()));
  for (int i = 0; i < n; ++i) set->append({i});
  return set;
}

// Compared with the results of to_utf8(), so the literal must be encoded as UTF-8.
const std::string nbsp = "\u00A0";

struct NavigationPanelTest : ::testing::Test {
  test::GuiHarness h;  // the bar hands the key focus to the grid: none may outlive the test
  Ref<MemoryRecordSet> set = numbers(20);
  Ref<test::FakeRecordGridUI> ui = make<test::FakeRecordGridUI>(kw("visible-rows", 4));
  Ref<RecordGrid> grid = make<RecordGrid>(kw("record-source", set), kw("ui-object", ui));
  // Declared last and so destroyed first, while the grid and the set it listens to still exist.
  Ref<RecordSetDisplayNavigationPanel> panel;
  void SetUp() override {
    ui->relayout();
    h.run_until_idle();
    grid->set_current_index(4);
    h.run_until_idle();
    panel = make<RecordSetDisplayNavigationPanel>(kw("display", grid));
  }
  std::string field() { return panel->text_control().value().to_utf8(); }
  std::string suffix() { return panel->suffix_text().to_utf8(); }
  // Setting the value does not commit it. The queued ValueFinished stands for the end of typing
  // and is handled once the harness runs.
  void type(const std::string& text) {
    panel->text_control().set_value(String(text));
    panel->text_control().queue_event<ValueFinished>();
    h.run_until_idle();
  }
  // The index counts all children of the box. Buttons stand at 0, 1, 3 and 4, and a child of
  // another type makes the reference cast throw, so a changed layout does not go unnoticed.
  RSDMoveButton& button(std::size_t i) {
    auto* box = dynamic_cast<Box*>(panel->content());
    return dynamic_cast<RSDMoveButton&>(*box->graphical_children()[i]);
  }
};

TEST_F(NavigationPanelTest, ShowsTheCurrentNumberAndTheCountWithNoBreakSpaces) {
  EXPECT_EQ(field(), "5");
  EXPECT_EQ(suffix(), nbsp + "of" + nbsp + "20" + nbsp);
  grid->set_current_index(9);
  h.run_until_idle();
  EXPECT_EQ(field(), "10");
}

TEST_F(NavigationPanelTest, TypedNumbersMoveOrAreRejected) {
  // With 20 records the accepted numbers are 1 to 20; 0 and 21 below are the nearest ones outside.
  type("7");
  EXPECT_EQ(grid->current_index(), 6);
  EXPECT_EQ(field(), "7");
  // Out of range, not a number, or beyond an int: the shown number comes back.
  for (const char* bad : {"0", "21", "word", "-3", "99999999999999999999", "4294967303"}) {
    SCOPED_TRACE(bad);
    type(bad);
    EXPECT_EQ(grid->current_index(), 6);
    EXPECT_EQ(field(), "7");
  }
}

TEST_F(NavigationPanelTest, ButtonsRunTheDisplaysMoveCommands) {
  // The cases depend on their order, since each starts where the one before ended: 0, then 19,
  // back to 18 and on to 19. The expected value is an index, so the field shows one more.
  struct Case { std::size_t child; const char* name; int expected; };
  for (auto c : {Case{0, "move-first", 0}, Case{4, "move-last", 19}, Case{1, "move-previous", 18},
                 Case{3, "move-next", 19}}) {
    SCOPED_TRACE(c.name);
    auto& b = button(c.child);
    // The button must hold the very command object of the display and not one that behaves alike.
    EXPECT_EQ(b.bound_command().get(), grid->get_display_command(c.name));
    auto* label = dynamic_cast<RSDMoveButtonLabel*>(b.label());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->normal_url().to_utf8(),
              "orvo://install/orvo-resources/default/images/rsd-" + std::string(c.name) + "-normal.gif");
    EXPECT_EQ(label->disabled_url().to_utf8(),
              "orvo://install/orvo-resources/default/images/rsd-" + std::string(c.name) + "-disabled.gif");
    EXPECT_EQ(label->get_option(opt::style_class).to_display_string().to_utf8(),
              "rsd-nav-panel-label-" + std::string(c.name));
    // The label option holds what is drawn at present; for an enabled button that must be the
    // normal image.
    auto* img = label->get_option(ReactiveLabel::label_option()).as<ImageGraphic>();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->url(), label->normal_url());
    b.bound_command()->do_command();
    h.run_until_idle();
    EXPECT_EQ(grid->current_index(), c.expected);
    EXPECT_EQ(field(), std::to_string(c.expected + 1));
  }
}

TEST_F(NavigationPanelTest, AFilterMarksTheCountAndAnEmptyDisplayDisablesTheField) {
  // The values 5 to 19 pass, which makes the count 15.
  grid->set_filter(make<RecordFilter>([](const Record& r) { return r.get("n").as_int() >= 5; }));
  h.run_until_idle();
  EXPECT_EQ(suffix(), nbsp + "of" + nbsp + "15" + nbsp + "(filtered)" + nbsp);

  // With no records there is no number to show, so the field is blank as well as disabled.
  auto empty = make<RecordGrid>(kw("record-source", numbers(0)), kw("ui-object", make<test::FakeRecordGridUI>()));
  auto p = make<RecordSetDisplayNavigationPanel>(kw("display", empty));
  EXPECT_FALSE(p->text_control().get_option(opt::enabled).as_bool());
  EXPECT_EQ(p->text_control().value().to_utf8(), "");
  EXPECT_EQ(p->suffix_text().to_utf8(), nbsp + "of" + nbsp + "0" + nbsp);
}

TEST_F(NavigationPanelTest, TheBarIsSizedToFourFifthsOfItsFont) {
  auto check = [&](double points) {
    // At 10pt the bar's font is 8pt and the field is five times that, 40pt, wide. Lengths are
    // compared in metres, hence the small tolerance.
    double expected = pt(points).metres * 0.8;
    EXPECT_NEAR(panel->text_control().get_option(opt::width).as_distance().metres, 5 * expected, 1e-9);
    EXPECT_NEAR(button(0).ui_object()->ui_graphic()->get_option(opt::font_size).as_distance().metres, expected, 1e-9);
  };
  check(10);
  // The sizes must follow a later change of the panel's font, not just the one it was built with.
  panel->set_option(opt::font_size, pt(20));
  h.run_until_idle();
  check(20);
}

// A display that notes when it is asked to take the focus back.
struct FocusDisplay : RecordSetDisplay, ActiveTraversor {
  int activations = 0;
  bool become_active(bool) override { ++activations; return true; }
};

TEST_F(NavigationPanelTest, UsingTheBarGivesTheFocusBackToTheDisplay) {
  // A display that counts its activations stands in for the grid, so the tests can tell how often
  // the focus was handed back.
  auto d = make<FocusDisplay>(kw("record-source", numbers(20)));
  auto p = make<RecordSetDisplayNavigationPanel>(kw("display", d));
  d->set_current_index(0);
  h.run_until_idle();
  p->text_control().set_value(String("7"));
  p->text_control().queue_event<ValueFinished>();
  h.run_until_idle();
  EXPECT_EQ(d->current_index(), 6);
  EXPECT_EQ(d->activations, 1);
  p->text_control().set_value(String("70"));  // rejected: the focus stays in the field
  p->text_control().queue_event<ValueFinished>();
  h.run_until_idle();
  EXPECT_EQ(d->activations, 1);
  EXPECT_EQ(p->text_control().value().to_utf8(), "7");

  auto* box = dynamic_cast<Box*>(p->content());
  auto& next = dynamic_cast<RSDMoveButton&>(*box->graphical_children()[3]);
  auto action = make<Action>();
  // Calls the handler directly, as a press of the button would. The command moves from index 6 to
  // 7, the action is marked as handled, and the display gets the focus a second time.
  next.on_action(*action);
  h.run_until_idle();
  EXPECT_EQ(d->current_index(), 7);
  EXPECT_TRUE(action->consumed());
  EXPECT_EQ(d->activations, 2);
  auto spent = make<Action>();  // an action already handled elsewhere runs no command
  spent->consume();
  next.on_action(*spent);
  h.run_until_idle();
  EXPECT_EQ(d->current_index(), 7);
}

TEST_F(NavigationPanelTest, ANewRecordSourceIsNotHeardButTheCurrentRecordIs) {
  auto other = numbers(3);
  grid->set_record_source(other);
  h.run_until_idle();
  // Moving the current record is what makes the bar read the display again, and with it the count
  // of the new source.
  grid->set_current_index(2);
  h.run_until_idle();
  EXPECT_EQ(field(), "3");
  EXPECT_EQ(suffix(), nbsp + "of" + nbsp + "3" + nbsp);
  // If the bar counted the old source, it would now show 21.
  set->append({99});  // the old source: still heard, and the bar shows the display as it is
  h.run_until_idle();
  EXPECT_EQ(suffix(), nbsp + "of" + nbsp + "3" + nbsp);
}

TEST_F(NavigationPanelTest, ItsSizeIsItsNaturalExtentWithoutStretchOrder) {
  for (const OptionKey* key : {&opt::width, &opt::height}) {
    // The option holds a procedure that takes the natural extent and returns the size to use, so
    // the test can call it with an extent of its own.
    auto proc = panel->get_option(*key).as_procedure();
    ASSERT_TRUE(proc) << key->name().to_utf8();
    Elastic::Parameters p{Distance::m(0.02), Distance::m(0.01), 2, 3, 4, 5};
    auto natural = make<OriginElastic>(make<Elastic>(p), make<Elastic>(p));
    auto got = proc->call({Any(natural)}).as_ref<OriginElastic>();
    ASSERT_TRUE(got);
    Elastic::Parameters want = p;
    // Just the stretch order may differ; the other parameters have to come through as given.
    want.stretch_order = 0;
    EXPECT_EQ(got->first()->parameters(), want);
    EXPECT_EQ(got->last()->parameters(), want);
  }
  EXPECT_GT(panel->layout_request_count(), 0u);
}

TEST_F(NavigationPanelTest, ItsAlignmentAndStretchIgnoreItsOptions) {
  // Values that contradict the expected answers are set first, so a panel that consulted its
  // options would fail here.
  panel->set_option(opt::halign, 0.5);
  panel->set_option(opt::hstretch, true);
  EXPECT_EQ(panel->halign_spec(), Any(std::int32_t{0}));
  EXPECT_EQ(panel->valign_spec(), Any(std::int32_t{0}));
  EXPECT_FALSE(panel->hstretch_spec());
  EXPECT_FALSE(panel->vstretch_spec());
}

TEST_F(NavigationPanelTest, IsATraversorOutsideAnyContainer) {
  auto outer = make<Dialog>();
  outer->add(panel);
  h.run_until_idle();
  auto* t = dynamic_cast<ActiveTraversor*>(panel.get());
  ASSERT_NE(t, nullptr);
  // The dialog holds the panel and would be the obvious container, so null shows that the panel
  // does not report it.
  EXPECT_EQ(t->traversal_container(), nullptr);
}

TEST_F(NavigationPanelTest, APanelInADialogLetsGoOfTheGridAndItsSourceWhenItGoes) {
  type("3");  // the grid now has the key focus, which keeps it too
  auto outer = make<Dialog>();
  outer->add(panel);
  h.run_until_idle();
  // The panel holds the grid and the source once each and listens to each once.
  long grid_refs = grid->ref_count(), set_refs = set->ref_count();
  // The counts are taken after the focus has moved to the grid, so references held for the focus
  // are in both readings and the difference is the panel's alone.
  std::size_t grid_handlers = grid->handler_count(), set_handlers = set->handler_count();
  // The dialog still holds the panel after this line; it goes only when the dialog does.
  panel = nullptr;
  outer = nullptr;
  EXPECT_EQ(grid->ref_count(), grid_refs - 1);
  EXPECT_EQ(set->ref_count(), set_refs - 1);
  EXPECT_EQ(grid->handler_count(), grid_handlers - 1);
  EXPECT_EQ(set->handler_count(), set_handlers - 1);
  set->append({20});  // heard by nobody now
  // A handler left behind would now act on a panel that is gone.
  grid->set_current_index(1);
  h.run_until_idle();
}

TEST(RSDMoveButtonLabelTest, RemovingStylesBringsTheDefaultImagesBack) {
  test::GuiHarness h;
  auto label = make<RSDMoveButtonLabel>(kw("name", "move-next"));
  const OptionKey& normal = label->state_option(ReactiveLabelState::normal);
  const OptionKey& disabled = label->state_option(ReactiveLabelState::disabled);
  // A label that is not an image gives a readable text here, so a failed check prints it and does
  // not dereference null.
  auto url_of = [&](const OptionKey& key) {
    auto img = label->get_option(key).as_ref<ImageGraphic>();
    return img ? img->url().to_utf8() : std::string("(no image)");
  };
  // Both images are replaced by text labels first, so those found after remove_styles() must have
  // been put back by it.
  label->set_option(normal, Any(make<Label>("styled")));
  label->set_option(disabled, Any(make<Label>("styled")));
  label->remove_styles();
  EXPECT_EQ(url_of(normal), label->normal_url().to_utf8());
  EXPECT_EQ(url_of(disabled), label->disabled_url().to_utf8());
}

}  // namespace
}  // namespace orvo
