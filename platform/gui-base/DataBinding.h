// Data binding: a property of a graphic kept equal to a value supplied from outside (a record field, a
// model). A DataBindingTarget holds its bindings; update_data_bindings asks each binding for its value and
// sets the property with set_bound_property, or clears it with the graphic's unset_property when the
// value is null.
#pragma once

#include <functional>
#include <vector>

#include "platform/gui-base/Graphic.h"

namespace orvo {

class DataBinding : public Object {
public:
  using Source = std::function<Any()>;
  DataBinding(String property_name, Source source)
      : property_name_(std::move(property_name)), source_(std::move(source)) {}
  const String& property_name() const { return property_name_; }
  Any source_value() const { return source_ ? source_() : Any(); }

private:
  String property_name_;
  Source source_;
};

class DataBindingTarget {
public:
  virtual ~DataBindingTarget() = default;

  void add_data_binding(Ref<DataBinding> b) { bindings_.push_back(std::move(b)); }
  const std::vector<Ref<DataBinding>>& data_bindings() const { return bindings_; }
  // Applies every binding's current value, in the order they were added.
  void update_data_bindings();
  // Sets the bound property `name` to v; false when the target has no such property.
  virtual bool set_bound_property(const String& name, const Any& v) { return false; }

private:
  std::vector<Ref<DataBinding>> bindings_;
};

}  // namespace orvo
