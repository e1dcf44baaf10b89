// Any: the runtime's dynamic value, a payload with its exact type. Null is a value.
//
// The type is exact: int 1 is not a bool and not a double, and an object's type is its most derived class.
// General equality (equals): numbers by numeric value, strings by content, objects through Object::equals
// (identity unless the class defines its own), types by identity, procedures by identity.
#pragma once

#include <cstdint>
#include <functional>
#include <typeindex>
#include <typeinfo>
#include <variant>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/String.h"

namespace orvo {

// A length in metres. Spelled in C++ as 12_pt, 1.5_cm, 2_m (namespace orvo::literals, inline in orvo) or
// Distance::pt(12).
struct Distance {
  double metres = 0;
  static constexpr double metres_per_point = 0.0254 / 72;
  static constexpr Distance pt(double v) { return {v * metres_per_point}; }
  static constexpr Distance m(double v) { return {v}; }
  static constexpr Distance cm(double v) { return {v / 100}; }
  constexpr double points() const { return metres / metres_per_point; }
  friend constexpr auto operator<=>(Distance, Distance) = default;
};

// A span of time in seconds. Spelled in C++ as 0.5_s, 250_ms or Time::s(0.5).
struct Time {
  double seconds = 0;
  static constexpr Time s(double v) { return {v}; }
  static constexpr Time ms(double v) { return {v / 1000}; }
  friend constexpr auto operator<=>(Time, Time) = default;
};

inline namespace literals {
constexpr Distance operator""_pt(long double v) { return Distance::pt(static_cast<double>(v)); }
constexpr Distance operator""_pt(unsigned long long v) { return Distance::pt(static_cast<double>(v)); }
constexpr Distance operator""_cm(long double v) { return Distance::cm(static_cast<double>(v)); }
constexpr Distance operator""_cm(unsigned long long v) { return Distance::cm(static_cast<double>(v)); }
constexpr Distance operator""_m(long double v) { return Distance::m(static_cast<double>(v)); }
constexpr Distance operator""_m(unsigned long long v) { return Distance::m(static_cast<double>(v)); }
constexpr Time operator""_s(long double v) { return Time::s(static_cast<double>(v)); }
constexpr Time operator""_s(unsigned long long v) { return Time::s(static_cast<double>(v)); }
constexpr Time operator""_ms(long double v) { return Time::ms(static_cast<double>(v)); }
constexpr Time operator""_ms(unsigned long long v) { return Time::ms(static_cast<double>(v)); }
}  // namespace literals

enum class TypeKind : std::uint8_t {
  null_, bool_, char_, int_, int64, float_, double_, distance, time, string, object, type, procedure,
  any, nullable  // the last two only name types; no value has them
};

class Procedure;

// A type as a value. Built-in kinds compare by kind; classes by their C++ type; `#T` (nullable) wraps a class.
class Type {
public:
  constexpr Type() = default;
  static Type of_kind(TypeKind k) { return Type(k, nullptr); }
  static Type null_type() { return of_kind(TypeKind::null_); }
  static Type bool_type() { return of_kind(TypeKind::bool_); }
  static Type char_type() { return of_kind(TypeKind::char_); }
  static Type int_type() { return of_kind(TypeKind::int_); }
  static Type int64_type() { return of_kind(TypeKind::int64); }
  static Type float_type() { return of_kind(TypeKind::float_); }
  static Type double_type() { return of_kind(TypeKind::double_); }
  static Type distance_type() { return of_kind(TypeKind::distance); }
  static Type time_type() { return of_kind(TypeKind::time); }
  static Type string_type() { return of_kind(TypeKind::string); }
  static Type type_type() { return of_kind(TypeKind::type); }
  static Type procedure_type() { return of_kind(TypeKind::procedure); }
  static Type any_type() { return of_kind(TypeKind::any); }
  template <class T> static Type of_class() { return Type(TypeKind::object, &typeid(T)); }
  static Type of_class(const std::type_info& t) { return Type(TypeKind::object, &t); }
  template <class T> static Type nullable() { return Type(TypeKind::nullable, &typeid(T)); }

  TypeKind kind() const { return kind_; }
  const std::type_info* class_info() const { return cls_; }
  bool is_numeric() const;   // int, int64, float, double
  // The runtime's printed name: "int", "double", "String", "CommandButton", "#DateTime", "any".
  String name() const;

  friend bool operator==(const Type& a, const Type& b) {
    return a.kind_ == b.kind_ && (a.cls_ == b.cls_ || (a.cls_ && b.cls_ && *a.cls_ == *b.cls_));
  }

private:
  constexpr Type(TypeKind k, const std::type_info* c) : kind_(k), cls_(c) {}
  TypeKind kind_ = TypeKind::any;
  const std::type_info* cls_ = nullptr;
};

// Registers the runtime name of a C++ class, used by Type::name and Object::class_name.
void register_class_name(const std::type_info& t, const char* name);
String class_name_of(const std::type_info& t);

class Any {
public:
  using Payload = std::variant<std::monostate, bool, char16_t, std::int32_t, std::int64_t, float, double,
                               Distance, Time, String, Ref<Object>, Type, Ref<Procedure>>;

  Any() = default;
  Any(std::nullptr_t) {}
  Any(bool v) : v_(v) {}
  Any(char16_t v) : v_(v) {}
  // A C++ char is a character, not a number: 'F' is the char F. Bytes above 0x7F are taken as Latin-1.
  Any(char v) : v_(static_cast<char16_t>(static_cast<unsigned char>(v))) {}
  Any(int v) : v_(static_cast<std::int32_t>(v)) {}
  Any(std::int64_t v) : v_(v) {}
  Any(float v) : v_(v) {}
  Any(double v) : v_(v) {}
  Any(Distance v) : v_(v) {}
  Any(Time v) : v_(v) {}
  Any(String v) : v_(std::move(v)) {}
  Any(const char* utf8) : v_(String(utf8)) {}
  Any(const char16_t* text) : v_(String(text)) {}
  Any(Type v) : v_(v) {}
  Any(Ref<Procedure> p);
  template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T> && !std::is_base_of_v<Procedure, T>>>
  Any(const Ref<T>& o) { if (o) v_ = Ref<Object>(o); }
  template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T> && !std::is_base_of_v<Procedure, T>>>
  Any(T* o) { if (o) v_ = Ref<Object>(o); }

  bool is_null() const { return v_.index() == 0; }
  // The exact type of the payload; an object's most derived class.
  Type type() const;
  const Payload& payload() const { return v_; }

  template <class T> bool holds() const { return std::holds_alternative<T>(v_); }
  template <class T> const T* get_if() const { return std::get_if<T>(&v_); }

  bool is_object() const { return holds<Ref<Object>>(); }
  Object* object() const { auto p = get_if<Ref<Object>>(); return p ? p->get() : nullptr; }
  // isa: the object is a T or a subclass.
  template <class T> T* as() const { return dynamic_cast<T*>(object()); }
  template <class T> bool isa() const { return as<T>() != nullptr; }
  // Exactly of class T (a subclass is refused).
  template <class T> bool is_exactly() const {
    auto o = object();
    return o && typeid(*o) == typeid(T);
  }

  // Conversions that raise the core's CastException on a wrong type. Numbers convert among themselves
  // where the value fits (as_int of 2.5 raises; as_double of 2 gives 2.0).
  bool as_bool() const;
  char16_t as_char() const;
  int as_int() const;
  std::int64_t as_int64() const;
  double as_double() const;
  Distance as_distance() const;
  Time as_time() const;
  String as_string() const;
  Type as_type() const;
  Ref<Procedure> as_procedure() const;
  template <class T> Ref<T> as_ref() const;  // null stays null

  // General equality, see above.
  bool equals(const Any& other) const {
    // The common case inline: two ints, or two bools.
    if (v_.index() == other.v_.index()) {
      if (auto p = std::get_if<std::int32_t>(&v_)) return *p == *std::get_if<std::int32_t>(&other.v_);
      if (auto p = std::get_if<bool>(&v_)) return *p == *std::get_if<bool>(&other.v_);
    }
    return equals_slow(other);
  }
  friend bool operator==(const Any& a, const Any& b) { return a.equals(b); }
  std::size_t hash() const;

  // The default string form: bool "true"/"false", numbers in decimal, a String itself, null "null",
  // an object its object_describe(), a type its name.
  String to_display_string() const;

private:
  bool equals_slow(const Any& other) const;
  Payload v_;
};

// A procedure value with a signature that can be inspected (options are validated by signature).
class Procedure : public Object {
public:
  using Fn = std::function<Any(std::vector<Any>&)>;
  Procedure(std::vector<Type> params, Type result, Fn fn)
      : params_(std::move(params)), result_(result), fn_(std::move(fn)) {}
  const std::vector<Type>& params() const { return params_; }
  Type result() const { return result_; }
  bool has_signature(const std::vector<Type>& params, Type result) const {
    return params_ == params && result_ == result;
  }
  Any call(std::vector<Any> args) const { return fn_(args); }
  String class_name() const override;

private:
  std::vector<Type> params_;
  Type result_;
  Fn fn_;
};

[[noreturn]] void throw_cast_error(const Any& value, const Type& wanted);

template <class T>
Ref<T> Any::as_ref() const {
  if (is_null()) return nullptr;
  if (auto p = as<T>()) return Ref<T>(p);
  throw_cast_error(*this, Type::of_class<T>());
}

}  // namespace orvo
