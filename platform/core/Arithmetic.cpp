/*
 * Adds, subtracts, multiplies and casts dynamic values according to their runtime types. The three
 * operators share apply, which sends pairs of numbers to numbers, handles distances and times
 * itself, and refuses everything else with an ArithmeticException. Integer results are checked for
 * overflow instead of wrapping. any_cast is separate: it converts between numeric kinds and raises
 * a cast error for other mismatches.
 */
#include "platform/core/Arithmetic.h"

#include <cmath>
#include <limits>

#include "platform/core/Message.h"

namespace orvo {

namespace {

enum class Op { add, subtract, multiply };

const char* op_name(Op op) {
  switch (op) {
    case Op::add: return "add";
    case Op::subtract: return "subtract";
    case Op::multiply: return "multiply";
  }
  return "";
}

[[noreturn]] void refuse(Op op, const Any& a, const Any& b) {
  raise<ArithmeticException>("Cannot %1!s! values of type %2!s! and %3!s!.", op_name(op), a.type().name(),
                             b.type().name());
}

bool is_integer(const Any& v) { return v.holds<std::int32_t>() || v.holds<std::int64_t>(); }
bool is_number(const Any& v) { return v.type().is_numeric(); }

// x and y are the operands widened to 64 bits; a and b are the original values, passed along only
// for the error message.
std::int64_t integer_op(Op op, std::int64_t x, std::int64_t y, const Any& a, const Any& b) {
  std::int64_t r = 0;
  bool overflow = false;
  switch (op) {
    case Op::add: overflow = __builtin_add_overflow(x, y, &r); break;
    case Op::subtract: overflow = __builtin_sub_overflow(x, y, &r); break;
    case Op::multiply: overflow = __builtin_mul_overflow(x, y, &r); break;
  }
  if (overflow) raise<ArithmeticException>("Integer overflow in %1!s! of %2!s! and %3!s!.", op_name(op), a, b);
  return r;
}

double double_op(Op op, double x, double y) {
  switch (op) {
    case Op::add: return x + y;
    case Op::subtract: return x - y;
    case Op::multiply: return x * y;
  }
  return 0;
}

Any numbers(Op op, const Any& a, const Any& b) {
  if (is_integer(a) && is_integer(b)) {
    std::int64_t r = integer_op(op, a.as_int64(), b.as_int64(), a, b);
    // One int64 operand makes the result int64. Two ints must give an int, so 2000000000 +
    // 2000000000 is computed as 4000000000 without overflow in 64 bits and then refused by the
    // range check below.
    if (a.holds<std::int64_t>() || b.holds<std::int64_t>()) return r;
    if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max())
      raise<ArithmeticException>("Integer overflow in %1!s! of %2!s! and %3!s!.", op_name(op), a, b);
    return static_cast<std::int32_t>(r);
  }
  double r = double_op(op, a.as_double(), b.as_double());
  // Only float with float stays float; a float with an int or a double gives a double.
  if (a.holds<float>() && b.holds<float>()) return static_cast<float>(r);
  return r;
}

Any apply(Op op, const Any& a, const Any& b) {
  if (is_number(a) && is_number(b)) return numbers(op, a, b);
  if (op == Op::multiply) {
    // A length or a time scaled by a number, on either side.
    const Any& q = is_number(a) ? b : a;
    // Pairs of numbers were handled above, so at most one side is a number here. For 2 * 3 m, q is
    // 3 m and n is 2. If neither is, n is b and fails the next test, which is how a distance times
    // a distance is refused.
    const Any& n = is_number(a) ? a : b;
    if (is_number(n)) {
      if (auto d = q.get_if<Distance>()) return Distance{d->metres * n.as_double()};
      if (auto t = q.get_if<Time>()) return Time{t->seconds * n.as_double()};
    }
    refuse(op, a, b);
  }
  if (auto x = a.get_if<Distance>())
    if (auto y = b.get_if<Distance>()) return Distance{double_op(op, x->metres, y->metres)};
  if (auto x = a.get_if<Time>())
    if (auto y = b.get_if<Time>()) return Time{double_op(op, x->seconds, y->seconds)};
  // Reached by mixed pairs, such as a distance plus a time or a plain number.
  refuse(op, a, b);
}

template <class I>
I truncated(const Any& v, const Type& t) {
  // Integers are range checked as integers, because a double could not hold every int64 exactly.
  if (is_integer(v)) {
    std::int64_t x = v.as_int64();
    if (x < std::numeric_limits<I>::min() || x > std::numeric_limits<I>::max())
      raise<ArithmeticException>("%1!s! is outside the range of %2!s!.", v, t.name());
    return static_cast<I>(x);
  }
  // The fraction is dropped towards zero before the range check: 2.9 gives 2, -2.9 gives -2, and
  // 2147483647.5 still fits an int. The check is written as a negated condition so that NaN, which
  // fails every comparison, is refused too.
  double x = std::trunc(v.as_double());
  // The upper limit as a double is one past the largest value (2^31, 2^63), which converts exactly.
  if (!(x >= double(std::numeric_limits<I>::min()) && x < -double(std::numeric_limits<I>::min())))
    raise<ArithmeticException>("%1!s! is outside the range of %2!s!.", v, t.name());
  return static_cast<I>(x);
}

}  // namespace

Any any_add(const Any& a, const Any& b) { return apply(Op::add, a, b); }
Any any_subtract(const Any& a, const Any& b) { return apply(Op::subtract, a, b); }
Any any_multiply(const Any& a, const Any& b) { return apply(Op::multiply, a, b); }

Any any_cast(const Any& v, const Type& t) {
  if (t.kind() == TypeKind::any || v.type() == t) return v;
  if (t.kind() == TypeKind::nullable && v.is_null()) return v;
  // Unlike Any::as_int, which raises on 2.9, a cast to int truncates it to 2.
  if (t.is_numeric() && is_number(v)) {
    switch (t.kind()) {
      case TypeKind::int_: return truncated<std::int32_t>(v, t);
      case TypeKind::int64: return truncated<std::int64_t>(v, t);
      case TypeKind::float_: return static_cast<float>(v.as_double());
      // Only double is left, since is_numeric has admitted just the four number kinds.
      default: return v.as_double();
    }
  }
  throw_cast_error(v, t);
}

}  // namespace orvo
