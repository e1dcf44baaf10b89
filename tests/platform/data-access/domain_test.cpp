/*
 * Tests the standard int, double, string and any domains on what they store, how they order
 * values, how they turn text into values and back, and what they accept. Bounds, defaults and
 * allowable values are converted to the domain's value type when set, and one that cannot be
 * converted raises CastException. Text or values refused later by parse or validate_value raise
 * ValidationException instead, which callers can also catch as DataException. The case tables hold
 * a domain beside its input and expected result, so one loop covers several domains.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Core.h"
#include "platform/data-access/Domain.h"
#include "platform/testing/Harness.h"

using namespace orvo;

namespace {

// Used for failure messages and for comparing values that do not equal themselves, such as NaN.
std::string text(const Any& v) { return v.to_display_string().to_utf8(); }

template <class D>
Ref<D> enumerated(std::vector<Any> values) {
  // The list is set after construction, through the setter that converts each value, so a bad
  // value raises from this helper.
  auto d = make<D>();
  d->set_allowable_values(std::move(values));
  return d;
}

const double nan_ = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

}  // namespace

TEST(Domain, StandardDomainsDefaults) {
  auto i = make<StandardIntDomain>();
  EXPECT_EQ(i->value_type(), Type::int_type());
  // The type is checked apart from the value, so that a zero of another numeric type would not
  // pass unnoticed.
  EXPECT_EQ(i->default_value().type(), Type::int_type());
  EXPECT_TRUE(i->default_value().equals(0));
  // A null bound means that side is open.
  EXPECT_TRUE(i->min_allowable().is_null());
  EXPECT_TRUE(i->max_allowable().is_null());
  EXPECT_FALSE(i->allowable_values().has_value());

  EXPECT_EQ(make<StandardDoubleDomain>()->default_value().type(), Type::double_type());
  EXPECT_EQ(make<StandardStringDomain>()->default_value().as_string(), String(""));
  EXPECT_TRUE(make<StandardAnyDomain>()->default_value().is_null());
  EXPECT_EQ(make<StandardAnyDomain>()->value_type(), Type::any_type());
  EXPECT_EQ(make<StandardStringDomain>()->object_describe(), String("StandardStringDomain"));
}

TEST(Domain, KeywordsAreConvertedToTheValueType) {
  // 5.0 has no fraction and becomes the int 5. The 2.5 further down would lose its fraction, so it
  // is refused, not rounded.
  auto i = make<StandardIntDomain>(kw("default-value", 5.0), kw("min-allowable", 0), kw("max-allowable", 100));
  EXPECT_EQ(i->default_value().type(), Type::int_type());
  EXPECT_EQ(i->min_allowable().type(), Type::int_type());
  EXPECT_TRUE(i->max_allowable().equals(100));

  auto d = make<StandardDoubleDomain>(kw("min-allowable", 1), kw("max-allowable", 2));
  EXPECT_EQ(d->min_allowable().type(), Type::double_type());
  EXPECT_EQ(d->max_allowable().type(), Type::double_type());

  // A default that is computed stays a procedure.
  auto proc = make<Procedure>(std::vector<Type>{}, Type::int_type(), [](std::vector<Any>&) { return Any(1); });
  // The procedure itself must come back: its result, 1, would mean it had been called or converted
  // when the keyword was read.
  EXPECT_TRUE(make<StandardIntDomain>(kw("default-value", proc))->default_value().holds<Ref<Procedure>>());

  EXPECT_THROW(make<StandardIntDomain>(kw("min-allowable", 2.5)), CastException);
  EXPECT_THROW(make<StandardIntDomain>(kw("max-allowable", "x")), CastException);
  EXPECT_THROW(make<StandardStringDomain>(kw("default-value", 1)), CastException);
  // An unrecognised keyword raises, so a misspelt bound cannot silently leave the domain open.
  EXPECT_EQ(test::raised_message<Error>([] { make<StandardIntDomain>(kw("maximum", 1)); }),
            "Unknown keyword argument 'maximum' for StandardIntDomain");
}

TEST(Domain, CompareAnswersMinusOneZeroOrOne) {
  struct Case { Ref<Domain> domain; Any a, b; int expected; };
  auto i = make<StandardIntDomain>();
  auto d = make<StandardDoubleDomain>();
  auto s = make<StandardStringDomain>();
  auto a = make<StandardAnyDomain>();
  auto t0 = make<DateTime>(0), t1 = make<DateTime>(1);
  // Null sorts below everything it is compared with here, and equals itself. Comparing 2 with 2.5
  // in the int domain gives -1, so 2.5 is not cut down to 2 first, which would give 0. NaN sorts
  // above infinity and equals itself. Strings go by character code, so "B" comes before "a". In
  // the any domain the kinds are ranked before the values: numbers and booleans come below
  // strings, whatever they hold. The large pair is 2^53 + 1 and 2^53, which become the same
  // double.
  const Case cases[] = {
      {i, 1, 2, -1}, {i, 2, 1, 1}, {i, 7, 7, 0}, {i, -1000000, 1000000, -1},
      {i, 2, 2.0, 0}, {i, 2, 2.5, -1},
      {i, Any(), 0, -1}, {i, 0, Any(), 1}, {i, Any(), Any(), 0},
      // Large integers are not rounded through doubles.
      {i, std::int64_t(9007199254740993), std::int64_t(9007199254740992), 1},
      {d, 0.1, 0.2, -1}, {d, -0.0, 0.0, 0}, {d, -inf, inf, -1},
      {d, nan_, inf, 1}, {d, 1.0, nan_, -1}, {d, nan_, nan_, 0},
      {s, "a", "b", -1}, {s, "b", "a", 1}, {s, "abc", "abc", 0}, {s, "ab", "abc", -1}, {s, "B", "a", -1},
      {a, 1, 1.0, 0}, {a, 3, "3", -1}, {a, "x", true, 1}, {a, false, true, -1}, {a, Any(), false, -1},
      {a, t1, t0, 1}, {a, t0, Any(make<DateTime>(0)), 0}, {a, "b", "a", 1},
  };
  for (auto& c : cases)
    EXPECT_EQ(c.domain->compare(c.a, c.b), c.expected)
        << c.domain->class_name().to_utf8() << ": " << text(c.a) << " vs " << text(c.b);

  // A string cannot be converted for the int domain, so this raises and gives no order.
  EXPECT_THROW(i->compare(1, "x"), CastException);
  // The any domain has no common value type to convert to, so two plain objects fail as data that
  // has no order.
  EXPECT_EQ(test::raised_message<DataException>([&] { a->compare(Any(make<Object>()), Any(make<Object>())); }),
            "Cannot compare a value of type Object with a value of type Object.");
}

// Sorting with a domain's compare needs a total order; NaN must not break it.
TEST(Domain, CompareSortsDoublesWithNaNLast) {
  auto d = make<StandardDoubleDomain>();
  std::vector<Any> v = {3.0, nan_, -inf, 1.0, nan_, 2.0, inf, -1.0};
  // std::sort needs a strict weak ordering. The plain < on doubles would make NaN equivalent to
  // both 1.0 and 3.0 while 1.0 is less than 3.0, and the sort would then have undefined behaviour.
  std::sort(v.begin(), v.end(), [&](const Any& x, const Any& y) { return d->compare(x, y) < 0; });
  // Texts are compared because NaN is not equal to itself under the usual ==.
  std::vector<std::string> got;
  for (auto& x : v) got.push_back(text(x));
  EXPECT_EQ(got, (std::vector<std::string>{"-inf", "-1.0", "1.0", "2.0", "3.0", "inf", "nan", "nan"}));
}

TEST(Domain, ParseAndFormat) {
  struct Case { Ref<Domain> domain; const char* text; Any value; Type type; };
  auto i = make<StandardIntDomain>();
  auto d = make<StandardDoubleDomain>();
  auto s = make<StandardStringDomain>();
  auto a = make<StandardAnyDomain>();
  // The numeric domains drop blanks around the text and accept a leading plus, while the string
  // domain keeps its blanks and accepts an empty text. The two ten-digit cases are the ends of the
  // 32-bit int range. The any domain does not guess a type: "12" stays a string.
  const Case cases[] = {
      {i, "42", 42, Type::int_type()}, {i, "-7", -7, Type::int_type()}, {i, "+7", 7, Type::int_type()},
      {i, "  12\t", 12, Type::int_type()}, {i, "007", 7, Type::int_type()},
      {i, "2147483647", 2147483647, Type::int_type()}, {i, "-2147483648", INT32_MIN, Type::int_type()},
      {d, "2.5", 2.5, Type::double_type()}, {d, "-1e3", -1000.0, Type::double_type()},
      {d, "3", 3.0, Type::double_type()}, {d, " .5 ", 0.5, Type::double_type()},
      {d, "+0.25", 0.25, Type::double_type()}, {d, "inf", inf, Type::double_type()},
      {s, " a b ", " a b ", Type::string_type()}, {s, "", "", Type::string_type()},
      {a, "12", "12", Type::string_type()},
  };
  for (auto& c : cases) {
    Any v = c.domain->parse(c.text);
    EXPECT_TRUE(v.equals(c.value)) << c.text << " gave " << text(v);
    // The type is checked too, since "3" read by the double domain must give a double, not an int.
    EXPECT_EQ(v.type(), c.type) << c.text;
  }

  struct Out { Ref<Domain> domain; Any value; const char* text; };
  // A whole double keeps its ".0", so 3.0 is written as "3.0", and null is written as an empty
  // text. The int domain does not read that empty text back.
  const Out outs[] = {
      {i, 42, "42"}, {i, -7, "-7"}, {d, 2.5, "2.5"}, {d, 3.0, "3.0"}, {d, 0.1, "0.1"},
      {s, "x y", "x y"}, {a, true, "true"}, {i, Any(), ""}, {s, Any(), ""},
  };
  for (auto& o : outs) EXPECT_EQ(o.domain->format(o.value).to_utf8(), o.text);

  // What format writes, parse reads back.
  for (double x : {0.1, -123.456, 1e-300, 5e300})
    EXPECT_EQ(d->parse(d->format(x)).as_double(), x);
}

TEST(Domain, ParseRefusesWithValidationException) {
  struct Case { Ref<Domain> domain; const char* text; const char* message; };
  auto i = make<StandardIntDomain>();
  auto d = make<StandardDoubleDomain>();
  // The whole text must be a number in range: 2147483648 is one past the largest int, and 1e999
  // overflows a double. Only one sign is allowed, so "+-3" fails. "nan" is refused although "inf"
  // is accepted. The message quotes the text exactly as given, blanks included.
  const Case cases[] = {
      {i, "", "Cannot parse '' as a value of type int."},
      {i, "   ", "Cannot parse '   ' as a value of type int."},
      {i, "12x", "Cannot parse '12x' as a value of type int."},
      {i, "1.5", "Cannot parse '1.5' as a value of type int."},
      {i, "+", "Cannot parse '+' as a value of type int."},
      {i, "+-3", "Cannot parse '+-3' as a value of type int."},
      {i, "1 2", "Cannot parse '1 2' as a value of type int."},
      {i, "2147483648", "Cannot parse '2147483648' as a value of type int."},
      {i, "\xd9\xa3", "Cannot parse '\xd9\xa3' as a value of type int."},  // an Arabic-Indic digit
      {d, "abc", "Cannot parse 'abc' as a value of type double."},
      {d, "nan", "Cannot parse 'nan' as a value of type double."},
      {d, "1e999", "Cannot parse '1e999' as a value of type double."},
      {d, "0x10", "Cannot parse '0x10' as a value of type double."},
      {d, "1,5", "Cannot parse '1,5' as a value of type double."},
  };
  for (auto& c : cases) {
    EXPECT_EQ(test::raised_message<ValidationException>([&] { c.domain->parse(c.text); }), c.message) << c.text;
    // The text is parsed a second time because the check above already used up its exception.
    EXPECT_THROW(c.domain->parse(c.text), DataException);  // a ValidationException is a DataException
  }
}

TEST(Domain, AllowableValuesAreConvertedAndKeptInTheirOrder) {
  auto s = enumerated<StandardStringDomain>({"a", "c", "b"});
  ASSERT_TRUE(s->allowable_values().has_value());
  ASSERT_EQ(s->allowable_values()->size(), 3u);
  // "c" stays in second place, so the list is not sorted.
  EXPECT_EQ((*s->allowable_values())[1].as_string(), String("c"));

  auto i = enumerated<StandardIntDomain>({30, 10.0, 20});
  // 10.0 was given as a double and is stored as an int, like the bounds.
  EXPECT_EQ((*i->allowable_values())[1].type(), Type::int_type());
  EXPECT_THROW(enumerated<StandardIntDomain>({1, 2.5}), CastException);

  // An empty list still enumerates (nothing); clearing makes the domain an interval again.
  i->set_allowable_values(std::vector<Any>{});
  // The optional keeps two states apart: a list that allows no value, and no list at all.
  ASSERT_TRUE(i->allowable_values().has_value());
  EXPECT_TRUE(i->allowable_values()->empty());
  i->set_allowable_values(std::nullopt);
  EXPECT_FALSE(i->allowable_values().has_value());
}

TEST(Domain, ValidateValueChecksTypeBoundsAndAllowableValues) {
  auto bounded = make<StandardIntDomain>(kw("min-allowable", 0), kw("max-allowable", 100));
  auto low_only = make<StandardDoubleDomain>(kw("min-allowable", -1.5));
  auto colours = enumerated<StandardStringDomain>({"red", "green"});
  struct Case { Ref<Domain> domain; Any value; bool valid; };
  // Both bounds are inclusive, so 0 and 100 pass. 50.0 passes because it converts to an int, while
  // 2.5 and "5" do not. Null is refused even though the domain has no trouble ordering it. The
  // domain with only a lower bound accepts 1e300.
  const Case cases[] = {
      {bounded, 0, true}, {bounded, 100, true}, {bounded, 50.0, true},
      {bounded, -1, false}, {bounded, 101, false}, {bounded, 2.5, false}, {bounded, "5", false},
      {bounded, Any(), false},
      {low_only, -1.5, true}, {low_only, 1e300, true}, {low_only, -1.6, false},
      {colours, "red", true}, {colours, "blue", false}, {colours, 1, false},
  };
  for (auto& c : cases) {
    if (c.valid) {
      EXPECT_NO_THROW(c.domain->validate_value(c.value)) << text(c.value);
    } else {
      // A value of the wrong type gives the same exception and message as one out of range, so the
      // CastException from the conversion does not reach the caller.
      EXPECT_EQ(test::raised_message<ValidationException>([&] { c.domain->validate_value(c.value); }),
                "Not a valid value for the domain.")
          << text(c.value);
    }
  }
}

TEST(Domain, MessagesAreLocalisedBeforeFormatting) {
  auto previous = install_localizer([](const String& s) {
    // The localizer is given the template before any argument is filled in, which is why one entry
    // serves every text. The translation puts the type first, so "q" gives "int <- 'q'".
    return s == String("Cannot parse '%1!s!' as a value of type %2!s!.") ? String("%2!s! <- '%1!s!'") : s;
  });
  EXPECT_EQ(test::raised_message<ValidationException>([] { make<StandardIntDomain>()->parse("q"); }), "int <- 'q'");
  // Other tests expect the untranslated messages, so the earlier localizer must go back. EXPECT_EQ
  // does not leave the test on a mismatch, so this line is still reached.
  install_localizer(previous);
}

TEST(DataException, ClassNames) {
  ValidationException v("x");
  // Reading through the base reference shows that class_name reports the object's real class, as a
  // handler that catches DataException would see it.
  DataException& base = v;
  EXPECT_EQ(base.class_name(), String("ValidationException"));
  EXPECT_EQ(DataException("y").class_name(), String("DataException"));
  EXPECT_EQ(base.message(), String("x"));
}
