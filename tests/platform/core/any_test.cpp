/*
 * Checks the value and object layer that the rest of the runtime is built on. The first group
 * wraps C++ values in Any and asks for their exact type, equality, conversions and display text.
 * The later groups follow an object's life: keyword arguments are collected in Args, make
 * constructs the object and runs its init, and Ref counts decide when it is deleted. Civil dates
 * and per-process globals are covered in between. The helper classes are small probes whose fields
 * and counters show which steps ran and in what order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "platform/core/Core.h"

using namespace orvo;

namespace {
// Equality goes through dynamic_cast, so a null cast result means unequal and a subclass with the
// same x still counts as equal. The hash uses x alone, which keeps equal points on equal hashes.
struct Point : Object {
  int x = 0;
  bool equals(const Object& o) const override {
    auto* p = dynamic_cast<const Point*>(&o);
    return p && p->x == x;
  }
  std::size_t hash() const override { return std::size_t(x); }
};
// Adds no behaviour. It lets an exact type check and an is-a check give different answers for the
// same object.
struct SubPoint : Point {};
}  // namespace

TEST(Any, KeepsTheExactType) {
  EXPECT_EQ(Any(1).type(), Type::int_type());
  EXPECT_EQ(Any(true).type(), Type::bool_type());
  EXPECT_EQ(Any(1.0).type(), Type::double_type());
  EXPECT_EQ(Any("a").type(), Type::string_type());
  EXPECT_EQ(Any().type(), Type::null_type());
  EXPECT_EQ(Any(make<SubPoint>()).type(), Type::of_class<SubPoint>());
  // The type of an Any holding an object is the object's own class, so a subclass does not report
  // its base. Use isa where subclasses should be accepted and is_exactly where they should not.
  EXPECT_NE(Any(make<SubPoint>()).type(), Type::of_class<Point>());
  EXPECT_TRUE(Any(make<SubPoint>()).isa<Point>());
  EXPECT_FALSE(Any(make<SubPoint>()).is_exactly<Point>());
  EXPECT_EQ(Type::nullable<DateTime>().name(), String("#DateTime"));
  EXPECT_EQ(Type::of_class<SubPoint>().name(), String("SubPoint"));
}

// The natural C++ spellings keep the runtime's exact types: a char literal is a character, a char16_t
// string is a String (not a pointer taken as a bool), and lengths and times have literals.
TEST(Any, CppSpellingsMeanWhatTheyLookLike) {
  EXPECT_EQ(Any('F').type(), Type::char_type());
  EXPECT_EQ(Any('F').as_char(), u'F');
  EXPECT_EQ(Any(u"abc").type(), Type::string_type());
  EXPECT_EQ(Any(u"abc").as_string(), String("abc"));
  EXPECT_EQ(Any(0.5_s).as_time(), Time::s(0.5));
  EXPECT_EQ(Any(250_ms).as_time(), Time::s(0.25));
  EXPECT_EQ(Any(12_pt).as_distance(), Distance::pt(12));
  // 1.5 cm has to come out as the same stored distance as 0.015 m, since the comparison allows no
  // tolerance.
  EXPECT_EQ(Any(1.5_cm).as_distance(), Distance::m(0.015));
  EXPECT_EQ(Any(2_m).type(), Type::distance_type());
  // The exact types stay exact: a number is not a time.
  EXPECT_THROW(Any(0.5).as_time(), CastException);
  // 70 is the code of 'F', yet an int is not turned into a character.
  EXPECT_THROW(Any(70).as_char(), CastException);
}

TEST(Any, GeneralEquality) {
  struct Case { Any a, b; bool equal; };
  auto p1 = make<Point>(), p2 = make<Point>();
  // 9007199254740993 is 2^53 + 1, which a double cannot hold: converting it first would round it
  // to 9007199254740992 and make the two look equal. INT64_MAX against 2^63 has the same trap,
  // while INT64_MIN is exactly -2^63 and so is equal. Numbers compare across their types, but a
  // bool never equals a number here. p1 and p2 are two objects made equal by Point::equals; two
  // plain Objects are not equal.
  const Case cases[] = {
      {1, 1.0, true},       {1, std::int64_t(1), true}, {1, 2, false},        {true, 1, false},
      {"ab", String(u"ab"), true}, {"ab", "b", false},    {Any(), Any(), true}, {Any(), 0, false},
      {p1, p2, true},       {Any(make<Object>()), Any(make<Object>()), false},
      {std::int64_t(9007199254740993), std::int64_t(9007199254740992), false},
      // An integer against a double is exact, also where the integer does not fit a double.
      {std::int64_t(9007199254740993), 9007199254740992.0, false},
      {std::int64_t(9007199254740992), 9007199254740992.0, true},
      {std::int64_t(INT64_MAX), 9223372036854775808.0, false}, {std::int64_t(INT64_MIN), -9223372036854775808.0, true},
      {2, 2.5, false},      {1, 1.0f, true},        {1.5f, 1.5, true},     {0, -0.0, true},
      {std::nan(""), std::nan(""), false}, {1, std::numeric_limits<double>::infinity(), false},
      {std::int64_t(5), 5, true}, {false, false, true}, {false, 0, false}, {u'a', u'a', true},
      {Type::int_type(), Type::int_type(), true}, {Type::int_type(), Type::double_type(), false},
  };
  for (auto& c : cases) {
    EXPECT_EQ(c.a.equals(c.b), c.equal) << c.a.to_display_string().to_utf8() << " vs "
                                        << c.b.to_display_string().to_utf8();
    // Equal values must hash alike even when their types differ, as with 1 and 1.0 or 0 and -0.0.
    // Unequal values may share a hash, so nothing is asked of them.
    if (c.equal) {
      EXPECT_EQ(c.a.hash(), c.b.hash());
    }
  }
}

TEST(Any, ConversionsRaiseTheCastException) {
  EXPECT_EQ(Any(2).as_double(), 2.0);
  EXPECT_EQ(Any(2.0).as_int(), 2);
  // as_int accepts a double only if it is whole. Dropping the fraction is the job of any_cast,
  // which turns 2.9 into 2.
  EXPECT_THROW(Any(2.5).as_int(), CastException);
  // Every whole double inside the int64 range converts; 2^63 does not fit.
  EXPECT_EQ(Any(9.21e18).as_int64(), std::int64_t(9210000000000000000));
  // The lower bound is included: -2^63 is INT64_MIN itself, whereas 2^63 is one more than
  // INT64_MAX.
  EXPECT_EQ(Any(-9223372036854775808.0).as_int64(), INT64_MIN);
  EXPECT_THROW(Any(9223372036854775808.0).as_int64(), CastException);
  EXPECT_THROW(Any(1).as_bool(), CastException);
  EXPECT_THROW(Any("x").as_double(), CastException);
  try {
    Any("x").as_int();
    // Without this the test would pass when as_int returns normally, because the message check
    // sits in the handler.
    FAIL();
  } catch (const CastException& e) {
    EXPECT_EQ(e.message(), String("Cannot convert a value of type String to int"));
  }
  // A null Any gives a null reference, while an object of the wrong class raises the exception.
  EXPECT_EQ(Any().as_ref<Point>(), nullptr);
  EXPECT_THROW(Any(make<Object>()).as_ref<Point>(), CastException);
}

TEST(Any, DisplayStrings) {
  EXPECT_EQ(Any(true).to_display_string(), String("true"));
  EXPECT_EQ(Any(-12).to_display_string(), String("-12"));
  // The ".0" keeps a whole double distinguishable from an int in the text.
  EXPECT_EQ(Any(5.0).to_display_string(), String("5.0"));
  EXPECT_EQ(Any(0.1).to_display_string(), String("0.1"));
  EXPECT_EQ(Any().to_display_string(), String("null"));
  EXPECT_EQ(Any(make<Point>()).to_display_string(), String("Point"));
}

TEST(Args, TakesKeywordsAndKeepsTheRestInOrder) {
  Args a;
  // The keyword "label" is given twice on purpose. The first take removes the "OK" entry only, so
  // "again" is still there and the remaining keywords are x, then label.
  a.kw("label", "OK").add(1).kw("x", 2).kw("label", "again");
  EXPECT_EQ(a.take("label")->as_string(), String("OK"));
  EXPECT_TRUE(a.has("label"));
  // Taking a keyword that was not given yields an empty result and no exception.
  EXPECT_FALSE(a.take("missing"));
  ASSERT_EQ(a.keywords().size(), 2u);
  EXPECT_EQ(a.keywords()[0].name, String("x"));
}

TEST(Make, RunsInitAfterTheConstructorsAndRefusesLeftovers) {
  struct Base : Object {
    std::vector<std::string> log;
    Base() { log.push_back("ctor"); }
    // hook is virtual and is called from init, after construction has finished, so it reaches the
    // override in Derived. Called from the Base constructor it would run Base's own version.
    void init(Args& args) override { log.push_back("base " + hook()); Object::init(args); }
    virtual std::string hook() { return "base"; }
  };
  struct Derived : Base {
    std::string name;
    void init(Args& args) override {
      // The name is taken before Base::init runs, because that call logs hook(), which reads name.
      // In the other order the log would hold "base derived " without the n.
      name = args.take_or("name", "none").as_string().to_utf8();
      Base::init(args);
    }
    std::string hook() override { return "derived " + name; }
  };
  auto d = make<Derived>(kw("name", "n"));
  EXPECT_EQ(d->log, (std::vector<std::string>{"ctor", "base derived n"}));
  // The reference that make returns is the only one, so construction and init leave no extra count
  // behind.
  EXPECT_EQ(d->ref_count(), 1);
  // No init takes "bogus", and no constructor of Derived accepts the 3 below, so both are left
  // over and make throws.
  EXPECT_THROW(make<Derived>(kw("bogus", 1)), Error);
  EXPECT_THROW(make<Derived>(3), Error);
}

namespace {
// An object built from constructor arguments, whose constructors only make<T> may call.
class Pair : public Object {
  // The constructor is private; this friendship is what lets make<Pair> reach it.
  friend struct ::orvo::Construct;
  Pair(int a, String b) : a(a), b(std::move(b)) {}

public:
  void init(Args& args) override { ++inits; Object::init(args); }
  int a;
  String b;
  // Counts the calls of init, so the test can tell that it ran exactly once.
  int inits = 0;
};
class Made : public Object {
  ORVO_MADE_BY_MAKE(Made)
  void init(Args& args) override { label = args.take_or("label", "none").as_string(); Object::init(args); }
  String label;
};
}  // namespace

TEST(Make, TakesConstructorArgumentsWhereTheClassHasSuchAConstructor) {
  auto p = make<Pair>(3, "x");
  EXPECT_EQ(p->a, 3);
  EXPECT_EQ(p->b, String("x"));
  EXPECT_EQ(p->inits, 1);  // init runs, with nothing to take
  // The trait is evaluated outside the class and its friends, so a private constructor counts as
  // not constructible.
  static_assert(!std::is_constructible_v<Pair, int, String>, "only make<Pair> reaches the constructor");
  static_assert(!std::is_default_constructible_v<Made>, "only make<Made> reaches the constructor");
  EXPECT_EQ(make<Made>(kw("label", "l"))->label, String("l"));
  EXPECT_EQ(make<Made>()->label, String("none"));
}

TEST(DateTime, CivilRoundTripAndEquality) {
  // The dates sit on awkward spots: the epoch itself, the leap day of a century year divisible by
  // 400, an instant before the epoch with a single microsecond, and the day after a far leap day.
  for (CivilTime c : {CivilTime{1970, 1, 1, 0, 0, 0, 0}, CivilTime{2000, 2, 29, 23, 59, 59, 999999},
                      CivilTime{1969, 12, 31, 12, 0, 0, 1}, CivilTime{2400, 3, 1, 1, 2, 3, 4}}) {
    auto d = DateTime::from_civil(c);
    CivilTime r = d->civil();
    EXPECT_EQ(std::tie(r.year, r.month, r.day, r.hour, r.minute, r.second, r.microsecond),
              std::tie(c.year, c.month, c.day, c.hour, c.minute, c.second, c.microsecond));
  }
  EXPECT_EQ(DateTime::from_civil({2026, 12, 22, 0, 0, 0, 0})->weekday(), 2);  // a Tuesday
  // 1767225600 is the number of seconds from 1970-01-01 to 2026-01-01 UTC, multiplied up to the
  // microseconds that DateTime is built from.
  EXPECT_TRUE(Any(DateTime::from_civil({2026, 1, 1, 0, 0, 0, 0})).equals(Any(make<DateTime>(1767225600LL * 1000000))));
}

TEST(ProcessGlobals, OnePerProcessUntilReset) {
  struct G : PackageGlobals { int n = 0; };
  process_globals<G>().n = 5;
  EXPECT_EQ(process_globals<G>().n, 5);
  // After the reset the next access gives a G with its initial values, so n reads 0 and not 5.
  reset_process_globals_for_testing();
  EXPECT_EQ(process_globals<G>().n, 0);
}

namespace refs_test {
int alive = 0;
// Has to point at a live vector before a Registered is made, since its constructor writes through
// it.
std::vector<Ref<Object>>* registry = nullptr;
struct Registered : Object {
  Registered() {
    ++alive;
    // Takes a reference while the object is still being constructed. The count must survive this,
    // or the object would be deleted when the registry lets go while others still hold it.
    registry->push_back(Ref<Object>(this));
  }
  ~Registered() override { --alive; }
};
// Only counts down; the test raises alive by hand before making one.
struct Counted : Object {
  ~Counted() override { --alive; }
};
}  // namespace refs_test

TEST(Ref, CountsAcrossThreadsAndFromConstructorsThatHandOutReferences) {
  // A constructor that keeps a reference to the object it builds: make's own reference comes on top.
  std::vector<Ref<Object>> registry;
  refs_test::registry = &registry;
  int& alive = refs_test::alive;
  using refs_test::Registered;
  {
    auto r = make<Registered>();
    // One reference belongs to the registry and one to r.
    EXPECT_EQ(r->ref_count(), 2);
  }
  EXPECT_EQ(alive, 1);  // the registry still holds it
  registry.clear();
  EXPECT_EQ(alive, 0);

  // Copies made and dropped on several threads at once; the last one, wherever it is, deletes.
  using refs_test::Counted;
  ++alive;
  auto shared = make<Counted>();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([copy = shared]() mutable {
      // Each of the four threads raises and drops the shared count 10,000 times. A lost update
      // would show up as an early deletion or as an object left alive at the end.
      for (int i = 0; i < 10000; ++i) {
        Ref<Counted> extra = copy;
        EXPECT_TRUE(extra);
      }
    });
  // Given up before the joins, so the last reference may well be dropped on a worker thread.
  shared = nullptr;
  // alive is a plain int, so it is read only after the threads have finished.
  for (auto& t : threads) t.join();
  EXPECT_EQ(alive, 0);
}
