/*
 * Turns a message and its arguments into finished text: the message passes through one
 * process-wide localiser, then a single left-to-right scan fills its placeholders. The localiser
 * sits in a slot behind a reader-writer lock, so lookups can run side by side while an
 * installation excludes them.
 */
#include "platform/core/Message.h"

#include <mutex>
#include <shared_mutex>

namespace orvo {

namespace {
struct LocalizerSlot {
  std::shared_mutex lock;
  Localizer fn;
};
LocalizerSlot& slot() {
  static LocalizerSlot* s = new LocalizerSlot;  // lives as long as the process
  return *s;
}

// A numeric value whose conversion throws CastException falls back to its display form, as does a
// non-numeric one.
String integer_text(const Any& v) {
  if (v.type().is_numeric()) {
    try { return String::from_int(v.as_int64()); } catch (const CastException&) {}
  }
  return v.to_display_string();
}
}  // namespace

Localizer install_localizer(Localizer fn) {
  auto& s = slot();
  std::unique_lock g(s.lock);
  // The swap leaves the old function in the parameter, so it is handed back instead of being
  // destroyed under the lock.
  std::swap(s.fn, fn);
  return fn;
}

String localize(const String& message) {
  auto& s = slot();
  std::shared_lock g(s.lock);
  if (!s.fn) return message;
  // The copy keeps the function alive if another thread installs a new one once the lock is gone.
  Localizer fn = s.fn;
  g.unlock();  // the localiser may itself format messages
  return fn(message);
}

String format_message(const String& format, const std::vector<Any>& args) {
  const std::u16string_view f = format.view();
  std::u16string out;
  out.reserve(f.size() + 16);
  // Only %s and %d advance this counter; numbered forms leave it alone, so "%2!s! %s" with a and b
  // gives "b a".
  std::size_t next = 0;
  auto arg = [&](std::size_t i) -> const Any& {
    if (i >= args.size())
      throw Error(String("Too few arguments for the message format: ") + format);
    return args[i];
  };
  for (std::size_t i = 0; i < f.size(); ++i) {
    char16_t c = f[i];
    if (c != u'%' || i + 1 == f.size()) { out.push_back(c); continue; }
    char16_t d = f[i + 1];
    if (d == u'%') { out.push_back(u'%'); ++i; continue; }
    if (d == u's') { out.append(arg(next++).to_display_string().view()); ++i; continue; }
    if (d == u'd') { out.append(integer_text(arg(next++)).view()); ++i; continue; }
    if (d >= u'1' && d <= u'9') {
      // %N!s! or %N!d!
      std::size_t j = i + 1, n = 0;
      while (j < f.size() && f[j] >= u'0' && f[j] <= u'9') n = n * 10 + (f[j++] - u'0');
      if (j + 2 < f.size() && f[j] == u'!' && (f[j + 1] == u's' || f[j + 1] == u'd') && f[j + 2] == u'!') {
        const Any& v = arg(n - 1);
        out.append((f[j + 1] == u's' ? v.to_display_string() : integer_text(v)).view());
        i = j + 2;
        continue;
      }
    }
    out.push_back(c);  // not a placeholder: kept as written
  }
  return String(std::move(out));
}

String localize_and_format(const String& format, const std::vector<Any>& args) {
  return format_message(localize(format), args);
}

}  // namespace orvo
