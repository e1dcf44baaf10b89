/*
 * Gives the dynamic value its type query, conversions, equality, hash and text form, and keeps the
 * table of printed class names. The switches on the payload index use the position of each
 * alternative in Any::Payload, so reordering that variant means renumbering them all. The as_
 * conversions either return a value or end in throw_cast_error, which builds its message from
 * Any::type and Type::name. Equality and hash must change together, because equal values have to
 * hash alike. The name table is shared by the whole process and is reached under its mutex.
 */
#include "platform/core/Any.h"

#include <cxxabi.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "platform/core/Message.h"

namespace orvo {

// ---- class names ----------------------------------------------------------------------------------------

namespace {
// Holds names set by register_class_name as well as demangled ones cached by class_name_of; hold
// lock for any access to names.
struct ClassNames {
  std::mutex lock;
  std::unordered_map<std::type_index, String> names;
};
// The table is never deleted, so a name lookup made from the destructor of a static object at exit
// still finds a live map and mutex.
ClassNames& class_names() {
  static ClassNames* n = new ClassNames;  // lives as long as the process
  return *n;
}

// "orvo::gui::CommandButton" -> "CommandButton"; template arguments are kept.
String demangled_name(const std::type_info& t) {
  int status = 0;
  char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  // The text is copied before std::free releases the demangler's buffer. If demangling fails, the
  // raw type_info name is used instead.
  std::string s = status == 0 && d ? d : t.name();
  std::free(d);
  std::size_t angle = s.find('<');
  // The search for "::" runs backwards from the first '<', so qualifiers inside template arguments
  // are not mistaken for the class's own: "orvo::Box<orvo::Item>" has its '<' at 9, the match at
  // 4, and gives "Box<orvo::Item>".
  std::size_t colon = s.rfind("::", angle == std::string::npos ? std::string::npos : angle);
  if (colon != std::string::npos) s = s.substr(colon + 2);
  return String(s);
}
}  // namespace

void register_class_name(const std::type_info& t, const char* name) {
  auto& n = class_names();
  std::lock_guard g(n.lock);
  // Assignment, not emplace, so a registered name replaces a demangled one that an earlier lookup
  // has cached.
  n.names[std::type_index(t)] = String(name);
}

String class_name_of(const std::type_info& t) {
  auto& n = class_names();
  std::lock_guard g(n.lock);
  auto it = n.names.find(std::type_index(t));
  if (it != n.names.end()) return it->second;
  // Runs with the lock held. That works because demangled_name does not touch the table; a call
  // back into class_name_of from here would lock the same non-recursive mutex twice.
  String s = demangled_name(t);
  n.names.emplace(std::type_index(t), s);
  return s;
}

// ---- Type -----------------------------------------------------------------------------------------------

bool Type::is_numeric() const {
  // bool and char are left out, which is why any_add refuses true + 1.
  return kind_ == TypeKind::int_ || kind_ == TypeKind::int64 || kind_ == TypeKind::float_ ||
         kind_ == TypeKind::double_;
}

String Type::name() const {
  switch (kind_) {
    case TypeKind::null_: return "Null";
    case TypeKind::bool_: return "bool";
    case TypeKind::char_: return "char";
    case TypeKind::int_: return "int";
    case TypeKind::int64: return "int64";
    case TypeKind::float_: return "float";
    case TypeKind::double_: return "double";
    case TypeKind::distance: return "Distance";
    case TypeKind::time: return "Time";
    case TypeKind::string: return "String";
    // A Type made by of_kind(TypeKind::object) carries no class and prints as "Object".
    case TypeKind::object: return cls_ ? class_name_of(*cls_) : String("Object");
    case TypeKind::type: return "Type";
    case TypeKind::procedure: return "Procedure";
    case TypeKind::any: return "any";
    case TypeKind::nullable: return String("#") + (cls_ ? class_name_of(*cls_) : String("Object"));
  }
  return "any";
}

// ---- Any ------------------------------------------------------------------------------------------------

Any::Any(Ref<Procedure> p) { if (p) v_ = std::move(p); }

Type Any::type() const {
  switch (v_.index()) {
    case 0: return Type::null_type();
    case 1: return Type::bool_type();
    case 2: return Type::char_type();
    case 3: return Type::int_type();
    case 4: return Type::int64_type();
    case 5: return Type::float_type();
    case 6: return Type::double_type();
    case 7: return Type::distance_type();
    case 8: return Type::time_type();
    case 9: return Type::string_type();
    // typeid of the dereferenced object, not of the Ref, yields the most derived class.
    case 10: { auto& o = *std::get<Ref<Object>>(v_); return Type::of_class(typeid(o)); }
    case 11: return Type::type_type();
    case 12: return Type::procedure_type();
  }
  // The cases cover every alternative, so this is reached only by a variant left without a value
  // after an exception.
  return Type::any_type();
}

// The message names types, not the value: as_int of 2.5 reports a conversion from double to int,
// and as_int of the int64 3000000000 one from int64 to int.
void throw_cast_error(const Any& value, const Type& wanted) {
  raise<CastException>("Cannot convert a value of type %1!s! to %2!s!", value.type().name(), wanted.name());
}

namespace {
// The numeric payload as a double, if it is a number.
bool numeric(const Any::Payload& v, double& out) {
  switch (v.index()) {
    case 3: out = std::get<std::int32_t>(v); return true;
    case 4: out = static_cast<double>(std::get<std::int64_t>(v)); return true;
    case 5: out = std::get<float>(v); return true;
    case 6: out = std::get<double>(v); return true;
  }
  return false;
}
// The value as an int64 if that loses nothing: 2.0 gives 2, while 2.5, NaN and infinities fail.
// Integers are copied directly, since a detour through double would round those beyond 2^53. For
// reals the range test must come before the cast, which is undefined outside the range of int64;
// the upper bound is exclusive because 2^63 itself does not fit.
bool integral(const Any::Payload& v, std::int64_t& out) {
  if (auto p = std::get_if<std::int32_t>(&v)) { out = *p; return true; }
  if (auto p = std::get_if<std::int64_t>(&v)) { out = *p; return true; }
  double d;
  if (numeric(v, d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0 && d == std::trunc(d)) {
    out = static_cast<std::int64_t>(d);
    return true;
  }
  return false;
}
}  // namespace

bool Any::as_bool() const {
  if (auto p = get_if<bool>()) return *p;
  // throw_cast_error is declared noreturn, so no return has to follow it here or in the other
  // conversions.
  throw_cast_error(*this, Type::bool_type());
}
char16_t Any::as_char() const {
  if (auto p = get_if<char16_t>()) return *p;
  throw_cast_error(*this, Type::char_type());
}
int Any::as_int() const {
  std::int64_t v;
  // v is set only when integral succeeds, so that call has to stay first in the condition.
  if (integral(v_, v) && v >= INT32_MIN && v <= INT32_MAX) return static_cast<int>(v);
  throw_cast_error(*this, Type::int_type());
}
std::int64_t Any::as_int64() const {
  std::int64_t v;
  if (integral(v_, v)) return v;
  throw_cast_error(*this, Type::int64_type());
}
double Any::as_double() const {
  double d;
  // Large int64 values are rounded to the nearest double rather than refused.
  if (numeric(v_, d)) return d;
  throw_cast_error(*this, Type::double_type());
}
Distance Any::as_distance() const {
  if (auto p = get_if<Distance>()) return *p;
  throw_cast_error(*this, Type::distance_type());
}
Time Any::as_time() const {
  if (auto p = get_if<Time>()) return *p;
  throw_cast_error(*this, Type::time_type());
}
String Any::as_string() const {
  if (auto p = get_if<String>()) return *p;
  throw_cast_error(*this, Type::string_type());
}
Type Any::as_type() const {
  if (auto p = get_if<Type>()) return *p;
  throw_cast_error(*this, Type::type_type());
}
Ref<Procedure> Any::as_procedure() const {
  if (auto p = get_if<Ref<Procedure>>()) return *p;
  throw_cast_error(*this, Type::procedure_type());
}

namespace {
// An integer against a double, exactly: no rounding of a large integer to the nearest double.
bool integer_equals_double(std::int64_t i, double d) {
  // [-2^63, 2^63) is the range of int64; a double outside it, a NaN or a fraction equals no integer.
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0) || d != std::trunc(d)) return false;
  return static_cast<std::int64_t>(d) == i;
}

// Numbers of two different kinds (int, int64, float, double) by numeric value.
bool mixed_numbers_equal(const Any::Payload& x, const Any::Payload& y) {
  // Deliberately narrower than integral: it accepts only integer payloads, so that a real keeps
  // its fraction for the comparison below.
  auto as_integer = [](const Any::Payload& v, std::int64_t& out) {
    if (auto p = std::get_if<std::int32_t>(&v)) { out = *p; return true; }
    if (auto p = std::get_if<std::int64_t>(&v)) { out = *p; return true; }
    return false;
  };
  auto as_real = [](const Any::Payload& v, double& out) {
    if (auto p = std::get_if<float>(&v)) { out = *p; return true; }
    if (auto p = std::get_if<double>(&v)) { out = *p; return true; }
    return false;
  };
  std::int64_t ix = 0, iy = 0;
  double dx = 0, dy = 0;
  const bool xi = as_integer(x, ix), yi = as_integer(y, iy);
  const bool xd = !xi && as_real(x, dx), yd = !yi && as_real(y, dy);
  if (!(xi || xd) || !(yi || yd)) return false;
  if (xi && yi) return ix == iy;
  if (xd && yd) return dx == dy;
  // One side is an integer and the other a real. Converting the integer to double would make
  // 9007199254740993 equal to 9007199254740992.0; comparing as integers keeps them apart.
  return xi ? integer_equals_double(ix, dy) : integer_equals_double(iy, dx);
}
}  // namespace

bool Any::equals_slow(const Any& other) const {
  // Different alternatives can be equal only if both are numbers, so int 1 equals double 1.0 but
  // not true.
  if (v_.index() != other.v_.index()) return mixed_numbers_equal(v_, other.v_);
  switch (v_.index()) {
    case 0: return true;
    case 1: return *std::get_if<bool>(&v_) == *std::get_if<bool>(&other.v_);
    case 2: return *std::get_if<char16_t>(&v_) == *std::get_if<char16_t>(&other.v_);
    case 3: return *std::get_if<std::int32_t>(&v_) == *std::get_if<std::int32_t>(&other.v_);
    case 4: return *std::get_if<std::int64_t>(&v_) == *std::get_if<std::int64_t>(&other.v_);
    case 5: return *std::get_if<float>(&v_) == *std::get_if<float>(&other.v_);
    case 6: return *std::get_if<double>(&v_) == *std::get_if<double>(&other.v_);
    case 7: return *std::get_if<Distance>(&v_) == *std::get_if<Distance>(&other.v_);
    case 8: return *std::get_if<Time>(&v_) == *std::get_if<Time>(&other.v_);
    case 9: return *std::get_if<String>(&v_) == *std::get_if<String>(&other.v_);
    case 10: {
      auto& x = *std::get_if<Ref<Object>>(&v_);
      auto& y = *std::get_if<Ref<Object>>(&other.v_);
      // Identity is tested first, so an object equals itself whatever its equals override answers.
      // Dereferencing y relies on the Any constructors, which turn a null Ref into the null value
      // instead of storing it.
      return x == y || x->equals(*y);
    }
    case 11: return *std::get_if<Type>(&v_) == *std::get_if<Type>(&other.v_);
    case 12: return *std::get_if<Ref<Procedure>>(&v_) == *std::get_if<Ref<Procedure>>(&other.v_);
  }
  return false;
}

std::size_t Any::hash() const {
  double d;
  // Numbers of every kind hash through double, because int 2, int64 2 and 2.0 are equal. Large
  // integers that round to the same double merely collide. Zero is normalised since -0.0 equals
  // 0.0.
  if (numeric(v_, d)) return std::hash<double>{}(d == 0 ? 0.0 : d);  // equal numbers hash alike
  switch (v_.index()) {
    case 0: return 0;
    case 1: return std::get<bool>(v_) ? 1 : 2;
    case 2: return std::get<char16_t>(v_);
    // A distance of 1 m hashes like the number 1 although they are unequal; that is only a
    // collision.
    case 7: return std::hash<double>{}(std::get<Distance>(v_).metres);
    case 8: return std::hash<double>{}(std::get<Time>(v_).seconds);
    case 9: return std::get<String>(v_).hash();
    // A class that overrides equals must override hash to match, or equal objects land in
    // different buckets.
    case 10: return std::get<Ref<Object>>(v_)->hash();
    case 11: return std::hash<const void*>{}(std::get<Type>(v_).class_info()) ^
                    static_cast<std::size_t>(std::get<Type>(v_).kind());
    case 12: return std::hash<const void*>{}(std::get<Ref<Procedure>>(v_).get());
  }
  return 0;
}

namespace {
String double_string(double d) {
  if (std::isnan(d)) return "nan";
  // NaN and infinity are handled before the formatting below, which would otherwise append ".0" to
  // them.
  if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
  char buf[64];
  // Writes the shortest text that reads back as the same double; 64 characters are more than that
  // can need, so the result's error code is not examined.
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  std::string s(buf, r.ptr);
  // Keeps a real distinguishable from an integer: 2.0 is written as "2" and becomes "2.0", while
  // "1e+30" already has its mark.
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return String(s);
}
}  // namespace

String Any::to_display_string() const {
  switch (v_.index()) {
    case 0: return "null";
    case 1: return std::get<bool>(v_) ? "true" : "false";
    case 2: return String::from_char(std::get<char16_t>(v_));
    case 3: return String::from_int(std::get<std::int32_t>(v_));
    case 4: return String::from_int(std::get<std::int64_t>(v_));
    case 5: return double_string(std::get<float>(v_));
    case 6: return double_string(std::get<double>(v_));
    case 7: return double_string(std::get<Distance>(v_).metres) + "m";
    case 8: return double_string(std::get<Time>(v_).seconds) + "s";
    case 9: return std::get<String>(v_);
    case 10: return std::get<Ref<Object>>(v_)->object_describe();
    case 11: return std::get<Type>(v_).name();
    case 12: return "{proc}";
  }
  return "";
}

String Procedure::class_name() const { return "Procedure"; }

}  // namespace orvo
