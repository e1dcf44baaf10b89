// The package initializer, run once per process after the package's imports are loaded, and the core
// packages that ORVO.LANG re-exports under its own name.
#pragma once

#include <array>
#include <string_view>

namespace orvo::lang {

// The start-up record marks the translator process, which must never run package initializers: it aborts
// that process. Otherwise it does nothing.
void initialize_package();

inline constexpr std::array<std::string_view, 20> reexported_packages{
    "ORVO.LANGUAGE.CONTAINERS",
    "ORVO.LANGUAGE.CORE-TYPES",
    "ORVO.LANGUAGE.DATE-TIME",
    "ORVO.LANGUAGE.EXCEPTIONS",
    "ORVO.LANGUAGE.FORMAT",
    "ORVO.LANGUAGE.MATH",
    "ORVO.LANGUAGE.MATH-CONSTANT",
    "ORVO.LANGUAGE.STRINGS",
    "ORVO.LANGUAGE.UNITS",
    "ORVO.LANGUAGE.COMPONENT",
    "ORVO.IO.FILE",
    "ORVO.IO.STREAM",
    "ORVO.RUNTIME.CONSOLE",
    "ORVO.RUNTIME.EVENT",
    "ORVO.RUNTIME.HOST-ENVIRONMENT",
    "ORVO.RUNTIME.LOCALE",
    "ORVO.RUNTIME.MEMORY-MANAGER",
    "ORVO.RUNTIME.OPTION",
    "ORVO.RUNTIME.PROCESS",
    "ORVO.RUNTIME.STARTUP",
};

}  // namespace orvo::lang
