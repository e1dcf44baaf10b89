// DateTime: an instant with microsecond precision, read from the thread's clock by now().
#pragma once

#include <cstdint>

#include "platform/core/Object.h"

namespace orvo {

class String;

struct CivilTime {
  int year, month, day, hour, minute, second, microsecond;
};

class DateTime : public Object {
public:
  explicit DateTime(std::int64_t micros_since_epoch = 0) : micros_(micros_since_epoch) {}
  static Ref<DateTime> now();
  static Ref<DateTime> from_civil(const CivilTime& c);  // UTC

  std::int64_t micros() const { return micros_; }
  CivilTime civil() const;  // UTC
  // Seconds from other to this.
  double seconds_since(const DateTime& other) const { return (micros_ - other.micros_) / 1e6; }
  int weekday() const;  // 0 = Sunday

  bool equals(const Object& other) const override;
  std::size_t hash() const override { return std::hash<std::int64_t>{}(micros_); }
  String class_name() const override;
  String object_describe() const override;  // ISO form, "2026-01-01T00:00:00Z"

private:
  std::int64_t micros_;
};

}  // namespace orvo
