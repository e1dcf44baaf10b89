// Object, Ref and two-phase construction.
//
// Every runtime object derives from Object and is held by Ref<T>, an intrusive strong reference with an
// atomic count (system events cross threads). Back edges are plain pointers that the owner clears.
//
// Construction runs in two phases: make<T>(args...) runs the C++ constructors, which only give fields their
// first values, then the virtual init(Args&), whose body may call overrides of the most derived class.
// make<T> is the only way to build a runtime object. A class whose init must run keeps its constructors
// non-public and lets make<T> reach them through Construct (ORVO_MADE_BY_MAKE(Foo) says both in one line).
#pragma once

#include <atomic>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace orvo {

class Args;
class String;

class Object {
public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  // The second phase of construction. The base takes nothing: what is left in args is an error of the caller.
  virtual void init(Args& args);

  // The class name as the runtime prints it ("CommandButton").
  virtual String class_name() const;
  // The default string form, used by "%s" and describe().
  virtual String object_describe() const;
  // General equality: identity unless a class defines its own.
  virtual bool equals(const Object& other) const { return this == &other; }
  virtual std::size_t hash() const { return std::hash<const void*>{}(this); }

  void retain() const noexcept { refs_.fetch_add(1, std::memory_order_relaxed); }
  // The holder of the only reference needs no atomic decrement: no other thread holds one to add to the
  // count meanwhile. The acquire load sees the writes of every thread that released its reference before.
  void release() const noexcept {
    if (refs_.load(std::memory_order_acquire) == 1 || refs_.fetch_sub(1, std::memory_order_acq_rel) == 1)
      delete this;
  }
  long ref_count() const noexcept { return refs_.load(std::memory_order_relaxed); }

private:
  friend struct Construct;
  // The first reference of an object just built, which no other thread can see yet: a plain store, unless
  // the constructor already handed out references of its own.
  void retain_first() const noexcept {
    if (refs_.load(std::memory_order_relaxed) == 0) refs_.store(1, std::memory_order_relaxed);
    else retain();
  }

  mutable std::atomic<long> refs_{0};
};

template <class T>
class Ref {
public:
  Ref() noexcept = default;
  Ref(std::nullptr_t) noexcept {}
  Ref(T* p) noexcept : p_(p) { if (p_) p_->retain(); }
  Ref(const Ref& o) noexcept : Ref(o.p_) {}
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) noexcept : Ref(o.get()) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(Ref<U>&& o) noexcept : p_(o.leak()) {}
  ~Ref() { if (p_) p_->release(); }

  Ref& operator=(Ref o) noexcept { std::swap(p_, o.p_); return *this; }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  // Gives up ownership without releasing; the caller takes over the count.
  T* leak() noexcept { return std::exchange(p_, nullptr); }
  // Takes over a count the caller holds (the inverse of leak).
  static Ref adopt(T* p) noexcept {
    Ref r;
    r.p_ = p;
    return r;
  }

  friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.p_ == b.p_; }
  friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }
  friend bool operator==(const Ref& a, const T* b) noexcept { return a.p_ == b; }

private:
  T* p_ = nullptr;
};

// The one door to the constructors of runtime objects; make<T> (Args.h) is its only caller. A class with
// non-public constructors befriends it.
struct Construct {
  template <class T, class... A>
  static constexpr bool can = requires(A&&... a) { new T(std::forward<A>(a)...); };
  template <class T, class... A>
  static Ref<T> create(A&&... a) {
    T* p = new T(std::forward<A>(a)...);
    static_cast<const Object*>(p)->retain_first();
    return Ref<T>::adopt(p);
  }
};

template <class T, class U>
Ref<T> ref_cast(const Ref<U>& r) noexcept { return Ref<T>(dynamic_cast<T*>(r.get())); }

}  // namespace orvo

// In a class body: the default constructor is protected and make<T> may call it, so a Foo is only ever
// built by make<Foo>(...), with its init run. Leaves the access at public.
#define ORVO_MADE_BY_MAKE(Class) \
  friend struct ::orvo::Construct;  \
                                    \
 protected:                         \
  Class() = default;                \
                                    \
 public:
