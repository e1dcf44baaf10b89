/*
 * Checks the grid's column model, its options, its notices to the UI and its sorting, without
 * drawing anything. Trees of columns and groups go in through the grid or through a group, and the
 * tests read back the flattened columns, the parents, the depths and the frozen count. A recording
 * UI turns the grid's notices into strings, so a test can compare them in order; it clears the
 * list first to shut out notices from its own setup. Refused changes are checked twice, for their
 * message and for a tree or option left as it was. Sorting is compared with std::stable_sort over
 * a plain copy of the same rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "gui-toolkit/controls/logical-controls/record-grid.h"
#include "platform/data-access/MemoryRecordSet.h"
#include "platform/testing/Harness.h"

namespace orvo {
namespace {

using Strings = std::vector<std::string>;
using Cols = std::vector<Ref<BaseRecordGridColumn>>;

// The overrides append to notes in call order and do not call the base class. Comparing the whole
// list therefore catches a notice too many, one too few or two in the wrong order.
class RecordingUI : public PlaceholderRecordGridUI {
public:
  Strings notes;
  void note_columns_collection_changed() override { notes.push_back("columns"); }
  void note_column_changed(BaseRecordGridColumn& c, const String& name) override {
    // Joins the object's description and the option's name, as in "column RecordGridColumn a
    // editable?", so columns and groups can be told apart.
    notes.push_back("column " + c.object_describe().to_utf8() + " " + name.to_utf8());
  }
  // Keeps the option's name but not which row options object sent it.
  void note_row_options_changed(RecordGridRowOptions&, const String& name) override {
    notes.push_back("row " + name.to_utf8());
  }
  void note_frozen_count_changed() override { notes.push_back("frozen"); }
  void note_filter_changing() override { notes.push_back("filter"); }
  // Notes the event's class name, so a changed record and a changed set give different strings.
  void note_record_set_event(RecordSetEvent& e) override { notes.push_back(e.class_name().to_utf8()); }
};

Ref<RecordGridColumn> col(const char* name) { return make<RecordGridColumn>(name); }

// Walks the flattened list, so groups leave no trace here; a test that cares about nesting must
// look at depths, parents or base_columns as well.
Strings names(const RecordGrid& g) {
  Strings out;
  for (auto& c : g.columns()) out.push_back(c->field_name().to_utf8());
  return out;
}

Ref<MemoryRecordSet> abc_set() {
  return make<MemoryRecordSet>(make<RecordField>("a", make<StandardIntDomain>()),
                               make<RecordField>("b", make<StandardBoolDomain>()),
                               make<RecordField>("c", make<StandardStringDomain>()));
}

struct RecordGridColumnsTest : ::testing::Test {
  test::Harness h;
  Ref<RecordingUI> ui = make<RecordingUI>();
  // Automatic columns are off so that the tree holds just what a test assigns. ui is declared
  // first because this initializer reads it.
  Ref<RecordGrid> grid = make<RecordGrid>(kw("ui-object", ui), kw("automatic-columns?", false));
};

// Trees of columns and groups: the flattened columns, each column's depth and each group's range.
TEST_F(RecordGridColumnsTest, ColumnTrees) {
  struct Case {
    const char* what;
    // A function rather than a finished tree, so the columns are created when the case runs and
    // not all at once with the table.
    std::function<Cols()> tree;
    Strings columns;
    std::vector<int> depths;
    int max_depth;
    std::vector<std::pair<int, int>> group_ranges;  // pre-order
  };
  // In the nested case G holds a and H, and H holds b and c. Depth counts the groups above a
  // column: 1 for a, 2 for b and c, 0 for d. G spans columns 0 to 2 and H 1 to 2. A group without
  // columns has the range -1 to -1 and adds nothing to the maximum depth.
  const Case cases[] = {
      {"flat", [] { return Cols{col("a"), col("b")}; }, {"a", "b"}, {0, 0}, 0, {}},
      {"one group", [] { return Cols{col("a"), make<RecordGridColumnGroup>("G", col("b"), col("c")), col("d")}; },
       {"a", "b", "c", "d"}, {0, 1, 1, 0}, 1, {{1, 2}}},
      {"nested",
       [] { return Cols{make<RecordGridColumnGroup>("G", col("a"), make<RecordGridColumnGroup>("H", col("b"), col("c"))), col("d")}; },
       {"a", "b", "c", "d"}, {1, 2, 2, 0}, 2, {{0, 2}, {1, 2}}},
      {"empty group", [] { return Cols{make<RecordGridColumnGroup>("E"), col("a")}; }, {"a"}, {0}, 0, {{-1, -1}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The same grid serves all cases, so each assignment also has to clear away the tree of the
    // case before.
    grid->set_base_columns(c.tree());
    EXPECT_EQ(names(*grid), c.columns);
    std::vector<int> depths;
    for (auto& x : grid->columns()) {
      depths.push_back(x->column_depth());
      EXPECT_EQ(x->grid(), grid.get());
    }
    EXPECT_EQ(depths, c.depths);
    EXPECT_EQ(grid->max_column_depth(), c.max_depth);
    std::vector<std::pair<int, int>> ranges;
    // The walk reaches a group before its children, which is the order group_ranges is written in.
    for (auto& top : grid->base_columns())
      top->exec_on_column_tree([&](BaseRecordGridColumn& x) {
        if (auto* g = dynamic_cast<RecordGridColumnGroup*>(&x)) ranges.push_back({g->first_column_index(), g->last_column_index()});
      });
    EXPECT_EQ(ranges, c.group_ranges);
  }
}

TEST_F(RecordGridColumnsTest, ParentageChanges) {
  auto x = col("x");
  auto g1 = make<RecordGridColumnGroup>("G1", x, col("y"));
  auto g2 = make<RecordGridColumnGroup>("G2", col("z"));
  grid->set_base_columns({g1, g2});
  EXPECT_EQ(names(*grid), (Strings{"x", "y", "z"}));

  std::size_t before = grid->column_resync_count();
  x->set_parent_group(g2.get());
  // x leaves G1 and is appended to G2, behind z, so the flattened order goes from x, y, z to y, z,
  // x.
  EXPECT_EQ(names(*grid), (Strings{"y", "z", "x"}));
  EXPECT_EQ(g1->child_columns().size(), 1u);
  EXPECT_EQ(g2->child_columns().back(), Ref<BaseRecordGridColumn>(x));
  EXPECT_EQ(x->column_depth(), 1);
  // Asks for at least one rebuild and leaves the number open, unlike the check further down that
  // demands exactly one.
  EXPECT_GT(grid->column_resync_count(), before);

  // Out of its group: a top-level column at the end.
  x->set_parent_group(nullptr);
  // The flattened order is the same as before the move, so base_columns and the depth of 0 are
  // what prove that x left G2.
  EXPECT_EQ(names(*grid), (Strings{"y", "z", "x"}));
  EXPECT_EQ(grid->base_columns().back(), Ref<BaseRecordGridColumn>(x));
  EXPECT_EQ(x->column_depth(), 0);

  // Children that are dropped leave the grid; the grid rebuilds once.
  auto y = g1->child_columns()[0];
  before = grid->column_resync_count();
  // y holds its own reference, so the column outlives its removal and its cleared grid and parent
  // can be read.
  g1->set_child_columns({});
  EXPECT_EQ(y->grid(), nullptr);
  EXPECT_EQ(y->parent_group(), nullptr);
  EXPECT_EQ(grid->column_resync_count(), before + 1);
  // G1 stays in the tree without children and gives no columns.
  EXPECT_EQ(names(*grid), (Strings{"z", "x"}));

  // x is at the top level and shares no parent with G2. For z, which sits inside G2, the shared
  // parent is the very group passed in.
  EXPECT_EQ(x->get_first_shared_parent(*g2), nullptr);
  auto z = g2->child_columns()[0];
  EXPECT_EQ(z->get_first_shared_parent(*g2), g2.get());
  EXPECT_EQ(z->topmost_parent(), g2.get());
  EXPECT_EQ(test::raised_message([&] { g2->set_parent_group(g2.get()); }), "Cannot parent to self or child.");
}

// The faults of the original design, each mended: nothing changes on a refusal, and the tree stays a tree.
TEST_F(RecordGridColumnsTest, RefusedTreeChangesChangeNothing) {
  auto inner = make<RecordGridColumnGroup>("inner", col("a"));
  auto outer = make<RecordGridColumnGroup>("outer", inner, col("b"));
  grid->set_base_columns({outer});

  // A group made a child of its own child.
  EXPECT_EQ(test::raised_message([&] { inner->set_child_columns({inner->child_columns()[0], outer}); }),
            "Cannot parent to self or child.");
  // The refused array had two entries, a and outer. A size still at 1 shows that a was not taken
  // in before outer was turned down.
  EXPECT_EQ(inner->child_columns().size(), 1u);
  EXPECT_EQ(outer->parent_group(), nullptr);

  // The whole array is checked first: with [Y, W], setting [Y, G] leaves W a child.
  auto y = col("y"), w = col("w");
  auto g = make<RecordGridColumnGroup>("G", y, w);
  EXPECT_EQ(test::raised_message([&] { g->set_child_columns({y, g}); }),
            "Cannot set self as the child of a column group.");
  EXPECT_EQ(g->child_columns(), (Cols{y, w}));
  // The parent pointer is checked besides the list, since dropping W first and restoring the list
  // later could leave the two out of step.
  EXPECT_EQ(w->parent_group(), g.get());
  EXPECT_EQ(test::raised_message([&] { g->set_child_columns({y, y}); }),
            "Invalid BaseRecordGridColumn array -- columns are repeated.");
  EXPECT_EQ(g->child_columns(), (Cols{y, w}));

  // Assigning columns with a repeat keeps the old columns.
  auto a = col("a2");
  EXPECT_EQ(test::raised_message([&] { grid->set_columns({a, col("b2"), a}); }),
            "Invalid BaseRecordGridColumn array -- columns are repeated.");
  // These are the columns of the tree assigned at the start, a from inner and b from outer;
  // nothing of the refused list got in.
  EXPECT_EQ(names(*grid), (Strings{"a", "b"}));
}

TEST_F(RecordGridColumnsTest, ATopLevelColumnMovedIntoAGroupOccursOnce) {
  auto a = col("a");
  auto g = make<RecordGridColumnGroup>("G");
  grid->set_base_columns({a, g});
  // Giving a to the group moves it: the top level goes from [a, G] to [G], and a appears once, as
  // a child.
  g->set_child_columns({a});
  EXPECT_EQ(names(*grid), (Strings{"a"}));
  EXPECT_EQ(grid->base_columns(), (Cols{g}));
  EXPECT_EQ(a->parent_group(), g.get());
}

TEST_F(RecordGridColumnsTest, AColumnBelongsToOneGrid) {
  auto a = col("a");
  grid->set_base_columns({a});
  auto other = make<RecordGrid>(kw("automatic-columns?", false));
  // Both routes into a second grid, set_grid on the column and set_base_columns on the grid, must
  // refuse with this same text.
  const std::string msg = "The column belongs to another RecordGrid; remove it from that grid first.";
  EXPECT_EQ(test::raised_message([&] { a->set_grid(other.get()); }), msg);
  EXPECT_EQ(test::raised_message([&] { other->set_base_columns({a}); }), msg);
  EXPECT_EQ(a->grid(), grid.get());
  EXPECT_TRUE(other->columns().empty());
  // Assigning an empty tree releases a. Its grid becomes null, and that is what lets the other
  // grid accept it.
  grid->set_base_columns({});
  EXPECT_EQ(a->grid(), nullptr);
  other->set_base_columns({a});
  EXPECT_EQ(a->grid(), other.get());
}

TEST_F(RecordGridColumnsTest, AutomaticColumnsFollowTheFields) {
  auto set = abc_set();
  auto user_b = col("b");
  auto g = make<RecordGrid>(kw("record-source", set), user_b);
  // The user's b is kept; a and c are made for the fields nobody shows.
  EXPECT_EQ(names(*g), (Strings{"b", "a", "c"}));
  auto& a = *g->columns()[1];
  EXPECT_TRUE(a.automatic());
  // An automatic column remembers the field object it was made from.
  EXPECT_EQ(a.last_automatic_source(), set->fields().get_if_exists("a"));
  // The field's domain decides the default alignment of an automatic column: 1.0 for the int
  // field, "origin" for the string field.
  EXPECT_TRUE(a.column_option(RecordGridOptions::halign_option).equals(1.0));
  EXPECT_TRUE(g->columns()[2]->column_option(RecordGridOptions::halign_option).equals("origin"));

  // With an alignment set on the grid itself, the int column takes "left" in place of 1.0, while
  // the bool column keeps its 0.5.
  auto g2 = make<RecordGrid>(kw("record-source", set), kw("halign", "left"));
  EXPECT_EQ(names(*g2), (Strings{"a", "b", "c"}));
  EXPECT_TRUE(g2->columns()[0]->column_option(RecordGridOptions::halign_option).equals("left"));  // the grid's
  EXPECT_TRUE(g2->columns()[1]->column_option(RecordGridOptions::halign_option).equals(0.5));     // bool: centred

  // Both grids share this set, so one removal tests both: an automatic column goes with its field,
  // a user's column does not.
  set->remove_field("b");
  EXPECT_EQ(names(*g2), (Strings{"a", "c"}));
  EXPECT_EQ(names(*g), (Strings{"b", "a", "c"}));  // the user's column stays, with a null field
  EXPECT_EQ(g->columns()[0]->field(), nullptr);
  set->add_field(make<RecordField>("d"));
  EXPECT_EQ(names(*g2), (Strings{"a", "c", "d"}));

  // Switching the option off removes a, c and d; switching it on makes them again from the fields
  // the set has by then, behind the user's b.
  g->set_option(RecordGrid::automatic_columns_option, false);
  EXPECT_EQ(names(*g), (Strings{"b"}));
  g->set_option(RecordGrid::automatic_columns_option, true);
  EXPECT_EQ(names(*g), (Strings{"b", "a", "c", "d"}));
  // Without a source there are no fields, so the automatic columns go although the option is still
  // on.
  g->set_record_source(nullptr);
  EXPECT_EQ(names(*g), (Strings{"b"}));
}

TEST_F(RecordGridColumnsTest, FrozenColumnsNeverSplitAGroup) {
  grid->set_base_columns({col("a"), make<RecordGridColumnGroup>("G", col("b"), col("c"), col("d")), col("e")});
  ui->notes.clear();
  // The layout is a, then G with b, c and d, then e. Two frozen columns would end after b, so the
  // count grows to G's end: 1 + 3 = 4.
  grid->set_frozen_column_count(2);  // would end inside G
  EXPECT_EQ(grid->frozen_column_count(), 4);
  EXPECT_EQ(ui->notes, (Strings{"frozen"}));
  // The last argument puts the start of the region at column 1. A count of 1 then covers b alone
  // and grows to b, c and d, which is 3.
  grid->set_frozen_region(0, 0, 0, 1);
  grid->set_frozen_column_count(1);  // G's first column: all three
  EXPECT_EQ(grid->frozen_column_count(), 3);
  EXPECT_TRUE(grid->frozen());
  grid->unset_frozen_region();
  EXPECT_FALSE(grid->frozen());
  // Negative input is raised to zero: -3 rows give none, and a start of -1 acts as 0. The two
  // columns from there again grow to 4.
  grid->set_frozen_region(-3, 2, -1, -1);
  EXPECT_EQ(grid->frozen_row_count(), 0);
  EXPECT_EQ(grid->frozen_column_count(), 4);

  // Rebuilding keeps two frozen columns when the new layout allows it.
  grid->set_base_columns({col("a"), col("b"), col("c")});
  grid->set_frozen_column_count(2);
  // New columns of the same shape keep the count of 2, as no group is cut.
  grid->set_columns({col("x"), col("y"), col("z")});
  EXPECT_EQ(grid->frozen_column_count(), 2);
  // All three columns are now in H, so the two kept from before would split it and the count
  // becomes 3.
  grid->set_base_columns({make<RecordGridColumnGroup>("H", col("p"), col("q"), col("r"))});
  EXPECT_EQ(grid->frozen_column_count(), 3);
}

TEST_F(RecordGridColumnsTest, MovingColumns) {
  // Both numbers index the flattened order before the move, and to is the gap the column goes
  // into, so 5 means behind the last of the five columns.
  struct Case { int from, to; Strings expected; };
  // The layout is a, G with b, c and d, then e. Moving 1 to 3 puts b before d, giving c, b, d
  // inside G. A column of G stays in G, so targets 5 and 0 do nothing for it. A top-level column
  // cannot enter G: target 2 lies in G and is read as the gap before it, where a already stands. A
  // from of -1 and a to of 6 are out of range and ignored.
  const Case cases[] = {
      {0, 5, {"b", "c", "d", "e", "a"}},
      {4, 0, {"e", "a", "b", "c", "d"}},
      {1, 3, {"a", "c", "b", "d", "e"}},  // inside G
      {1, 4, {"a", "c", "d", "b", "e"}},  // just past G: the end of G
      {1, 5, {"a", "b", "c", "d", "e"}},  // out of G: nothing
      {1, 0, {"a", "b", "c", "d", "e"}},
      {0, 2, {"a", "b", "c", "d", "e"}},  // before the group that holds column 2: where it is
      {0, 4, {"b", "c", "d", "a", "e"}},  // a top-level column passes G whole
      {-1, 0, {"a", "b", "c", "d", "e"}},
      {0, 6, {"a", "b", "c", "d", "e"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    // Rebuilt for each case, since a move changes the tree and the indexes refer to this layout.
    grid->set_base_columns({col("a"), make<RecordGridColumnGroup>("G", col("b"), col("c"), col("d")), col("e")});
    grid->move_column(c.from, c.to);
    EXPECT_EQ(names(*grid), c.expected);
  }
}

TEST_F(RecordGridColumnsTest, ColumnOptionsInheritFromGroupsAndTheGrid) {
  auto a = col("a"), b = col("b"), c = col("c");
  auto g = make<RecordGridColumnGroup>("G", b, c);
  grid->set_base_columns({a, g});
  const auto& editable = RecordGridOptions::editable_option;
  ui->notes.clear();
  grid->set_option(editable, false);
  for (auto& x : grid->columns()) EXPECT_FALSE(x->column_option_bool(editable));
  // A change on the grid is reported for each column and group that inherits it, the group before
  // its children.
  EXPECT_EQ(ui->notes, (Strings{"column RecordGridColumn a editable?", "column RecordGridColumnGroup G editable?",
                                "column RecordGridColumn b editable?", "column RecordGridColumn c editable?"}));
  b->set_option(editable, true);
  EXPECT_TRUE(b->column_option_bool(editable));
  g->set_option(editable, true);
  ui->notes.clear();
  grid->remove_option(editable);
  EXPECT_TRUE(c->column_option_bool(editable));  // from the group
  // Just a is named: b and G have values of their own, and c takes its value from G, so removing
  // the grid's value changes nothing for them.
  EXPECT_EQ(ui->notes, (Strings{"column RecordGridColumn a editable?"}));
  EXPECT_TRUE(a->column_option(RecordGridOptions::halign_option).equals("origin"));
  // A column out of the grid no longer inherits.
  grid->set_option(editable, false);
  // Leaves a out of the tree. The grid's false no longer reaches it, and it answers with the
  // default, true.
  grid->set_base_columns({g});
  EXPECT_TRUE(a->column_option_bool(editable));

  auto* row = &grid->header_options();
  ui->notes.clear();
  // Row options report through note_row_options_changed, so the note starts with "row" and there
  // is no column note beside it.
  row->set_option("background", "#ff0000");
  EXPECT_EQ(ui->notes, (Strings{"row background"}));
}

TEST_F(RecordGridColumnsTest, OptionValuesAreChecked) {
  auto c = col("a");
  // Makes a procedure with the given signature. Its body just answers null, because the checks
  // here look at parameter and result types.
  auto proc = [](std::vector<Type> params, Type result) {
    return Any(make<Procedure>(std::move(params), result, [](std::vector<Any>&) { return Any(); }));
  };
  c->set_option("header-spec", "Title");
  c->set_option("header-spec", proc({Type::of_class<BaseRecordGridColumn>()}, Type::of_class<Graphic>()));
  c->set_option("format-spec", "%s kg");
  // A format-spec may be a pattern or a procedure from any value and a Record to a string. This
  // later call replaces the pattern, so it is the value the refused settings below must leave in
  // place.
  c->set_option("format-spec", proc({Type::any_type(), Type::of_class<Record>()}, Type::string_type()));
  c->set_option("parse-spec", proc({Type::string_type()}, Type::any_type()));
  c->set_option("width", Distance::pt(40));
  struct Bad { const char* option; Any value; std::string message; };
  // A value of the right kind is not enough: the procedures here are refused for their signatures,
  // such as a format-spec taking one int. The messages differ by option, as halign and sort-spec
  // are turned down with texts of their own.
  const Bad bad[] = {
      {"header-spec", proc({Type::string_type()}, Type::of_class<Graphic>()), "Invalid value for option 'header-spec'"},
      {"format-spec", proc({Type::int_type()}, Type::string_type()), "Invalid value for option 'format-spec'"},
      {"format-spec", 3, "Invalid value for option 'format-spec'"},
      {"parse-spec", "x", "Invalid value for option 'parse-spec'"},
      {"cell-spec", "x", "Invalid value for option 'cell-spec'"},
      {"width", "wide", "Invalid value for option 'width'"},
      {"halign", "sideways", "Invalid halign value"},
      {"sort-spec", 3, "Cannot convert a value of type int to RecordSort"},
  };
  for (auto& b : bad) {
    SCOPED_TRACE(b.option);
    // Read before the attempt, so the last check in the loop can show that a refusal leaves the
    // old value, whether set above or a default.
    Any before = c->column_option(*OptionKey::find(b.option));
    std::string msg = test::raised_message([&] { c->set_option(b.option, b.value); });
    // Compares just the beginning, so a message may go on with details after the listed text.
    EXPECT_EQ(msg.substr(0, b.message.size()), b.message);
    EXPECT_TRUE(c->column_option(*OptionKey::find(b.option)).equals(before));
  }
  EXPECT_EQ(test::raised_message([&] { ui->set_option("mnemonic", char16_t('x')); }),
            "RecordGridUI may not have a mnemonic.");
  EXPECT_EQ(test::raised_message([&] { ui->set_option("tab-index", 3); }), "Cannot set tab-index on a RecordGridUI.");
}

TEST_F(RecordGridColumnsTest, UIAndOptionsOfTheGrid) {
  EXPECT_EQ(grid->ui(), ui.get());
  EXPECT_EQ(ui->grid(), grid.get());
  EXPECT_EQ(grid->test_type_name(), String("OrvoDataTable"));
  EXPECT_EQ(grid->style_element(), String("RecordGrid"));
  EXPECT_TRUE(grid->get_option(RecordGrid::horizontal_grid_line_width_option).equals(1));
  // The UI answers with the same width as the grid, though nothing was set on either.
  EXPECT_TRUE(ui->get_option(RecordGrid::vertical_grid_line_width_option).equals(1));
  EXPECT_EQ(ui->get_option(opt::active_traversal_container).object(), ui.get());
  // Without a look and feel the grid gets the placeholder.
  auto plain = make<RecordGrid>();
  EXPECT_NE(dynamic_cast<PlaceholderRecordGridUI*>(plain->ui()), nullptr);
  // The placeholder has no rows to hit, so it answers with the record index -1.
  EXPECT_EQ(plain->ui()->grid_objects_at(Distance{}, Distance{}).record_index, -1);

  // The UI hands container events to the container above it, not to itself.
  struct Container : StandardActiveTraversalContainer {
    int events = 0;
    void handle_container_event(Event&) override { ++events; }
  };
  auto box = make<Container>();
  // The grid is added to the box, but the event is fired at the UI. A count of exactly 1 shows
  // that it reached the box, and once.
  box->add(grid);
  Event e;
  ui->fire_event_at_container(e);
  EXPECT_EQ(box->events, 1);

  auto a = col("a");
  grid->set_base_columns({a});
  // A column's options inherit through the UI object and not straight from the grid, so replacing
  // the UI must point the columns at the new one.
  EXPECT_EQ(a->option_parent(), ui.get());
  auto ui2 = make<RecordingUI>();
  grid->set_ui_object(ui2);
  EXPECT_EQ(a->option_parent(), ui2.get());

  auto set = abc_set();
  set->append({1, true, "x"});
  grid->set_record_source(set);
  // Cleared after the source is set, so that the list holds just the edit and the filter.
  ui2->notes.clear();
  set->get(0).set("c", "y");
  grid->set_filter(make<RecordFilter>());
  // The UI hears of the filter before the set reports its change, so it is told while the old rows
  // still stand.
  EXPECT_EQ(ui2->notes, (Strings{"RecordModified", "filter", "RecordSetChanged"}));
  // A filter without conditions lets the one record through, so the row count stays 1.
  EXPECT_TRUE(grid->get_test_property("rows").equals(1));
  EXPECT_TRUE(grid->get_test_property("columns").equals(1));
}

// ---- sorting by columns against std::stable_sort ----------------------------------------------------------

struct Row { int id; Any a; Any b; };

TEST(RecordGridSorts, SortingMatchesAStableSortOfTheSameRecords) {
  // The fixed seed gives the same rows on each run, so a failure can be repeated.
  std::mt19937 rng(3);
  auto set = make<MemoryRecordSet>(make<RecordField>("id", make<StandardIntDomain>()),
                                   make<RecordField>("a", make<StandardIntDomain>()),
                                   make<RecordField>("b", make<StandardStringDomain>()));
  std::vector<Row> rows;
  for (int i = 0; i < 500; ++i) {
    // About one value in seven is null and the rest lie between 0 and 19. Over 500 rows that makes
    // many ties, without which stability would go untested.
    Any a = rng() % 7 == 0 ? Any() : Any(int(rng() % 20));
    Any b = rng() % 9 == 0 ? Any() : Any(String(std::string(1, char('a' + rng() % 5))));
    rows.push_back({i, a, b});
    set->append({i, a, b});
  }
  auto less_any = [](const Any& x, const Any& y) {  // null first
    // True just when x is null and y is not. Two nulls are thus equal, which std::stable_sort
    // needs for a valid ordering.
    if (x.is_null() || y.is_null()) return x.is_null() && !y.is_null();
    if (x.holds<String>()) return x.as_string() < y.as_string();
    return x.as_int() < y.as_int();
  };
  // Equal means that neither is less. The two-key cases use it to decide when the second key
  // counts.
  auto eq_any = [&](const Any& x, const Any& y) { return !less_any(x, y) && !less_any(y, x); };
  struct Case {
    const char* what;
    std::function<Ref<RecordSort>()> sort;
    // Passed on to sort_sequence, and separate from the direction held in the sort itself.
    bool reverse;
    std::function<bool(const Row&, const Row&)> less;
  };
  auto column = make<RecordGridColumn>("a");
  // Descending order is expected by swapping the arguments of less_any, not by turning the result
  // round: nulls come last, but tied rows keep their insertion order. A descending sort that is
  // also reversed must match plain ascending, with ties again in insertion order.
  const Case cases[] = {
      {"a ascending", [&] { return make<RecordGridColumnSort>(column, true); }, false,
       [&](const Row& x, const Row& y) { return less_any(x.a, y.a); }},
      {"a descending", [&] { return make<RecordGridColumnSort>(column, false); }, false,
       [&](const Row& x, const Row& y) { return less_any(y.a, x.a); }},
      {"descending, reversed", [&] { return make<RecordGridColumnSort>(column, false); }, true,
       [&](const Row& x, const Row& y) { return less_any(x.a, y.a); }},
      {"a then b descending",
       [] { return RecordGridInternalRecordSort::from_fields_sort_specs({{"a", true}, {"b", false}}); }, false,
       [&](const Row& x, const Row& y) { return eq_any(x.a, y.a) ? less_any(y.b, x.b) : less_any(x.a, y.a); }},
      {"b then a", [] { return RecordGridInternalRecordSort::from_fields_sort_specs({{"b", true}, {"a", true}}); }, false,
       [&](const Row& x, const Row& y) { return eq_any(x.b, y.b) ? less_any(x.a, y.a) : less_any(x.b, y.b); }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Collected anew for each case, because sort_sequence reorders the vector in place and a
    // stable sort depends on the order it starts from.
    std::vector<Ref<Record>> records;
    for (auto& r : *set) records.push_back(Ref<Record>(&r));
    c.sort()->sort_sequence(records, set.get(), c.reverse);
    std::vector<Row> expected = rows;
    std::stable_sort(expected.begin(), expected.end(), c.less);
    // Must hold before the loop, which uses one index for both vectors.
    ASSERT_EQ(records.size(), expected.size());
    for (std::size_t i = 0; i < records.size(); ++i) ASSERT_EQ(records[i]->get("id").as_int(), expected[i].id) << i;
  }

  // Through a grid: a column's default sort-spec sorts by its field.
  test::Harness h;
  auto grid = make<RecordGrid>(kw("record-source", set));
  // The grid makes its columns from the fields id, a and b, so index 1 is the column for a.
  grid->set_sort(make<RecordGridColumnSort>(grid->columns()[1], true));
  std::vector<Row> expected = rows;
  std::stable_sort(expected.begin(), expected.end(), [&](const Row& x, const Row& y) { return less_any(x.a, y.a); });
  // Here the order is read from the grid's own records, so the sort must have been applied to what
  // the grid shows and not just to a vector.
  for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(grid->records()[i].get("id").as_int(), expected[i].id);

  // A null sort-spec marks a column that cannot be sorted, and this is refused when the sort is
  // created, before any record is compared.
  auto no_sort = make<RecordGridColumn>("a", kw("sort-spec", Any()));
  EXPECT_EQ(test::raised_message([&] { make<RecordGridColumnSort>(no_sort, true); }),
            "Cannot create RecordGridColumnSort for column with null sort-spec.");
  // A string as sort-spec names the field to sort by, so a column for x can sort by b; the work is
  // delegated to a FieldRecordSort.
  auto by_name = make<RecordGridColumn>("x", kw("sort-spec", "b"));
  EXPECT_EQ(make<RecordGridColumnSort>(by_name, true)->delegate().class_name(), String("FieldRecordSort"));
}

}  // namespace
}  // namespace orvo
