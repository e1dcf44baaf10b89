/*
 * Exercises controls that show one pane at a time and controls that keep several panes open, by
 * driving them and comparing text. Two channels are watched: the notes a control sends straight to
 * its UI object, caught by recording UIs, and the events it leaves in the shared event queue.
 * Small helpers turn a control's state, events and notes into short strings, and reading events or
 * notes also empties them, so a check covers what happened since the last read. Step tables run
 * the same script over related controls, single tests cover construction, options, labels, keys
 * and refusals, and a random walk compares a control with two plain vectors.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gui-toolkit/controls/logical-controls/accordion.h"
#include "gui-toolkit/controls/logical-controls/buttons.h"
#include "gui-toolkit/controls/logical-controls/multi-accordion.h"
#include "gui-toolkit/controls/logical-controls/tab-container.h"
#include "platform/controls-helpers/OptionErrors.h"
#include "platform/testing/GuiHarness.h"

namespace orvo {
namespace {

using Log = std::vector<std::string>;

// What a recording UI heard: the notes in order, and its redraws.
struct Notes {
  Log log;
  int refreshes = 0;
};

// Layers recording over whichever UI base a control demands. Notes is a second base that doesn't
// depend on the template argument, so notes_of can reach the log without knowing which UI class is
// underneath. The overrides don't call Base, so a recorded note has no other effect.
template <class Base>
class RecordingNotes : public Base, public Notes {
public:
  void note_pane_added(int i) override { log.push_back("added " + std::to_string(i)); }
  void note_pane_to_be_removed(int i) override { log.push_back("removed " + std::to_string(i)); }
  void note_pane_modified(int i) override { log.push_back("modified " + std::to_string(i)); }
  void note_pane_to_be_shown(int i) override { log.push_back("shown " + std::to_string(i)); }
  void react_to_state_change() override { ++refreshes; }
};

// Adds the note that controls with several open panes send when one closes. It is separate because
// the single-pane UIs are recorded without it. The log is reached through this-> because the base
// depends on the template argument and a bare name would not be looked up there.
template <class Base>
class RecordingMultiUI : public RecordingNotes<Base> {
public:
  void note_pane_to_hide(int i) override { this->log.push_back("hide " + std::to_string(i)); }
};

// The scrolling request goes into the same log as the other notes, so a test can check its place
// among them, as in "shown 1", "visible 1".
class RecordingContainerUI : public RecordingNotes<TabContainerUI> {
public:
  void ensure_button_visible(int i) override { log.push_back("visible " + std::to_string(i)); }
};

// Casts sideways from the UI object to its Notes part. The control must have been built with a
// recording UI: for another UI class the reference cast throws std::bad_cast.
Notes& notes_of(const BaseTabControl& c) { return dynamic_cast<Notes&>(*c.ui_object()); }

// The show flag becomes the pane's own show? option, read when the pane is added. It is a
// different route from the PaneShow argument, which asks for showing at the moment of insertion.
Ref<TabPane> pane(const char* name, bool show = false) {
  return make<TabPane>(kw("label", make<Label>(name)), kw("show?", show));
}

// A pane without a label gives "?", so a missing label appears as a failed comparison instead of a
// null dereference.
std::string name_of(const TabPane& p) { return p.label() ? p.label()->get_text().to_utf8() : "?"; }

// The pane events pending in the queue, with the pane they are for, and the queue emptied.
std::string take_events() {
  // Builds text such as "TabPaneHidden(a) CurrentPaneChanged TabPaneShown(d)", in queue order and
  // with single spaces between events.
  std::string out;
  for (const auto& p : EventQueue::current().pending()) {
    if (!out.empty()) out += ' ';
    out += p.event->class_name().to_utf8();
    // An event whose target is not a pane gets no parentheses, which is why CurrentPaneChanged
    // stands bare in the expected strings.
    if (auto* pn = dynamic_cast<TabPane*>(p.target.get())) out += "(" + name_of(*pn) + ")";
  }
  // Emptying the queue makes the next call report just what was queued after this one. A test that
  // skips an event here will meet it in a later comparison.
  EventQueue::current().clear();
  return out;
}

// "c a b | current a" or "c a b | open b c".
std::string state_of(const BaseTabControl& c) {
  // The name of a pane is followed by a space, so a control without panes begins directly with the
  // bar: "| current -1" or "| open".
  std::string out;
  for (const auto& p : c.tab_panes()) out += name_of(*p) + ' ';
  if (auto* s = dynamic_cast<const SingleTabControl*>(&c)) {
    out += "| current ";
    // With no current pane the index is printed instead, so the text also checks that the index
    // has gone back to -1.
    out += s->current_pane() ? name_of(*s->current_pane()) : std::to_string(s->current_pane_index());
  } else {
    out += "| open";
    // Open panes are listed in the order they were opened, not by position: in "c a b | open b c",
    // b was opened before c. The reference cast throws if the control is of neither kind.
    for (auto* p : dynamic_cast<const MultiTabControl&>(c).open_panes()) out += ' ' + name_of(*p);
  }
  return out;
}

// The notes since the last call, without the tab container's scrolling (checked on its own).
std::string take_notes(const BaseTabControl& c) {
  std::string out;
  for (const auto& n : notes_of(c).log) {
    // Three controls share one table of expected notes, but just the tab container's UI records
    // scrolling. Keeping these entries would make the same step read differently per control.
    if (n.starts_with("visible")) continue;
    if (!out.empty()) out += ", ";
    out += n;
  }
  // Clears the skipped scrolling entries as well, so they are gone for a later look at the log.
  notes_of(c).log.clear();
  return out;
}

// The destructor body runs before the harness member is destroyed, so leftover events are dropped
// while the harness still exists and can't leak into the next test's first take_events.
struct TabControlTest : ::testing::Test {
  test::GuiHarness h;
  ~TabControlTest() override { EventQueue::current().clear(); }
};

// ---- pane management, step by step, on each control ------------------------------------------------------

struct Step {
  // One action and the exact text expected after it. An empty events or notes string is a claim
  // too: the action must queue or tell nothing. The action gets the control and the four panes of
  // the run, so it needs no captures.
  std::string what;
  std::function<void(BaseTabControl&, std::vector<Ref<TabPane>>&)> act;
  std::string state, events, notes;
};

// Plays a table on one control, with fresh panes a to d for the run. The vector keeps its own
// references, so a pane taken out by one step can be put back by a later one. Steps build on each
// other: a failed check does not stop the run, and one wrong state can make the following steps
// fail too.
void run_steps(BaseTabControl& c, const std::vector<Step>& steps) {
  std::vector<Ref<TabPane>> p{pane("a"), pane("b"), pane("c"), pane("d")};
  // Construction may already have left events and notes, so both are drained before the first step
  // is measured.
  take_events();
  take_notes(c);
  for (const auto& s : steps) {
    // The table is shared, so the trace names the control class as well as the step; a failure
    // would otherwise not tell which control it belongs to.
    SCOPED_TRACE(c.class_name().to_utf8() + ": " + s.what);
    s.act(c, p);
    EXPECT_EQ(state_of(c), s.state);
    EXPECT_EQ(take_events(), s.events);
    EXPECT_EQ(take_notes(c), s.notes);
  }
}

// The script for controls with one current pane. Its rule is that a control with panes has a
// current one: the first pane added takes the place unasked, and removing the current pane hands
// it to the following pane, or to the preceding one when it was last.
const std::vector<Step>& single_steps() {
  using P = std::vector<Ref<TabPane>>;
  // Indexes in the notes are those at the time of the note. When d leaves "c d a b", its successor
  // a is shown while d is still there, so the notes are "shown 2, removed 1", although a then ends
  // at index 1. Emptying "c a" goes from the back: a yields to c, then c goes with a hidden event
  // and a CurrentPaneChanged but no shown event, as nobody is left to follow.
  static const std::vector<Step> steps{
      {"the first pane becomes current though it did not ask",
       [](BaseTabControl& c, P& p) { EXPECT_TRUE(c.add_pane_at_index(p[0], 0)); }, "a | current a",
       "CurrentPaneChanged TabPaneShown(a)", "added 0, shown 0"},
      {"a hidden pane at the end", [](BaseTabControl& c, P& p) { c.add_pane(p[1]); }, "a b | current a", "",
       "added 1"},
      {"before the current pane: the same pane stays current, quietly",
       [](BaseTabControl& c, P& p) { c.add_pane(p[2], p[0].get()); }, "c a b | current a", "", "added 0"},
      {"a pane that asks to be shown, after c",
       [](BaseTabControl& c, P& p) { c.add_pane(p[3], nullptr, p[2].get(), PaneShow::show); },
       "c d a b | current d", "TabPaneHidden(a) CurrentPaneChanged TabPaneShown(d)", "added 1, shown 1"},
      {"showing the current pane again does nothing", [](BaseTabControl& c, P& p) { c.show_pane(*p[3]); },
       "c d a b | current d", "", ""},
      {"removing the current middle pane shows the one after it",
       [](BaseTabControl& c, P& p) { EXPECT_TRUE(c.remove_pane(*p[3])); }, "c a b | current a",
       "TabPaneHidden(d) CurrentPaneChanged TabPaneShown(a)", "shown 2, removed 1"},
      {"removing a pane after the current one", [](BaseTabControl& c, P&) { c.remove_pane_at_index(2); },
       "c a | current a", "", "removed 2"},
      {"removing the current last pane shows the one before it",
       [](BaseTabControl& c, P&) { c.remove_pane_at_index(1); }, "c | current c",
       "TabPaneHidden(a) CurrentPaneChanged TabPaneShown(c)", "shown 0, removed 1"},
      {"re-adding a removed pane, shown",
       [](BaseTabControl& c, P& p) { c.add_pane_at_index(p[0], 1, PaneShow::show); }, "c a | current a",
       "TabPaneHidden(c) CurrentPaneChanged TabPaneShown(a)", "added 1, shown 1"},
      {"removing all panes, the last first", [](BaseTabControl& c, P&) { c.remove_all_panes(); }, "| current -1",
       "TabPaneHidden(a) CurrentPaneChanged TabPaneShown(c) TabPaneHidden(c) CurrentPaneChanged",
       "shown 0, removed 1, removed 0"},
  };
  return steps;
}

// The script for controls with any number of open panes. Here a pane stays closed unless asked, no
// other pane closes when one opens, and CurrentPaneChanged does not occur.
const std::vector<Step>& multi_steps() {
  using P = std::vector<Ref<TabPane>>;
  // Closing comes before removal, so an open pane at index 2 gives "hide 2, removed 2". In the
  // last step "c b a" with b open is emptied from the back: a is closed and gives just "removed
  // 2", b gives "hide 1, removed 1", c gives "removed 0". Showing an open pane again still reaches
  // the UI as "shown 2", but queues no event.
  static const std::vector<Step> steps{
      {"a pane that does not ask stays closed", [](BaseTabControl& c, P& p) { c.add_pane(p[0]); }, "a | open", "",
       "added 0"},
      {"a pane shown at insertion opens",
       [](BaseTabControl& c, P& p) { c.add_pane(p[1], nullptr, nullptr, PaneShow::show); }, "a b | open b",
       "TabPaneShown(b)", "added 1, shown 1"},
      {"another, first", [](BaseTabControl& c, P& p) { c.add_pane_at_index(p[2], 0, PaneShow::show); },
       "c a b | open b c", "TabPaneShown(c)", "added 0, shown 0"},
      {"showing an open pane again tells the UI and queues nothing",
       [](BaseTabControl& c, P& p) { EXPECT_TRUE(c.show_pane(*p[1])); }, "c a b | open b c", "", "shown 2"},
      {"hiding a closed pane answers true and does nothing",
       [](BaseTabControl& c, P& p) { EXPECT_TRUE(dynamic_cast<MultiTabControl&>(c).hide_pane(*p[0])); },
       "c a b | open b c", "", ""},
      {"removing an open pane closes it first", [](BaseTabControl& c, P& p) { EXPECT_TRUE(c.remove_pane(*p[1])); },
       "c a | open c", "TabPaneHidden(b)", "hide 2, removed 2"},
      {"re-adding it, shown, opens it again with its event",
       [](BaseTabControl& c, P& p) { c.add_pane_at_index(p[1], 1, PaneShow::show); }, "c b a | open c b",
       "TabPaneShown(b)", "added 1, shown 1"},
      {"hiding an open pane", [](BaseTabControl& c, P&) { dynamic_cast<MultiTabControl&>(c).hide_pane_at_index(0); },
       "c b a | open b", "TabPaneHidden(c)", "hide 0"},
      {"removing all panes", [](BaseTabControl& c, P&) { c.remove_all_panes(); }, "| open", "TabPaneHidden(b)",
       "removed 2, hide 1, removed 1, removed 0"},
  };
  return steps;
}

TEST_F(TabControlTest, PaneManagementStepByStep) {
  // The temporary reference lasts until the end of the full statement, so the control stays alive
  // for the whole run.
  run_steps(*make<TabContainer>(kw("ui-object", make<RecordingContainerUI>())), single_steps());
  run_steps(*make<TabAccordion>(kw("ui-object", make<RecordingNotes<TabAccordionUI>>())), single_steps());
  // The two base controls can be used directly as well, with recorders built on the general UI
  // classes, so the script also checks the shared behaviour without a container or accordion on
  // top.
  run_steps(*make<SingleTabControl>(kw("ui-object", make<RecordingNotes<SingleTabControlUI>>())), single_steps());
  run_steps(*make<MultiTabControl>(kw("ui-object", make<RecordingMultiUI<MultiTabControlUI>>())), multi_steps());
  run_steps(*make<MultiTabAccordion>(kw("ui-object", make<RecordingMultiUI<MultiTabAccordionUI>>())),
            multi_steps());
}

TEST_F(TabControlTest, ARemovedPaneIsFreeAgain) {
  auto multi = make<MultiTabControl>();
  // This pane asks to be shown through its own option, so it is open as soon as it is added; the
  // checks after removal then have something to undo.
  auto a = pane("a", true);
  multi->add_pane(a);
  ASSERT_TRUE(a->showing());
  multi->remove_pane(*a);
  // Removal has to cut three ties: the link to the control, the showing flag and the option
  // parent. A leftover option parent would let the old control's options still reach the pane.
  EXPECT_EQ(a->tab_container(), nullptr);
  EXPECT_FALSE(a->showing());
  EXPECT_EQ(a->option_parent(), nullptr);
  EXPECT_TRUE(multi->open_panes().empty());
  EXPECT_FALSE(multi->show_pane(*a));  // no longer the control's
  // A pane belongs to one control at a time.
  auto other = make<TabContainer>(a);
  // The message names the class of the control that owns the pane, not of the one refusing it,
  // hence TabContainer although a MultiTabControl is asked.
  EXPECT_EQ(test::raised_message([&] { multi->add_pane(a); }), "TabPane already belongs to TabContainer");
  EXPECT_EQ(multi->pane_count(), 0);
  // Adding a pane again to the control that already holds it is refused in the same way; it does
  // not count as a move, and the count and current index stay put.
  EXPECT_EQ(test::raised_message([&] { other->add_pane_at_index(a, 0); }), "TabPane already belongs to TabContainer");
  EXPECT_EQ(other->pane_count(), 1);
  EXPECT_EQ(other->current_pane_index(), 0);
}

TEST_F(TabControlTest, APaneOutlivingItsControlForgetsIt) {
  auto a = pane("a");
  {
    auto c = make<TabContainer>(a, kw("enabled?", false));
    // Proves that the control's enabled? reached the pane through the option parent. Without this
    // check, the enabled pane after the block would not show that a link had been cut.
    EXPECT_FALSE(a->enabled());
  }
  EXPECT_EQ(a->tab_container(), nullptr);
  EXPECT_EQ(a->option_parent(), nullptr);
  EXPECT_TRUE(a->enabled());
}

// ---- construction --------------------------------------------------------------------------------------

TEST_F(TabControlTest, ConstructionQueuesOneShownEventAtItsEnd) {
  auto ui = make<RecordingContainerUI>();
  auto a = pane("a"), b = pane("b"), c = pane("c");
  auto tc = make<TabContainer>(kw("ui-object", ui), a, b, c);
  EXPECT_EQ(state_of(*tc), "a b c | current a");
  EXPECT_EQ(take_events(), "TabPaneShown(a)");
  // The UI is told pane by pane, with a shown right after the first added, while the queue gets
  // its event for the final state. Notes and events therefore differ in timing during
  // construction.
  EXPECT_EQ(ui->log, (Log{"added 0", "shown 0", "added 1", "added 2"}));

  // The pane that asked last wins; still one event.
  auto acc = make<TabAccordion>(pane("a"), pane("b", true), pane("c"));
  // Pane a became current when it was added and then lost its place to b, yet no event mentions a:
  // changes in between are not queued while the control is being built.
  EXPECT_EQ(state_of(*acc), "a b c | current b");
  EXPECT_EQ(take_events(), "TabPaneShown(b)");

  auto multi = make<MultiTabControl>(pane("a", true), pane("b"), pane("c", true));
  EXPECT_EQ(state_of(*multi), "a b c | open a c");
  // Both a and c open, but a single event is queued, for c, the pane opened last. Code that
  // listens for shown events can't count the initially open panes this way.
  EXPECT_EQ(take_events(), "TabPaneShown(c)");
  make<MultiTabAccordion>(pane("a"));
  make<TabContainer>();
  // Neither of the two controls above has a pane showing, the first because its pane did not ask
  // and the second because it is empty, so there is nothing to announce.
  EXPECT_EQ(take_events(), "");
}

TEST_F(TabControlTest, DefaultsUIObjectsAndStyleElements) {
  auto tc = make<TabContainer>();
  auto acc = make<TabAccordion>();
  auto macc = make<MultiTabAccordion>();
  auto single = make<SingleTabControl>();
  EXPECT_NE(dynamic_cast<PlaceholderTabContainerUI*>(tc->ui_object()), nullptr);
  EXPECT_NE(dynamic_cast<PlaceholderTabAccordionUI*>(acc->ui_object()), nullptr);
  EXPECT_NE(dynamic_cast<PlaceholderMultiTabAccordionUI*>(macc->ui_object()), nullptr);
  EXPECT_EQ(single->base_tab_control_ui(), nullptr);  // no UI class of its own: the frame's placeholder
  // The link runs both ways: a UI object must lead back to the very control that it serves.
  EXPECT_EQ(tc->tab_container_ui()->tab_container(), tc.get());
  EXPECT_EQ(acc->tab_container_ui()->tab_accordion(), acc.get());
  EXPECT_EQ(macc->multi_tab_accordion_ui()->multi_tab_accordion(), macc.get());
  EXPECT_EQ(tc->style_element(), String("TabContainer"));
  EXPECT_EQ(acc->style_element(), String("TabAccordion"));
  EXPECT_EQ(macc->style_element(), String("MultiTabAccordion"));
  EXPECT_EQ(pane("a")->style_element(), String("TabPane"));
  tc->set_option(opt::style_element, "Notebook");
  EXPECT_EQ(tc->style_element(), String("Notebook"));
  // The container and the single accordion share one test type name, whereas the multi accordion
  // has its own. The loop below then checks what the three have in common.
  EXPECT_EQ(tc->test_type_name(), String("OrvoTab"));
  EXPECT_EQ(acc->test_type_name(), String("OrvoTab"));
  EXPECT_EQ(macc->test_type_name(), String("OrvoMultiTab"));
  for (BaseTabControl* c : std::vector<BaseTabControl*>{tc.get(), acc.get(), macc.get()}) {
    // Two checks are needed: the option must be set on the control itself, and the value set must
    // be null. The null alone would not tell a local setting from an option that was left unset.
    EXPECT_TRUE(c->has_local_option(opt::selection_context));
    EXPECT_TRUE(c->get_option(opt::selection_context).is_null());
    EXPECT_TRUE(c->show_focus());
  }
  auto p = pane("p");
  EXPECT_EQ(p->get_option(opt::halign), Any(0.5));
  EXPECT_EQ(p->get_option(opt::valign), Any(0.0));
  EXPECT_EQ(p->get_option(opt::margin), Any(px(3)));
  // A value given at construction takes precedence over the pane's default, which was 0.5 just
  // above.
  EXPECT_EQ(make<TabPane>(kw("halign", 0.0))->get_option(opt::halign), Any(0.0));

  // A UI object of the wrong class is refused.
  EXPECT_THROW(make<TabContainer>(kw("ui-object", make<PlaceholderTabAccordionUI>())), CastException);
  // The check follows the control's class: a container's UI is refused by the multi control, just
  // as an accordion's UI is refused by the container.
  EXPECT_THROW(make<MultiTabControl>(kw("ui-object", make<PlaceholderTabContainerUI>())), CastException);

  // A look and feel's factory wins over the placeholder.
  test::TestLookAndFeel laf;
  // The registration must be in place before the container is made, since the UI object is created
  // along with it. The count of one then shows that the factory is not asked twice.
  laf.register_ui<TabContainer, RecordingContainerUI>();
  EXPECT_NE(dynamic_cast<RecordingContainerUI*>(make<TabContainer>()->ui_object()), nullptr);
  EXPECT_EQ(laf.made(), 1);
}

TEST_F(TabControlTest, OptionsRefreshOnceAndRefuseBadValues) {
  auto tc = make<TabContainer>(kw("ui-object", make<RecordingContainerUI>()));
  auto& n = notes_of(*tc);
  EXPECT_EQ(tc->tab_placement(), TabPlacement::top);
  EXPECT_EQ(tc->tab_style(), TabStyle::scroll);
  EXPECT_TRUE(tc->get_option(TabContainer::close_button_proc_option).is_null());
  EXPECT_TRUE(tc->get_option(TabContainer::panes_skin_option).is_null());
  // Pairs a change with the number of redraws it may cause; zero means that the option is stored
  // without one.
  struct Case { std::function<void()> change; int refreshes; };
  for (const Case& c : std::vector<Case>{
           {[&] { tc->set_tab_placement(TabPlacement::left); }, 1},
           {[&] { tc->set_option("tab-style", "hide"); }, 1},
           {[&] { tc->set_option("panes-skin", "dark"); }, 0},
       }) {
    // Reset before the change, so that redraws from construction or from the previous case are not
    // counted.
    n.refreshes = 0;
    c.change();
    EXPECT_EQ(n.refreshes, c.refreshes);
  }
  EXPECT_EQ(tc->tab_placement(), TabPlacement::left);
  EXPECT_EQ(tc->tab_style(), TabStyle::hide);
  // The expected text comes from the shared error helper, so this test follows its wording and
  // pins just that the same error is raised for the same option and value.
  EXPECT_EQ(test::raised_message([&] { tc->set_option("tab-placement", "middle"); }),
            test::raised_message([] { invalid_option_value("tab-placement", "middle"); }));
  EXPECT_THROW(tc->set_option("tab-style", "wrap"), Exception);
  EXPECT_THROW(tc->set_option("close-button-proc", 3), Exception);
  // The refused "middle" must leave the earlier left in place: a value is checked before it is
  // stored.
  EXPECT_EQ(tc->tab_placement(), TabPlacement::left);

  auto acc = make<TabAccordion>(kw("ui-object", make<RecordingNotes<TabAccordionUI>>()));
  auto macc = make<MultiTabAccordion>(kw("ui-object", make<RecordingMultiUI<MultiTabAccordionUI>>()));
  EXPECT_TRUE(acc->animate());
  EXPECT_EQ(acc->tab_orientation(), Orientation::vertical);
  EXPECT_EQ(macc->tab_orientation(), Orientation::vertical);
  for (const auto& change : std::vector<std::function<void()>>{
           [&] { acc->set_option("animate?", false); },
           [&] { acc->set_tab_orientation(Orientation::horizontal); },
           [&] { macc->set_option("tab-orientation", "horizontal"); },
       }) {
    // Both counters are zeroed and then summed, so a change to one accordion that also redrew the
    // other would give 2 and fail.
    notes_of(*acc).refreshes = notes_of(*macc).refreshes = 0;
    change();
    EXPECT_EQ(notes_of(*acc).refreshes + notes_of(*macc).refreshes, 1);
  }
  EXPECT_EQ(macc->tab_orientation(), Orientation::horizontal);
  EXPECT_THROW(acc->set_option("tab-orientation", "diagonal"), Exception);
  EXPECT_EQ(acc->tab_orientation(), Orientation::horizontal);

  // show-focus? redraws the appearance.
  std::size_t before = tc->visual_refresh_count();
  // The count is compared with its value just before, because it runs on from earlier activity and
  // is not reset here.
  tc->set_option("show-focus?", false);
  EXPECT_EQ(tc->visual_refresh_count(), before + 1);
}

// ---- adding, labels and the UI's notes of pane changes ----------------------------------------------------

TEST_F(TabControlTest, AddWrapsGraphicsAndLabelsThemAutomatically) {
  auto tc = make<TabContainer>();
  auto g1 = text("one"), g2 = text("two"), g3 = text("three");
  // The caller gets back the graphic it passed in, not the pane made to wrap it; the pane is found
  // through tab_panes.
  EXPECT_EQ(tc->add(g1), g1);
  tc->add(g2);
  tc->add(g3);
  auto labels = [&] {
    std::string out;
    for (const auto& p : tc->tab_panes()) out += name_of(*p) + ' ';
    return out;
  };
  EXPECT_EQ(labels(), "TabPane1 TabPane2 TabPane3 ");
  EXPECT_EQ(tc->tab_panes()[1]->content(), g2.get());
  // The automatic number runs on and is not reused: with TabPane2 gone, the next pane becomes
  // TabPane4 and the index moves on to 5.
  tc->remove_pane_at_index(1);
  tc->add("four");
  EXPECT_EQ(labels(), "TabPane1 TabPane3 TabPane4 ");
  EXPECT_EQ(tc->auto_label_index(), 5);

  // The rest keywords: index, tab-label (a null one labels automatically), show?.
  tc->add("first", Args().kw("index", 0).kw("tab-label", "Intro"));
  // The pane arrives labelled "x", but a null tab-label replaces that with the next automatic one,
  // TabPane5. "Intro" before it used no number, so the index goes from 5 to 6.
  tc->add(pane("x"), Args().kw("tab-label", Any()).kw("show?", true));
  EXPECT_EQ(labels(), "Intro TabPane1 TabPane3 TabPane4 TabPane5 ");
  EXPECT_EQ(name_of(*tc->current_pane()), "TabPane5");
  EXPECT_TRUE(tc->current_pane()->show());

  // Refused arguments change nothing; an index out of range adds nothing and answers null.
  auto loose = text("loose");
  // Gives the graphic a parent, so the check below can tell whether a refused add had already
  // pulled it out of its old place.
  auto holder = make<HBox>(loose);
  // Three kinds of bad extras: a keyword that add does not know, a positional argument, and an
  // index together with a before. They raise an error, unlike an index that is merely out of
  // range.
  for (Args bad : {Args().kw("label", "x"), Args{Any(1)}, Args().kw("index", 0).kw("before", 1)})
    EXPECT_EQ(test::raised_message([&] { tc->add(loose, bad); }), "Invalid argument to BaseTabControl.add.");
  EXPECT_EQ(tc->add(loose, Args().kw("index", 9)), nullptr);
  EXPECT_EQ(tc->add(loose, Args().kw("index", -1)), nullptr);
  EXPECT_EQ(loose->parent(), holder.get());
  EXPECT_EQ(tc->pane_count(), 5);
  // Still 6 after the refusals, so an add that fails does not use up an automatic label number.
  EXPECT_EQ(tc->auto_label_index(), 6);

  // before and after name panes of the control; another pane answers false.
  auto stranger = pane("s");
  EXPECT_FALSE(tc->add_pane(pane("y"), stranger.get()));
  EXPECT_FALSE(tc->add_pane(pane("y"), nullptr, stranger.get()));
  // With five panes the valid insertion indexes are 0 to 5, where 5 appends; 6 would leave a gap
  // and is refused.
  EXPECT_FALSE(tc->add_pane_at_index(pane("y"), 6));
  EXPECT_TRUE(tc->add_pane(pane("z"), nullptr, tc->tab_panes().back().get()));
  EXPECT_EQ(name_of(*tc->tab_panes().back()), "z");
  // Five panes plus the accepted "z"; the three refused ones are not counted.
  EXPECT_EQ(tc->get_test_property("items count"), Any(6));
}

TEST_F(TabControlTest, PaneChangesReachTheUIAsModifications) {
  auto ui = make<RecordingContainerUI>();
  auto tc = make<TabContainer>(kw("ui-object", ui), pane("a"), pane("b"));
  // A plain reference, valid because the container holds the pane for the whole test.
  TabPane& b = *tc->tab_panes()[1];
  ui->log.clear();
  auto button = make<CommandButton>();
  auto tip = make<Tooltip>("help");
  struct Case { const char* what; std::function<void()> change; Log notes; };
  // Setting what is already set stays silent. The first case changes both the label and, through
  // it, the pane's mnemonic, yet the UI hears a single "modified 1".
  for (const Case& c : std::vector<Case>{
           {"label", [&] { b.set_label(make<Label>("B", kw("mnemonic", 'B'))); }, {"modified 1"}},
           {"the same label", [&] { b.set_label(Ref<Label>(b.label())); }, {}},
           {"tooltip", [&] { b.set_tab_button_tooltip(tip); }, {"modified 1"}},
           {"the same tooltip", [&] { b.set_tab_button_tooltip(tip); }, {}},
           {"first control", [&] { b.set_first_active_control(button); }, {"modified 1"}},
           {"show?", [&] { b.set_show(true); }, {"modified 1"}},
           {"the same show?", [&] { b.set_show(true); }, {}},
       }) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(ui->log, c.notes);
    // Cleared after each case, so the expected list holds that case's notes alone.
    ui->log.clear();
  }
  EXPECT_EQ(b.tab_button_tooltip()->get_text(), String("help"));
  // The mnemonic was given to the label as a char but is stored as a 16-bit character, so the
  // comparison needs the u prefix to match in type.
  EXPECT_EQ(b.get_option(opt::mnemonic), Any(u'B'));
  // A label without a mnemonic leaves the pane's; null gives a fresh automatic label and clears it.
  b.set_label(make<Label>("Bee"));
  EXPECT_EQ(b.get_option(opt::mnemonic), Any(u'B'));
  b.set_label(nullptr);
  EXPECT_EQ(name_of(b), "TabPane1");  // a and b came labelled
  EXPECT_EQ(b.get_option(opt::mnemonic), Any(char16_t(0)));
  // One note for "Bee" and one for the null label. Clearing the mnemonic along with the label does
  // not add a third.
  EXPECT_EQ(ui->log, (Log{"modified 1", "modified 1"}));
  // The setter accepts the graphic at compile time and rejects it at run time, when it turns out
  // not to be a control.
  EXPECT_THROW(b.set_first_active_control(text("not a control")), CastException);

  // Outside a control nothing is told and a null label stays null.
  auto free = pane("f");
  free->set_label(nullptr);
  EXPECT_EQ(free->label(), nullptr);
  // With no label there is no text, so the index passed in serves as the name; a pane outside a
  // control has no position of its own to use.
  EXPECT_EQ(free->get_label_text(4), String("#4"));
  // A pane's own mnemonic comes from its label at construction.
  EXPECT_EQ(make<TabPane>(kw("label", make<Label>("Go", kw("mnemonic", 'G'))))->get_option(opt::mnemonic), Any(u'G'));
}

TEST_F(TabControlTest, LabelTextsDescriptionsAndTestProperties) {
  auto multi = make<MultiTabControl>(pane("a", true), make<TabPane>(kw("label", make<Label>())), pane("c", true));
  const auto& p = multi->tab_panes();
  EXPECT_EQ(p[0]->get_label_text(0), String("a"));
  EXPECT_EQ(p[0]->get_label_text(0, LabelText::index), String("#0"));
  EXPECT_EQ(p[1]->get_label_text(1), String("#1"));  // an empty label text
  EXPECT_EQ(multi->get_test_property("value"), Any("a;c"));
  // Opens the middle pane last. The value below is still "a;#1;c", so this property goes by
  // position, unlike open_panes, which goes by order of opening. The pane without label text
  // appears by its index.
  multi->show_pane(*p[1]);
  EXPECT_EQ(multi->get_test_property("value"), Any("a;#1;c"));
  EXPECT_EQ(multi->get_test_property("items count"), Any(3));
  EXPECT_TRUE(multi->get_test_property("no such").is_null());
  struct Case { const char* desc; TabPane* found; };
  // A description is either "#" and an index or a label text. The index must be digits to the end
  // and in range, so "#-1", "#" and "#1x" find nothing. Label texts match by exact case, so "C"
  // misses "c", and an empty description finds the pane whose label text is empty.
  for (const Case& c : std::vector<Case>{{"#0", p[0].get()}, {"#2", p[2].get()}, {"#3", nullptr},
                                         {"#-1", nullptr}, {"#", nullptr}, {"#1x", nullptr},
                                         {"c", p[2].get()}, {"C", nullptr}, {"", p[1].get()}}) {
    SCOPED_TRACE(c.desc);
    EXPECT_EQ(multi->get_tab_pane_from_desc(c.desc), c.found);
  }
  auto empty = make<TabContainer>();
  // With no current pane the value is an empty string and not null, which is the answer for an
  // unknown property.
  EXPECT_EQ(empty->get_test_property("value"), Any(""));
}

// ---- showing, stepping and keys --------------------------------------------------------------------------

TEST_F(TabControlTest, ShowNextAndPrevious) {
  auto tc = make<TabContainer>(pane("a"), pane("b"), pane("c"));
  take_events();
  struct Case { bool next; Wrap wrap; int from; bool result; int to; };
  // Moving past an end depends on the wrap mode. From index 2 of three panes, stop answers false
  // and stays at 2, while cycle goes to 0; backwards from 0, cycle goes to 2.
  for (const Case& c : std::vector<Case>{{true, Wrap::stop, 0, true, 1},  {true, Wrap::stop, 2, false, 2},
                                         {true, Wrap::cycle, 2, true, 0}, {false, Wrap::stop, 0, false, 0},
                                         {false, Wrap::cycle, 0, true, 2}, {false, Wrap::stop, 2, true, 1}}) {
    // Sets the starting pane anew, so the cases don't depend on each other's order.
    tc->set_current_pane_index(c.from);
    EXPECT_EQ(c.next ? tc->show_next(c.wrap) : tc->show_previous(c.wrap), c.result);
    EXPECT_EQ(tc->current_pane_index(), c.to);
  }
  auto empty = make<TabContainer>();
  // Even cycling answers false here: without panes there is no index to wrap to.
  EXPECT_FALSE(empty->show_next(Wrap::cycle));
  EXPECT_FALSE(empty->show_previous(Wrap::cycle));
  EXPECT_FALSE(empty->show_first());
  EXPECT_FALSE(empty->show_last());
  EXPECT_TRUE(tc->show_last());
  EXPECT_EQ(tc->current_pane_index(), 2);
  EXPECT_TRUE(tc->show_first());
  EXPECT_EQ(tc->current_pane_index(), 0);
}

TEST_F(TabControlTest, TheContainerScrollsToTheButtonOfAPaneShown) {
  auto ui = make<RecordingContainerUI>();
  auto tc = make<TabContainer>(kw("ui-object", ui), pane("a"), pane("b"));
  ui->log.clear();
  tc->show_pane_at_index(1);
  tc->show_pane(*tc->tab_panes()[1]);  // already current: still scrolled to
  EXPECT_FALSE(tc->show_pane_at_index(2));
  tc->set_current_pane_index(0);       // the index setter does not scroll
  // Showing b gives "shown 1" and then "visible 1"; showing it again gives just the scroll; index
  // 2 does not exist and adds nothing; the setter gives "shown 0" without a scroll.
  EXPECT_EQ(ui->log, (Log{"shown 1", "visible 1", "visible 1", "shown 0"}));
  auto stranger = pane("s");
  // Asking to scroll to a foreign pane raises an error, while asking to show one answers false.
  EXPECT_EQ(test::raised_message([&] { tc->ensure_button_visible(*stranger); }),
            "Specified TabPane could not be found in BaseTabControl.");
}

// Makes a fresh Ctrl+Tab press and returns a reference to it. The holder owns the event, so the
// caller can still ask whether it was consumed after handling; the next call replaces it.
KeyPress& key(Ref<KeyPress>& holder, bool shift) {
  holder = make<KeyPress>();
  holder->value = KEY_TAB;
  holder->modifiers.ctrl = true;
  holder->modifiers.shift = shift;
  return *holder;
}

TEST_F(TabControlTest, CtrlTabCyclesTheCurrentPane) {
  auto tc = make<TabContainer>(pane("a"), pane("b"), pane("c"));
  // An outer traversal container is needed to see that switching panes by key also makes the tab
  // control the active item of its parent.
  auto outer = make<StandardActiveTraversalContainer>(tc);
  Ref<KeyPress> k;
  tc->set_current_pane_index(2);
  take_events();
  // The key is given to the pane, not to the control: the pane passes Ctrl+Tab on to the control
  // it belongs to. From index 2 it wraps to 0, and Shift reverses the direction.
  tc->tab_panes()[2]->handle_event(key(k, false));
  EXPECT_TRUE(k->consumed());
  EXPECT_EQ(tc->current_pane_index(), 0);
  EXPECT_EQ(outer->current_active(), static_cast<ActiveTraversor*>(tc.get()));
  EXPECT_EQ(take_events(), "TabPaneHidden(c) CurrentPaneChanged TabPaneShown(a)");
  tc->tab_panes()[0]->handle_event(key(k, true));
  EXPECT_EQ(tc->current_pane_index(), 2);

  // The control's enabled? reaches its panes: a disabled control leaves Ctrl+Tab to the pane's container.
  tc->set_option(opt::enabled, false);
  EXPECT_FALSE(tc->tab_panes()[2]->enabled());
  tc->tab_panes()[2]->handle_event(key(k, false));
  EXPECT_FALSE(k->consumed());
  EXPECT_EQ(tc->current_pane_index(), 2);
  // These events come from the Shift press before the control was disabled, the move from a to c.
  // The refused press must not have added to them.
  EXPECT_EQ(take_events(), "TabPaneHidden(a) CurrentPaneChanged TabPaneShown(c)");

  // Neither in a multi tab control nor outside a control.
  auto multi = make<MultiTabControl>(pane("a", true), pane("b"));
  multi->tab_panes()[0]->handle_event(key(k, false));
  EXPECT_FALSE(k->consumed());
  pane("free")->handle_event(key(k, false));
  EXPECT_FALSE(k->consumed());
  EXPECT_EQ(state_of(*multi), "a b | open a");
}

TEST_F(TabControlTest, MnemonicsActivationAndTheFirstControl) {
  auto button = make<CommandButton>();
  // The button is named as the first control to activate and is also the pane's content, so the
  // pane can really make it active.
  auto b = make<TabPane>(kw("label", make<Label>("b")), kw("first-active-control", button), button);
  auto tc = make<TabContainer>(pane("a"), b);
  take_events();
  EXPECT_FALSE(b->become_active());
  EXPECT_FALSE(b->dispatch_mnemonic(u'x'));
  // Called directly, without a key: a pane's mnemonic brings the pane to the front of its control.
  b->handle_mnemonic();
  EXPECT_TRUE(b->showing());
  EXPECT_EQ(take_events(), "TabPaneHidden(a) CurrentPaneChanged TabPaneShown(b)");

  // Reaching a display activates the first control of the pane showing.
  EXPECT_EQ(b->current_active(), nullptr);
  // Pane b was already current, but nothing in it was active while the control had no display.
  // Setting the context is what triggers the activation, so it must come after b is shown.
  tc->set_option(opt::display_context, make<DisplayContext>());
  EXPECT_EQ(b->current_active(), static_cast<ActiveTraversor*>(button.get()));

  // A disabled control's mnemonic does nothing.
  tc->set_option(opt::enabled, false);
  // Uses pane a, which is not current; with b the result would look the same whether or not the
  // mnemonic had worked.
  tc->tab_panes()[0]->handle_mnemonic();
  EXPECT_EQ(tc->current_pane(), b.get());
  EXPECT_EQ(take_events(), "");
}

TEST_F(TabControlTest, TheUIObjectTracksFocus) {
  auto ui = make<RecordingContainerUI>();
  auto tc = make<TabContainer>(kw("ui-object", ui));
  // Redraws from construction are dropped, so the final 2 stands for one on focus in and one on
  // focus out.
  ui->refreshes = 0;
  ui->on_focus_in(*make<FocusIn>());
  EXPECT_TRUE(ui->focus());
  ui->on_focus_out(*make<FocusOut>());
  EXPECT_FALSE(ui->focus());
  EXPECT_EQ(ui->refreshes, 2);
}

// ---- refused input ---------------------------------------------------------------------------------------

TEST_F(TabControlTest, BadIndexesAndStrangePanesChangeNothing) {
  auto stranger = pane("s");
  auto tc = make<TabContainer>(pane("a"), pane("b"));
  auto multi = make<MultiTabControl>(pane("a", true), pane("b"));
  take_events();
  const std::string not_found = "Specified TabPane could not be found in BaseTabControl.";
  struct Case { const char* what; std::function<bool()> op; };
  // These operations treat a bad index or a foreign pane as an ordinary no and answer false, with
  // no error raised.
  for (const Case& c : std::vector<Case>{
           {"show -1", [&] { return tc->show_pane_at_index(-1); }},
           {"show 2", [&] { return tc->show_pane_at_index(2); }},
           {"show a stranger", [&] { return tc->show_pane(*stranger); }},
           {"remove 2", [&] { return tc->remove_pane_at_index(2); }},
           {"remove a stranger", [&] { return tc->remove_pane(*stranger); }},
           {"multi show 2", [&] { return multi->show_pane_at_index(2); }},
           {"multi show a stranger", [&] { return multi->show_pane(*stranger); }},
           {"multi hide -1", [&] { return multi->hide_pane_at_index(-1); }},
           {"multi hide a stranger", [&] { return multi->hide_pane(*stranger); }},
           {"multi remove -1", [&] { return multi->remove_pane_at_index(-1); }},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.op());
  }
  struct Raise { std::function<void()> op; std::string message; };
  // The setters, in contrast, raise an error. While there are panes, -1 has a message of its own
  // because it means no current pane; -2, 2 and 5 are simply not found. The internal setter checks
  // its index too.
  for (const Raise& r : std::vector<Raise>{
           {[&] { tc->set_current_pane_index(-1); },
            "Cannot set SingleTabControl.current-pane-index to -1 when panes are present."},
           {[&] { tc->set_current_pane_index(2); }, not_found},
           {[&] { tc->set_current_pane_index(-2); }, not_found},
           {[&] { tc->internal_set_current_pane_index(5); }, not_found},
           {[&] { tc->set_current_pane(*stranger); }, not_found},
           {[&] { tc->pane_not_found_error(); }, not_found},
       })
    EXPECT_EQ(test::raised_message<Error>(r.op), r.message);
  // Checked once after all the refusals together, so one that had changed something would show up
  // here or in the empty queue below.
  EXPECT_EQ(state_of(*tc), "a b | current a");
  EXPECT_EQ(state_of(*multi), "a b | open a");
  EXPECT_EQ(take_events(), "");
  // -1 is allowed, and quiet, while there are no panes.
  auto empty = make<TabContainer>();
  empty->set_current_pane_index(-1);
  EXPECT_EQ(take_events(), "");
  // A null pane is an error, not a false answer.
  EXPECT_THROW(tc->add_pane(nullptr), Error);
  // A pane cannot hold the control it is added to.
  auto host = pane("host");
  auto inner = make<TabContainer>();
  auto box = make<HBox>(inner);
  // Puts the inner control inside the host pane by way of a box. Adding the host to that control
  // would close a loop of containment, and the box shows that the check looks further than the
  // direct parent.
  host->add(box, true);
  EXPECT_THROW(inner->add_pane(host), Error);
  // The loop must be noticed before anything is changed, so neither side may remember the attempt.
  EXPECT_EQ(inner->pane_count(), 0);
  EXPECT_EQ(host->tab_container(), nullptr);
}

// ---- test actions ----------------------------------------------------------------------------------------

TEST_F(TabControlTest, TestActions) {
  auto tc = make<TabContainer>(pane("a"), pane("b"), pane("c"));
  auto multi = make<MultiTabAccordion>(pane("a"), pane("b"));
  take_events();
  // Test actions name a pane by the same descriptions as get_tab_pane_from_desc: "#2" by index,
  // "b" by label.
  tc->test_run("Select", {Any("#2")});
  EXPECT_EQ(tc->current_pane_index(), 2);
  tc->test_run("Select", {Any("b")});
  EXPECT_EQ(tc->current_pane_index(), 1);
  tc->test_run("Select", {Any("b")});  // showing: nothing
  EXPECT_EQ(take_events(), "TabPaneHidden(a) CurrentPaneChanged TabPaneShown(c) "
                           "TabPaneHidden(c) CurrentPaneChanged TabPaneShown(b)");
  multi->test_run("Show", {Any("#1")});
  multi->test_run("Show", {Any("b")});
  multi->test_run("Hide", {Any("a")});  // closed: nothing
  EXPECT_EQ(state_of(*multi), "a b | open b");
  multi->test_run("Hide", {Any("b")});
  // Two Show calls on the same pane leave one shown event, and hiding the closed a left none.
  EXPECT_EQ(take_events(), "TabPaneShown(b) TabPaneHidden(b)");

  struct Raise { std::function<void()> op; std::string message; };
  // A wrong number of arguments is reported by the failed size condition, a description that
  // matches no pane by the parse message. "#9" counts as the latter, since the accordion has just
  // two panes.
  for (const Raise& r : std::vector<Raise>{
           {[&] { tc->test_run("Select", {Any("zz")}); }, "Failed to parse the arguments for 'Select'."},
           {[&] { tc->test_run("Select", {}); }, "args.size == 1"},
           {[&] { tc->test_run("Close", {Any(1)}); }, "args.size == 0"},
           {[&] { multi->test_run("Hide", {Any("#9")}); }, "Failed to parse the arguments for 'Hide'."},
           {[&] { multi->test_run("Show", {Any("a"), Any("b")}); }, "args.size == 1"},
       })
    EXPECT_EQ(test::raised_message(r.op), r.message);
  EXPECT_THROW(multi->test_run("Close", {}), Exception);  // not a multi tab control action

  // Close calls the container's procedure when it has one.
  EXPECT_TRUE(tc->test_run("Close", {}).is_null());
  std::vector<Any> calls;
  // The procedure is typed: it takes a TabContainer and returns null. It stores its argument in
  // calls, so the test can check that the container passes itself.
  tc->set_option("close-button-proc",
                 make<Procedure>(std::vector<Type>{Type::of_class<TabContainer>()}, Type::null_type(),
                                 [&](std::vector<Any>& a) { calls.push_back(a.at(0)); return Any(); }));
  tc->test_run("Close", {});
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], Any(tc));
  // Close just calls the procedure; it removes no pane by itself, so closing is left to what the
  // procedure does.
  EXPECT_EQ(state_of(*tc), "a b c | current b");
}

// ---- a seeded walk against a plain model -------------------------------------------------------------------

TEST_F(TabControlTest, ASeededWalkOfAMultiTabControlMatchesAPlainModel) {
  auto ui = make<RecordingMultiUI<MultiTabControlUI>>();
  auto multi = make<MultiTabControl>(kw("ui-object", ui));
  // The pool keeps the twelve panes alive through the walk, so the model can hold plain pointers,
  // even to panes that have been removed.
  std::vector<Ref<TabPane>> pool;
  for (int i = 0; i < 12; ++i) pool.push_back(pane(("p" + std::to_string(i)).c_str()));
  // held mirrors the panes by position and open mirrors them by order of opening, so a difference
  // in either order is caught.
  std::vector<TabPane*> held, open;  // the model
  // The fixed seed makes a failing step repeatable. The distribution's results are left to the
  // standard library, so another library may take a different walk.
  std::mt19937 rng(29);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  auto is_open = [&](TabPane* p) { return std::find(open.begin(), open.end(), p) != open.end(); };
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    take_events();
    std::string expected;
    TabPane* p = pool[static_cast<std::size_t>(pick(12))].get();
    // The index runs from -1 to two past the last pane: with four held, from -1 to 5. Of these, 0
    // to 3 name a pane and 4 is still good for adding.
    int index = pick(static_cast<int>(held.size()) + 3) - 1;  // sometimes out of range
    bool in_range = index >= 0 && index < static_cast<int>(held.size());
    switch (pick(5)) {
      case 0: {  // add a free pane somewhere, perhaps shown
        // A held pane can't be added again, so this step does nothing. The break leaves just the
        // switch, and the comparison with the model still runs.
        if (p->tab_container()) break;
        bool show = pick(2) == 0;
        // Adding accepts one index more than the other actions, the one equal to the size, which
        // appends.
        bool ok = index >= 0 && index <= static_cast<int>(held.size());
        EXPECT_EQ(multi->add_pane_at_index(Ref<TabPane>(p), index, show ? PaneShow::show : PaneShow::leave_hidden), ok);
        if (!ok) break;
        held.insert(held.begin() + index, p);
        if (show) { open.push_back(p); expected = "TabPaneShown(" + name_of(*p) + ")"; }
        break;
      }
      case 1: {  // remove
        EXPECT_EQ(multi->remove_pane_at_index(index), in_range);
        if (!in_range) break;
        // The pointer is taken before the erase, because afterwards the index would name the next
        // pane or none.
        TabPane* gone = held[static_cast<std::size_t>(index)];
        held.erase(held.begin() + index);
        if (is_open(gone)) { std::erase(open, gone); expected = "TabPaneHidden(" + name_of(*gone) + ")"; }
        EXPECT_EQ(gone->tab_container(), nullptr);
        break;
      }
      case 2: {  // show
        EXPECT_EQ(multi->show_pane_at_index(index), in_range);
        // Showing an open pane answers true but must not queue an event or move it in the opening
        // order, so the model stays as it is.
        if (in_range && !is_open(held[static_cast<std::size_t>(index)])) {
          open.push_back(held[static_cast<std::size_t>(index)]);
          expected = "TabPaneShown(" + name_of(*open.back()) + ")";
        }
        break;
      }
      case 3: {  // hide
        EXPECT_EQ(multi->hide_pane_at_index(index), in_range);
        if (in_range && is_open(held[static_cast<std::size_t>(index)])) {
          std::erase(open, held[static_cast<std::size_t>(index)]);
          expected = "TabPaneHidden(" + name_of(*held[static_cast<std::size_t>(index)]) + ")";
        }
        break;
      }
      case 4: {  // show or hide by pane, held or not
        // A pane from the pool may be free at this point; show and hide must then answer false,
        // whichever of the two is drawn.
        bool held_here = p->tab_container() == multi.get();
        if (pick(2) == 0) {
          EXPECT_EQ(multi->show_pane(*p), held_here);
          if (held_here && !is_open(p)) { open.push_back(p); expected = "TabPaneShown(" + name_of(*p) + ")"; }
        } else {
          EXPECT_EQ(multi->hide_pane(*p), held_here);
          if (held_here && is_open(p)) { std::erase(open, p); expected = "TabPaneHidden(" + name_of(*p) + ")"; }
        }
        break;
      }
    }
    // Stops at the first difference, since from there on the model and the control would disagree
    // at step after step.
    ASSERT_EQ(take_events(), expected);
    ASSERT_EQ(multi->pane_count(), static_cast<int>(held.size()));
    for (std::size_t i = 0; i < held.size(); ++i) ASSERT_EQ(multi->tab_panes()[i].get(), held[i]);
    ASSERT_EQ(multi->open_panes(), open);
    // Goes over the whole pool, not just the held panes, so a removed pane that kept its link or
    // its showing flag is found too.
    for (const auto& q : pool) {
      bool here = std::find(held.begin(), held.end(), q.get()) != held.end();
      ASSERT_EQ(q->tab_container(), here ? multi.get() : nullptr);
      ASSERT_EQ(q->showing(), is_open(q.get()));
    }
  }
  // The log is not emptied during the walk. More than 1000 notes in 3000 steps show that the walk
  // did real work and was not mostly refused indexes.
  EXPECT_GT(ui->log.size(), 1000u);
}

}  // namespace
}  // namespace orvo
