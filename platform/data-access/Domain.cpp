/*
 * Converts, orders, parses and checks the values of the standard domains. Bounds and allowable
 * values pass through the subclass's convert when they are set, and validate_value converts its
 * argument the same way, so it compares values of one type. compare settles null itself and leaves
 * the rest to compare_values. The numeric and boolean parsers share one path: trim to ASCII, read
 * the whole text, and end in parse_failed if anything is left over or out of range.
 */
#include "platform/data-access/Domain.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/core/Args.h"
#include "platform/core/DateTime.h"
#include "platform/core/Message.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

namespace {

// Needs only <, so it serves numbers, strings and booleans alike. Two values of which neither is
// less give 0; a NaN would thus equal every number, which is why doubles go through
// compare_doubles.
int sign_of(auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); }

bool is_integral_kind(const Any& v) { return v.holds<std::int32_t>() || v.holds<std::int64_t>(); }

// NaN after every number and equal to itself, so that sorting sees a total order.
int compare_doubles(double x, double y) {
  bool nx = std::isnan(x), ny = std::isnan(y);
  if (nx || ny) return nx == ny ? 0 : (nx ? 1 : -1);
  return sign_of(x, y);
}

// Numbers by value: integers exactly, everything else as doubles.
int compare_numbers(const Any& a, const Any& b) {
  // Going through double would make 9007199254740993 equal to 9007199254740992, since a double has
  // 53 bits of precision.
  if (is_integral_kind(a) && is_integral_kind(b)) return sign_of(a.as_int64(), b.as_int64());
  return compare_doubles(a.as_double(), b.as_double());
}

bool is_blank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// The text without blanks at either end, as ASCII; false when it holds any other character.
bool trimmed_ascii(const String& text, std::string& out) {
  auto v = text.view();
  std::size_t b = 0, e = v.size();
  while (b < e && is_blank(v[b])) ++b;
  while (e > b && is_blank(v[e - 1])) --e;
  out.clear();
  for (std::size_t i = b; i < e; ++i) {
    // On this return out holds only the characters before the refused one, so callers must not use
    // it.
    if (v[i] > 0x7f) return false;
    out.push_back(static_cast<char>(v[i]));
  }
  return true;
}

}  // namespace

// ---- Domain ---------------------------------------------------------------------------------------------

void Domain::init(Args& args) {
  // The setters call the virtual convert, so this work cannot move into Domain's constructor,
  // where the subclass's override is not yet in place.
  if (auto v = args.take("default-value")) set_default_value(*v);
  if (auto v = args.take("min-allowable")) set_min_allowable(*v);
  if (auto v = args.take("max-allowable")) set_max_allowable(*v);
  Object::init(args);
}

// A procedure computes the default when it is asked for, so it is kept as it is.
void Domain::set_default_value(const Any& v) {
  default_value_ = v.holds<Ref<Procedure>>() ? v : convert(v);
}
void Domain::set_min_allowable(const Any& v) { min_allowable_ = convert(v); }
void Domain::set_max_allowable(const Any& v) { max_allowable_ = convert(v); }

// An empty list differs from none: it leaves the domain enumerated with nothing in it, and
// validate_value then refuses every value.
void Domain::set_allowable_values(const std::optional<std::vector<Any>>& values) {
  std::optional<std::vector<Any>> converted = values;
  if (converted)
    for (auto& v : *converted) v = convert(v);  // all converted before any is stored
  allowable_values_ = std::move(converted);
}

int Domain::compare(const Any& a, const Any& b) const {
  // The compare_values overrides read their arguments without a null test, so null has to be
  // settled first.
  if (a.is_null() || b.is_null()) return a.is_null() == b.is_null() ? 0 : (a.is_null() ? -1 : 1);
  return compare_values(a, b);
}

String Domain::format(const Any& value) const {
  return value.is_null() ? String() : value.to_display_string();
}

void Domain::validate_value(const Any& value) const {
  auto refuse = [] { raise<ValidationException>("Not a valid value for the domain."); };
  if (value.is_null()) refuse();
  Any v;
  try {
    v = convert(value);
  } catch (const CastException&) {
    refuse();
  }
  // A list decides alone: a match returns before the bounds are read.
  if (const auto& list = allowable_values()) {
    for (auto& a : *list)
      if (a.equals(v)) return;
    refuse();
  }
  // Both bounds are inclusive: with 1 and 10, the values 1 and 10 pass while 0 and 11 are refused.
  // The null tests matter because null orders before every value, so an unset upper bound would
  // otherwise refuse everything.
  Any lo = min_allowable(), hi = max_allowable();
  if ((!lo.is_null() && compare(v, lo) < 0) || (!hi.is_null() && compare(v, hi) > 0)) refuse();
}

// Must not return: the parsers go on as if their text were good, and the boolean one has no return
// after the call. The message quotes the text as given, blanks included.
void Domain::parse_failed(const String& text) const {
  raise<ValidationException>("Cannot parse '%1!s!' as a value of type %2!s!.", text, value_type().name());
}

// ---- StandardIntDomain ----------------------------------------------------------------------------------

Any StandardIntDomain::parse(const String& text) const {
  std::string s;
  // The empty test also protects the read of *first below.
  if (!trimmed_ascii(text, s) || s.empty()) parse_failed(text);
  const char* first = s.data();
  const char* last = s.data() + s.size();
  // "+5" loses its sign and gives 5. "+-5" and a lone "+" keep theirs, so from_chars refuses them
  // instead of reading -5 or an empty range.
  if (*first == '+' && last - first > 1 && first[1] != '-') ++first;  // from_chars takes only '-'
  int v = 0;
  auto r = std::from_chars(first, last, v);
  // from_chars stops at the first character it cannot use, so "12x" yields 12 with r.ptr before
  // last; the second test refuses it. A number too large for int sets r.ec.
  if (r.ec != std::errc() || r.ptr != last) parse_failed(text);
  return v;
}

Any StandardIntDomain::convert(const Any& value) const {
  return value.is_null() ? Any() : Any(value.as_int());
}

int StandardIntDomain::compare_values(const Any& a, const Any& b) const { return compare_numbers(a, b); }

// ---- StandardDoubleDomain -------------------------------------------------------------------------------

Any StandardDoubleDomain::parse(const String& text) const {
  std::string s;
  if (!trimmed_ascii(text, s) || s.empty()) parse_failed(text);
  const char* first = s.data();
  const char* last = s.data() + s.size();
  if (*first == '+' && last - first > 1 && first[1] != '-') ++first;
  double v = 0;
  auto r = std::from_chars(first, last, v, std::chars_format::general);
  // from_chars accepts "nan" without an error, hence the separate test. "1e999" is refused through
  // r.ec rather than becoming infinity.
  if (r.ec != std::errc() || r.ptr != last || std::isnan(v)) parse_failed(text);
  return v;
}

Any StandardDoubleDomain::convert(const Any& value) const {
  return value.is_null() ? Any() : Any(value.as_double());
}

int StandardDoubleDomain::compare_values(const Any& a, const Any& b) const {
  return compare_numbers(a, b);
}

// ---- StandardStringDomain -------------------------------------------------------------------------------

Any StandardStringDomain::convert(const Any& value) const {
  return value.is_null() ? Any() : Any(value.as_string());
}

int StandardStringDomain::compare_values(const Any& a, const Any& b) const {
  return sign_of(a.as_string(), b.as_string());
}

// ---- StandardBoolDomain --------------------------------------------------------------------------------

Any StandardBoolDomain::parse(const String& text) const {
  std::string t;
  if (trimmed_ascii(text, t)) {
    // Lowers ASCII letters by hand, so the result does not depend on the locale.
    for (auto& c : t) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (t == "true") return true;
    if (t == "false") return false;
  }
  // Reached both by non-ASCII text and by any other word, including the empty text.
  parse_failed(text);
}

Any StandardBoolDomain::convert(const Any& value) const {
  return value.is_null() ? Any() : Any(value.as_bool());
}

int StandardBoolDomain::compare_values(const Any& a, const Any& b) const {
  return sign_of(a.as_bool(), b.as_bool());
}

// ---- StandardAnyDomain ----------------------------------------------------------------------------------

namespace {
// The order of kinds between values of different kinds; numbers of every width share one rank.
int kind_rank(const Any& v) {
  // The shared rank for numbers lets 2 and 2.5 meet in compare_numbers; separate ranks would put
  // every int before every double. Kinds not listed get 0 and order first.
  switch (v.type().kind()) {
    case TypeKind::bool_: return 1;
    case TypeKind::char_: return 2;
    case TypeKind::int_: case TypeKind::int64: case TypeKind::float_: case TypeKind::double_: return 3;
    case TypeKind::distance: return 4;
    case TypeKind::time: return 5;
    case TypeKind::string: return 6;
    case TypeKind::object: return 7;
    case TypeKind::type: return 8;
    case TypeKind::procedure: return 9;
    default: return 0;
  }
}
}  // namespace

int StandardAnyDomain::compare_values(const Any& a, const Any& b) const {
  int ra = kind_rank(a), rb = kind_rank(b);
  // Different ranks settle the order without looking at the values: true (1) comes before 0 (3).
  // Past this line both values have the same rank, so one accessor fits both.
  if (ra != rb) return sign_of(ra, rb);
  switch (ra) {
    case 1: return sign_of(a.as_bool(), b.as_bool());
    case 2: return sign_of(a.as_char(), b.as_char());
    case 3: return compare_numbers(a, b);
    case 4: return compare_doubles(a.as_distance().metres, b.as_distance().metres);
    case 5: return compare_doubles(a.as_time().seconds, b.as_time().seconds);
    case 6: return sign_of(a.as_string(), b.as_string());
  }
  // Ranks 0, 7, 8 and 9 arrive here. Equality is tested first so that equal values without a known
  // order give 0 instead of raising.
  if (a.equals(b)) return 0;
  auto da = a.as<DateTime>(), db = b.as<DateTime>();
  if (da && db) return sign_of(da->micros(), db->micros());
  raise<DataException>("Cannot compare a value of type %1!s! with a value of type %2!s!.", a.type().name(),
                       b.type().name());
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(StandardIntDomain);
ORVO_CLASS(StandardDoubleDomain);
ORVO_CLASS(StandardStringDomain);
ORVO_CLASS(StandardBoolDomain);
ORVO_CLASS(StandardAnyDomain);

}  // namespace orvo
