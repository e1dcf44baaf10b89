// Small fixtures of the tree tests: nodes by name, a tree's shape as text with its links checked, a log of
// a model's messages, and a lazy node whose computation is a lambda.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui-toolkit/controls/logical-controls/tree-model.h"

namespace orvo::test {

template <class... C>
Ref<TreeNode> node(const char* name, C&&... children) {
  return make<DefaultTreeNode>(kw("node-data", name), std::forward<C>(children)...);
}

inline std::string name_of(const TreeNode* n) { return n ? n->node_data().to_display_string().to_utf8() : "null"; }

// "R(a b(c))": the node and its children, read without computing lazy nodes that are not computed.
// Checks on the way that every child knows its parent and has its parent's model.
inline std::string shape(TreeNode& n) {
  std::string s = name_of(&n);
  auto* d = dynamic_cast<DefaultTreeNode*>(&n);
  auto* lazy = dynamic_cast<LazyTreeNode*>(&n);
  if (!d || (lazy && !lazy->children_computed()) || d->children().empty()) return s;
  s += "(";
  bool first = true;
  for (auto& c : d->children()) {
    EXPECT_EQ(c->parent(), &n) << name_of(c.get()) << " does not know its parent " << s;
    EXPECT_EQ(c->tree_model(), n.tree_model()) << name_of(c.get()) << " has another model";
    s += (first ? "" : " ") + shape(*c);
    first = false;
  }
  return s + ")";
}

// "children-changed R", "node-changed a", "bulk-changes".
class MessageLog : public Observer {
public:
  explicit MessageLog(TreeModel& m) { observe(m); }
  void handle_observer_message(Observable&, const Any& message) override {
    auto* c = message.as<TreeModelChange>();
    ASSERT_NE(c, nullptr);
    static const char* names[] = {"node-changed", "children-changed", "bulk-changes"};
    std::string line = names[static_cast<int>(c->change_type())];
    if (c->node()) line += " " + name_of(c->node());
    lines.push_back(line);
  }
  std::vector<std::string> take() { return std::exchange(lines, {}); }
  std::vector<std::string> lines;
};

// A lazy node whose computation is a lambda, counting its runs.
class FnLazyNode : public LazyTreeNode {
  ORVO_MADE_BY_MAKE(FnLazyNode)
  std::function<void(TreeNodes&, bool)> fn;
  int runs = 0;
  using LazyTreeNode::set_children_computed;

protected:
  void compute_children(TreeNodes& children, bool first) override {
    ++runs;
    if (fn) fn(children, first);
  }
};

inline Ref<FnLazyNode> lazy(const char* name, std::function<void(TreeNodes&, bool)> fn) {
  auto n = make<FnLazyNode>(kw("node-data", name));
  n->fn = std::move(fn);
  return n;
}

}  // namespace orvo::test
