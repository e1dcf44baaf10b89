// Rope: the storage behind StringBuf. UTF-16 text in chunks of at most a few KB, kept in a balanced tree
// (a B+ tree) whose inner nodes cache the size of each subtree.
//
// An edit finds its chunk by walking down the sizes, changes that chunk, and corrects the sizes on the
// way back up: it costs the tree's height (three or four levels at 10 M characters) plus the chunk's size,
// never the text's. Each chunk is a small gap buffer, so typing at one place moves nothing. A chunk that
// overflows is cut in two (or more, for a long insertion); one that falls below a quarter merges with a
// neighbour when both fit in one. A text that fits in one chunk is a single flat chunk with no tree.
//
// The rope remembers the last chunk it found (the finger): reading or editing near the last place reached
// costs no walk at all. The finger is a cache changed by const reads, so a rope, like the rest of the
// runtime's objects, belongs to one thread.
//
// Chunks are not contiguous with each other, and a chunk's gap splits it in two pieces: readers that want
// the characters in place (ICU's UText) ask for the piece around a position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvo {

class Rope {
public:
  // Characters per chunk at most, and what a chunk takes when a long text is loaded (room left for typing).
  static constexpr std::uint32_t max_chunk = 2048;
  static constexpr std::uint32_t load_fill = 1920;

  Rope() = default;
  explicit Rope(std::u16string_view text) { assign(text); }
  Rope(const Rope& other);
  Rope& operator=(const Rope& other);
  Rope(Rope&& other) noexcept;
  Rope& operator=(Rope&& other) noexcept;
  ~Rope();

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  // i < size; not checked.
  char16_t at(std::size_t i) const noexcept;
  void set(std::size_t i, char16_t c) noexcept;

  // i <= size and i + n <= size; not checked. text may point into this rope.
  void insert(std::size_t i, std::u16string_view text);
  void erase(std::size_t i, std::size_t n);
  void clear() noexcept;
  void assign(std::u16string_view text);

  // The contiguous stretch of characters [start, start + length) that holds position pos (forward) or
  // pos - 1 (backward). Past the ends (pos = size forward, pos = 0 backward) it is an empty piece at pos.
  struct Piece {
    const char16_t* data;
    std::size_t start, length;
  };
  Piece piece_at(std::size_t pos, bool forward = true) const noexcept;

  // Calls f(data, length) for the pieces of [start, start + length), in order.
  template <class F>
  void for_each_piece(std::size_t start, std::size_t length, F&& f) const {
    visit_pieces(start, length, [](void* ctx, const char16_t* p, std::size_t n) { (*static_cast<F*>(ctx))(p, n); },
                 &f);
  }
  void copy_to(std::size_t start, std::size_t length, char16_t* out) const;
  std::u16string to_u16string() const;
  bool equals(std::u16string_view text) const noexcept;
  bool operator==(const Rope& other) const;

  // For tests and measurements: the number of chunks, the heap bytes held, and a check of every cached
  // size, parent link and fill rule (false when one is broken).
  std::size_t chunk_count() const noexcept;
  std::size_t memory_bytes() const noexcept;
  bool check() const;

private:
  struct Node;
  struct Leaf;
  struct Inner;
  struct Found {
    Leaf* leaf;
    std::size_t start;
  };

  Found find(std::size_t pos) const noexcept;
  void add_size(Node* from, std::ptrdiff_t delta) noexcept;
  void insert_after(Node* left, Node* added, std::size_t added_size);
  void split_inner(Inner* p);
  void remove_leaf(Leaf* leaf);
  void merge_inner_if_sparse(Inner* p);
  void merge_leaf_if_small(Leaf* leaf);
  void drop_single_child_roots() noexcept;
  void insert_splitting(Found f, std::size_t pos, std::u16string_view text);
  void visit_pieces(std::size_t start, std::size_t length, void (*fn)(void*, const char16_t*, std::size_t),
                    void* ctx) const;

  Node* root_ = nullptr;
  std::size_t size_ = 0;
  mutable Leaf* finger_ = nullptr;  // the chunk last reached, or null
  mutable std::size_t finger_start_ = 0;
};

}  // namespace orvo
