#include <gtest/gtest.h>

#include <thread>

#include "platform/core/Message.h"
#include "platform/gui-base/GuiBase.h"
#include "platform/testing/Harness.h"

namespace orvo {
namespace {

// A graphic that logs every change handler call of its options as "name=value".
class Probe : public Box {
public:
  std::vector<std::string> log;
  void note(const char* name, const Any& v) { log.push_back(std::string(name) + "=" + v.to_display_string().to_utf8()); }
  void on_level(const Any& v) { note("level", v); }
  void on_mode(const Any& v) { note("mode", v); }
  void check_mode(const Any& v) {
    if (v.as_string() == String("bad")) error("Invalid mode: %s", v);
  }
  static const OptionKey& level;  // nonlocal
  static const OptionKey& mode;   // local, validated
};
const OptionKey& Probe::level =
    declare_option<Probe>("test-level", OptionScope::nonlocal, Type::int_type(), 1, &Probe::on_level);
const OptionKey& Probe::mode = declare_option<Probe>("test-mode", OptionScope::local, Type::string_type(),
                                                     String("plain"), &Probe::on_mode, &Probe::check_mode);

// A subclass with its own default and a handler of its own for the same nonlocal key.
class SubProbe : public Probe {
public:
  void on_level_too(const Any& v) { note("sub-level", v); }
};
const OptionKey& sub_level_handler =
    add_option_handler<SubProbe>("test-level", OptionScope::nonlocal, &SubProbe::on_level_too);
const OptionKey& sub_mode =
    declare_option<SubProbe>("test-mode", OptionScope::local, Type::string_type(), String("fancy"));

// An option parent that is not a graphic (a grid column, say).
class Column : public OptionList {};

struct OptionsTest : ::testing::Test {
  test::Harness h;
  Ref<Probe> root = make<Probe>();
  Ref<Probe> mid = make<Probe>();
  Ref<Probe> leaf = make<Probe>();
  OptionsTest() {
    root->add(mid);
    mid->add(leaf);
    root->log.clear(); mid->log.clear(); leaf->log.clear();
  }
  void clear_logs() { root->log.clear(); mid->log.clear(); leaf->log.clear(); }
  using Log = std::vector<std::string>;
};

TEST_F(OptionsTest, LookupOrderLocalInheritedProcessDefaultDeclaredDefault) {
  EXPECT_EQ(leaf->get_option(Probe::level), Any(1));  // declared default
  const_cast<OptionKey&>(Probe::level).set_process_default(7);
  EXPECT_EQ(leaf->get_option(Probe::level), Any(7));
  root->set_option(Probe::level, 2);
  EXPECT_EQ(leaf->get_option(Probe::level), Any(2));  // inherited beats the defaults
  mid->set_option(Probe::level, 3);
  EXPECT_EQ(leaf->get_option(Probe::level), Any(3));  // nearest ancestor wins
  leaf->set_option(Probe::level, 4);
  EXPECT_EQ(leaf->get_option(Probe::level), Any(4));  // local beats inherited
  EXPECT_TRUE(leaf->has_local_option(Probe::level));
  EXPECT_FALSE(leaf->has_local_option(Probe::mode));
  leaf->remove_option(Probe::level);
  mid->remove_option("test-level");
  EXPECT_EQ(leaf->get_option(Probe::level), Any(2));
  root->remove_option(Probe::level);
  EXPECT_EQ(leaf->get_option(Probe::level), Any(7));
  const_cast<OptionKey&>(Probe::level).clear_process_default();

  // A local option is never inherited.
  root->set_option(Probe::mode, String("wide"));
  EXPECT_EQ(leaf->get_option(Probe::mode), Any(String("plain")));
  // The most derived declaring class gives the default.
  EXPECT_EQ(make<SubProbe>()->get_option(Probe::mode), Any(String("fancy")));
}

TEST_F(OptionsTest, HandlersFireExactlyWhenTheEffectiveValueChanges) {
  root->set_option(Probe::level, 5);
  EXPECT_EQ(root->log, Log{"level=5"});
  EXPECT_EQ(mid->log, Log{"level=5"});
  EXPECT_EQ(leaf->log, Log{"level=5"});
  clear_logs();

  root->set_option(Probe::level, 5);  // same value: nobody hears
  mid->set_option(Probe::level, 5);   // a local equal to the inherited value changes nothing
  EXPECT_EQ(root->log, Log{});
  EXPECT_EQ(mid->log, Log{});
  EXPECT_EQ(leaf->log, Log{});

  root->set_option(Probe::level, 6);  // mid holds its own 5: the change stops at root
  EXPECT_EQ(root->log, Log{"level=6"});
  EXPECT_EQ(mid->log, Log{});
  EXPECT_EQ(leaf->log, Log{});
  clear_logs();

  mid->remove_option(Probe::level);   // mid and leaf now inherit 6
  EXPECT_EQ(mid->log, Log{"level=6"});
  EXPECT_EQ(leaf->log, Log{"level=6"});
  clear_logs();

  root->remove_option(Probe::level);  // back to the default for all three
  EXPECT_EQ(root->log, Log{"level=1"});
  EXPECT_EQ(leaf->log, Log{"level=1"});
  clear_logs();
  root->remove_option(Probe::level);  // nothing to remove
  leaf->set_option(Probe::level, 1);  // equal to the default
  EXPECT_EQ(root->log, Log{});
  EXPECT_EQ(leaf->log, Log{});
}

TEST_F(OptionsTest, AttachMoveAndDetachTellTheSubtreeOfChangedValues) {
  auto other = make<Probe>();
  other->set_option(Probe::level, 9);
  root->set_option(Probe::level, 2);
  clear_logs();

  other->add(mid);  // moved: mid and leaf go from 2 to 9
  EXPECT_EQ(mid->parent(), other.get());
  EXPECT_EQ(root->child_count(), 0u);
  EXPECT_EQ(mid->log, Log{"level=9"});
  EXPECT_EQ(leaf->log, Log{"level=9"});
  clear_logs();

  auto same = make<Probe>();
  same->set_option(Probe::level, 9);
  same->add(mid);  // moved between equal values: nothing changes
  EXPECT_EQ(mid->log, Log{});
  EXPECT_EQ(leaf->log, Log{});

  leaf->set_option(Probe::level, 3);
  clear_logs();
  mid->detach();  // mid falls back to the default; leaf keeps its own value
  EXPECT_EQ(mid->parent(), nullptr);
  EXPECT_EQ(mid->log, Log{"level=1"});
  EXPECT_EQ(leaf->log, Log{});
  EXPECT_EQ(leaf->get_option(Probe::level), Any(3));
}

TEST_F(OptionsTest, AttachingASubtreeReachesDeepHandlersButNotBelowALocalValue) {
  // Built apart: holder > [blocker(level 5) > under, free > deep]
  auto holder = make<Probe>();
  auto blocker = make<Probe>(kw("test-level", 5));
  auto under = make<Probe>();
  auto free = make<Probe>();
  auto deep = make<Probe>();
  holder->add(blocker);
  blocker->add(under);
  holder->add(free);
  free->add(deep);
  for (auto* p : {holder.get(), blocker.get(), under.get(), free.get(), deep.get()}) p->log.clear();
  root->set_option(Probe::level, 2);
  root->log.clear();
  root->add(holder);
  EXPECT_EQ(holder->log, Log{"level=2"});
  EXPECT_EQ(deep->log, Log{"level=2"});
  EXPECT_EQ(blocker->log, Log{});
  EXPECT_EQ(under->log, Log{});
  EXPECT_EQ(under->get_option(Probe::level), Any(5));
  // A local option keeps its process-wide default apart from the declared one.
  const_cast<OptionKey&>(Probe::mode).set_process_default(String("global"));
  EXPECT_EQ(deep->get_option(Probe::mode), Any(String("global")));
  const_cast<OptionKey&>(Probe::mode).clear_process_default();
}

TEST_F(OptionsTest, EveryDeclaringClassHandlesBaseFirst) {
  auto sub = make<SubProbe>();
  mid->add(sub);
  sub->log.clear();
  root->set_option(Probe::level, 4);
  EXPECT_EQ(sub->log, (Log{"level=4", "sub-level=4"}));
}

TEST_F(OptionsTest, BadInputRaisesAndChangesNothing) {
  leaf->set_option(Probe::mode, String("tall"));
  clear_logs();
  // Wrong type (an int 1 is not a String; a bool is not an int).
  EXPECT_THROW(leaf->set_option(Probe::mode, 1), CastException);
  EXPECT_THROW(root->set_option(Probe::level, true), CastException);
  // A value the validator refuses.
  try {
    leaf->set_option(Probe::mode, String("bad"));
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), String("Invalid mode: bad"));
  }
  // Unknown names; a local option that no class of the object declares.
  try {
    leaf->set_option(String("no-such-option"), 1);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), String("Unknown option 'no-such-option' for Probe"));
  }
  EXPECT_THROW(leaf->get_option(String("no-such-option")), Error);
  auto column = make<Column>();
  EXPECT_THROW(column->set_option(Probe::mode, String("x")), Error);
  EXPECT_EQ(leaf->get_option(Probe::mode), Any(String("tall")));
  EXPECT_EQ(root->get_option(Probe::level), Any(1));
  EXPECT_EQ(root->log, Log{});
  EXPECT_EQ(leaf->log, Log{});
  // Constructor keywords are options by name; an unknown one is refused.
  EXPECT_THROW(make<Probe>(kw("no-such-option", 1)), Error);
  EXPECT_EQ(make<Probe>(kw("test-mode", String("wide")))->get_option(Probe::mode), Any(String("wide")));
}

TEST_F(OptionsTest, OptionParentsThatAreNotGraphics) {
  auto column = make<Column>();
  auto cell = make<Probe>();
  column->set_option_parent(root.get());  // the column hangs below the grid's UI
  root->add(cell);
  cell->set_special_option_parent(column.get());  // the cell inherits from its column
  cell->log.clear();
  column->set_option(Probe::level, 8);
  EXPECT_EQ(cell->get_option(Probe::level), Any(8));
  EXPECT_EQ(cell->log, Log{"level=8"});
  column->remove_option(Probe::level);
  root->set_option(Probe::level, 3);  // reaches the cell through the column
  EXPECT_EQ(cell->get_option(Probe::level), Any(3));
  EXPECT_EQ(cell->log, (Log{"level=8", "level=1", "level=3"}));
  // A special parent below the graphic is refused, and the graphic still follows its graphical parent.
  auto plain = make<Probe>();
  root->add(plain);
  auto below = make<Column>();
  below->set_option_parent(plain.get());
  EXPECT_THROW(plain->set_special_option_parent(below.get()), Error);
  auto other = make<Probe>(kw("test-level", 5));
  other->add(plain);
  EXPECT_EQ(plain->option_parent(), other.get());
  EXPECT_EQ(plain->get_option(Probe::level), Any(5));
  column = nullptr;  // a dying option parent leaves its children detached, quietly
  EXPECT_EQ(cell->option_parent(), nullptr);
  EXPECT_EQ(cell->get_option(Probe::level), Any(1));
}

// A handler that removes the very value it hears about (as a list item does with a local true).
class SelfCleaning : public Box {
public:
  int calls = 0;
  void on_flag(const Any& v) {
    ++calls;
    if (v.as_bool() && has_local_option(flag)) remove_option(flag);
  }
  static const OptionKey& flag;
};
const OptionKey& SelfCleaning::flag =
    declare_option<SelfCleaning>("test-flag", OptionScope::nonlocal, Type::bool_type(), false, &SelfCleaning::on_flag);

TEST(OptionsReentry, AHandlerMayChangeTheOptionItHears) {
  test::Harness h;
  auto parent = make<SelfCleaning>();
  auto child = make<SelfCleaning>();
  parent->add(child);
  parent->set_option(SelfCleaning::flag, true);
  EXPECT_FALSE(parent->has_local_option(SelfCleaning::flag));
  EXPECT_FALSE(parent->get_bool(SelfCleaning::flag));
  EXPECT_FALSE(child->get_bool(SelfCleaning::flag));
}

// A validator that loads more declarations (as a package loaded on first use would) and reads an option.
class LoadingProbe : public Box {
public:
  int checks = 0;
  void load_more(const Any&) {
    for (int i = 0; i < 64; ++i)  // enough to move the declarations of a vector-held key
      declare_option<LoadingProbe>("test-loading", OptionScope::local, Type::any_type(), i);
    (void)get_option(opt::font_family);  // a read that rebuilds the resolution tables
  }
  void count(const Any&) { ++checks; }
  static const OptionKey& loading;
};
class CountingLoadingProbe : public LoadingProbe {};
const OptionKey& LoadingProbe::loading = declare_option<LoadingProbe>(
    "test-loading", OptionScope::local, Type::any_type(), nullptr, nullptr, &LoadingProbe::load_more);
const OptionKey& counting_loading = declare_option<CountingLoadingProbe>(
    "test-loading", OptionScope::local, Type::any_type(), nullptr, nullptr, &CountingLoadingProbe::count);

TEST(OptionsReentry, DeclarationsMadeByAValidatorLeaveTheRunningChecksIntact) {
  test::Harness h;
  auto p = make<CountingLoadingProbe>();
  p->set_option(LoadingProbe::loading, 1);
  p->set_option(LoadingProbe::loading, 2);
  EXPECT_EQ(p->checks, 2);
  EXPECT_EQ(p->get_option(LoadingProbe::loading), Any(2));
}

TEST(OptionsCache, DeepReadsFollowChangesAndMoves) {
  test::Harness h;
  std::vector<Ref<Box>> chain{make<Box>()};
  for (int i = 0; i < 40; ++i) chain.push_back(ref_cast<Box>(chain.back()->add(make<Box>())));
  Box& top = *chain.front();
  Box& bottom = *chain.back();
  EXPECT_EQ(bottom.get_option(opt::font_family), Any("sans-serif"));
  EXPECT_GT(bottom.inherited_cache_size(), 0u);
  top.set_option(opt::font_family, String("serif"));
  EXPECT_EQ(bottom.get_option(opt::font_family), Any("serif"));
  chain[20]->set_option(opt::font_family, String("mono"));
  EXPECT_EQ(bottom.get_option(opt::font_family), Any("mono"));
  EXPECT_EQ(chain[19]->get_option(opt::font_family), Any("serif"));
  auto elsewhere = make<Box>(kw("font-family", String("cursive")));
  elsewhere->add(chain[10]);  // the cached answers below the cut must not survive the move
  EXPECT_EQ(chain[15]->get_option(opt::font_family), Any("cursive"));
  EXPECT_EQ(bottom.get_option(opt::font_family), Any("mono"));
  chain[20]->remove_option(opt::font_family);
  EXPECT_EQ(bottom.get_option(opt::font_family), Any("cursive"));
}

// A graphic that reads an option as it goes (a grid detaching its columns does the same).
class ReadsAtTheEnd : public Probe {
public:
  explicit ReadsAtTheEnd(Any* out) : out_(out) {}
  ~ReadsAtTheEnd() override { *out_ = get_option(Probe::level); }

private:
  Any* out_;
};

// The thread's GUI manager may be made before the thread reads any option, and may still hold the focused
// graphic when the thread ends; that graphic's last reads must find the option tables intact.
TEST(OptionsThreadEnd, AGraphicTheGuiManagerLetsGoOfAtThreadExitStillReadsItsOptions) {
  Any read;
  std::thread([&read] {
    GuiManager::current();
    auto g = make<ReadsAtTheEnd>(&read);
    GuiManager::current().focus_manager().set_focus(g.get());
  }).join();
  EXPECT_EQ(read, Any(1));
}

}  // namespace
}  // namespace orvo
