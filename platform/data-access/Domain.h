// Domain: the values that a record field or a control may hold.
//
// A domain names its value type, a default value, optional bounds (min-allowable, max-allowable; null
// means unbounded) and an optional list of allowable values (an enumerated domain). It orders values with
// compare (exactly -1, 0 or 1), turns text into values with parse and values into text with format.
//
// The standard domains store these properties; they differ in their value type and in how they convert,
// compare, parse and format. Keywords of construction: "default-value", "min-allowable", "max-allowable";
// each is converted to the value type. The allowable values are given through set_allowable_values.
//
// Parsing does not check bounds or allowable values: a control clamps what the user typed, a record
// validates what it stores (validate_value).
#pragma once

#include <optional>
#include <vector>

#include "platform/core/Any.h"
#include "platform/core/Object.h"
#include "platform/data-access/DataException.h"

namespace orvo {

class Domain : public Object {
public:
  void init(Args& args) override;

  virtual Type value_type() const = 0;
  // May be a procedure in domains that compute their default; the standard domains store a value.
  virtual Any default_value() const { return default_value_; }
  virtual Any min_allowable() const { return min_allowable_; }
  virtual Any max_allowable() const { return max_allowable_; }
  // The allowable values in the order given, or none when the domain does not enumerate its values.
  virtual const std::optional<std::vector<Any>>& allowable_values() const { return allowable_values_; }

  // -1, 0 or 1. Null orders before every other value and equals null.
  virtual int compare(const Any& a, const Any& b) const;
  // Raises ValidationException for text that is not a value of the domain's type.
  virtual Any parse(const String& text) const = 0;
  // The text of a value; null gives the empty string.
  virtual String format(const Any& value) const;
  // The value converted to the value type (null stays null); raises the core's CastException.
  virtual Any convert(const Any& value) const = 0;
  // Raises ValidationException "Not a valid value for the domain." unless the value converts to the value
  // type, lies within the bounds and, in an enumerated domain, is one of the allowable values.
  virtual void validate_value(const Any& value) const;

  // Each value is converted to the value type before it is stored.
  void set_default_value(const Any& v);
  void set_min_allowable(const Any& v);
  void set_max_allowable(const Any& v);
  // Each value is converted to the value type; none makes the domain an interval (or unrestricted) again.
  void set_allowable_values(const std::optional<std::vector<Any>>& values);

protected:
  // The order of two non-null values of the domain.
  virtual int compare_values(const Any& a, const Any& b) const = 0;
  // Raises ValidationException with the parse failure message for text.
  [[noreturn]] void parse_failed(const String& text) const;

  Any default_value_;
  Any min_allowable_;
  Any max_allowable_;
  std::optional<std::vector<Any>> allowable_values_;
};

// Integers (int). Parsing takes optional blanks, an optional sign and decimal digits.
class StandardIntDomain : public Domain {
  friend struct ::orvo::Construct;

protected:
  StandardIntDomain() { default_value_ = 0; }

public:
  Type value_type() const override { return Type::int_type(); }
  Any parse(const String& text) const override;
  Any convert(const Any& value) const override;

protected:
  int compare_values(const Any& a, const Any& b) const override;
};

// Doubles. Parsing takes a decimal or exponent form ("2.5", "-1e3", "inf"); "nan" is refused, so that
// every parsed value is ordered. compare orders a NaN after every number and equal to itself.
class StandardDoubleDomain : public Domain {
  friend struct ::orvo::Construct;

protected:
  StandardDoubleDomain() { default_value_ = 0.0; }

public:
  Type value_type() const override { return Type::double_type(); }
  Any parse(const String& text) const override;
  Any convert(const Any& value) const override;

protected:
  int compare_values(const Any& a, const Any& b) const override;
};

// Strings, ordered by code units. Parsing answers the text itself.
class StandardStringDomain : public Domain {
  friend struct ::orvo::Construct;

protected:
  StandardStringDomain() { default_value_ = String(); }

public:
  Type value_type() const override { return Type::string_type(); }
  Any parse(const String& text) const override { return text; }
  Any convert(const Any& value) const override;

protected:
  int compare_values(const Any& a, const Any& b) const override;
};

// Booleans. Parsing takes "true" or "false" in any case, with blanks around; false orders before true.
class StandardBoolDomain : public Domain {
  friend struct ::orvo::Construct;

protected:
  StandardBoolDomain() { default_value_ = false; }

public:
  Type value_type() const override { return Type::bool_type(); }
  Any parse(const String& text) const override;
  Any convert(const Any& value) const override;

protected:
  int compare_values(const Any& a, const Any& b) const override;
};

// Any value. Parsing answers the text as a String. Values of one kind are ordered as that kind is
// (numbers by value, strings by code units, false before true, date-times by instant); values of
// different kinds by kind; two unequal objects of no known order raise DataException.
class StandardAnyDomain : public Domain {
  ORVO_MADE_BY_MAKE(StandardAnyDomain)
  Type value_type() const override { return Type::any_type(); }
  Any parse(const String& text) const override { return text; }
  Any convert(const Any& value) const override { return value; }

protected:
  int compare_values(const Any& a, const Any& b) const override;
};

}  // namespace orvo
