#include "platform/core/Thread.h"

#include <atomic>
#include <map>
#include <mutex>
#include <typeindex>

#include "platform/core/SystemEvent.h"

namespace orvo {

namespace {
constinit std::atomic<int> next_thread_id{1};

// Closes the thread's system event queue when the thread ends.
struct SystemEventQueueCloser {
  int id;
  ~SystemEventQueueCloser() { detail::close_system_event_queue(id); }
};

// The queue opens with the id, so a thread is reachable by id from the moment anyone can know the id.
int open_thread_identity() {
  int id = next_thread_id.fetch_add(1);
  detail::open_system_event_queue(id);
  thread_local SystemEventQueueCloser closer{id};
  return id;
}
}  // namespace

int current_thread_id() {
  // A plain int: it stays readable while the thread's other locals are torn down.
  thread_local const int id = open_thread_identity();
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
