// Two applets adding to their menu buttons at the same time, each on its own thread: every add must use a
// parser of its own thread, so that no graphic lands in the other applet's button. Run under
// ThreadSanitizer too (label tsan).
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "gui-toolkit/controls/logical-controls/menu-button.h"
#include "platform/testing/Harness.h"

namespace orvo {
namespace {

struct Outcome {
  std::size_t menu = 0, other = 0, foreign = 0;
};

void applet(std::latch& start, int adds, Outcome& out) {
  test::Harness h;  // per thread; the GUI harness resets the process-wide look and feel
  auto button = make<MenuButton>();
  std::vector<Ref<Graphic>> mine;
  start.arrive_and_wait();
  for (int i = 0; i < adds; ++i) {
    Ref<Graphic> face = make<Frame>();
    Ref<Graphic> item = make<MenuAction>(String("item"));
    mine.push_back(face);
    mine.push_back(item);
    button->add(face, Args{}.kw("index", "first"));
    Args after;
    if (button->menu_element_count()) after.kw("after", button->menu_elements().back());
    button->add(item, after);
  }
  auto foreign = [&](const std::vector<Ref<Graphic>>& list) {
    std::size_t n = 0;
    for (auto& g : list)
      if (std::find(mine.begin(), mine.end(), g) == mine.end()) ++n;
    return n;
  };
  out.menu = button->menu_element_count();
  out.other = button->other_element_count();
  out.foreign = foreign(button->menu_elements()) + foreign(button->other_elements());
}

TEST(MenuButtonThreads, AddsOnTwoThreadsStayInTheirOwnButtons) {
  constexpr int adds = 2000;
  std::latch start(2);
  Outcome a, b;
  std::thread ta([&] { applet(start, adds, a); });
  std::thread tb([&] { applet(start, adds, b); });
  ta.join();
  tb.join();
  for (const Outcome* o : {&a, &b}) {
    EXPECT_EQ(o->menu, std::size_t(adds));
    EXPECT_EQ(o->other, std::size_t(adds));
    EXPECT_EQ(o->foreign, 0u);
  }
}

}  // namespace
}  // namespace orvo
