/*
 * Puts record grid cells under test through a fake UI and an in-memory record set: what a cell
 * shows, how typed text reaches the record, when a write is refused and how selection and focus
 * show in the cell. The fixture builds records, UI and grid, then lays the UI out so that there
 * are cells to fetch by row and column. A test acts on such a cell and compares the outcome with
 * the record set. A refused edit comes back as an exception object to inspect, while writing
 * through a cell without a record throws. After a change of record source, the UI must be laid out
 * again before cells are fetched.
 */
#include <gtest/gtest.h>

#include "gui-toolkit/controls/logical-controls/record-grid-cells.h"
#include "gui-toolkit/controls/logical-controls/record-grid.h"
#include "platform/core/Message.h"
#include "platform/data-access/MemoryRecordSet.h"
#include "platform/testing/FakeRecordGridUI.h"
#include "platform/testing/Harness.h"

namespace orvo {
namespace {

// Fields: i (int, not nullable), d (double), s (String), b (bool), n (int, nullable).
Ref<MemoryRecordSet> typed_set() {
  auto set = make<MemoryRecordSet>(make<RecordField>("i", make<StandardIntDomain>(), kw("nullable?", false)),
                                   make<RecordField>("d", make<StandardDoubleDomain>()),
                                   make<RecordField>("s", make<StandardStringDomain>()),
                                   make<RecordField>("b", make<StandardBoolDomain>()),
                                   make<RecordField>("n", make<StandardIntDomain>()));
  // The nullable field n is 7 in row 0 and null in row 1, so the tests can clear a value as well
  // as leave a null alone.
  set->append({1, 2.5, String("x"), true, 7});
  set->append({2, 0.0, String(), false, Any()});
  return set;
}

struct CellTest : ::testing::Test {
  test::Harness h;
  // The order of these members matters: the initializer of grid reads set and ui, and members are
  // initialized in the order of their declaration.
  Ref<MemoryRecordSet> set = typed_set();
  Ref<test::FakeRecordGridUI> ui = make<test::FakeRecordGridUI>(kw("visible-rows", 5));
  Ref<RecordGrid> grid = make<RecordGrid>(kw("record-source", set), kw("ui-object", ui));
  void SetUp() override {
    ui->relayout();
    h.run_until_idle();
  }
  RecordGridColumn& col(int c) { return *grid->columns()[c]; }
  // The lookup result is dereferenced unchecked, so row and column must lie within what the UI has
  // laid out.
  RecordGridCell& cell(int r, int c) { return *ui->get_cell_at_index(r, c); }
  // Reads through the fixture's own set. A test that gives the grid another source must assign set
  // as well, or this would go on reading the old records.
  Any value(int r, const char* f) { return set->get(r).get(f); }
};

TEST_F(CellTest, BindsToRecordAndColumnAndRecycles) {
  ASSERT_EQ(grid->columns().size(), 5u);
  auto& c = cell(1, 2);
  EXPECT_EQ(c.record(), &set->get(1));
  EXPECT_EQ(c.field()->name(), String("s"));
  EXPECT_EQ(c.get_indices(), (std::pair<int, int>{1, 2}));
  // Two records by five columns make 10 cells, although the UI has room for five rows: rows
  // without a record get none.
  EXPECT_EQ(ui->cells_made(), 10u);
  c.set_record_index(2);  // one past the records: no record, no text
  EXPECT_EQ(c.record(), nullptr);
  EXPECT_FALSE(c.get_formatted_data().valid);
  EXPECT_THROW(c.update_data(Any(1)), Error);
  c.set_record_index(1);
  set->append({3, 1.0, String("z"), false, 1});
  h.run_until_idle();
  // The third record adds one row of five cells, 10 + 5 = 15, so the ten existing cells were not
  // made anew.
  EXPECT_EQ(ui->cells_made(), 15u);
  EXPECT_EQ(ui->get_cell_at(set->get(2), col(0))->get_formatted_data().text, String("3"));
  set->get(2).delete_();
  h.run_until_idle();
  // Deleting the record takes its row out of view: two rows of five are shown again.
  EXPECT_EQ(ui->shown_cells().size(), 10u);
  EXPECT_EQ(ui->cells_made(), 15u);  // the spare cells are kept for reuse
}

// Typed text through each field's domain: the value stored afterwards, or the failure answered.
TEST_F(CellTest, UpdateDataTable) {
  struct Case {
    int row, column;
    const char* text;
    const char* failure;  // class of the answered exception, or null for success
    // Checked after a failure too, where it is the value the record started with, such as 1 for
    // "4x" typed into i.
    Any expected;         // the field's value afterwards
  };
  const Case cases[] = {
      {0, 0, " 42 ", nullptr, 42},
      {0, 0, "", "ValidationException", 1},     // not nullable: the domain refuses, record unchanged
      {0, 0, "4x", "ValidationException", 1},
      {0, 1, "3.25", nullptr, 3.25},
      {0, 1, "abc", "ValidationException", 2.5},
      {0, 2, "  hello ", nullptr, String("hello")},  // the default parse trims
      {0, 3, "false", nullptr, false},
      {0, 3, "maybe", "ValidationException", true},
      {0, 4, "  ", nullptr, Any()},  // nullable with a value: the domain rejects empty text, field cleared
      {1, 4, "", nullptr, Any()},    // nullable and already null: left null
      {1, 4, "9", nullptr, 9},
  };
  for (auto& k : cases) {
    // Every case gets new records, so a stored 42 cannot leak into the next case. The grid, the
    // fixture's set and the layout must all move to them before cell() and value() are used.
    auto fresh = typed_set();
    grid->set_record_source(fresh);
    set = fresh;
    ui->relayout();
    auto& c = cell(k.row, k.column);
    auto failure = c.update_data(Any(String(k.text)));
    SCOPED_TRACE(std::string(k.text) + " into " + c.field()->name().to_utf8());
    if (k.failure) {
      // Must be an ASSERT, since the next line dereferences the failure.
      ASSERT_TRUE(failure);
      EXPECT_EQ(failure->class_name(), String(k.failure));
    } else {
      EXPECT_FALSE(failure) << (failure ? failure->what() : "");
    }
    Any v = value(k.row, c.field()->name().to_utf8().c_str());
    // The type is compared along with the value, so an int field holding the double 42.0 would not
    // pass for 42, even if equals treated the two as the same.
    EXPECT_TRUE(v.type() == k.expected.type() && v.equals(k.expected)) << v.to_display_string().to_utf8();
  }
}

TEST_F(CellTest, FormattingNullsSpecsAndStrings) {
  EXPECT_EQ(cell(0, 1).get_formatted_data().text, String("2.5"));
  EXPECT_EQ(cell(1, 4).get_formatted_data().text, String(""));
  EXPECT_TRUE(cell(1, 4).get_formatted_data().valid);
  // The option is set on the column, yet the cell's text changes with it: %s takes the field's
  // text, so 7 becomes "<7>".
  col(4).set_option(RecordGridOptions::format_spec_option, Any(String("<%s>")));
  EXPECT_EQ(cell(0, 4).get_formatted_data().text, String("<7>"));
  // The expected text comes from format_message itself, so this pins down that null is passed to
  // the pattern, not how null is spelled.
  EXPECT_EQ(cell(1, 4).get_formatted_data().text, format_message("<%s>", {Any()}));  // null goes to the string
  std::vector<Any> seen;
  auto proc = make<Procedure>(std::vector<Type>{Type::any_type(), Type::of_class<Record>()}, Type::string_type(),
                              [&](std::vector<Any>& a) {
                                seen.push_back(a[1]);
                                return Any(String(a[0].is_null() ? "none" : "some"));
                              });
  col(4).set_option(RecordGridOptions::format_spec_option, Any(proc));
  EXPECT_EQ(cell(1, 4).get_formatted_data().text, String("none"));
  // One request for text makes one call of the procedure, with the value first and the cell's own
  // record second.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].as<Record>(), &set->get(1));
  // A cell's own option beats the column's.
  cell(0, 4).set_option(RecordGridOptions::format_spec_option, Any());
  // A null set on the cell counts as a value: it hides the column's procedure and the text is the
  // plain "7" again.
  EXPECT_EQ(cell(0, 4).get_formatted_data().text, String("7"));
}

TEST_F(CellTest, RefusedWritesLeaveTheRecord) {
  col(0).set_option(RecordGridOptions::editable_option, false);
  // The text "5" would parse as an int, so the refusal can come from nothing but the column
  // option.
  auto f = cell(0, 0).update_data(Any(String("5")));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->class_name(), String("DataNotModifiable"));
  EXPECT_EQ(f->message(), String("Cannot update data in non-editable column."));
  EXPECT_FALSE(cell(0, 0).can_update());
  EXPECT_TRUE(cell(0, 1).can_update());
  EXPECT_EQ(value(0, "i"), Any(1));

  // Column 1 could be updated a moment ago; locking the whole record set is enough to change that
  // answer.
  set->set_may_be_modified(false);
  EXPECT_FALSE(cell(0, 1).can_update());
  f = cell(0, 1).update_data(Any(9.0));  // a non-string value bypasses parsing
  ASSERT_TRUE(f);
  EXPECT_EQ(f->class_name(), String("DataNotModifiable")  /* the record set's own refusal */);
  EXPECT_EQ(value(0, "d"), Any(2.5));
}

TEST_F(CellTest, FieldThatMayNotBeModified) {
  auto locked = make<MemoryRecordSet>(make<RecordField>("k", make<StandardIntDomain>(), kw("modifiable?", false)));
  locked->append({1});
  grid->set_record_source(locked);
  ui->relayout();
  // The third level of refusal: here column and record set allow changes, and the field alone
  // forbids them.
  EXPECT_FALSE(cell(0, 0).can_update());
  auto f = cell(0, 0).update_data(Any(String("2")));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->class_name(), String("DataNotModifiable"));
  EXPECT_EQ(locked->get(0).get("k"), Any(1));
}

TEST_F(CellTest, StatesFocusAndRefusedOptions) {
  auto& c = cell(1, 2);
  EXPECT_FALSE(c.selected());
  grid->set_option(RecordGrid::column_selection_enabled_option, true);
  grid->select_column(col(2));
  EXPECT_TRUE(c.selected());
  // Selecting a column shows in its cells in both rows, but not in the neighbouring column.
  EXPECT_TRUE(cell(0, 2).selected());
  EXPECT_FALSE(cell(0, 1).selected());
  grid->select_nothing();
  h.run_until_idle();

  // Activating a cell also moves the grid's current index to the cell's row, here 1.
  EXPECT_TRUE(c.become_active());
  EXPECT_TRUE(c.has_grid_focus());
  EXPECT_TRUE(c.current());
  EXPECT_EQ(grid->current_index(), 1);
  col(2).set_option(RecordGridOptions::cells_take_focus_option, false);  // the focused cell loses it
  EXPECT_FALSE(c.has_grid_focus());
  EXPECT_FALSE(c.become_active());
  // Handing the focus to the UI directly does not get round the option: the UI ends up with no
  // focused cell.
  ui->set_grid_focus(&c);
  EXPECT_EQ(ui->grid_focus(), nullptr);

  EXPECT_THROW(c.set_option(RecordGridCell::mnemonic_option, char16_t('x')), Error);
  EXPECT_THROW(c.set_option(RecordGridCell::tab_index_option, Any(1)), Error);
  EXPECT_EQ(c.style_element(), String("RecordGridCell"));
  EXPECT_EQ(c.halign_spec(), Any());
  // An alignment name reaches the cell as a fraction, "right" as 1.0; before this the spec was
  // null.
  col(2).set_option(RecordGridOptions::halign_option, Any(String("right")));
  EXPECT_EQ(c.halign_spec(), Any(1.0));
}

}  // namespace
}  // namespace orvo
