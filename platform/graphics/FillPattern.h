// Fill patterns: solid colours, made from components, from "#rrggbb" text or from a CSS colour name.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/Any.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"

namespace orvo {

class FillPattern : public Object {
public:
  explicit FillPattern(std::uint32_t argb) : argb_(argb) {}
  static Ref<FillPattern> from_rgb(int red, int green, int blue, int alpha = 255);
  // "#rrggbb" (either case) or a CSS colour name (case-insensitive); raises the core's CastException
  // for other text.
  static Ref<FillPattern> from_string(const String& text);
  static std::optional<std::uint32_t> parse_color(const String& text);
  // A fill pattern, or colour text as from_string; anything else raises CastException.
  static Ref<FillPattern> from_any(const Any& v);
  static const Ref<FillPattern>& black();

  std::uint32_t argb() const { return argb_; }
  int red() const { return (argb_ >> 16) & 0xFF; }
  int green() const { return (argb_ >> 8) & 0xFF; }
  int blue() const { return argb_ & 0xFF; }
  int alpha() const { return argb_ >> 24; }
  // "#RRGGBB"
  String to_hex() const;

  // Solid patterns are equal when their colours are.
  bool equals(const Object& other) const override;
  std::size_t hash() const override { return argb_; }
  String object_describe() const override { return to_hex(); }

private:
  std::uint32_t argb_;
};

}  // namespace orvo
