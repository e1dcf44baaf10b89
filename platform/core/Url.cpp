/*
 * Works on resource names purely as UTF-16 text, without asking the file system. extension and
 * resolve both cut at the last forward slash, and resolve keeps segments such as ".." as written.
 */
#include "platform/core/Url.h"

namespace orvo {

namespace {
constexpr std::u16string_view file_scheme = u"file://";

std::size_t last_segment_start(std::u16string_view name) {
  std::size_t slash = name.rfind(u'/');
  return slash == std::u16string_view::npos ? 0 : slash + 1;
}

// A letter must come first, so "1a:b" is a plain path, but "C:/x" counts as having a scheme and
// resolves to itself.
bool has_scheme(std::u16string_view name) {
  std::size_t colon = name.find(u':');
  if (colon == std::u16string_view::npos || colon == 0) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    char16_t c = name[i];
    bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
              (i > 0 && ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'));
    if (!ok) return false;
  }
  return true;
}
}  // namespace

String Url::extension() const {
  std::u16string_view name = name_.view();
  std::u16string_view last = name.substr(last_segment_start(name));
  // Searching the last segment only keeps "a.b/c" free of an extension.
  std::size_t dot = last.rfind(u'.');
  if (dot == std::u16string_view::npos) return String();
  return String(last.substr(dot));
}

std::string Url::local_path() const {
  std::u16string_view name = name_.view();
  if (name.starts_with(file_scheme)) name.remove_prefix(file_scheme.size());
  return utf16_to_utf8(name);
}

Url Url::resolve(const String& relative) const {
  std::u16string_view rel = relative.view();
  if (rel.starts_with(u"/") || has_scheme(rel)) return Url(relative);
  std::u16string_view name = name_.view();
  // The folder keeps its slash: "a/b.xml" with "c.xml" gives "a/c.xml".
  return Url(String(name.substr(0, last_segment_start(name))) + relative);
}

}  // namespace orvo
