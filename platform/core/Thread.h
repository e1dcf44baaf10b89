// Thread ids and per-process package globals.
#pragma once

#include <exception>
#include <memory>
#include <typeinfo>

namespace orvo {

// A unique, stable id of the calling thread, counted from 1.
int current_thread_id();

// The calling thread's pending exception: recorded by an entry point before it rethrows, so that the
// runtime can still report it after the stack is gone. Null when none.
std::exception_ptr& pending_exception();

// The per-process globals of a package, created on first use and kept for the life of the process.
class PackageGlobals {
public:
  virtual ~PackageGlobals() = default;
};

namespace detail {
PackageGlobals& process_globals_slot(const std::type_info& key, std::unique_ptr<PackageGlobals> (*make)());
}

// get_process_global_vars_for_package: G is the package's globals class.
template <class G>
G& process_globals() {
  return static_cast<G&>(detail::process_globals_slot(
      typeid(G), +[]() -> std::unique_ptr<PackageGlobals> { return std::make_unique<G>(); }));
}

// Drops every package's globals, so the next use starts a fresh "process". For tests only.
void reset_process_globals_for_testing();

}  // namespace orvo
