// Threads loading one package at once: the initializer still runs once, and all get the same package.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

#include "platform/core/Loader.h"
#include "tests/package-frame/frame_test_util.h"

namespace orvo {
namespace {

// Each thread builds its own PackageLoader, so the initializer can run once only if the loaders
// share what they have loaded.
TEST(LoaderThreads, ThreadsLoadingAtOnceRunTheInitializerOnce) {
  constexpr int kThreads = 8;
  std::latch start(kThreads);
  std::vector<const LoadedPackage*> got(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      PackageLoader loader({ORVO_FIXTURE_DIR, ORVO_PACKAGES_DIR});
      // Holds all eight threads until the last has built its loader, so that the load calls
      // overlap.
      start.arrive_and_wait();
      // Each thread writes only its own slot, so the vector needs no lock; the slots are read
      // after the joins.
      got[i] = &loader.load(PackageLoader::locator_of("fixture-counter-threads"));
    });
  for (auto& t : threads) t.join();
  for (const LoadedPackage* p : got) EXPECT_EQ(p, got[0]);
  ASSERT_NE(got[0], nullptr);
  EXPECT_EQ(got[0]->initializer, InitializerState::ran);
  auto* runs = static_cast<const std::atomic<int>*>(
      got[0]->find_symbol("[EnvBinding TEST.COUNTER-THREADS.initializer-runs]")->address);
  EXPECT_EQ(runs->load(), 1);
}

}  // namespace
}  // namespace orvo
