#include "platform/core/Thread.h"

#include <atomic>
#include <map>
#include <mutex>
#include <typeindex>

namespace orvo {

int current_thread_id() {
  static std::atomic<int> next{1};
  thread_local int id = next.fetch_add(1);
  return id;
}

namespace {
struct GlobalsRegistry {
  std::mutex lock;
  std::map<std::type_index, std::unique_ptr<PackageGlobals>> by_package;
};
GlobalsRegistry& registry() {
  static GlobalsRegistry* r = new GlobalsRegistry;  // lives as long as the process
  return *r;
}
}  // namespace

PackageGlobals& detail::process_globals_slot(const std::type_info& key,
                                             std::unique_ptr<PackageGlobals> (*make)()) {
  auto& r = registry();
  std::lock_guard g(r.lock);
  auto& slot = r.by_package[std::type_index(key)];
  if (!slot) slot = make();
  return *slot;
}

void reset_process_globals_for_testing() {
  auto& r = registry();
  std::map<std::type_index, std::unique_ptr<PackageGlobals>> old;
  {
    std::lock_guard g(r.lock);
    old.swap(r.by_package);
  }
}

std::exception_ptr& pending_exception() {
  thread_local std::exception_ptr pending;
  return pending;
}

}  // namespace orvo
