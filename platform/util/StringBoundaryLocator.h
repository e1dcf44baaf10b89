// Boundary locators: character (grapheme), word and line-break boundaries of a text, on ICU's break
// iterators, plus the pairwise word-start rule used for caret movement.
//
// Locators are costly to make, so StringBoundaryLocatorMaker keeps a pool of each kind per thread; a
// LocatorHandle hands its locator back to the pool when it goes.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "platform/core/String.h"
#include "package-frame/Names.h"

namespace orvo {

enum class BoundaryKind { character, word, line };

class StringBoundaryLocator {
public:
  explicit StringBoundaryLocator(BoundaryKind kind);
  ~StringBoundaryLocator();
  StringBoundaryLocator(const StringBoundaryLocator&) = delete;
  StringBoundaryLocator& operator=(const StringBoundaryLocator&) = delete;

  BoundaryKind kind() const { return kind_; }
  // Walks [start, limit) of text (limit -1: to the end); positions stay indexes into the whole text.
  // The locator keeps its own reference to the text.
  void set_text(const String& text, std::ptrdiff_t start = 0, std::ptrdiff_t limit = -1);
  // The same over a buffer, read in place chunk by chunk (no copy of the text is made): the buffer must
  // stay alive and unchanged while the locator uses it.
  void set_text(const StringBuf& text, std::ptrdiff_t start = 0, std::ptrdiff_t limit = -1);
  // Clamped to [start, limit].
  void set_position(std::ptrdiff_t pos);
  std::ptrdiff_t position() const { return pos_; }
  void set_direction(SearchDirection dir) { dir_ = dir; }
  SearchDirection direction() const { return dir_; }
  // Whether the position is a boundary. The start and the limit always are.
  bool is_boundary() const;
  // The next boundary in the direction, which becomes the position; none past the start or the limit.
  std::optional<std::ptrdiff_t> next();

private:
  BoundaryKind kind_;
  struct Iterator;  // the ICU break iterator, kept out of this header
  std::unique_ptr<Iterator> it_;
  String text_;  // the String walked, kept alive; empty when walking a StringBuf
  std::ptrdiff_t start_ = 0, limit_ = 0, pos_ = 0;
  SearchDirection dir_ = SearchDirection::forward;
};

class LocatorHandle {
public:
  LocatorHandle() = default;
  explicit LocatorHandle(std::unique_ptr<StringBoundaryLocator> l) : l_(std::move(l)) {}
  LocatorHandle(LocatorHandle&&) noexcept = default;
  LocatorHandle& operator=(LocatorHandle&& o) noexcept;
  ~LocatorHandle();

  StringBoundaryLocator* operator->() const { return l_.get(); }
  StringBoundaryLocator& operator*() const { return *l_; }
  explicit operator bool() const { return l_ != nullptr; }

private:
  std::unique_ptr<StringBoundaryLocator> l_;
};

class StringBoundaryLocatorMaker {
public:
  // A locator of the kind from the calling thread's pool (a new one when the pool is empty), forward.
  static LocatorHandle get(BoundaryKind kind);
  // Hands a locator back to the calling thread's pool (LocatorHandle does this for you).
  static void release(std::unique_ptr<StringBoundaryLocator> l);
  static std::size_t pooled(BoundaryKind kind);
};

// Whether a word starts between two adjacent characters: after is a word character (letter, mark, digit,
// or either half of a surrogate pair) and before is not; also between two ideographs or kana, each of which
// is a word of its own. Never inside a surrogate pair.
bool word_start_between_pair(char16_t before, char16_t after);
ORVO_NAME(word_start_between_pair, "word-start-between-pair?");

}  // namespace orvo
