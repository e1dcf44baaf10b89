/*
 * Resolves, stores and propagates named option values over a tree of objects. Declarations land in
 * a process-wide registry guarded by a mutex; each thread condenses them into one table per
 * dynamic class, rebuilt when the declaration generation moves. A read goes from the local value
 * to a memoised ancestor lookup to a default. Setting, removing and reparenting follow one order:
 * record the old effective values, alter the state, drop stale cache entries, then compare and run
 * handlers where the value differs. Handlers can call back into this code, so they run once the
 * state is consistent.
 */
#include "platform/gui-base/Options.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "platform/core/Exception.h"
#include "platform/core/Message.h"

namespace orvo {

// --- the key registry (process-wide; written at static initialisation of each library) ---------------------
namespace {

// Appending to a deque leaves its existing elements where they are, so the key pointers in
// by_name, in declarations and in callers' hands stay valid.
struct Registry {
  std::mutex mutex;
  std::deque<OptionKey> keys;
  std::unordered_map<std::u16string, OptionKey*> by_name;
};

Registry& registry() {
  static Registry* r = new Registry();  // never destroyed: keys outlive every object
  return *r;
}

// Bumped on every declaration, so that per-thread resolutions made earlier are rebuilt.
std::atomic<std::uint64_t> declaration_generation{1};

// What one dynamic class makes of one key.
struct Resolved {
  bool ready = false;
  bool declared = false;  // some class of the object declares the key
  const detail::OptionDeclaration* primary = nullptr;  // type and default
  std::vector<const detail::OptionDeclaration*> validators, handlers;  // base classes first
};

struct TypeTable {
  std::uint64_t generation = 0;
  std::vector<Resolved> by_key;
  bool handled_ready = false;
  std::vector<const OptionKey*> handled_nonlocal;  // nonlocal keys with handlers for this class
};

thread_local std::unordered_map<std::type_index, TypeTable> type_tables;

}  // namespace

void prepare_thread_option_tables() { (void)type_tables.size(); }

struct OptionTables {
  static TypeTable& table_for(const OptionList& o) {
    const std::type_info& type = typeid(o);
    // The dynamic type of an object changes while its base destructors run, so the remembered
    // table is checked against it. References to unordered_map elements survive rehashing, which
    // keeps the stored pointer good as other classes are added.
    if (o.table_type_ != &type) {
      o.type_table_ = &type_tables[std::type_index(type)];
      o.table_type_ = &type;
    }
    return *static_cast<TypeTable*>(o.type_table_);
  }
};

namespace {

TypeTable& table_for(const OptionList& o) {
  TypeTable& t = OptionTables::table_for(o);
  auto gen = declaration_generation.load(std::memory_order_acquire);
  // A declaration registered since the last use makes the whole table stale. It is emptied here
  // and refilled key by key on demand, so references into its vectors taken earlier must not be
  // read afterwards.
  if (t.generation != gen) {
    t.generation = gen;
    t.by_key.clear();
    t.handled_ready = false;
    t.handled_nonlocal.clear();
  }
  return t;
}

// Orders the declarations of the object's classes base first. Unrelated classes (mixins) keep their
// declaration order.
std::vector<const detail::OptionDeclaration*> base_first(std::vector<const detail::OptionDeclaration*> in) {
  std::vector<const detail::OptionDeclaration*> out;
  while (!in.empty()) {
    std::size_t pick = 0;
    // Picks the first declaration whose class has no base among the rest. For Derived, Base and an
    // unrelated Mixin, the first pass takes Base, the next Derived, the last Mixin. is_base_of
    // throws and catches a pointer, a costly test whose outcome resolve keeps per class.
    for (std::size_t i = 0; i < in.size(); ++i) {
      bool has_base_left = false;
      for (std::size_t j = 0; j < in.size(); ++j)
        if (j != i && *in[j]->cls != *in[i]->cls && in[j]->is_base_of(in[i]->throw_null)) { has_base_left = true; break; }
      if (!has_base_left) { pick = i; break; }
    }
    out.push_back(in[pick]);
    in.erase(in.begin() + static_cast<std::ptrdiff_t>(pick));
  }
  return out;
}

const Resolved& resolve(const OptionList& o, const OptionKey& key) {
  TypeTable& t = table_for(o);
  // Key ids serve as indexes: id 7 on a table of three slots grows it to eight. Growth can move
  // the slots, so a Resolved reference may be dead once another key is resolved.
  if (t.by_key.size() <= key.id()) t.by_key.resize(key.id() + 1);
  Resolved& r = t.by_key[key.id()];
  if (r.ready) return r;
  std::vector<const detail::OptionDeclaration*> matched;
  const detail::OptionDeclaration* first_value = nullptr;
  {
    std::lock_guard lock(registry().mutex);
    for (auto& d : key.decls_for_resolution()) {
      if (!first_value && d.declares_value) first_value = &d;
      if (d.isa(o)) matched.push_back(&d);
    }
  }
  matched = base_first(std::move(matched));
  r.declared = !matched.empty();
  // With base classes first, the last assignment to primary leaves the most derived value
  // declaration, while validators and handlers accumulate from all matches.
  for (auto* d : matched) {
    if (d->declares_value) r.primary = d;
    if (d->validator) r.validators.push_back(d);
    if (d->handler) r.handlers.push_back(d);
  }
  // A nonlocal key can be used on an object whose classes do not declare it; type and default then
  // come from the first declaration that has them.
  if (!r.primary) r.primary = first_value;
  r.ready = true;
  return r;
}

const std::vector<const OptionKey*>& handled_nonlocal_keys(const OptionList& o) {
  TypeTable& t = table_for(o);
  if (!t.handled_ready) {
    std::vector<const OptionKey*> keys;
    {
      // The lock covers just the copying of key pointers. resolve below takes the same
      // non-recursive mutex, so calling it inside this block would deadlock.
      std::lock_guard lock(registry().mutex);
      for (auto& k : registry().keys)
        if (k.nonlocal()) keys.push_back(&k);
    }
    for (auto* k : keys)
      if (!resolve(o, *k).handlers.empty()) t.handled_nonlocal.push_back(k);
    t.handled_ready = true;
  }
  return t.handled_nonlocal;
}

bool value_changed(const Any& a, const Any& b) {
  return !(a.type() == b.type() && a.equals(b));
}

}  // namespace

const std::deque<detail::OptionDeclaration>& OptionKey::decls_for_resolution() const { return decls_; }

void detail::register_option_declaration(OptionDeclaration d) {
  {
    std::lock_guard lock(registry().mutex);
    const_cast<OptionKey*>(d.key)->decls_.push_back(std::move(d));
  }
  // The number moves after the declaration is in place, so a thread that sees the new generation
  // and rebuilds its table also finds the declaration.
  declaration_generation.fetch_add(1, std::memory_order_acq_rel);
}

const OptionKey* OptionKey::find(const String& name) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.by_name.find(name.u16());
  return it == r.by_name.end() ? nullptr : it->second;
}

const OptionKey& OptionKey::intern(std::string_view name, OptionScope scope) {
  auto& r = registry();
  String s(name);
  std::lock_guard lock(r.mutex);
  auto it = r.by_name.find(s.u16());
  if (it != r.by_name.end()) {
    if (it->second->scope_ != scope)
      panic_abort_process(String("Option '") + s + String("' declared both local and nonlocal"));
    return *it->second;
  }
  // The id is the count of keys before this one, 0 for the first, so ids have no gaps and can
  // index TypeTable::by_key.
  r.keys.emplace_back(s, scope, static_cast<std::uint32_t>(r.keys.size()));
  r.by_name.emplace(s.u16(), &r.keys.back());
  return r.keys.back();
}

void OptionKey::set_process_default(Any v) {
  process_default_ = std::move(v);
  has_process_default_ = true;
}

void OptionKey::clear_process_default() {
  process_default_ = Any();
  has_process_default_ = false;
}

// --- OptionList --------------------------------------------------------------------------------------------

OptionList::~OptionList() {
  // No handler runs here: the object is going away. Children forget us silently.
  unlink();
  for (OptionList* c = first_child_; c;) {
    OptionList* next = c->next_sibling_;
    c->option_parent_ = nullptr;
    c->next_sibling_ = c->prev_sibling_ = nullptr;
    // Cache entries below may name this object as their source and would dangle once it is gone.
    c->clear_caches_below();
    c = next;
  }
  first_child_ = last_child_ = nullptr;
}

Any OptionList::option_default(const OptionKey& key) const {
  if (key.has_process_default()) return key.process_default();
  const Resolved& r = resolve(*this, key);
  // A key that has handlers attached but no value declaration has no primary and gives an empty
  // Any.
  return r.primary ? r.primary->default_value : Any();
}

const OptionList* OptionList::lookup_nonlocal(const OptionKey& key) const {
  // Walk up to the first object that knows the answer (a local value or a memoised entry), then memoise
  // it on every object passed on the way.
  const OptionList* path_small[32];
  std::vector<const OptionList*> path_big;
  std::size_t n = 0;
  const OptionList* source = nullptr;
  for (const OptionList* o = this; o; o = o->option_parent_) {
    if (o->find_local(key)) { source = o; break; }
    const CacheEntry* hit = nullptr;
    for (auto& e : o->cache_) if (e.key == key.id()) { hit = &e; break; }
    // A memoised null source is an answer too: no ancestor sets the key. It ends the walk just as
    // a found value does.
    if (hit) { source = hit->source; break; }
    if (n < 32) path_small[n] = o; else path_big.push_back(o);
    ++n;
  }
  // The object that answered is not on the path, so no object gets a second entry for one key;
  // drop_cache_entry relies on this when it stops at the first match.
  for (std::size_t i = 0; i < n; ++i) {
    const OptionList* o = i < 32 ? path_small[i] : path_big[i - 32];
    o->cache_.push_back({key.id(), source});
  }
  return source;
}

Any OptionList::get_option(const OptionKey& key) const {
  if (auto* e = find_local(key)) return local_value(*e);
  if (key.nonlocal())
    if (const OptionList* source = lookup_nonlocal(key)) return source->local_value(*source->find_local(key));
  // The declared default depends on the class of the reading object, so two children of one parent
  // can fall back to different values.
  return option_default(key);
}

namespace {
const OptionKey& key_by_name(const String& name, const OptionList& o) {
  const OptionKey* k = OptionKey::find(name);
  if (!k) error("Unknown option '%1!s!' for %2!s!", name, o.class_name());
  return *k;
}
}  // namespace

Any OptionList::get_option(const String& name) const { return get_option(key_by_name(name, *this)); }
void OptionList::set_option(const String& name, Any value) { set_option(key_by_name(name, *this), std::move(value)); }
void OptionList::remove_option(const String& name) { remove_option(key_by_name(name, *this)); }

bool OptionList::accepts_option(const OptionKey& key) const {
  return key.nonlocal() || resolve(*this, key).declared;
}

void OptionList::check_value(const OptionKey& key, Any& value) const {
  if (!accepts_option(key)) error("Unknown option '%1!s!' for %2!s!", key.name(), class_name());
  const Resolved& r = resolve(*this, key);
  if (!r.primary) return;
  Type t = r.primary->type;
  switch (t.kind()) {
    case TypeKind::any: return;
    case TypeKind::object: case TypeKind::nullable:
      // The class is checked by the declaring class's validator when it matters.
      if (value.is_null() || value.is_object()) return;
      break;
    case TypeKind::procedure:
      if (value.is_null() || value.holds<Ref<Procedure>>()) return;
      break;
    case TypeKind::type:
      if (value.is_null() || value.holds<Type>()) return;
      break;
    // An int 3 becomes 3.0, in place, so validators and storage see the converted value. The float
    // and int64 cases below convert from a 32-bit int alone.
    case TypeKind::double_:
      if (value.holds<std::int32_t>() || value.holds<std::int64_t>() || value.holds<float>()) {
        value = Any(value.as_double());
        return;
      }
      break;
    case TypeKind::float_:
      if (value.holds<std::int32_t>()) { value = Any(static_cast<float>(value.as_int())); return; }
      break;
    case TypeKind::int64:
      if (value.holds<std::int32_t>()) { value = Any(static_cast<std::int64_t>(value.as_int())); return; }
      break;
    default: break;
  }
  if (value.type() == t) return;
  throw_cast_error(value, t);
}

void OptionList::run_validators(const OptionKey& key, const Any& value) {
  // A copy: a library loaded by a validator rebuilds the tables (the declarations themselves stay put).
  const auto validators = resolve(*this, key).validators;
  for (auto* d : validators) d->validator(*this, value);
}

void OptionList::run_handlers(const OptionKey& key, const Any&) {
  // Resolved again for each handler: a library loaded by a handler rebuilds the tables.
  for (std::size_t i = 0;; ++i) {
    const auto& handlers = resolve(*this, key).handlers;
    if (i >= handlers.size()) break;
    handlers[i]->handler(*this, get_option(key));
  }
}

void OptionList::set_option(const OptionKey& key, Any value) {
  // Both checks can raise and therefore come before change_local, the step that stores the value.
  check_value(key, value);
  run_validators(key, value);
  change_local(key, &value);
}

void OptionList::remove_option(const OptionKey& key) {
  if (!has_local_option(key)) return;
  change_local(key, nullptr);
}

void OptionList::drop_cache_entry(std::uint32_t key) {
  for (std::size_t i = 0; i < cache_.size(); ++i)
    if (cache_[i].key == key) {
      // Order in the cache carries no meaning, so the last entry fills the gap. Dropping key 4
      // from 4, 9, 6 leaves 6, 9.
      cache_[i] = cache_.back();
      cache_.pop_back();
      return;
    }
}

void OptionList::collect_below(const OptionKey& key, std::vector<OptionList*>& all, std::vector<Pending>& handled) {
  // Iterative pre-order over the option subtree, skipping objects that hold their own value.
  std::vector<OptionList*> stack;
  for (OptionList* c = last_child_; c; c = c->prev_sibling_) stack.push_back(c);
  while (!stack.empty()) {
    OptionList* n = stack.back();
    stack.pop_back();
    // A local value shields the whole subtree beneath it: nothing there inherits from above this
    // node, so neither notices nor cache removals are needed.
    if (n->has_local_option(key)) continue;
    all.push_back(n);
    if (!resolve(*n, key).handlers.empty()) handled.push_back({Ref<OptionList>(n), &key, n->get_option(key)});
    for (OptionList* c = n->last_child_; c; c = c->prev_sibling_) stack.push_back(c);
  }
}

void OptionList::change_local(const OptionKey& key, const Any* value) {
  // A handler may release the last outside reference to this object, which is still used after the
  // handlers return.
  Ref<OptionList> keep(this);
  std::vector<OptionList*> all{this};
  std::vector<Pending> handled;
  if (!resolve(*this, key).handlers.empty()) handled.push_back({keep, &key, get_option(key)});
  if (key.nonlocal()) collect_below(key, all, handled);

  auto it = std::find_if(locals_.begin(), locals_.end(), [&](const LocalEntry& e) { return e.key == &key; });
  if (value) {
    bool self = value->object() == static_cast<const Object*>(this);
    Any stored = self ? Any() : *value;
    if (it != locals_.end()) { it->value = std::move(stored); it->self = self; }
    else locals_.push_back({&key, std::move(stored), self});
  } else if (it != locals_.end()) {
    locals_.erase(it);
  }
  // The entries must go before the handlers' get_option calls, which would otherwise follow a
  // memoised old source. The plain pointers in `all` are not used after this loop, as handlers may
  // destroy those objects.
  if (key.nonlocal())
    for (OptionList* n : all) n->drop_cache_entry(key.id());

  // Effective values are compared: replacing 5 by an equal 5, or removing a local 5 where the
  // parent also gives 5, runs no handler. on_local_option_changed still follows in both cases.
  for (auto& p : handled) {
    Any now = p.node->get_option(key);
    if (value_changed(p.old, now)) p.node->run_handlers(key, now);
  }
  on_local_option_changed(key);
}

void OptionList::collect_subtree_handled(std::vector<Pending>& handled) {
  std::vector<OptionList*> stack{this};
  while (!stack.empty()) {
    OptionList* n = stack.back();
    stack.pop_back();
    // Different keys can be shielded at different nodes, so the walk visits the whole subtree and
    // tests each key per node. A node's own local value does not depend on its ancestors and is
    // left out.
    for (const OptionKey* k : handled_nonlocal_keys(*n))
      if (!n->has_local_option(*k)) handled.push_back({Ref<OptionList>(n), k, n->get_option(*k)});
    for (OptionList* c = n->last_child_; c; c = c->prev_sibling_) stack.push_back(c);
  }
}

void OptionList::clear_caches_below() {
  std::vector<OptionList*> stack{this};
  while (!stack.empty()) {
    OptionList* n = stack.back();
    stack.pop_back();
    n->cache_.clear();
    for (OptionList* c = n->first_child_; c; c = c->next_sibling_) stack.push_back(c);
  }
}

void OptionList::unlink() {
  if (!option_parent_) return;
  if (prev_sibling_) prev_sibling_->next_sibling_ = next_sibling_;
  else option_parent_->first_child_ = next_sibling_;
  if (next_sibling_) next_sibling_->prev_sibling_ = prev_sibling_;
  else option_parent_->last_child_ = prev_sibling_;
  option_parent_ = nullptr;
  next_sibling_ = prev_sibling_ = nullptr;
}

void OptionList::set_option_parent(OptionList* p) {
  if (p == option_parent_) return;
  // Climbs from the proposed parent to the root. Meeting this object there would mean a loop, in
  // which upward walks might never end. Raising here leaves the tree as it was.
  for (OptionList* a = p; a; a = a->option_parent_)
    if (a == this) error("%1!s! cannot become an option child of itself or of its own descendant", class_name());
  Ref<OptionList> keep(this);
  std::vector<Pending> handled;
  // The old values have to be read while the old parent is still linked.
  collect_subtree_handled(handled);
  unlink();
  if (p) {
    option_parent_ = p;
    prev_sibling_ = p->last_child_;
    if (p->last_child_) p->last_child_->next_sibling_ = this;
    else p->first_child_ = this;
    p->last_child_ = this;
  }
  // Any nonlocal key may now have another source, so whole caches are cleared, this object's
  // included, before the new values are read below.
  clear_caches_below();
  for (auto& e : handled) {
    Any now = e.node->get_option(*e.key);
    if (value_changed(e.old, now)) e.node->run_handlers(*e.key, now);
  }
}

}  // namespace orvo
