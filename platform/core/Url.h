// Url: the name of a resource as the runtime passes it around. Only local files are read here; a name
// is either a plain path or a "file://" url.
#pragma once

#include "platform/core/String.h"

namespace orvo {

class Url {
public:
  Url() = default;
  explicit Url(String name) : name_(std::move(name)) {}

  const String& name() const noexcept { return name_; }
  // The last segment's extension with its dot, as written (".xml", ".XML"); empty when there is none.
  String extension() const;
  // The file-system path: the name without a leading "file://".
  std::string local_path() const;
  // relative read from this url's folder; an absolute path or a url with a scheme stands as it is.
  Url resolve(const String& relative) const;

  friend bool operator==(const Url& a, const Url& b) noexcept { return a.name_ == b.name_; }

private:
  String name_;
};

}  // namespace orvo
