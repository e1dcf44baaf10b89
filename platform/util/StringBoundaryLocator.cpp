/*
 * Finds character, word and line boundaries by giving an ICU break iterator a view of a String or,
 * through a custom UText provider, of a StringBuf's pieces. ICU sees offsets counted from start_,
 * while callers see indexes into the whole text, so each call converts between the two. A locator
 * is taken from the thread's pool, given a text, positioned and stepped with next(), then released
 * by its handle. The word-start rule at the end is separate: it looks at two UTF-16 units and uses
 * no iterator.
 */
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

// The caller owns the returned iterator. The root locale keeps boundaries independent of the
// user's language settings. A failure ends the process, so callers need no null check.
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
  // Indexed by the numeric value of BoundaryKind, so a new kind needs a larger array.
  std::vector<std::unique_ptr<StringBoundaryLocator>> free[3];
};
thread_local Pool pool;

}  // namespace

StringBoundaryLocator::StringBoundaryLocator(BoundaryKind kind) : kind_(kind), it_(new Iterator{std::unique_ptr<icu::BreakIterator>(create_iterator(kind))}) {}
StringBoundaryLocator::~StringBoundaryLocator() = default;

// A negative limit or one past the end becomes the text's size, but a bad start is an error. With
// 10 characters, start 3 and limit -1 walk [3, 10), while start 11 raises.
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

namespace {

// A UText over [base, base + length) of a StringBuf, native indexes counted from base. Each chunk ICU sees
// is one contiguous piece of the rope (a chunk's text before or after its gap). The fields: context the
// buffer, a the base, b the length.
const StringBuf& buf_of(const UText* ut) { return *static_cast<const StringBuf*>(ut->context); }

int64_t buf_length(UText* ut) { return ut->b; }

// Makes the chunk around index current and sets chunkOffset within it. The result says whether
// there is text to read in the given direction: the unit at index when forward, the one before it
// when backward. That is why the two range tests below are open at opposite ends: an index on a
// chunk's edge belongs to the chunk on the side being read.
UBool buf_access(UText* ut, int64_t index, UBool forward) {
  const int64_t length = ut->b;
  index = std::clamp<int64_t>(index, 0, length);
  // Already in the current chunk?
  if (forward ? (index >= ut->chunkNativeStart && index < ut->chunkNativeLimit)
              : (index > ut->chunkNativeStart && index <= ut->chunkNativeLimit)) {
    ut->chunkOffset = static_cast<int32_t>(index - ut->chunkNativeStart);
    return true;
  }
  const bool at_end = forward ? index >= length : index <= 0;
  // At an end: the chunk next to it, with the offset at that end, and false.
  const int64_t probe = at_end ? (forward ? length : 0) : index;
  // At an end nothing lies in the direction asked, so the lookup is turned round to find the piece
  // that touches the end. With length 20, a forward access at 20 loads the piece before 20 and
  // returns false.
  const bool dir = at_end ? !forward : forward;
  if (length == 0) {
    ut->chunkContents = nullptr;
    ut->chunkNativeStart = ut->chunkNativeLimit = 0;
    ut->chunkLength = ut->nativeIndexingLimit = ut->chunkOffset = 0;
    return false;
  }
  const auto base = static_cast<std::size_t>(ut->a);
  Rope::Piece p = buf_of(ut).piece_at(base + static_cast<std::size_t>(probe), dir);
  // Cut the piece to the walked stretch.
  int64_t start = static_cast<int64_t>(p.start) - static_cast<int64_t>(base);
  int64_t limit = start + static_cast<int64_t>(p.length);
  const char16_t* data = p.data;
  // The piece may begin before the walked stretch. With base 100 and a piece covering 90 to 120,
  // start is -10 and limit 20; data moves on 10 units and start becomes 0, so the chunk covers 0
  // to 20.
  if (start < 0) {
    data -= start;
    start = 0;
  }
  limit = std::min(limit, length);
  ut->chunkContents = reinterpret_cast<const UChar*>(data);
  ut->chunkNativeStart = start;
  ut->chunkNativeLimit = limit;
  // Setting nativeIndexingLimit to the whole chunk tells ICU that chunk offsets and native indexes
  // differ only by the chunk's start, which is why the mapping functions in buf_funcs can be null.
  ut->chunkLength = ut->nativeIndexingLimit = static_cast<int32_t>(limit - start);
  ut->chunkOffset = static_cast<int32_t>(index - start);
  return !at_end;
}

// Makes a shallow clone that shares the buffer. Copying the chunk fields as they are is enough,
// because chunkContents points into the rope and not into the source UText. A deep clone would
// need its own copy of the text, so it is refused.
UText* buf_clone(UText* dest, const UText* src, UBool deep, UErrorCode* status) {
  if (U_FAILURE(*status)) return dest;
  if (deep) {
    *status = U_UNSUPPORTED_ERROR;
    return dest;
  }
  dest = utext_setup(dest, 0, status);
  if (U_FAILURE(*status)) return dest;
  dest->pFuncs = src->pFuncs;
  dest->providerProperties = src->providerProperties;
  dest->context = src->context;
  dest->a = src->a;
  dest->b = src->b;
  dest->chunkContents = src->chunkContents;
  dest->chunkNativeStart = src->chunkNativeStart;
  dest->chunkNativeLimit = src->chunkNativeLimit;
  dest->chunkLength = src->chunkLength;
  dest->chunkOffset = src->chunkOffset;
  dest->nativeIndexingLimit = src->nativeIndexingLimit;
  return dest;
}

// Follows ICU's string-output convention: the result is the full length wanted, even if less was
// copied. For start 2, limit 7 and capacity 3, three units are copied, the status is a buffer
// overflow and 5 is returned, so a caller can ask for the size first with capacity 0.
int32_t buf_extract(UText* ut, int64_t start, int64_t limit, UChar* dest, int32_t capacity, UErrorCode* status) {
  if (U_FAILURE(*status)) return 0;
  if (capacity < 0 || (dest == nullptr && capacity > 0) || start > limit) {
    *status = U_ILLEGAL_ARGUMENT_ERROR;
    return 0;
  }
  start = std::clamp<int64_t>(start, 0, ut->b);
  limit = std::clamp<int64_t>(limit, 0, ut->b);
  const auto n = static_cast<int32_t>(limit - start);
  const int32_t k = std::min(n, capacity);
  if (k > 0)
    buf_of(ut).rope().copy_to(static_cast<std::size_t>(ut->a + start), static_cast<std::size_t>(k),
                              reinterpret_cast<char16_t*>(dest));
  // A terminator is written only when there is room for it; an exact fit gives a warning instead
  // of an error.
  if (n < capacity) dest[n] = 0;
  else if (n == capacity) *status = U_STRING_NOT_TERMINATED_WARNING;
  else *status = U_BUFFER_OVERFLOW_ERROR;
  // Extraction leaves the UText positioned at limit, as ICU expects of a provider.
  buf_access(ut, limit, true);
  return n;
}

const UTextFuncs buf_funcs = {
    sizeof(UTextFuncs), 0, 0, 0, buf_clone, buf_length, buf_access, buf_extract,
    nullptr,  // replace
    nullptr,  // copy
    nullptr,  // mapOffsetToNative: native indexes are UTF-16 indexes
    nullptr,  // mapNativeIndexToUTF16
    nullptr,  // close
    nullptr, nullptr, nullptr};

}  // namespace

// The context is a bare pointer to the caller's buffer. An edit can move or free the piece that
// the current chunk points to, so set_text must be called again after any change.
void StringBoundaryLocator::set_text(const StringBuf& text, std::ptrdiff_t start, std::ptrdiff_t limit) {
  auto n = static_cast<std::ptrdiff_t>(text.size());
  if (limit < 0 || limit > n) limit = n;
  if (start < 0 || start > limit) aref_out_of_bounds(start, limit);
  // Lets go of a String walked earlier, since the iterator is about to be moved to the buffer.
  text_ = String();
  start_ = start;
  limit_ = limit;
  UErrorCode status = U_ZERO_ERROR;
  UText ut = UTEXT_INITIALIZER;
  utext_setup(&ut, 0, &status);
  ut.pFuncs = &buf_funcs;
  ut.context = &text;
  ut.a = start_;
  ut.b = limit_ - start_;
  ut.chunkNativeStart = ut.chunkNativeLimit = -1;  // no chunk yet
  buf_access(&ut, 0, true);
  it_->bi->setText(&ut, status);  // the iterator clones the UText (shallowly: it reads the buffer)
  utext_close(&ut);
  if (U_FAILURE(status)) panic_abort_process("ICU break iterator refused a text");
  pos_ = start_;
  dir_ = SearchDirection::forward;
}

void StringBoundaryLocator::set_position(std::ptrdiff_t pos) { pos_ = std::clamp(pos, start_, limit_); }

bool StringBoundaryLocator::is_boundary() const {
  // The edges of the stretch are answered here without asking ICU, even when they fall inside a
  // word of the whole text.
  if (pos_ == start_ || pos_ == limit_) return true;
  return it_->bi->isBoundary(static_cast<int32_t>(pos_ - start_));
}

// Searches strictly beyond the position, so repeated calls advance. With start_ 10 and position
// 12, ICU is asked for offset 2; if it answers 5, the position becomes 15. When there is no
// result, the position is left unchanged.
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
    // The locator held so far goes back to the pool; a plain move assignment would destroy it.
    if (l_) StringBoundaryLocatorMaker::release(std::move(l_));
    l_ = std::move(o.l_);
  }
  return *this;
}

LocatorHandle::~LocatorHandle() {
  if (l_) StringBoundaryLocatorMaker::release(std::move(l_));
}

// A reused locator carries no text from its last user, so the caller must call set_text before
// walking.
LocatorHandle StringBoundaryLocatorMaker::get(BoundaryKind kind) {
  auto& list = pool.free[static_cast<int>(kind)];
  if (list.empty()) return LocatorHandle(std::make_unique<StringBoundaryLocator>(kind));
  auto l = std::move(list.back());
  list.pop_back();
  l->set_direction(SearchDirection::forward);
  return LocatorHandle(std::move(l));
}

// The locator joins the pool of the thread that releases it, which need not be the one that got
// it. Each kind keeps at most eight; a further one is destroyed here.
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
  // Half of a pair cannot be classified by itself, so it is taken as a word character.
  if (is_surrogate(c)) return true;
  return u_isalnum(c) || u_hasBinaryProperty(c, UCHAR_ALPHABETIC) ||
         (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
}

// Ideographs and kana: each is a word of its own.
bool is_ideographic(char16_t c) {
  // Surrogate halves are left out, so two adjacent characters outside the BMP are not split into
  // separate words.
  if (is_surrogate(c)) return false;
  if (u_hasBinaryProperty(c, UCHAR_IDEOGRAPHIC)) return true;
  UErrorCode status = U_ZERO_ERROR;
  UScriptCode s = uscript_getScript(c, &status);
  return U_SUCCESS(status) && (s == USCRIPT_HIRAGANA || s == USCRIPT_KATAKANA);
}

}  // namespace

// The order of the tests matters: trailing surrogates and marks count as word characters, so they
// must be ruled out first. A space then "a" gives true, "a" then "b" false, two kana true, and "a"
// then a kana false, since only one of them is ideographic.
bool word_start_between_pair(char16_t before, char16_t after) {
  if (after >= 0xDC00 && after <= 0xDFFF) return false;  // inside a surrogate pair
  bool after_mark = !is_surrogate(after) && (U_GET_GC_MASK(after) & U_GC_M_MASK) != 0;
  if (after_mark) return false;  // a combining mark belongs to the character before it
  if (!is_word_char(after)) return false;
  if (!is_word_char(before)) return true;
  return is_ideographic(after) && is_ideographic(before);
}

}  // namespace orvo
