// StyleRunTree: the style runs of a rich text model, as a sequence of (style, length) pairs kept in a
// balanced tree (a B+ tree, like the text's rope) whose inner nodes cache each subtree's total length and
// number of runs.
//
// A run's start is the sum of the lengths before it, never stored: an edit of the text changes one run's
// length and the cached sums above it, instead of moving the start of every later run. Finding the run at
// a text position, changing a run's length, inserting or erasing a run cost the tree's height (two or three
// levels for a run every few dozen characters of a 10 M text) plus one leaf's size.
//
// Runs may have length 0 (an empty text has one run). A lookup by position answers the last run that
// begins at or before it, which is what the run rules mean by the run of an index; runs are addressed by
// their place in the order (position) for structural changes.
//
// The tree owns its styles. Their `index` fields are not kept up to date by the tree; the starts it
// answers are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/Object.h"

namespace orvo {

class TextStyle;

class StyleRunTree {
public:
  // Runs per leaf at most, and inner node children at most.
  static constexpr int leaf_capacity = 64;
  static constexpr int fanout = 32;

  struct Run {
    TextStyle* style = nullptr;
    int start = 0, length = 0;
    std::size_t position = 0;
    int limit() const { return start + length; }
  };

  StyleRunTree();
  ~StyleRunTree();
  StyleRunTree(const StyleRunTree&) = delete;
  StyleRunTree& operator=(const StyleRunTree&) = delete;
  StyleRunTree(StyleRunTree&& other) noexcept;
  StyleRunTree& operator=(StyleRunTree&& other) noexcept;

  std::size_t count() const noexcept { return count_; }
  bool empty() const noexcept { return count_ == 0; }
  // The sum of the lengths: the size of the text the runs cover.
  std::int64_t total() const noexcept { return total_; }

  // The last run beginning at or before key (the first run when none does). The tree must not be empty.
  Run find(std::int64_t key) const;
  // position < count.
  Run at(std::size_t position) const;

  // find(key), with delta added to that run's length in the same walk: typing's one change to the runs.
  Run grow_at(std::int64_t key, int delta);
  void add_length(std::size_t position, int delta);
  void set_style(std::size_t position, Ref<TextStyle> style);
  // Before the run at position; at count it is appended.
  void insert(std::size_t position, Ref<TextStyle> style, int length);
  void erase(std::size_t position);
  void clear() noexcept;
  // The whole sequence at once, built bottom up in linear time.
  void assign(std::vector<std::pair<Ref<TextStyle>, int>> runs);

  // Calls f(run) for the runs from position on, in order, until f answers false.
  template <class F>
  void for_each_from(std::size_t position, F&& f) const {
    visit_from(position, [](void* ctx, const Run& r) { return (*static_cast<F*>(ctx))(r); }, &f);
  }

  // For tests and measurements: a check of every cached sum, count, parent link and fill rule (false when
  // one is broken), the tree's height, and the heap bytes its nodes hold.
  bool check() const;
  int height() const noexcept;
  std::size_t memory_bytes() const noexcept;

private:
  struct Node;
  struct Leaf;
  struct Inner;
  struct Place {
    Leaf* leaf;
    int slot;
    std::int64_t start;  // of the leaf's first run
  };

  Place locate(std::size_t position) const;
  void add_up(Node* from, std::int64_t length_delta, std::ptrdiff_t count_delta) noexcept;
  Leaf* split_leaf(Leaf* leaf);
  void place_after(Node* left, Node* added, std::int64_t size, std::size_t runs);
  void split_inner(Inner* p);
  void remove_empty_leaf(Leaf* leaf);
  void merge_leaf_if_small(Leaf* leaf);
  void merge_inner_if_sparse(Inner* p);
  void drop_single_child_roots() noexcept;
  void visit_from(std::size_t position, bool (*fn)(void*, const Run&), void* ctx) const;

  Node* root_ = nullptr;
  std::size_t count_ = 0;
  std::int64_t total_ = 0;
};

}  // namespace orvo
