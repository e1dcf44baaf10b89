// Classes by name: the runtime's name of every class that applets reach by name, how to make one, and the
// short table of methods its family adds to what every object already answers by name (options, the value
// protocol, test actions and properties, events).
//
// A class becomes reachable with one line beside it, in its .cpp:
//
//   ORVO_CLASS(ListBox, method("select-index", &ListBox::select_index), method("clear", &ListBox::clear))
//
// Registration runs when the library is loaded, as option declarations do. Methods are named by the
// runtime's names and bound through templates that convert each argument from an Any and the result back;
// a class never writes a wrapper of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Args.h"
#include "platform/core/Event.h"
#include "platform/core/Exception.h"

namespace orvo {

struct ScriptMethod {
  String name;  // the runtime's name: "select-index"
  int arity = 0;  // the number of arguments, or -1 for any number
  std::function<Any(Object& self, std::vector<Any>& args)> call;
};

struct ClassInfo {
  String name;
  const std::type_info* type = nullptr;
  Ref<Object> (*make)(Args& args) = nullptr;  // null: the class is abstract or has no default construction
  bool (*isa)(const Object& o) = nullptr;     // o is of this class or a subclass
  // Throws a null pointer of this class; is_base_of(c.throw_null) tells whether this class is a base of c.
  void (*throw_null)() = nullptr;
  bool (*is_base_of)(void (*throw_null)()) = nullptr;
  bool event = false;  // an event class, which handlers can be attached for by name
  std::vector<ScriptMethod> methods;
};

namespace classes {

// Registers info and answers true; a second class of the same name is ignored (the first one stays, so
// that method tables already handed out stay valid) and answers false.
bool add(ClassInfo info);
const ClassInfo* find(const String& name);
// Every registered class, in registration order.
std::vector<const ClassInfo*> all();
// Changes whenever a class registers, so that caches built from the registry know to rebuild.
std::uint64_t generation();

// make<T> of the class of this name with these arguments. Raises Error "Unknown class '%s'" for a name
// nobody registered and "Class '%s' cannot be made" for an abstract one.
Ref<Object> make_by_name(const String& name, Args& args);

// The runtime's array of values as one value. The class that plays it registers with ORVO_ARRAY_CLASS;
// until one does, make_array raises.
void set_array_class(Any (*make)(std::vector<Any>), const std::vector<Any>* (*values)(const Object&));
Any make_array(std::vector<Any> values);
// The values of an array held in v, or null when v holds none.
const std::vector<Any>* array_values(const Any& v);

}  // namespace classes

// ---- binding methods ----------------------------------------------------------------------------------

namespace detail {

template <class T>
inline constexpr bool always_false = false;
template <class T> struct is_ref : std::false_type {};
template <class T> struct is_ref<Ref<T>> : std::true_type { using element = T; };

// One argument from an Any, by the C++ parameter type. Numbers stand for points and seconds where a
// Distance or a Time is wanted; a one-character string for a char.
template <class P>
decltype(auto) script_arg(const Any& v) {
  using T = std::remove_cvref_t<P>;
  if constexpr (std::is_same_v<T, Any>) return v;
  else if constexpr (std::is_same_v<T, bool>) return v.as_bool();
  else if constexpr (std::is_same_v<T, int>) return v.as_int();
  else if constexpr (std::is_same_v<T, std::int64_t>) return v.as_int64();
  else if constexpr (std::is_same_v<T, std::size_t>) return static_cast<std::size_t>(v.as_int64());
  else if constexpr (std::is_same_v<T, double>) return v.as_double();
  else if constexpr (std::is_same_v<T, float>) return static_cast<float>(v.as_double());
  else if constexpr (std::is_same_v<T, String>) return v.as_string();
  else if constexpr (std::is_same_v<T, char16_t>) {
    if (auto s = v.get_if<String>(); s && s->size() == 1) return static_cast<char16_t>((*s)[0]);
    return v.as_char();
  } else if constexpr (std::is_same_v<T, Distance>) {
    if (v.type().is_numeric()) return Distance::pt(v.as_double());
    return v.as_distance();
  } else if constexpr (std::is_same_v<T, Time>) {
    if (v.type().is_numeric()) return Time::s(v.as_double());
    return v.as_time();
  } else if constexpr (std::is_same_v<T, std::vector<Any>>) {
    if (auto* values = classes::array_values(v)) return *values;
    throw_cast_error(v, Type::of_kind(TypeKind::any));
  } else if constexpr (std::is_same_v<T, std::optional<std::vector<Any>>>) {
    if (v.is_null()) return std::optional<std::vector<Any>>();
    if (auto* values = classes::array_values(v)) return std::optional<std::vector<Any>>(*values);
    throw_cast_error(v, Type::of_kind(TypeKind::any));
  } else if constexpr (std::is_same_v<T, Ref<Procedure>>) {
    return v.as_procedure();
  } else if constexpr (is_ref<T>::value) {
    return v.as_ref<typename is_ref<T>::element>();  // Ref<T>: null stays null
  } else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<T>>>) {
    using O = std::remove_cv_t<std::remove_pointer_t<T>>;
    return static_cast<T>(v.as_ref<O>().get());
  } else if constexpr (std::is_lvalue_reference_v<P> && std::is_base_of_v<Object, T>) {
    Ref<T> r = v.as_ref<T>();
    if (!r) throw_cast_error(v, Type::of_class<T>());
    return static_cast<P>(*r);
  } else if constexpr (std::is_enum_v<T>) {
    return static_cast<T>(v.as_int());
  } else {
    static_assert(always_false<T>, "this parameter type cannot be passed from a script");
  }
}

// A result as an Any.
template <class R>
Any script_result(R&& r) {
  using T = std::remove_cvref_t<R>;
  if constexpr (std::is_same_v<T, Any>) return r;
  else if constexpr (std::is_same_v<T, std::vector<Any>>) return classes::make_array(r);
  else if constexpr (std::is_same_v<T, std::optional<std::vector<Any>>>) {
    return r ? classes::make_array(*r) : Any();
  } else if constexpr (std::is_same_v<T, std::size_t>) return Any(static_cast<std::int64_t>(r));
  else if constexpr (std::is_same_v<T, long> || std::is_same_v<T, long long>) return Any(static_cast<std::int64_t>(r));
  else if constexpr (std::is_same_v<T, std::ptrdiff_t>) return Any(static_cast<std::int64_t>(r));
  else if constexpr (std::is_enum_v<T>) return Any(static_cast<int>(r));
  else if constexpr (std::is_lvalue_reference_v<R> && std::is_base_of_v<Object, T>) return Any(&const_cast<T&>(r));
  else if constexpr (std::is_pointer_v<T>) return Any(const_cast<std::remove_cv_t<std::remove_pointer_t<T>>*>(r));
  else return Any(std::forward<R>(r));
}

[[noreturn]] void raise_wrong_argument_count(const String& method, int wanted, std::size_t given);

template <class C, class R, class... P, class F>
ScriptMethod bind_method(const char* name, F invoke) {
  ScriptMethod m;
  m.name = String(name);
  m.arity = static_cast<int>(sizeof...(P));
  m.call = [invoke, name](Object& self, std::vector<Any>& args) -> Any {
    if (args.size() != sizeof...(P)) raise_wrong_argument_count(String(name), sizeof...(P), args.size());
    C& c = dynamic_cast<C&>(self);
    return [&]<std::size_t... I>(std::index_sequence<I...>) -> Any {
      if constexpr (std::is_void_v<R>) {
        invoke(c, script_arg<P>(args[I])...);
        return Any();
      } else {
        return script_result<R>(invoke(c, script_arg<P>(args[I])...));
      }
    }(std::index_sequence_for<P...>{});
  };
  return m;
}

template <class F> struct callable_traits : callable_traits<decltype(&F::operator())> {};
template <class R, class K, class S, class... P>
struct callable_traits<R (K::*)(S, P...) const> {
  using self = std::remove_cvref_t<S>;
  template <class F> static ScriptMethod bind(const char* name, F f) {
    return bind_method<self, R, P...>(name, [f](self& c, auto&&... a) -> R { return f(c, std::forward<decltype(a)>(a)...); });
  }
};

}  // namespace detail

// A method of class C under its runtime name, from a member function...
template <class C, class R, class... P>
ScriptMethod method(const char* name, R (C::*fn)(P...)) {
  return detail::bind_method<C, R, P...>(name, [fn](C& c, auto&&... a) -> R { return (c.*fn)(std::forward<decltype(a)>(a)...); });
}
template <class C, class R, class... P>
ScriptMethod method(const char* name, R (C::*fn)(P...) const) {
  return detail::bind_method<C, R, P...>(name, [fn](C& c, auto&&... a) -> R { return (c.*fn)(std::forward<decltype(a)>(a)...); });
}
// ...or from a lambda taking the object first, where the member has default arguments or overloads:
// method("remove", [](ListModel& m, int i) { m.remove(i); }).
template <class F, class = decltype(&F::operator())>
ScriptMethod method(const char* name, F fn) {
  return detail::callable_traits<F>::bind(name, std::move(fn));
}

template <class T, class... M>
bool register_class(const char* name, M&&... methods) {
  ClassInfo info;
  info.name = String(name);
  info.type = &typeid(T);
  if constexpr (!std::is_abstract_v<T> && Construct::can<T>)
    info.make = [](Args& args) -> Ref<Object> { return make_with<T>(std::move(args)); };
  info.isa = [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
  info.throw_null = [] { throw static_cast<T*>(nullptr); };
  info.is_base_of = [](void (*thrower)()) {
    try {
      thrower();
    } catch (T*) {
      return true;
    } catch (...) {
    }
    return false;
  };
  info.event = std::is_base_of_v<Event, T>;
  (info.methods.push_back(std::forward<M>(methods)), ...);
  return classes::add(std::move(info));
}

template <class T>
bool register_array_class() {
  classes::set_array_class([](std::vector<Any> values) { return T::of(std::move(values)); },
                           [](const Object& o) -> const std::vector<Any>* {
                             auto* a = dynamic_cast<const T*>(&o);
                             return a ? &a->values : nullptr;
                           });
  return true;
}

}  // namespace orvo

#define ORVO_CLASS_CONCAT2(a, b) a##b
#define ORVO_CLASS_CONCAT(a, b) ORVO_CLASS_CONCAT2(a, b)
// Makes Class reachable by its name (written as in C++, which is the runtime's name), with the methods
// its family adds. Write it in the class's .cpp, inside namespace orvo.
#define ORVO_CLASS(Class, ...)                                                                      \
  [[maybe_unused]] static const bool ORVO_CLASS_CONCAT(orvo_class_registered_, __LINE__) =           \
      ::orvo::register_class<Class>(#Class __VA_OPT__(, ) __VA_ARGS__)
// Makes Class the runtime's array of values: a class with `static Any of(std::vector<Any>)` and a
// `values` member.
#define ORVO_ARRAY_CLASS(Class)                                                                     \
  [[maybe_unused]] static const bool ORVO_CLASS_CONCAT(orvo_array_registered_, __LINE__) =           \
      ::orvo::register_array_class<Class>()
