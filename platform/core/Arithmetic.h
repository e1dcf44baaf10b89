// Generic arithmetic on untyped values, as the runtime does it on `any`.
//
// Numbers: two 32-bit integers give an int, an int64 on either side an int64 (overflow of either raises
// ArithmeticException rather than wrapping); a float or a double on either side gives a double (two
// floats a float). Lengths and times add to and subtract from their own kind and multiply by a number
// (on either side). Every other pairing, null included, raises ArithmeticException naming the operation
// and both types.
#pragma once

#include "platform/core/Any.h"

namespace orvo {

Any any_add(const Any& a, const Any& b);
Any any_subtract(const Any& a, const Any& b);
Any any_multiply(const Any& a, const Any& b);

// v as a value of type t: v itself when it has that type or t is `any` (or t is nullable and v null); a
// number as another numeric type, truncated towards zero for an integer type (a NaN, or a value outside
// the integer type's range, raises ArithmeticException). Anything else raises CastException.
Any any_cast(const Any& v, const Type& t);

}  // namespace orvo
