// The value-control protocol.
//
// ValueControl is the untyped side every value control shares: value_as_any, value_type, unset_value,
// form_value. ValueControlOf<T, Traits> adds the typed value (value / set_value, supplied by the control)
// and implements the untyped side through Traits: the setter of value_as_any hands a value that passes
// Traits::accepts to set_value unchanged, and raises ControlValueException otherwise, storing nothing.
//
// The frames: MultiUIValueControlFrameOf<T> (a MultiUIControlFrame with a UI object) and
// ValueControlFrameOf<T> (a ControlFrame). Both answer unset_property("value") by unset_value.
#pragma once

#include "platform/control-base/ControlFrame.h"

namespace orvo {

class ControlValueException : public Exception {
public:
  using Exception::Exception;
  String class_name() const override { return String("ControlValueException"); }
};

class ValueControl {
public:
  virtual ~ValueControl() = default;
  virtual Any value_as_any() const = 0;
  virtual void set_value_as_any(const Any& v) = 0;
  virtual void unset_value() = 0;
  virtual Type value_type() const = 0;
  // The string this control submits in a form, or null. The base: form_string(value_as_any()).
  virtual Any form_value() const { return form_string(value_as_any()); }

  // A value's form string: null stays null; a String as it is; anything else in its default string
  // form (numbers as the core prints them, bools "true"/"false").
  static Any form_string(const Any& v);

protected:
  // The data-binding entry point of the value-control frames: "value" unsets the value and answers true.
  bool unset_value_property(const String& name) {
    if (name != String("value")) return false;
    unset_value();
    return true;
  }
  // Raises "Attempting to set %1!s! to a value of type: %2!s!" naming this control's class and v's type.
  [[noreturn]] void refuse_value(const Any& v) const;
};

// How a value type travels in an Any. The primary template serves bool, double, String and Any.
template <class T>
struct ValueTraits {
  static Type type();
  static bool accepts(const Any& v) { return v.type() == type(); }
  static T from_any(const Any& v);
  static Any to_any(const T& v) { return Any(v); }
};

template <> inline Type ValueTraits<bool>::type() { return Type::bool_type(); }
template <> inline bool ValueTraits<bool>::from_any(const Any& v) { return v.as_bool(); }
template <> inline Type ValueTraits<double>::type() { return Type::double_type(); }
template <> inline double ValueTraits<double>::from_any(const Any& v) { return v.as_double(); }
template <> inline Type ValueTraits<String>::type() { return Type::string_type(); }
template <> inline String ValueTraits<String>::from_any(const Any& v) { return v.as_string(); }
template <> struct ValueTraits<Any> {
  static Type type() { return Type::any_type(); }
  static bool accepts(const Any&) { return true; }
  static Any from_any(const Any& v) { return v; }
  static Any to_any(const Any& v) { return v; }
};

// An object whose class is exactly C (a subclass or null is refused).
template <class C>
struct ExactObjectTraits {
  static Type type() { return Type::of_class<C>(); }
  static bool accepts(const Any& v) { return v.is_exactly<C>(); }
  static Ref<C> from_any(const Any& v) { return v.as_ref<C>(); }
  static Any to_any(const Ref<C>& v) { return Any(v); }
};

// #C: a C (or a subclass) or null, as the core's isa test of a nullable class.
template <class C>
struct NullableObjectTraits {
  static Type type() { return Type::nullable<C>(); }
  static bool accepts(const Any& v) { return v.is_null() || v.isa<C>(); }
  static Ref<C> from_any(const Any& v) { return v.as_ref<C>(); }
  static Any to_any(const Ref<C>& v) { return Any(v); }
};

template <class T, class Traits = ValueTraits<T>>
class ValueControlOf : public ValueControl {
public:
  using value_t = T;
  virtual T value() const = 0;
  virtual void set_value(const T& v) = 0;

  Any value_as_any() const override { return Traits::to_any(value()); }
  void set_value_as_any(const Any& v) override {
    if (!Traits::accepts(v)) refuse_value(v);
    set_value(Traits::from_any(v));
  }
  Type value_type() const override { return Traits::type(); }
};

template <class T, class Traits = ValueTraits<T>>
class MultiUIValueControlFrameOf : public MultiUIControlFrame, public ValueControlOf<T, Traits> {
public:
  bool unset_property(const String& name) override {
    return this->unset_value_property(name) || MultiUIControlFrame::unset_property(name);
  }
};

template <class T, class Traits = ValueTraits<T>>
class ValueControlFrameOf : public ControlFrame, public ValueControlOf<T, Traits> {
public:
  bool unset_property(const String& name) override {
    return this->unset_value_property(name) || ControlFrame::unset_property(name);
  }
};

}  // namespace orvo
