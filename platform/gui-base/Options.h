// The option machinery.
//
// An option is a named value held by an OptionList (every graphic is one; grid columns and other option
// parents that are not graphics are too). Keys are interned by name once per process; a key is local or
// nonlocal for the whole process. Each class declares the options it uses once, with declare_option<C>:
// the type, the default and optionally a validator and a change handler. A class may also attach a
// handler to an option declared elsewhere (add_option_handler<C>).
//
// Lookup (get_option): the object's local value; else, for a nonlocal key, the nearest option ancestor
// that has a local value; else the key's process-wide default; else the default declared by the most
// derived declaring class of the object (or the key's first declaration).
//
// Change handlers run exactly when the effective value of an object changes: a local set or removal, a
// change at an ancestor (nonlocal keys), the object (or an ancestor) being attached, moved or detached.
// The handlers of every declaring class of the object run, base classes first; each sees the value that
// is effective when it runs. A validator runs before a value is stored; when it (or the type check)
// raises, nothing is stored and no handler runs.
//
// Inherited reads are memoised along the path they walk; a change or a reparenting invalidates exactly
// the entries below it, so repeated reads in a deep tree cost one probe.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Any.h"
#include "platform/core/Event.h"

namespace orvo {

enum class OptionScope : std::uint8_t { local, nonlocal };

class OptionList;
class OptionKey;

namespace detail {
struct OptionDeclaration {
  const OptionKey* key = nullptr;
  bool declares_value = false;  // carries a type and a default (add_option_handler does not)
  Type type;
  Any default_value;
  const std::type_info* cls = nullptr;
  bool (*isa)(const OptionList&) = nullptr;       // the object is an instance of the declaring class
  void (*throw_null)() = nullptr;                 // throws a null pointer of the declaring class
  bool (*is_base_of)(void (*throw_null)()) = nullptr;  // the declaring class is a base of the thrower's
  std::function<void(OptionList&, const Any&)> validator;
  std::function<void(OptionList&, const Any&)> handler;
};
void register_option_declaration(OptionDeclaration d);
}  // namespace detail

// An interned option key. Keys live for the process.
class OptionKey {
public:
  const String& name() const { return name_; }
  bool nonlocal() const { return scope_ == OptionScope::nonlocal; }
  OptionScope scope() const { return scope_; }
  std::uint32_t id() const { return id_; }

  // The process-wide default (set by package initializers); it wins over every declared default.
  // Objects are not told of a change of default: set defaults before the objects that read them exist.
  void set_process_default(Any v);
  void clear_process_default();
  bool has_process_default() const { return has_process_default_; }
  const Any& process_default() const { return process_default_; }

  // The key of this name, or null when no class declared it.
  static const OptionKey* find(const String& name);
  // The key of this name, made on first use. A name declared once local and once nonlocal panics.
  static const OptionKey& intern(std::string_view name, OptionScope scope);
  // The declarations of the key in declaration order (read under the registry's lock). A deque: the
  // resolution tables point at its entries, and a library loaded meanwhile (on any thread) only appends.
  const std::deque<detail::OptionDeclaration>& decls_for_resolution() const;

  OptionKey(String name, OptionScope scope, std::uint32_t id) : name_(std::move(name)), scope_(scope), id_(id) {}

private:
  friend void detail::register_option_declaration(detail::OptionDeclaration d);
  friend class OptionList;
  String name_;
  OptionScope scope_;
  std::uint32_t id_;
  bool has_process_default_ = false;
  Any process_default_;
  std::deque<detail::OptionDeclaration> decls_;  // in declaration order
};

// Makes the calling thread's option tables now. Thread-locals die in reverse order of construction, so a
// thread_local that holds graphics (the focus, the pointer grab, a menu traversal) calls this first: the
// tables are then destroyed after it, and what it lets go of at thread exit can still read its options.
void prepare_thread_option_tables();

// Declares option `name` for class C. handler and validator are members of C taking the new value.
template <class C>
const OptionKey& declare_option(std::string_view name, OptionScope scope, Type type, Any default_value,
                                void (C::*handler)(const Any&) = nullptr,
                                void (C::*validator)(const Any&) = nullptr);
// The same with callables taking (C&, value).
template <class C>
const OptionKey& declare_option_fn(std::string_view name, OptionScope scope, Type type, Any default_value,
                                   std::function<void(C&, const Any&)> handler,
                                   std::function<void(C&, const Any&)> validator = nullptr);
// Attaches a change handler of class C to an option declared by another class (type and default stay theirs).
template <class C>
const OptionKey& add_option_handler(std::string_view name, OptionScope scope, void (C::*handler)(const Any&));

class OptionList : public EventTarget {
public:
  OptionList() = default;
  ~OptionList() override;

  // --- reading
  Any get_option(const OptionKey& key) const;
  Any get_option(const String& name) const;  // unknown names raise
  // Whether this object holds a local value (no inheritance).
  bool has_local_option(const OptionKey& key) const { return find_local(key) != nullptr; }
  // The local value, or nothing when there is none.
  std::optional<Any> local_option(const OptionKey& key) const {
    if (auto* e = find_local(key)) return local_value(*e);
    return std::nullopt;
  }
  bool get_bool(const OptionKey& k) const { return get_option(k).as_bool(); }
  double get_double(const OptionKey& k) const { return get_option(k).as_double(); }
  int get_int(const OptionKey& k) const { return get_option(k).as_int(); }
  String get_string(const OptionKey& k) const { return get_option(k).as_string(); }
  Distance get_distance(const OptionKey& k) const { return get_option(k).as_distance(); }
  Time get_time(const OptionKey& k) const { return get_option(k).as_time(); }
  // The default this object falls back to for key.
  Any option_default(const OptionKey& key) const;

  // --- writing. A value of the wrong type raises the core's CastException; an int is accepted for a
  // double, float or int64 option and stored converted. A local key that no class of this object
  // declares raises "Unknown option '%1!s!' for %2!s!". Nothing changes when a check raises.
  void set_option(const OptionKey& key, Any value);
  void set_option(const String& name, Any value);
  // Removes the local value (the object inherits again); nothing happens when there is none.
  void remove_option(const OptionKey& key);
  void remove_option(const String& name);
  // Whether key may be set on this object (declared by one of its classes, or nonlocal).
  bool accepts_option(const OptionKey& key) const;

  // --- the option tree
  OptionList* option_parent() const { return option_parent_; }
  // Makes p the option parent (null detaches) and tells every object below of the values that change.
  // Graphics do this themselves when they are added to or removed from a parent.
  void set_option_parent(OptionList* p);
  // Visits the option children in the order they joined.
  template <class F> void for_each_option_child(F&& f) const {
    for (OptionList* c = first_child_; c; c = c->next_sibling_) f(*c);
  }

  // Called after a local value of this object was set or removed and its handlers ran.
  virtual void on_local_option_changed(const OptionKey& key) {}

  // For tests and benchmarks: the number of memoised inherited entries held by this object.
  std::size_t inherited_cache_size() const { return cache_.size(); }

private:
  // A value that refers to its holder (a control that is its own selection context) is kept as `self`,
  // not as a reference, so that it makes no cycle.
  struct LocalEntry { const OptionKey* key; Any value; bool self; };
  // A memoised inherited lookup: the ancestor holding the value, or null when none does. Entries are
  // dropped whenever that could change, so the pointer never outlives the ancestor's value.
  struct CacheEntry { std::uint32_t key; const OptionList* source; };
  struct Pending { Ref<OptionList> node; const OptionKey* key; Any old; };

  const LocalEntry* find_local(const OptionKey& key) const {
    for (auto& e : locals_) if (e.key == &key) return &e;
    return nullptr;
  }
  Any local_value(const LocalEntry& e) const {
    return e.self ? Any(const_cast<OptionList*>(this)) : e.value;
  }
  // The ancestor-or-self holding a value for a nonlocal key, or null when none is set anywhere.
  const OptionList* lookup_nonlocal(const OptionKey& key) const;
  void drop_cache_entry(std::uint32_t key);
  void check_value(const OptionKey& key, Any& value) const;
  void run_validators(const OptionKey& key, const Any& value);
  void run_handlers(const OptionKey& key, const Any& value);
  void change_local(const OptionKey& key, const Any* value);  // null removes
  void collect_below(const OptionKey& key, std::vector<OptionList*>& all, std::vector<Pending>& handled);
  void collect_subtree_handled(std::vector<Pending>& handled);
  void clear_caches_below();
  void unlink();

  friend struct OptionTables;
  std::vector<LocalEntry> locals_;
  mutable std::vector<CacheEntry> cache_;
  // The resolution table of this object's dynamic class on this thread, found once.
  mutable void* type_table_ = nullptr;
  mutable const std::type_info* table_type_ = nullptr;
  OptionList* option_parent_ = nullptr;
  OptionList* first_child_ = nullptr;
  OptionList* last_child_ = nullptr;
  OptionList* next_sibling_ = nullptr;
  OptionList* prev_sibling_ = nullptr;
};

// ---------------------------------------------------------------------------------------------------------
namespace detail {
template <class C>
OptionDeclaration make_declaration(const OptionKey& key) {
  OptionDeclaration d;
  d.key = &key;
  d.cls = &typeid(C);
  d.isa = [](const OptionList& o) { return dynamic_cast<const C*>(&o) != nullptr; };
  d.throw_null = [] { throw static_cast<C*>(nullptr); };
  d.is_base_of = [](void (*thrower)()) {
    try { thrower(); } catch (C*) { return true; } catch (...) { return false; }
    return false;
  };
  return d;
}
}  // namespace detail

template <class C>
const OptionKey& declare_option_fn(std::string_view name, OptionScope scope, Type type, Any default_value,
                                   std::function<void(C&, const Any&)> handler,
                                   std::function<void(C&, const Any&)> validator) {
  const OptionKey& key = OptionKey::intern(name, scope);
  auto d = detail::make_declaration<C>(key);
  d.declares_value = true;
  d.type = type;
  d.default_value = std::move(default_value);
  if (handler)
    d.handler = [handler](OptionList& o, const Any& v) { if (auto* c = dynamic_cast<C*>(&o)) handler(*c, v); };
  if (validator)
    d.validator = [validator](OptionList& o, const Any& v) { if (auto* c = dynamic_cast<C*>(&o)) validator(*c, v); };
  detail::register_option_declaration(std::move(d));
  return key;
}

template <class C>
const OptionKey& declare_option(std::string_view name, OptionScope scope, Type type, Any default_value,
                                void (C::*handler)(const Any&), void (C::*validator)(const Any&)) {
  std::function<void(C&, const Any&)> h, v;
  if (handler) h = [handler](C& c, const Any& x) { (c.*handler)(x); };
  if (validator) v = [validator](C& c, const Any& x) { (c.*validator)(x); };
  return declare_option_fn<C>(name, scope, type, std::move(default_value), std::move(h), std::move(v));
}

template <class C>
const OptionKey& add_option_handler(std::string_view name, OptionScope scope, void (C::*handler)(const Any&)) {
  const OptionKey& key = OptionKey::intern(name, scope);
  auto d = detail::make_declaration<C>(key);
  d.handler = [handler](OptionList& o, const Any& v) { if (auto* c = dynamic_cast<C*>(&o)) (c->*handler)(v); };
  detail::register_option_declaration(std::move(d));
  return key;
}

}  // namespace orvo
