// Message localisation and formatting.
//
// A message is first looked up through the installed localiser (the English text is the key), then
// formatted. Placeholders: %s (the next argument's default string form), %d (the next argument as a
// decimal integer), %% (a percent sign) and the numbered forms %1!s!, %2!d!, which a translation may
// reorder.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/core/Any.h"
#include "platform/core/Exception.h"

namespace orvo {

using Localizer = std::function<String(const String&)>;

// Installs the process-wide localiser; an empty one restores the identity. Answers the previous one.
Localizer install_localizer(Localizer fn);
// host-localize-helper-installed: the message through the installed localiser, or itself.
String localize(const String& message);
// format-helper: fills the placeholders. An argument missing for a placeholder raises Error.
String format_message(const String& format, const std::vector<Any>& args);
// Localise, then format.
String localize_and_format(const String& format, const std::vector<Any>& args);

// error: raises Error with the localised, formatted message.
template <class... A>
[[noreturn]] void error(const String& format, A&&... args) {
  throw Error(localize_and_format(format, {Any(std::forward<A>(args))...}));
}

// Raises E with the localised, formatted message.
template <class E, class... A>
[[noreturn]] void raise(const String& format, A&&... args) {
  throw E(localize_and_format(format, {Any(std::forward<A>(args))...}));
}

}  // namespace orvo
