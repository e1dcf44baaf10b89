// The tree model: every mutation as a table of (operation, resulting tree, messages in order, error),
// including moves of a node's own children, refused indexes and cycles; roots and batching; read-only
// models; lazy nodes (first computation, refresh, nested computations, failing computations).
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/core/Message.h"
#include "platform/testing/Harness.h"
#include "tree-fixtures.h"

namespace orvo {
namespace {

using test::lazy;
using test::MessageLog;
using test::name_of;
using test::node;
using test::shape;
using Lines = std::vector<std::string>;

// R(a(x) b c) in a model, with the log attached.
struct Tree {
  // Builds from the leaves up, since node() takes the children as arguments: x goes into a, then
  // a, b and c go into R, and the finished tree becomes the model's root.
  Tree() {
    x = node("x");
    a = node("a", x);
    b = node("b");
    c = node("c");
    r = node("R", a, b, c);
    model = make<TreeModel>(kw("root", r));
    // Attached last, once the tree stands in its model, so that building it leaves no lines and an
    // operation's messages start from an empty log.
    log = std::make_unique<MessageLog>(*model);
  }
  // These references keep a node reachable after an operation has taken it out of the tree, so a
  // test can still read its parent and model.
  Ref<TreeNode> r, a, b, c, x;
  Ref<TreeModel> model;
  // Declared after model and so destroyed before it when a Tree goes: the log stops observing
  // while its model is still there.
  std::unique_ptr<MessageLog> log;
};

// One row of the table. op may empty the log or make checks of its own; what counts as its
// messages is whatever the log still holds when op has returned or raised.
struct MutationCase {
  const char* name;
  std::function<void(Tree&)> op;
  const char* tree;  // the shape afterwards
  Lines messages;    // in order
  const char* error; // the message raised, or "" for none
};

// Runs each row on a fresh tree and compares four things afterwards: the error, the shape, the
// root's model and the messages. A refused operation goes through the same checks, so a row with
// an error also shows that the tree and the log are as its tree and messages columns say.
TEST(TreeModelTest, MutationsTheirMessagesAndTheirRefusals) {
  // What raised_message returns when its callable raises nothing. Rows write "" for that case, and
  // the loop below translates it.
  const std::string none = "(nothing raised)";
  const MutationCase cases[] = {
      {"append", [](Tree& t) { t.r->append(node("d")); }, "R(a(x) b c d)", {"children-changed R"}, ""},
      {"append own last child moves it out and back",
       [](Tree& t) { t.r->append(t.c); }, "R(a(x) b c)", {"children-changed R", "children-changed R"}, ""},
      {"insert from another parent: the old parent reports first",
       [](Tree& t) { t.b->insert(t.x, 0); }, "R(a b(x) c)", {"children-changed a", "children-changed b"}, ""},
      {"insert own child: the index is read after it left",
       [](Tree& t) { t.r->insert(t.a, 2); }, "R(b c a(x))", {"children-changed R", "children-changed R"}, ""},
      {"insert own child past the end is refused before it leaves",
       [](Tree& t) { t.r->insert(t.a, 3); }, "R(a(x) b c)", {}, "Index 3 is out of bounds for a size of 2"},
      {"insert at a negative index", [](Tree& t) { t.r->insert(node("d"), -1); }, "R(a(x) b c)", {},
       "Index -1 is out of bounds for a size of 3"},
      {"set replaces the child at the index", [](Tree& t) { t.r->set(1, node("d")); }, "R(a(x) d c)",
       {"children-changed R"}, ""},
      {"set own child: the child replaced is the one the caller named",
       [](Tree& t) { t.r->set(1, t.a); }, "R(a(x) c)", {"children-changed R", "children-changed R"}, ""},
      {"set own child at the last index keeps it",
       [](Tree& t) { t.r->set(2, t.a); }, "R(b a(x))", {"children-changed R", "children-changed R"}, ""},
      {"set past the end is refused before the node leaves",
       [](Tree& t) { t.r->set(3, t.x); }, "R(a(x) b c)", {}, "Index 3 is out of bounds for a size of 3"},
      {"set the child already there does nothing", [](Tree& t) { t.r->set(1, t.b); }, "R(a(x) b c)", {}, ""},
      {"remove", [](Tree& t) { t.r->remove(1); }, "R(a(x) c)", {"children-changed R"}, ""},
      {"remove a range past the end is refused before any parent is cleared",
       [](Tree& t) { t.r->remove(1, 5); }, "R(a(x) b c)", {}, "Index 3 is out of bounds for a size of 3"},
      {"remove clipped", [](Tree& t) { t.r->remove(1, 5, false); }, "R(a(x))", {"children-changed R"}, ""},
      {"remove nothing beyond the end still reports", [](Tree& t) { t.r->remove(5, 1, false); }, "R(a(x) b c)",
       {"children-changed R"}, ""},
      {"pop", [](Tree& t) { EXPECT_EQ(name_of(t.r->pop().get()), "c"); }, "R(a(x) b)", {"children-changed R"}, ""},
      {"clear", [](Tree& t) { t.r->clear(); }, "R", {"children-changed R"}, ""},
      {"clear of an empty node", [](Tree& t) { t.b->clear(); }, "R(a(x) b c)", {}, ""},
      {"splice", [](Tree& t) { t.r->splice({node("d"), node("e")}, 1); }, "R(a(x) d e b c)",
       {"children-changed R"}, ""},
      {"splice own child: the index is read after it left",
       [](Tree& t) { t.r->splice({t.a}, 2); }, "R(b c a(x))", {"children-changed R", "children-changed R"}, ""},
      {"splice own child past the end is refused before it leaves",
       [](Tree& t) { t.r->splice({t.a}, 3); }, "R(a(x) b c)", {}, "Index 3 is out of bounds for a size of 2"},
      {"splice of nothing", [](Tree& t) { t.r->splice({}, 9); }, "R(a(x) b c)", {}, ""},
      {"splice one node twice is refused", [](Tree& t) { t.r->splice({t.x, t.x}, 0); }, "R(a(x) b c)", {},
       "Cannot splice x twice into one TreeNode."},
      {"concat own children moves them to the end",
       [](Tree& t) { t.r->concat({t.a, t.b}); }, "R(c a(x) b)",
       {"children-changed R", "children-changed R", "children-changed R"}, ""},
      {"concat from elsewhere", [](Tree& t) { t.c->concat({t.x}); }, "R(a b c(x))",
       {"children-changed a", "children-changed c"}, ""},
      {"a node under its own descendant is refused",
       [](Tree& t) { t.x->append(t.a); }, "R(a(x) b c)", {}, "Cannot make a a child of itself or of one of its descendants."},
      {"a node under itself is refused",
       [](Tree& t) { t.b->insert(t.b, 0); }, "R(a(x) b c)", {}, "Cannot make b a child of itself or of one of its descendants."},
      {"the model's root cannot become a child",
       [](Tree& t) { node("elsewhere")->append(t.r); }, "R(a(x) b c)", {}, "Cannot make R a child: it is the root of a TreeModel."},
      {"filter that keeps every child", [](Tree& t) { t.r->filter([](TreeNode&) { return true; }); }, "R(a(x) b c)", {}, ""},
      {"filter", [](Tree& t) { t.r->filter([](TreeNode& n) { return name_of(&n) != "b"; }); }, "R(a(x) c)",
       {"children-changed R"}, ""},
      {"filter-keys", [](Tree& t) { t.r->filter_keys([](int i) { return i == 1; }); }, "R(b)", {"children-changed R"}, ""},
      {"a filter that raises changes nothing",
       [](Tree& t) { t.r->filter([](TreeNode& n) -> bool { if (name_of(&n) == "c") error("no"); return false; }); },
       "R(a(x) b c)", {}, "no"},
      {"sort with a procedure", [](Tree& t) {
         // The procedure answers whether p belongs before q. With q < p the larger name goes
         // first, so a, b, c come out as c, b, a, and x moves along under a.
         t.r->sort([](TreeNode& p, TreeNode& q) { return name_of(&q) < name_of(&p); }); },
       "R(c b a(x))", {"children-changed R"}, ""},
      {"sort by node-data", [](Tree& t) { t.r->splice({node("B"), node("3"), node("10")}, 0); t.log->take(); t.r->sort(); },
       "R(10 3 B a(x) b c)", {"children-changed R"}, ""},
      {"reverse", [](Tree& t) { t.r->reverse(); }, "R(c b a(x))", {"children-changed R"}, ""},
      {"node-data", [](Tree& t) { t.b->set_node_data("B"); }, "R(a(x) B c)", {"node-changed B"}, ""},
      {"node-data equal to the current value", [](Tree& t) { t.b->set_node_data("b"); }, "R(a(x) b c)", {}, ""},
      {"a detached node reports nothing", [](Tree& t) { Ref<TreeNode> b = t.b; t.r->remove(1); t.log->take();
         // The removal's own line was taken from the log just before, so the empty list expected
         // by this row speaks of this append alone. The shape of b is checked here because the
         // row's tree column sees only what hangs under the root.
         b->append(node("y")); EXPECT_EQ(shape(*b), "b(y)"); }, "R(a(x) c)", {}, ""},
      {"a new root: one bulk change", [](Tree& t) { t.model->set_root(node("S")); }, "S", {"bulk-changes"}, ""},
      {"the same root again", [](Tree& t) { t.model->set_root(t.r); }, "R(a(x) b c)", {}, ""},
      {"batched changes: one bulk change at the end", [](Tree& t) {
         // Between the two calls come four changes: an append, two root changes and a node-data
         // change. Unbatched they would report one by one; here the single line appears when
         // batching ends. R is root again by then, so its added d and renamed B show in the final
         // shape.
         t.model->set_batch_notify(true);
         t.r->append(node("d"));
         t.model->set_root(node("S"));
         t.model->set_root(t.r);
         t.b->set_node_data("B");
         t.model->set_batch_notify(false); }, "R(a(x) B c d)", {"bulk-changes"}, ""},
      {"read-only: a mutation is refused and changes nothing",
       [](Tree& t) { t.model->set_read_only(true); t.r->append(node("d")); }, "R(a(x) b c)", {},
       "Attempted to modify read-only TreeNode or TreeModel."},
      {"read-only: moving a child out of a read-only model is refused",
       [](Tree& t) { t.model->set_read_only(true); node("other")->append(t.x); }, "R(a(x) b c)", {},
       "Attempted to modify read-only TreeNode or TreeModel."},
      {"read-only: node-data", [](Tree& t) { t.model->set_read_only(true); t.a->set_node_data("A"); }, "R(a(x) b c)", {},
       "Attempted to modify read-only TreeNode or TreeModel."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new tree per row, so no row depends on what an earlier one moved, removed or set
    // read-only.
    Tree t;
    // Catches the error instead of letting it end the test, so the state after a refusal can be
    // compared too.
    const std::string raised = test::raised_message([&] { c.op(t); });
    EXPECT_EQ(raised, *c.error ? std::string(c.error) : none);
    // An ASSERT, not an EXPECT, because the next lines dereference the root.
    ASSERT_NE(t.model->root(), nullptr);
    EXPECT_EQ(shape(*t.model->root()), c.tree);
    // shape() compares a child's model with its parent's but has nothing to compare the root with.
    // This check anchors that chain: if the root has the right model, so do the nodes below it.
    EXPECT_EQ(t.model->root()->tree_model(), t.model.get());
    EXPECT_EQ(t.log->take(), c.messages);
  }
}

// Goes through three ways out of a model: removal from a parent, replacement of the root, and the
// end of the model itself. In each the check reaches a node below the one directly affected.
TEST(TreeModelTest, NodesLeavingTheTreeLoseParentAndModel) {
  Tree t;
  Ref<TreeNode> a = t.a;
  t.r->remove(0);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(a->tree_model(), nullptr);
  EXPECT_EQ(t.x->tree_model(), nullptr);  // the subtree follows
  t.r->append(a);
  // x itself was not touched; it gets its model back through a, still its parent.
  EXPECT_EQ(t.x->tree_model(), t.model.get());
  // A replaced root and its subtree leave the model; the new one and its subtree join it.
  Ref<TreeNode> old = t.r;
  auto s = node("S", node("s1"));
  t.model->set_root(s);
  EXPECT_EQ(old->tree_model(), nullptr);
  EXPECT_EQ(t.x->tree_model(), nullptr);
  EXPECT_EQ(s->get(0)->tree_model(), t.model.get());
  // A model that goes clears its tree's model.
  t.model = nullptr;
  // The local s still holds the tree after the model has gone, so its child can be asked.
  EXPECT_EQ(s->get(0)->tree_model(), nullptr);
}

TEST(TreeModelTest, SiblingsWalkAndNesting) {
  Tree t;
  EXPECT_EQ(t.a->next_sibling(), t.b.get());
  EXPECT_EQ(t.c->next_sibling(), nullptr);
  EXPECT_EQ(t.a->previous_sibling(), nullptr);
  EXPECT_EQ(t.c->previous_sibling(), t.b.get());
  // A root has no parent to look for siblings in, so the answer is null, not an error.
  EXPECT_EQ(t.r->next_sibling(), nullptr);
  // After moves ahead of them, siblings are still found where they are.
  t.r->insert(node("d"), 0);
  // The second insert at 0 goes ahead of the first, giving R(e d a(x) b c).
  t.r->insert(node("e"), 0);
  // c was at index 2 when its siblings were asked for above and is at 4 now. An answer based on
  // the old position would read index 1, which now holds d.
  EXPECT_EQ(name_of(t.c->previous_sibling()), "b");
  EXPECT_EQ(t.r->find(*t.c), 4);
  // find looks among direct children; x is a grandchild of R, hence -1.
  EXPECT_EQ(t.r->find(*t.x), -1);

  std::vector<std::string> seen;
  // A visitor that returns false throughout sees the whole tree, and the walk then gives null. The
  // order is a parent before its children, and a child's subtree before its next sibling.
  EXPECT_EQ(t.model->walk_nodes([&](TreeNode& n) { seen.push_back(name_of(&n)); return false; }), nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"R", "e", "d", "a", "x", "b", "c"}));
  EXPECT_EQ(t.model->walk_nodes([](TreeNode& n) { return name_of(&n) == "x"; }), t.x.get());
  // The visitor would accept the first node it saw, so null means that a model without a root
  // offers none.
  EXPECT_EQ(make<TreeModel>()->walk_nodes([](TreeNode&) { return true; }), nullptr);

  // Construction adopts the rest children without a report, taking them from their parents.
  t.log->take();
  // M is in no model, so the one line expected below comes from a, the parent that lost x.
  auto moved = node("M", t.x);
  EXPECT_EQ(shape(*moved), "M(x)");
  EXPECT_EQ(t.log->take(), Lines{"children-changed a"});
  EXPECT_EQ(test::raised_message<CastException>([] { make<DefaultTreeNode>(1); }),
            "Cannot convert a value of type int to TreeNode");
}

TEST(TreeModelTest, VisitingWalkAgreesWithTheWalkAndRefusesChangesUnderIt) {
  // R(a(x) L b c), L lazy: its computation builds a subtree of its own, which is no change under the walk.
  Tree t;
  // Appending z to y changes a tree while a walk may be waiting for L's children. It must not trip
  // the check for changes, or no walk could pass through an uncomputed node.
  auto l = lazy("L", [](TreeNodes& c, bool) {
    auto y = node("y");
    y->append(node("z"));
    c = {y};
  });
  t.r->insert(l, 1);
  // Collects the names a given walk visits. The visitor returns false so that the walk runs to its
  // end, and the list is new for each call, which makes the results of different walks comparable.
  auto names = [](auto&& walk) {
    std::vector<std::string> seen;
    walk([&](TreeNode& n) { seen.push_back(name_of(&n)); return false; });
    return seen;
  };
  // Not entering L leaves it uncomputed.
  EXPECT_EQ(names([&](auto&& f) { TreeModel::visit_nodes(f, t.r.get(), [&](TreeNode& n) { return &n != l.get(); }); }),
            (Lines{"R", "a", "x", "L", "b", "c"}));
  EXPECT_EQ(l->runs, 0);
  const Lines all{"R", "a", "x", "L", "y", "z", "b", "c"};
  // This walk enters L for the first time, so the computation runs in the middle of it. The walk
  // below then finds L already computed.
  EXPECT_EQ(names([&](auto&& f) { TreeModel::visit_nodes(f, t.r.get()); }), all);
  EXPECT_EQ(names([&](auto&& f) { t.model->walk_nodes(f); }), all);
  EXPECT_EQ(TreeModel::visit_nodes([](TreeNode& n) { return name_of(&n) == "y"; }, t.r.get()), l->get(0));
  EXPECT_EQ(TreeModel::visit_nodes([](TreeNode&) { return true; }, nullptr), nullptr);

  // A visitor that changes the tree is stopped before the walk reads on, also for a tree outside any model.
  const char* changed = "The tree changed during a walk of its nodes.";
  EXPECT_EQ(test::raised_message([&] {
              // The visitor acts on a, the second node visited. The children are a, L, b, c at
              // that time, so index 3 is c.
              TreeModel::visit_nodes([&](TreeNode& n) { if (&n == t.a.get()) t.r->remove(3); return false; }, t.r.get());
            }),
            changed);
  // The error does not undo the visitor's change: c stays removed. L shows its children because
  // the earlier walks computed it.
  EXPECT_EQ(shape(*t.r), "R(a(x) L(y(z)) b)");
  auto loose = node("F", node("f1"), node("f2"));
  std::vector<std::string> seen;
  EXPECT_EQ(test::raised_message([&] {
              TreeModel::visit_nodes([&](TreeNode& n) { seen.push_back(name_of(&n)); loose->remove(1); return false; }, loose.get());
            }),
            changed);
  // The removal of f2 during the visit of F is noticed before f1 is reached, so F is the one name
  // recorded.
  EXPECT_EQ(seen, Lines{"F"});
}

// ---- lazy nodes -----------------------------------------------------------------------------------------

TEST(LazyTreeNodeTest, FirstAccessComputesWithoutReportRefreshReportsChangesOnly) {
  auto p = node("P"), q = node("Q"), s = node("S");
  // Captured by reference below: assigning next decides what the following computation of L will
  // produce.
  TreeNodes next = {p, q};
  auto l = lazy("L", [&](TreeNodes& children, bool) { children = next; });
  auto model = make<TreeModel>(kw("root", node("R", l)));
  MessageLog log(*model);
  EXPECT_EQ(l->runs, 0);  // joining the model computes nothing
  // Whether there are children cannot be told without computing them, so this question triggers
  // the first run.
  EXPECT_TRUE(l->has_children());
  EXPECT_EQ(l->runs, 1);
  EXPECT_EQ(shape(*model->root()), "R(L(P Q))");
  EXPECT_EQ(log.take(), Lines{});

  struct Step { const char* name; TreeNodes next; const char* tree; Lines messages; };
  // The rows run in order on one tree, each starting from the children the previous row left: P Q,
  // then Q P, then Q P S, then Q S. Reordering them would change which rows have something to
  // report.
  const Step steps[] = {
      {"the same children", {p, q}, "R(L(P Q))", {}},
      {"swapped", {q, p}, "R(L(Q P))", {"children-changed L"}},
      {"one added", {q, p, s}, "R(L(Q P S))", {"children-changed L"}},
      {"one dropped", {q, s}, "R(L(Q S))", {"children-changed L"}},
  };
  for (const auto& st : steps) {
    SCOPED_TRACE(st.name);
    next = st.next;
    l->refresh_children();
    EXPECT_EQ(shape(*model->root()), st.tree);
    EXPECT_EQ(log.take(), st.messages);
  }
  EXPECT_EQ(p->parent(), nullptr);  // dropped by the last refresh
  EXPECT_EQ(p->tree_model(), nullptr);

  // A read-only model refuses edits but lets a lazy node refresh.
  model->set_read_only(true);
  // Refused although L is already computed: the exception for lazy nodes covers their own refresh,
  // not edits by a caller.
  EXPECT_EQ(test::raised_message([&] { l->append(node("Z")); }), "Attempted to modify read-only TreeNode or TreeModel.");
  next = {s};
  l->refresh_children();
  EXPECT_EQ(shape(*model->root()), "R(L(S))");
  EXPECT_EQ(log.take(), Lines{"children-changed L"});

  // Uncomputing drops the children with one report; the next read computes from scratch.
  model->set_read_only(false);
  l->set_children_computed(false);
  EXPECT_EQ(log.take(), Lines{"children-changed L"});
  EXPECT_EQ(s->parent(), nullptr);
  // next is still {s}, so the recomputation started by size() brings s back as the single child.
  EXPECT_EQ(l->size(), 1);
  // One run for has_children, four for the steps, one for the refresh under read-only and one for
  // size() just above. The refused append and the calls to shape() add none.
  EXPECT_EQ(l->runs, 7);
}

TEST(LazyTreeNodeTest, NestedComputationsKeepTheirOwnRecords) {
  auto x = node("x"), y = node("y");
  auto inner = lazy("I", [](TreeNodes& c, bool) { c = {node("i1")}; });
  bool drop_x = false;
  auto outer = lazy("O", [&](TreeNodes& c, bool) {
    EXPECT_EQ(inner->size(), 1);  // computes another lazy node meanwhile
    c = drop_x ? TreeNodes{y} : TreeNodes{x, y};
  });
  auto model = make<TreeModel>(kw("root", node("R", outer, inner)));
  EXPECT_EQ(outer->size(), 2);
  inner->set_children_computed(false);
  drop_x = true;
  MessageLog log(*model);
  outer->refresh_children();
  EXPECT_EQ(x->parent(), nullptr);  // the outer computation still knew x was its child
  EXPECT_EQ(shape(*model->root()), "R(O(y) I(i1))");
  EXPECT_EQ(log.take(), Lines{"children-changed O"});
}

TEST(LazyTreeNodeTest, AFailingComputationLeavesTheNodeAsItWas) {
  int calls = 0;
  auto l = lazy("L", [&](TreeNodes& c, bool) {
    // Added before the error, so the first run fails with a partly filled list. If that list were
    // kept, the shape would show half, or the second run would end with three children instead of
    // two.
    c.push_back(node("half"));
    if (++calls == 1) error("compute failed");
    c.push_back(node("whole"));
  });
  auto model = make<TreeModel>(kw("root", node("R", l)));
  EXPECT_EQ(test::raised_message([&] { l->size(); }), "compute failed");
  // Still marked uncomputed, which is what makes the next read try again.
  EXPECT_FALSE(l->children_computed());
  EXPECT_EQ(shape(*model->root()), "R(L)");
  EXPECT_EQ(l->size(), 2);  // computed again, from nothing
  EXPECT_EQ(shape(*model->root()), "R(L(half whole))");

  // A child that belongs to another node is refused, and the children stay as they were.
  auto other = node("other", node("taken"));
  // The first computation adds nothing, so T starts out computed and empty. A later one offers
  // taken, whose parent is other.
  auto thief = lazy("T", [&](TreeNodes& c, bool first) { if (!first) c.push_back(other->get(0)); });
  model->root()->append(thief);
  // Has to come before the refresh: it uses up the run in which first is true.
  EXPECT_EQ(thief->size(), 0);
  MessageLog log(*model);
  EXPECT_EQ(test::raised_message([&] { thief->refresh_children(); }),
            "Compute-children specified a child with a parent pointer referring to another TreeNode.");
  // T is still marked computed, as the next line checks, so this reads the kept empty list and
  // does not run the computation again.
  EXPECT_EQ(thief->size(), 0);
  EXPECT_TRUE(thief->children_computed());
  EXPECT_EQ(log.take(), Lines{});
}

}  // namespace
}  // namespace orvo
