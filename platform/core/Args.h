// Args: the positional (rest) values and the keyword values of a constructor call, in order.
// Each init() takes out its own keywords and passes the rest on to its base.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "platform/core/Any.h"

namespace orvo {

class Args {
public:
  // `position` is the number of positional values given before the keyword, so the order of the call
  // can be walked again (for_each_in_order).
  struct Keyword { String name; Any value; std::size_t position = 0; };

  Args() = default;
  Args(std::initializer_list<Any> positional) : positional_(positional) {}

  Args& add(Any v) { positional_.push_back(std::move(v)); return *this; }
  Args& kw(String name, Any v) {
    keywords_.push_back({std::move(name), std::move(v), positional_.size()});
    return *this;
  }

  // Removes and answers the first keyword of this name, if present.
  std::optional<Any> take(const String& name);
  Any take_or(const String& name, Any fallback) { auto v = take(name); return v ? *v : fallback; }
  bool has(const String& name) const;

  std::vector<Any>& positional() { return positional_; }
  const std::vector<Any>& positional() const { return positional_; }
  std::vector<Keyword>& keywords() { return keywords_; }
  const std::vector<Keyword>& keywords() const { return keywords_; }
  bool empty() const { return positional_.empty() && keywords_.empty(); }

  // Calls on_keyword(const Keyword&) and on_positional(const Any&) for what is left, in the order of the
  // call that made these arguments (a keyword given after the second positional value comes after it).
  template <class K, class P>
  void for_each_in_order(K&& on_keyword, P&& on_positional) const {
    std::size_t k = 0;
    for (std::size_t p = 0; p <= positional_.size(); ++p) {
      for (; k < keywords_.size() && keywords_[k].position <= p; ++k) on_keyword(keywords_[k]);
      if (p < positional_.size()) on_positional(positional_[p]);
    }
    for (; k < keywords_.size(); ++k) on_keyword(keywords_[k]);
  }

private:
  std::vector<Any> positional_;
  std::vector<Keyword> keywords_;
};

// Keyword helper: make<CommandButton>(kw("label", "OK"), "x").
inline Args::Keyword kw(String name, Any v) { return {std::move(name), std::move(v)}; }

namespace detail {
inline void collect(Args&) {}
template <class A, class... Rest>
void collect(Args& args, A&& a, Rest&&... rest) {
  if constexpr (std::is_same_v<std::decay_t<A>, Args::Keyword>) args.kw(a.name, a.value);
  else if constexpr (std::is_same_v<std::decay_t<A>, Args>) {
    a.for_each_in_order([&](const Args::Keyword& k) { args.kw(k.name, k.value); },
                        [&](const Any& p) { args.add(p); });
  } else args.add(Any(std::forward<A>(a)));
  collect(args, std::forward<Rest>(rest)...);
}
}  // namespace detail

namespace detail {
template <class A>
inline constexpr bool is_keyword_or_args =
    std::is_same_v<std::decay_t<A>, Args::Keyword> || std::is_same_v<std::decay_t<A>, Args>;
}  // namespace detail

// make<T>(args...): the one way to build a runtime object.
// - When T has a constructor taking exactly these arguments (none a keyword), that constructor runs and
//   init gets no arguments: make<StringSpliceMessage>(index, length), make<ValueArray>(values).
// - Otherwise the default constructor runs and init gets the arguments as keywords and rest values:
//   make<CommandButton>(kw("label", "OK"), kw("repeating?", true), child).
template <class T>
Ref<T> make_with(Args args) {
  Ref<T> obj = Construct::create<T>();
  obj->init(args);
  return obj;
}
namespace detail {
// Whether T's second phase is Object's own, which given no arguments does nothing: name lookup in T finds
// the final overrider of init for an object built as T, so the test is exact.
template <class T>
inline constexpr bool has_own_init = !std::is_same_v<decltype(&T::init), void (Object::*)(Args&)>;
}  // namespace detail

template <class T, class... A>
Ref<T> make(A&&... a) {
  if constexpr (sizeof...(A) == 0 || (!(detail::is_keyword_or_args<A> || ...) && Construct::can<T, A...>)) {
    // Events and messages mostly: the constructor takes the arguments, and init gets none.
    Ref<T> obj = Construct::create<T>(std::forward<A>(a)...);
    if constexpr (detail::has_own_init<T>) {
      Args none;
      obj->init(none);
    }
    return obj;
  } else {
    Args args;
    detail::collect(args, std::forward<A>(a)...);
    return make_with<T>(std::move(args));
  }
}

}  // namespace orvo
