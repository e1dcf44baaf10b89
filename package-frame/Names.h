// Names for the package's symbol table that the table generator cannot derive from the C++ names.
//
//   ORVO_NAME(Class::member, "member?")
//     One line beside the declaration (in the class body or the .cpp): the member's name in the table. It
//     replaces the member's part for every symbol of Class::member: each overload, and for a property both
//     the getter and the setter (`ListItem::selected` gives "ListItem.selected? (getter)" and "(setter)").
//     A free function is named without a class: ORVO_NAME(low_joystick_is_present, "low-joystick-is-present?").
//     A name in brackets is the whole entry: ORVO_NAME(CommandButton::repeating,
//     "[local-option CommandButton.repeating?]"). The generator reads these lines from the library's sources
//     and the headers beside them; one that names no symbol of the library, or a C++ name given twice,
//     fails the build. Only functions and data defined out of line have symbols: an inline member defined in
//     the class body is not in the table and takes no ORVO_NAME.
//
//   ORVO_ENV_BINDING(CONSTANT);
//     In a .cpp of the package, in the namespace of the constant: gives a package constant (an inline
//     constexpr, which leaves no symbol) its [EnvBinding P.CONSTANT] entry, a data object holding its value.
#pragma once

#include <type_traits>

#define ORVO_NAME(member, name) static_assert(true, name)

#define ORVO_ENV_BINDING(constant)                                                                 \
  namespace env_binding {                                                                          \
  inline constexpr auto constant##_value_ = constant;                                              \
  extern const std::remove_cv_t<decltype(constant##_value_)> constant;                             \
  const std::remove_cv_t<decltype(constant##_value_)> constant = constant##_value_;                \
  }                                                                                                \
  static_assert(true, #constant)
