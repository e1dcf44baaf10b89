/*
 * Runs a record grid's commands against an in-memory record set and a fake UI that shows four of
 * eight rows, then checks the clipboard, the records, the selection and the focused cell. The
 * fixture builds the set and the UI before the grid that takes both. Copy and paste go through the
 * system clipboard, so each test starts by emptying it. Selections and record changes are mostly
 * followed by settle(), which lets pending work run before the outcome is read. The last tests
 * reach the grid through actions named by strings, and one checks the key press wrapper without a
 * grid.
 */
#include <gtest/gtest.h>

#include "gui-toolkit/controls/logical-controls/record-grid-commands.h"
#include "gui-toolkit/controls/logical-controls/record-grid.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/data-access/MemoryRecordSet.h"
#include "platform/testing/FakeRecordGridUI.h"
#include "platform/testing/Harness.h"

namespace orvo {
namespace {

using A = RecordGrid::Additive;

// Fields a, b (String), c (int, nullable); record i holds "a<i>", "b<i>", i.
Ref<MemoryRecordSet> abc_set(int n) {
  auto set = make<MemoryRecordSet>(make<RecordField>("a", make<StandardStringDomain>()),
                                   make<RecordField>("b", make<StandardStringDomain>()),
                                   make<RecordField>("c", make<StandardIntDomain>()));
  // The index is part of each value, so row(3) reads "a3|b3|3" and a value written to the wrong
  // record shows up.
  for (int i = 0; i < n; ++i) set->append({String("a" + std::to_string(i)), String("b" + std::to_string(i)), i});
  return set;
}

std::string clip() {
  auto r = Clipboard::get_system_clipboard().read_text();
  return r.available ? r.text.to_utf8() : "<none>";
}
void set_clip(const std::string& s) { Clipboard::get_system_clipboard().write_text(String(s)); }

// Members are built in the order declared and destroyed in reverse, so the harness outlives the
// grid, the UI and the set.
struct CommandTest : ::testing::Test {
  test::Harness h;
  Ref<MemoryRecordSet> set = abc_set(8);
  Ref<test::FakeRecordGridUI> ui = make<test::FakeRecordGridUI>(kw("visible-rows", 4));
  Ref<RecordGrid> grid = make<RecordGrid>(kw("record-source", set), kw("ui-object", ui));
  void SetUp() override {
    ui->relayout();
    h.run_until_idle();
    // The clipboard outlives the fixture; without this, text from an earlier test could be pasted
    // or read here.
    Clipboard::get_system_clipboard().clear();
  }
  // Looks the command up in the current grid on each call. PasteTable replaces the grid for each
  // case, so a reference kept from one case would belong to the previous grid. The name must be
  // one the grid knows, because the result is dereferenced unchecked.
  Command& cmd(const char* name) { return *grid->get_command(name); }
  // Reads the record set and not the UI, so records outside the four shown rows can be checked
  // too. An empty b gives "a1||1".
  std::string row(int i) {
    auto& r = set->get(i);
    return r.get("a").to_display_string().to_utf8() + "|" + r.get("b").to_display_string().to_utf8() + "|" +
           r.get("c").to_display_string().to_utf8();
  }
  void settle() { h.run_until_idle(); }
};

TEST_F(CommandTest, CopyRecordsColumnsAndRegionReachRowsTheUIDoesNotShow) {
  EXPECT_FALSE(cmd("copy").enabled());
  grid->select_record(6, A::yes);
  grid->select_record(1, A::yes);  // selected out of order; copied in index order
  settle();
  set->get(6).set("c", Any());  // a null copies as an empty field
  settle();
  ASSERT_TRUE(cmd("copy").do_command());
  EXPECT_EQ(clip(), "a1\tb1\t1\na6\tb6\t");  // record 6 is not shown by the UI (4 rows): copied all the same

  grid->set_option(RecordGrid::column_selection_enabled_option, true);
  grid->select_nothing();
  // Column 1 is b. All eight records give a line, without a final line break, although the UI
  // shows four rows.
  grid->select_column(*grid->columns()[1]);
  settle();
  cmd("copy").do_command();
  EXPECT_EQ(clip(), "b0\nb1\nb2\nb3\nb4\nb5\nb6\nb7");

  grid->set_option(RecordGrid::region_selection_enabled_option, true);
  // The arguments are first row, first column, row count and column count: columns b and c of
  // records 2 and 3.
  grid->select_region(make<RecordGridRegion>(2, 1, 2, 2));
  settle();
  cmd("copy").do_command();
  EXPECT_EQ(clip(), "b2\t2\nb3\t3");
  grid->select_region(make<RecordGridRegion>(5, 0, 1, 1), A::yes);  // two regions: disabled
  settle();
  EXPECT_FALSE(cmd("copy").enabled());
}

TEST_F(CommandTest, CopyWritesCellTextUnchangedAndEmptyForNoRows) {
  // Values are neither quoted nor escaped. The tab and the LF inside a leave as they are, although
  // the same characters part fields and rows, so the text alone does not tell the two apart.
  set->get(0).set("a", Any(String("x\ty\nz")));
  set->get(0).set("b", Any(String("cr\r")));
  grid->select_record(0);
  settle();
  cmd("copy").do_command();
  EXPECT_EQ(clip(), "x\ty\nz\tcr\r\t0");
  // A grid made without a record source gives an empty string and does not throw.
  EXPECT_EQ(record_grid_copy_text(*make<RecordGrid>()), String());
}

// Each case: how the grid is prepared, the clipboard text, and the rows afterwards (all others unchanged).
TEST_F(CommandTest, PasteTable) {
  // Returns a preparation step that makes cell (r, c) the place where the paste starts. The cell
  // is revealed before it is looked up, because a row outside the four shown, such as 7, has no
  // cell to activate. The inner lambda captures by value since it outlives this call.
  auto focus = [](int r, int c) {
    return [=](CommandTest& t) { t.ui->reveal_index(r, c), t.ui->get_cell_at_index(r, c)->become_active(); };
  };
  auto raw_a = [](CommandTest& t) {  // column a keeps its text as typed
    // The procedure hands its text argument back as the value, so the CR in the last case reaches
    // the record as typed.
    t.grid->columns()[0]->set_option(RecordGridOptions::parse_spec_option,
                                     Any(make<Procedure>(std::vector<Type>{Type::string_type()}, Type::any_type(),
                                                         [](std::vector<Any>& a) { return a[0]; })));
  };
  struct Case {
    const char* what;
    std::function<void(CommandTest&)> prepare;
    const char* text;
    std::vector<std::pair<int, std::string>> rows;
  };
  // Fields and lines with no place to go are dropped: "p\nq\nr" at record 7 writes p alone, and
  // "p\t5\textra" at column 1 fills b and c. A field that its column rejects leaves that cell as
  // it was while its neighbours are written, so "x\ty" at (2, 1) changes b to x and c stays 2.
  // With records selected, the paste starts at the first of them and stays inside the selection,
  // so with record 5 selected the line q does not reach record 6.
  const Case cases[] = {
      {"two fields and a final LF", focus(2, 1), "x\t9\n", {{2, "a2|x|9"}}},
      {"text an int field rejects", focus(2, 1), "x\ty", {{2, "a2|x|2"}}},
      {"three lines onto the last record", focus(7, 0), "p\nq\nr", {{7, "p|b7|7"}, {6, "a6|b6|6"}}},
      {"more fields than columns", focus(1, 1), "p\t5\textra", {{1, "a1|p|5"}}},
      {"an empty inner line is one empty field", focus(0, 1), "p\n\nq", {{0, "a0|p|0"}, {1, "a1||1"}, {2, "a2|q|2"}}},
      {"only selected cells", [](CommandTest& t) { t.grid->select_record(5); }, "p\nq", {{5, "p|b5|5"}, {6, "a6|b6|6"}}},
      {"records the UI does not show", [](CommandTest& t) { t.grid->select_record_range(5, 6); }, "p\nq",
       {{5, "p|b5|5"}, {6, "q|b6|6"}}},
      {"a column that is not editable",
       [&](CommandTest& t) {
         // The field q is matched with the locked column b and dropped. It is not shifted to the
         // next column, so 7 still lands in c.
         focus(0, 0)(t);
         t.grid->columns()[1]->set_option(RecordGridOptions::editable_option, false);
       },
       "p\tq\t7", {{0, "p|b0|7"}}},
      {"a CR before LF stays in the last field",
       [&](CommandTest& t) { raw_a(t), focus(0, 0)(t); }, "p\r\nq", {{0, "p\r|b0|0"}, {1, "q|b1|1"}}},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.what);
    set = abc_set(8);
    // The UI is assigned inside the argument list, so the fixture's ui and the new grid share one
    // object. The layout and the preparation below act on that UI.
    grid = make<RecordGrid>(kw("record-source", set), kw("ui-object", ui = make<test::FakeRecordGridUI>(kw("visible-rows", 4))));
    ui->relayout();
    k.prepare(*this);
    settle();
    // Taken after the preparation and compared for all eight records, so a paste that strays into
    // a record the case does not list fails as well.
    std::string before[8];
    for (int i = 0; i < 8; ++i) before[i] = row(i);
    Clipboard::get_system_clipboard().write_text(String(std::string_view(k.text)));
    ASSERT_TRUE(cmd("paste").enabled());
    cmd("paste").do_command();
    settle();
    for (int i = 0; i < 8; ++i) {
      std::string want = before[i];
      for (auto& [r, text] : k.rows)
        if (r == i) want = text;
      EXPECT_EQ(row(i), want) << "row " << i;
    }
  }
}

TEST_F(CommandTest, PasteOfNULsAndUndecodableTextWritesOnlyWhatTheFieldsTake) {
  ui->get_cell_at_index(0, 1)->become_active();
  // The length of 7 keeps the embedded NULs, which would otherwise end the text early. The literal
  // is split so that the digit 2 does not become part of the \0 escape. Column b takes n, NUL, l;
  // column c is offered 4, NUL, 2, which is not an int, and keeps 0.
  Clipboard::get_system_clipboard().write_text(String(std::u16string(u"n\0l\t4\0" u"2", 7)));
  cmd("paste").do_command();
  EXPECT_EQ(set->get(0).get("b").as_string().u16(), std::u16string(u"n\0l", 3));
  EXPECT_EQ(set->get(0).get("c"), Any(0));

  // Bytes that are not UTF-8 arrive as replacement characters, and a lone surrogate is kept as it is.
  ui->get_cell_at_index(1, 1)->become_active();
  // The byte ff and the c3 without its second byte give one replacement character each, and the
  // bracket after them survives. The cut-off e2 82 falls into the field for c. The second line is
  // built from UTF-16 because a lone surrogate has no valid UTF-8 form.
  Clipboard::get_system_clipboard().write_text(String(std::string_view("\xff\xc3(\t\xe2\x82")) + String(u"\n\xD800\t5"));
  cmd("paste").do_command();
  EXPECT_EQ(set->get(1).get("b").as_string().u16(), std::u16string(u"\uFFFD\uFFFD("));
  EXPECT_EQ(set->get(1).get("c"), Any(1));  // the int domain refuses the replacement character
  EXPECT_EQ(set->get(2).get("b").as_string().u16(), std::u16string(u"\xD800"));
  EXPECT_EQ(set->get(2).get("c"), Any(5));
  EXPECT_EQ(row(3), "a3|b3|3");
}

TEST_F(CommandTest, PasteClipboardFailuresBatchingAndFailingCells) {
  ui->get_cell_at_index(0, 0)->become_active();
  auto& clipboard = Clipboard::get_system_clipboard();
  clipboard.clear();
  cmd("paste").do_command();  // no text: nothing
  clipboard.write_text(String("p"));
  // Armed after write_text, so that the paste meets the failure and not the write. Since there is
  // text to paste, an unchanged record 0 can only come from the exception.
  clipboard.fail_next([] { throw HostClipboardException(String("host")); });
  EXPECT_NO_THROW(cmd("paste").do_command());
  EXPECT_EQ(row(0), "a0|b0|0");
  clipboard.write_text(String("p"));
  clipboard.fail_next([] { throw Error(String("other")); });
  EXPECT_THROW(cmd("paste").do_command(), Error);  // only the host's failure is swallowed

  // A cell whose update raises is skipped; the next is written. Batching is switched off afterwards.
  grid->columns()[0]->set_option(
      RecordGridOptions::parse_spec_option,
      Any(make<Procedure>(std::vector<Type>{Type::string_type()}, Type::any_type(), [](std::vector<Any>&) -> Any {
        throw Error(String("boom"));
      })));
  int events = 0;
  set->on<RecordSetEvent>([&](RecordSetEvent&) { ++events; });
  // Switched on beforehand so that the check below proves the paste leaves it off, even with a
  // cell that throws on the way. How the changes are grouped into events is left open: one event
  // or more will do.
  set->set_batch_events(true);
  clipboard.write_text(String("p\tq\t5"));
  cmd("paste").do_command();
  settle();
  EXPECT_EQ(row(0), "a0|q|5");
  EXPECT_FALSE(set->batch_events());
  EXPECT_GE(events, 1);
}

TEST_F(CommandTest, DeleteAndSelectAllFollowTheirRules) {
  EXPECT_FALSE(cmd("delete").enabled());
  grid->select_record_range(1, 2);
  settle();
  EXPECT_TRUE(cmd("delete").enabled());
  // No settle() stands between these changes and the checks, so enabled() has to reflect the
  // record set and the options at once.
  set->set_may_be_modified(false);
  EXPECT_FALSE(cmd("delete").enabled());
  set->set_may_be_modified(true);
  grid->set_option(RecordGridOptions::editable_option, false);
  EXPECT_FALSE(cmd("delete").enabled());
  grid->set_option(RecordGridOptions::editable_option, true);
  cmd("delete").do_command();
  settle();
  EXPECT_EQ(set->size(), 6u);
  // Records 1 and 2 are gone, so the former record 3 has moved up to index 1.
  EXPECT_EQ(row(1), "a3|b3|3");

  EXPECT_TRUE(cmd("select-all").enabled());
  cmd("select-all").do_command();
  settle();
  EXPECT_EQ(grid->selection()->record_count(), 6);
  // Select-all needs multiple selection and record selection together; each is switched off while
  // the other is on.
  grid->set_option(RecordGrid::multiple_selection_enabled_option, false);
  EXPECT_FALSE(cmd("select-all").enabled());
  grid->set_option(RecordGrid::multiple_selection_enabled_option, true);
  grid->set_option(RecordGrid::record_selection_enabled_option, false);
  EXPECT_FALSE(cmd("select-all").enabled());
}

TEST_F(CommandTest, MovesAgainstTheUI) {
  auto& next = cmd("grid-move-next");
  auto& prev = cmd("grid-move-prev");
  // Row 7 is outside the four shown, so the command reports success but no cell takes the focus.
  // After the scroll below, the same command lands on (7, 2).
  ASSERT_TRUE(prev.do_command());  // no focus: the bottom-right cell, if the UI shows it
  EXPECT_EQ(ui->grid_focus(), nullptr);
  ui->scroll_to(7);
  ASSERT_TRUE(prev.do_command());
  ASSERT_NE(ui->grid_focus(), nullptr);
  EXPECT_EQ(ui->grid_focus()->get_indices(), (std::pair<int, int>{7, 2}));
  EXPECT_FALSE(next.enabled());
  prev.do_command();
  EXPECT_EQ(ui->grid_focus()->get_indices(), (std::pair<int, int>{7, 1}));
  EXPECT_TRUE(next.do_command());
  EXPECT_EQ(ui->grid_focus()->get_indices(), (std::pair<int, int>{7, 2}));

  // The cast relies on the grid registering this type under "grid-move-to". The target is set on
  // the command itself before it is asked or run; column 3 is one past the last of three columns,
  // so the command is disabled.
  auto& to = static_cast<RecordGridMoveToCommand&>(cmd("grid-move-to"));
  to.record_index = 1;
  to.column_index = 3;
  EXPECT_FALSE(to.enabled());
  to.column_index = 0;
  ui->scroll_to(0);
  ASSERT_TRUE(to.do_command());
  EXPECT_EQ(ui->grid_focus()->get_indices(), (std::pair<int, int>{1, 0}));
  EXPECT_TRUE(next.do_command());  // traversal scrolls the UI as it goes
  EXPECT_EQ(ui->grid_focus()->get_indices(), (std::pair<int, int>{1, 1}));
  to.record_index = 0;
  ASSERT_TRUE(to.do_command());
  EXPECT_FALSE(prev.enabled());  // the first cell
  grid->set_option(RecordGridOptions::cells_take_focus_option, false);
  EXPECT_FALSE(to.enabled());
}

TEST(RecordGridKeyPressTest, CarriesTheOriginalAndConsumesIt) {
  auto original = make<KeyPress>();
  original->value = u'a';
  original->modifiers.ctrl = true;
  auto wrapped = make<RecordGridKeyPress>(original, true);
  EXPECT_EQ(wrapped->value, u'a');
  EXPECT_TRUE(wrapped->ctrl());
  EXPECT_TRUE(wrapped->upwards());
  EXPECT_FALSE(wrapped->consumed());
  // Consumes through the base class, as code that knows only Event would, and expects both the
  // wrapper and the original to be marked.
  Event& as_event = *wrapped;
  as_event.consume();
  EXPECT_TRUE(wrapped->consumed());
  EXPECT_TRUE(original->consumed());
  // The state also passes the other way: a wrapper made around a consumed key press starts out
  // consumed.
  original->set_consumed(true);
  EXPECT_TRUE(make<RecordGridKeyPress>(original, false)->consumed());
}

TEST_F(CommandTest, TestDriverReadsAndWritesCellsAsShown) {
  // Rows and columns are named by "#" and an index from zero, so "#6" and "#1" mean record 6,
  // column b.
  auto get = [&](const char* r, const char* c) { return grid->test_run(String("GetCellData"), {Any(String(r)), Any(String(c))}); };
  auto put = [&](const char* r, const char* c, const char* text) {
    return grid->test_run(String("SetCellData"), {Any(String(r)), Any(String(c)), Any(String(text))});
  };
  grid->columns()[2]->set_option(RecordGridOptions::format_spec_option, String("<%s>"));
  set->get(3).set("a", Any());
  settle();
  EXPECT_EQ(get("#1", "#0"), Any(String("a1")));
  EXPECT_EQ(get("#6", "#1"), Any(String("b6")));  // scrolled into view first
  EXPECT_EQ(get("#5", "#2"), Any(String("<5>")));  // the column's format
  EXPECT_EQ(get("#3", "#0"), Any(String()));       // null
  // The blanks around the number are ignored and an int is stored. The column's format does not
  // apply to input, so no angle brackets are needed.
  EXPECT_EQ(put("#2", "#2", " 42 "), Any());
  EXPECT_EQ(set->get(2).get("c"), Any(42));
  // Unlike a paste, which skips a rejected cell, the driver raises the error; the stored 42 stays.
  EXPECT_THROW(put("#2", "#2", "forty"), ValidationException);
  EXPECT_EQ(set->get(2).get("c"), Any(42));
  grid->columns()[0]->set_option(RecordGridOptions::editable_option, false);
  EXPECT_THROW(put("#2", "#0", "new"), DataNotModifiable);
  EXPECT_EQ(set->get(2).get("a"), Any(String("a2")));
}

TEST_F(CommandTest, TestDriverCellActions) {
  // Record 6 is outside the shown rows, so the action has to bring it into view before its cell
  // can take the focus. The current record moves along with it.
  EXPECT_EQ(grid->test_run(String("ActivateCell"), {Any(String("#6")), Any(String("#2"))}), Any(true));
  EXPECT_EQ(ui->grid_focus()->get_indices(), (std::pair<int, int>{6, 2}));
  EXPECT_EQ(grid->current_index(), 6);
  EXPECT_EQ(grid->test_run(String("ActivateRow"), {Any(String("#2"))}), Any(true));
  EXPECT_EQ(grid->current_index(), 2);
  // Eight records end at index 7, so "#9" throws.
  EXPECT_THROW(grid->test_run(String("ActivateCell"), {Any(String("#9")), Any(String("#0"))}), Error);
}

}  // namespace
}  // namespace orvo
