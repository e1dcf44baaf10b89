// Two applets, each on its own thread, select in trees of their own at the same time: no selection state
// is shared between them. Run under ThreadSanitizer (label tsan).
#include <thread>

#include <gtest/gtest.h>

#include "gui-toolkit/controls/logical-controls/tree-control.h"
#include "platform/testing/Harness.h"

namespace orvo {
namespace {

void applet(int rounds, std::vector<std::size_t>& sizes) {
  test::Harness harness;  // per thread; the look and feel is process-wide and only read here
  auto root = make<DefaultTreeNode>(kw("node-data", "R"));
  for (int i = 0; i < 50; ++i) root->append(make<DefaultTreeNode>(kw("node-data", i)));
  auto tree = make<TreeControl>(kw("data-model", make<TreeModel>(kw("root", root))), kw("selection-policy", "multiple"));
  for (int k = 0; k < rounds; ++k) {
    std::vector<TreeNode*> pick;
    for (int i = k % 7; i < 50; i += 7) pick.push_back(root->get(i));
    tree->select_nodes(pick);
    sizes.push_back(tree->tree_selection().nodes().size());
    harness.run_until_idle();
  }
}

TEST(TreeThreadsTest, TwoAppletsSelectAtOnce) {
  std::vector<std::size_t> a, b;
  std::thread t1([&] { applet(400, a); });
  std::thread t2([&] { applet(400, b); });
  t1.join();
  t2.join();
  ASSERT_EQ(a.size(), 400u);
  EXPECT_EQ(a, b);
  for (std::size_t k = 0; k < a.size(); ++k) {
    const std::size_t first = k % 7;
    EXPECT_EQ(a[k], (50 - first + 6) / 7) << k;
  }
}

}  // namespace
}  // namespace orvo
