// The user preferences and the elastics of the GUI base.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/gui-base/Elastic.h"
#include "platform/gui-base/Preferences.h"
#include "platform/testing/Harness.h"

using namespace orvo;

namespace {
// Keeps the messages in arrival order, so a test can compare the whole sequence at once. Reading
// each message as a string relies on prefs() sending the preference's name and not its value.
struct NameLog : Observer {
  std::vector<std::string> names;
  void handle_observer_message(Observable&, const Any& m) override { names.push_back(m.as_string().to_utf8()); }
};
// Puts every preference back when the scope ends, also when an exception leaves the test early.
// prefs() hands out shared state, so without this a changed value would reach the tests that run
// later in the same process.
struct PrefsReset {
  ~PrefsReset() { prefs().reset_all(); }
};
}  // namespace

TEST(Preferences, DefaultsSetResetAndTheirObservers) {
  PrefsReset guard;
  NameLog log;
  log.observe(prefs());
  EXPECT_EQ(prefs().get("list-box-selected-background"), Any(String("#3875D7")));
  EXPECT_EQ(prefs().get("list-box-selected-foreground"), Any(String("white")));
  EXPECT_EQ(prefs().get("scrollbar-thickness"), Any(Distance::pt(12)));
  prefs().set("scrollbar-thickness", Distance::pt(20));
  // Setting null differs from resetting: the preference then reads as null, and the default
  // "white" returns only with the reset further down.
  prefs().set("list-box-selected-foreground", Any());  // null is a value too
  EXPECT_EQ(prefs().get("scrollbar-thickness"), Any(Distance::pt(20)));
  EXPECT_TRUE(prefs().get("list-box-selected-foreground").is_null());
  EXPECT_EQ(prefs().default_value("scrollbar-thickness"), Any(Distance::pt(12)));
  prefs().reset("scrollbar-thickness");
  prefs().reset("scrollbar-thickness");  // nothing was set: no message
  EXPECT_EQ(prefs().get("scrollbar-thickness"), Any(Distance::pt(12)));
  // By now only the foreground colour still holds a set value, so this sends one message. The
  // thickness went back to its default above and isn't announced again.
  prefs().reset_all();
  EXPECT_EQ(prefs().get("list-box-selected-foreground"), Any(String("white")));
  // Two sets, one effective reset and one name from reset_all make four entries. The repeated
  // reset of the thickness adds none.
  EXPECT_EQ(log.names, (std::vector<std::string>{"scrollbar-thickness", "list-box-selected-foreground",
                                                 "scrollbar-thickness", "list-box-selected-foreground"}));
  // Reading, setting and resetting must each refuse an unknown name. The first name is a real one
  // without its last letter. The 20 characters compared end just after the opening quote, so the
  // name itself isn't checked.
  for (auto f : std::initializer_list<std::function<void()>>{[] { prefs().get("scrollbar-thicknes"); },
                                                             [] { prefs().set("nope", 1); },
                                                             [] { prefs().reset("nope"); }})
    EXPECT_EQ(test::raised_message(f).substr(0, 20), "Unknown preference '");
}

// Checks which values an elastic takes when keywords are left out, that changing parameters yields
// another elastic, and which keywords are refused.
TEST(Elastic, KeywordsDefaultsAndRefusals) {
  auto e = make_elastic(Args{}.kw("preferred-size", Distance::pt(80)).kw("stretch-order", 40));
  EXPECT_EQ(e->preferred_size(), Distance::pt(80));
  EXPECT_EQ(e->minimum_size(), Distance{0});
  EXPECT_EQ(e->stretchiness(), 1.0);
  EXPECT_EQ(e->stretch_order(), 40);
  // An elastic gives way down to its minimum when its compress order is at least the order asked
  // for. The order is 0 here by default, so asking with 0 yields the minimum, also 0.
  EXPECT_EQ(e->compressed_size(0), Distance{0});
  EXPECT_EQ(make_elastic(Args{}.kw("preferred-size", 10))->preferred_size(), Distance::pt(10));  // points
  // set-elastic-parameters changes what it is given and keeps the rest.
  auto f = e->set_elastic_parameters(Args{}.kw("stretch-order", 0).kw("minimum-size", Distance::pt(30)));
  EXPECT_EQ(f->stretch_order(), 0);
  EXPECT_EQ(f->minimum_size(), Distance::pt(30));
  EXPECT_EQ(f->preferred_size(), Distance::pt(80));
  // Comparing e with a newly made equal also shows that set_elastic_parameters left e itself
  // alone: its stretch order is still 40, while f has 0.
  EXPECT_TRUE(e->equals(*make_elastic(Args{}.kw("preferred-size", Distance::pt(80)).kw("stretch-order", 40))));
  // Equal elastics must have equal hashes, or a hashed lookup would miss one of them.
  EXPECT_EQ(e->hash(), make_elastic(Args{}.kw("preferred-size", Distance::pt(80)).kw("stretch-order", 40))->hash());
  EXPECT_FALSE(e->equals(*f));
  struct Case { Args args; const char* message; };
  // Each entry breaks one rule, and its text may be just the start of the message. The last two
  // stop early, so the rest of their wording can change without failing the test.
  const Case refused[] = {
      {Args{}.kw("stretchyness", 1), "Unknown elastic keyword 'stretchyness'"},
      {Args{Any(3)}, "An elastic takes keywords only, not 3"},
      {Args{}.kw("stretch-order", 1.5), "Elastic keyword 'stretch-order' needs an integer, not 1.5"},
      {Args{}.kw("preferred-size", Any("wide")), "Elastic keyword 'preferred-size' needs a distance, not wide"},
      {Args{}.kw("preferred-size", Distance::pt(-1)), "An elastic's sizes must be finite and not negative"},
      {Args{}.kw("preferred-size", Distance::pt(5)).kw("minimum-size", Distance::pt(6)),
       "An elastic's minimum size"},
      {Args{}.kw("stretchiness", -1), "An elastic's stretchiness and compressibility must be"},
  };
  // Cuts the raised message to the length of the expected text before comparing, which makes this
  // a prefix match.
  for (const Case& c : refused) {
    std::string m = test::raised_message([&] { make_elastic(c.args); });
    EXPECT_EQ(m.substr(0, std::string(c.message).size()), c.message);
  }
}

// Shows how adding elastics combines them: lengths add up, while stretch and compression each
// follow the highest order present.
TEST(Elastic, SumsStretchAndCompressByTheirHighestOrder) {
  auto rigid = Elastic::rigid(Distance::pt(10));
  EXPECT_FALSE(rigid->stretches());
  // A rigid length has no give, so even a very low order leaves it at 10 points.
  EXPECT_EQ(rigid->compressed_size(-100), Distance::pt(10));
  // The stretch added to a rigid length; with the defaults, from nothing.
  auto stretchy = add_stretch();
  EXPECT_TRUE(stretchy->stretches());
  EXPECT_EQ(stretchy->preferred_size(), Distance{0});
  auto grown = add_stretch(Args{}.kw("elastic", Any(Ref<Object>(rigid))).kw("stretch-order", 2));
  EXPECT_EQ(grown->preferred_size(), Distance::pt(10));
  EXPECT_EQ(grown->compressed_size(-10), Distance::pt(10));  // adding stretch adds no give
  EXPECT_EQ(grown->stretch_order(), 2);
  EXPECT_EQ(test::raised_message([] { add_stretch(Args{}.kw("elastic", 5)); }), "add-stretch needs an elastic, not 5");
  // Orders: the higher one takes the stretch alone; equal ones share it.
  auto a = make_elastic(Args{}.kw("preferred-size", 4).kw("stretchiness", 2).kw("compress-order", -20));
  auto b = make_elastic(Args{}.kw("preferred-size", 6).kw("stretchiness", 3));
  auto c = make_elastic(Args{}.kw("preferred-size", 1).kw("stretch-order", 5));
  auto ab = a->add(*b);
  // Compared as doubles with some tolerance, because 4 points plus 6 points, held in metres, may
  // differ from 10 points in the last bits.
  EXPECT_DOUBLE_EQ(ab->preferred_size().metres, Distance::pt(10).metres);
  // Both have the default stretch order, so their stretchiness adds up: 2 + 3 = 5.
  EXPECT_EQ(ab->stretchiness(), 5.0);
  // The higher of -20 and the default 0 wins. That is why the sum gives way at -10 below, although
  // a alone doesn't.
  EXPECT_EQ(ab->compress_order(), 0);
  EXPECT_EQ(ab->compressed_size(-10), Distance{0});
  EXPECT_EQ(a->compressed_size(-10), Distance::pt(4));  // of order -20, it holds at -10
  auto abc = ab->add(*c);
  // c has stretch order 5 against 0 for ab, so the sum takes c's stretchiness of 1 and the 5
  // gathered so far drops out.
  EXPECT_EQ(abc->stretchiness(), 1.0);
  EXPECT_EQ(abc->stretch_order(), 5);
  EXPECT_EQ(rigid->add(*rigid)->stretchiness(), 0.0);
}

// An origin elastic has a first and a last half on either side of an origin, and its own sizes are
// the sums of both.
TEST(OriginElastic, HalvesAroundTheOrigin) {
  const auto& zero = OriginElastic::zero();
  EXPECT_EQ(zero->preferred_size(), Distance{0});
  auto e = make_elastic(Args{}.kw("preferred-size", 8).kw("minimum-size", 2));
  // All three start from the same shared zero, so each result holds only its own addition. This
  // works because adding returns a new value and leaves zero unchanged.
  auto last = zero->add_last(*e), both = zero->add_both(*e), first = zero->add_first(*e);
  EXPECT_EQ(last->first()->preferred_size(), Distance{0});
  EXPECT_EQ(last->last()->preferred_size(), Distance::pt(8));
  EXPECT_EQ(first->first()->preferred_size(), Distance::pt(8));
  // The 8 points count once in each half, giving 16; the minimum is likewise 2 + 2 = 4.
  EXPECT_EQ(both->preferred_size(), Distance::pt(16));
  EXPECT_EQ(both->minimum_size(), Distance::pt(4));
  EXPECT_EQ(both->compressed_size(0), Distance::pt(4));
  // Order 1 lies above the compress order 0 of both halves, so neither gives way and the full 16
  // points remain.
  EXPECT_EQ(both->compressed_size(1), Distance::pt(16));
  // A bare length becomes rigid: its minimum equals its preferred size.
  auto tall = make_origin_elastic(Distance::pt(30));
  EXPECT_EQ(tall->preferred_size(), Distance::pt(30));
  EXPECT_EQ(tall->minimum_size(), Distance::pt(30));
  EXPECT_FALSE(tall->last()->stretches());
  EXPECT_TRUE(tall->equals(*make_origin_elastic(Distance::pt(30))));
  EXPECT_FALSE(tall->equals(*last));
}
