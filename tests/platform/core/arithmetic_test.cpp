/*
 * Covers arithmetic and casts on Any values whose types are known only at run time. Results are
 * listed in tables next to the value they should equal, and both the type and the value are
 * compared. Refusals are checked by exception class: ArithmeticException for operands or numbers
 * that do not work out, CastException for a value of a kind that cannot be cast.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/Arithmetic.h"
#include "platform/testing/Harness.h"

namespace orvo {
namespace {

std::string text(const Any& v) { return v.to_display_string().to_utf8(); }

TEST(ArithmeticTest, ResultsKeepTheWiderType) {
  struct Case { Any got, want; };
  // An int with an int64 gives an int64, and two floats stay a float, but a float with an int
  // gives a double. The product 10 * 0.1 is written out in C++ so that both sides round the same
  // way. A number may scale a time.
  const Case cases[] = {
      {any_add(2, 3), 5},
      {any_subtract(2, 3), -1},
      {any_multiply(4, -3), -12},
      {any_add(std::int64_t(1) << 40, 1), (std::int64_t(1) << 40) + 1},
      {any_add(1, 0.5), 1.5},
      {any_multiply(10, 0.1), 10 * 0.1},
      {any_add(1.5f, 1.5f), 3.0f},
      {any_add(1.5f, 1), 2.5},
      {any_add(Distance::m(2), Distance::m(3)), Distance::m(5)},
      {any_multiply(3, Time::s(0.5)), Time::s(1.5)},
      {any_subtract(Time::s(2), Time::s(0.5)), Time::s(1.5)},
  };
  for (const auto& c : cases) {
    // Checked apart from the value, because equals treats 5 and 5.0 as the same and would miss a
    // result of the wrong type.
    EXPECT_EQ(c.got.type(), c.want.type()) << text(c.got);
    EXPECT_TRUE(c.got.equals(c.want)) << text(c.got) << " vs " << text(c.want);
  }
}

TEST(ArithmeticTest, RefusesWhatItCannotCompute) {
  const int big = std::numeric_limits<int>::max();
  EXPECT_EQ(test::raised_message<ArithmeticException>([&] { any_add(big, 1); }),
            "Integer overflow in add of 2147483647 and 1.");
  EXPECT_THROW(any_multiply(std::numeric_limits<std::int64_t>::max(), std::int64_t(2)), ArithmeticException);
  EXPECT_EQ(test::raised_message<ArithmeticException>([] { any_add(String("a"), 1); }),
            "Cannot add values of type String and int.");
  EXPECT_THROW(any_subtract(Any(), 1), ArithmeticException);
  EXPECT_THROW(any_add(Distance::pt(1), Time::s(1)), ArithmeticException);
  // A measure can be scaled by a number, but two measures have no product.
  EXPECT_THROW(any_multiply(Distance::pt(1), Distance::pt(1)), ArithmeticException);
}

TEST(ArithmeticTest, Casts) {
  struct Case { Any v; Type t; Any want; };
  // Casting to an integer cuts toward zero, so -2.9 gives -2. The range applies to the cut value:
  // 2147483647.5 is above the largest int, yet it becomes 2147483647 and fits, while 2147483648.0
  // is refused below.
  const Case cases[] = {
      {2.9, Type::int_type(), 2},         {-2.9, Type::int_type(), -2},
      {7, Type::double_type(), 7.0},       {String("x"), Type::any_type(), String("x")},
      {String("x"), Type::string_type(), String("x")}, {2147483647.5, Type::int_type(), 2147483647},
      {std::int64_t(5), Type::int_type(), 5}, {1e18, Type::int64_type(), std::int64_t(1e18)},
  };
  for (const auto& c : cases) {
    Any got = any_cast(c.v, c.t);
    EXPECT_EQ(got.type(), c.want.type()) << text(c.v);
    EXPECT_TRUE(got.equals(c.want)) << text(c.v) << " gave " << text(got);
  }
  EXPECT_THROW(any_cast(std::nan(""), Type::int_type()), ArithmeticException);
  EXPECT_THROW(any_cast(2147483648.0, Type::int_type()), ArithmeticException);
  EXPECT_THROW(any_cast(std::int64_t(1) << 40, Type::int_type()), ArithmeticException);
  // The int64 range ends near 9.22e18.
  EXPECT_THROW(any_cast(9.3e18, Type::int64_type()), ArithmeticException);
  // Text is not parsed as a number; the cast fails on the kind of value, as it does for null.
  EXPECT_THROW(any_cast(String("1"), Type::int_type()), CastException);
  EXPECT_THROW(any_cast(Any(), Type::int_type()), CastException);
}

}  // namespace
}  // namespace orvo
