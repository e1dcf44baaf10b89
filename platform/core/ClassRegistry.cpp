/*
 * Holds the process-wide table of classes by name and the two hooks through which an array class
 * plugs in. Libraries fill it through add and set_array_class as they load; find, all and
 * make_by_name read it. One mutex guards the entries, and the generation number lets a cache
 * notice a new class without taking that mutex. Arrays go through the hooks, with PlainArray
 * standing in where none is set.
 */
#include "platform/core/ClassRegistry.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/core/Message.h"

namespace orvo {

namespace {

struct Registry {
  std::mutex lock;
  std::deque<ClassInfo> infos;  // a deque: entries stay where they are while libraries add theirs
  std::unordered_map<std::u16string, ClassInfo*> by_name;
  std::atomic<std::uint64_t> generation{1};
  Any (*make_array)(std::vector<Any>) = nullptr;
  const std::vector<Any>* (*array_values)(const Object&) = nullptr;
};

Registry& registry() {
  static Registry* r = new Registry();  // written at static initialisation of each library; never destroyed
  return *r;
}

// The fallback array until a library registers the runtime's own.
class PlainArray : public Object {
public:
  explicit PlainArray(std::vector<Any> v) : values(std::move(v)) {}
  std::vector<Any> values;
};

}  // namespace

namespace classes {

bool add(ClassInfo info) {
  Registry& r = registry();
  std::lock_guard g(r.lock);
  std::u16string key(info.name.view());
  if (r.by_name.contains(key)) return false;
  r.infos.push_back(std::move(info));
  // The key was copied out before info was moved. The pointer stays valid because entries are
  // added at the end and none is removed.
  r.by_name.emplace(std::move(key), &r.infos.back());
  // Raised after the insertion, while the lock is still held; a refused duplicate leaves the
  // number alone, so caches are not rebuilt for nothing.
  r.generation.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

const ClassInfo* find(const String& name) {
  Registry& r = registry();
  std::lock_guard g(r.lock);
  auto it = r.by_name.find(std::u16string(name.view()));
  return it == r.by_name.end() ? nullptr : it->second;
}

std::vector<const ClassInfo*> all() {
  Registry& r = registry();
  std::lock_guard g(r.lock);
  std::vector<const ClassInfo*> out;
  out.reserve(r.infos.size());
  for (const ClassInfo& i : r.infos) out.push_back(&i);
  return out;
}

std::uint64_t generation() { return registry().generation.load(std::memory_order_acquire); }

Ref<Object> make_by_name(const String& name, Args& args) {
  // find lets go of the lock before make runs, so a constructor may itself use the registry; the
  // mutex is not recursive.
  const ClassInfo* info = find(name);
  if (!info) error("Unknown class '%s'", name);
  if (!info->make) error("Class '%s' cannot be made", name);
  return info->make(args);
}

void set_array_class(Any (*make)(std::vector<Any>), const std::vector<Any>* (*values)(const Object&)) {
  Registry& r = registry();
  std::lock_guard g(r.lock);
  r.make_array = make;
  r.array_values = values;
}

Any make_array(std::vector<Any> values) {
  Registry& r = registry();
  if (r.make_array) return r.make_array(std::move(values));
  return Any(make<PlainArray>(std::move(values)));
}

const std::vector<Any>* array_values(const Any& v) {
  Object* o = v.object();
  if (!o) return nullptr;
  Registry& r = registry();
  if (r.array_values) {
    // A null answer falls through to the PlainArray check, so arrays made before the hook was set
    // can still be read.
    if (auto* values = r.array_values(*o)) return values;
  }
  if (auto* p = dynamic_cast<PlainArray*>(o)) return &p->values;
  return nullptr;
}

}  // namespace classes

namespace detail {
void raise_wrong_argument_count(const String& method, int wanted, std::size_t given) {
  error("%1!s! takes %2!d! arguments, not %3!d!", method, wanted, static_cast<std::int64_t>(given));
}
}  // namespace detail

}  // namespace orvo
