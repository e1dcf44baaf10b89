#include "platform/util/StringBoundaryLocator.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utext.h>

#include <algorithm>
#include <vector>

#include "platform/core/Exception.h"

namespace orvo {

namespace {

icu::BreakIterator* create_iterator(BoundaryKind kind) {
  UErrorCode status = U_ZERO_ERROR;
  icu::BreakIterator* it = nullptr;
  const icu::Locale& loc = icu::Locale::getRoot();
  switch (kind) {
    case BoundaryKind::character: it = icu::BreakIterator::createCharacterInstance(loc, status); break;
    case BoundaryKind::word: it = icu::BreakIterator::createWordInstance(loc, status); break;
    case BoundaryKind::line: it = icu::BreakIterator::createLineInstance(loc, status); break;
  }
  if (U_FAILURE(status) || !it) {
    delete it;
    panic_abort_process("ICU break iterator could not be created");
  }
  return it;
}

}  // namespace

struct StringBoundaryLocator::Iterator {
  std::unique_ptr<icu::BreakIterator> bi;
};

namespace {

struct Pool {
  std::vector<std::unique_ptr<StringBoundaryLocator>> free[3];
};
thread_local Pool pool;

}  // namespace

StringBoundaryLocator::StringBoundaryLocator(BoundaryKind kind) : kind_(kind), it_(new Iterator{std::unique_ptr<icu::BreakIterator>(create_iterator(kind))}) {}
StringBoundaryLocator::~StringBoundaryLocator() = default;

void StringBoundaryLocator::set_text(const String& text, std::ptrdiff_t start, std::ptrdiff_t limit) {
  auto n = static_cast<std::ptrdiff_t>(text.size());
  if (limit < 0 || limit > n) limit = n;
  if (start < 0 || start > limit) aref_out_of_bounds(start, limit);
  text_ = text;
  start_ = start;
  limit_ = limit;
  // The iterator reads the shared characters in place; text_ keeps them alive.
  UErrorCode status = U_ZERO_ERROR;
  UText ut = UTEXT_INITIALIZER;
  utext_openUChars(&ut, text_.u16().data() + start_, limit_ - start_, &status);
  it_->bi->setText(&ut, status);  // the iterator clones the UText
  utext_close(&ut);
  pos_ = start_;
  dir_ = SearchDirection::forward;
}

void StringBoundaryLocator::set_position(std::ptrdiff_t pos) { pos_ = std::clamp(pos, start_, limit_); }

bool StringBoundaryLocator::is_boundary() const {
  if (pos_ == start_ || pos_ == limit_) return true;
  return it_->bi->isBoundary(static_cast<int32_t>(pos_ - start_));
}

std::optional<std::ptrdiff_t> StringBoundaryLocator::next() {
  int32_t r;
  if (dir_ == SearchDirection::forward) {
    if (pos_ >= limit_) return std::nullopt;
    r = it_->bi->following(static_cast<int32_t>(pos_ - start_));
  } else {
    if (pos_ <= start_) return std::nullopt;
    r = it_->bi->preceding(static_cast<int32_t>(pos_ - start_));
  }
  if (r == icu::BreakIterator::DONE) return std::nullopt;
  pos_ = start_ + r;
  return pos_;
}

LocatorHandle& LocatorHandle::operator=(LocatorHandle&& o) noexcept {
  if (this != &o) {
    if (l_) StringBoundaryLocatorMaker::release(std::move(l_));
    l_ = std::move(o.l_);
  }
  return *this;
}

LocatorHandle::~LocatorHandle() {
  if (l_) StringBoundaryLocatorMaker::release(std::move(l_));
}

LocatorHandle StringBoundaryLocatorMaker::get(BoundaryKind kind) {
  auto& list = pool.free[static_cast<int>(kind)];
  if (list.empty()) return LocatorHandle(std::make_unique<StringBoundaryLocator>(kind));
  auto l = std::move(list.back());
  list.pop_back();
  l->set_direction(SearchDirection::forward);
  return LocatorHandle(std::move(l));
}

void StringBoundaryLocatorMaker::release(std::unique_ptr<StringBoundaryLocator> l) {
  if (!l) return;
  l->set_text(String());  // drop the text so the pool keeps nothing alive
  auto& list = pool.free[static_cast<int>(l->kind())];
  if (list.size() < 8) list.push_back(std::move(l));
}

std::size_t StringBoundaryLocatorMaker::pooled(BoundaryKind kind) { return pool.free[static_cast<int>(kind)].size(); }

namespace {

bool is_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

bool is_word_char(char16_t c) {
  if (is_surrogate(c)) return true;
  return u_isalnum(c) || u_hasBinaryProperty(c, UCHAR_ALPHABETIC) ||
         (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
}

// Ideographs and kana: each is a word of its own.
bool is_ideographic(char16_t c) {
  if (is_surrogate(c)) return false;
  if (u_hasBinaryProperty(c, UCHAR_IDEOGRAPHIC)) return true;
  UErrorCode status = U_ZERO_ERROR;
  UScriptCode s = uscript_getScript(c, &status);
  return U_SUCCESS(status) && (s == USCRIPT_HIRAGANA || s == USCRIPT_KATAKANA);
}

}  // namespace

bool word_start_between_pair(char16_t before, char16_t after) {
  if (after >= 0xDC00 && after <= 0xDFFF) return false;  // inside a surrogate pair
  bool after_mark = !is_surrogate(after) && (U_GET_GC_MASK(after) & U_GC_M_MASK) != 0;
  if (after_mark) return false;  // a combining mark belongs to the character before it
  if (!is_word_char(after)) return false;
  if (!is_word_char(before)) return true;
  return is_ideographic(after) && is_ideographic(before);
}

}  // namespace orvo
