// RecordField and RecordFields: the named, typed columns of a record set.
//
// A field has a name, a domain (its value type, order, text forms), whether it may hold null and whether
// it may be modified. The field collection keeps the fields in field order and finds one by name in
// constant time.
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/core/Args.h"
#include "platform/data-access/Domain.h"

namespace orvo {

class RecordField : public Object {
  ORVO_MADE_BY_MAKE(RecordField)
  // make<RecordField>(name, [domain], kw("nullable?", true), kw("modifiable?", true)); without a domain
  // the field holds any value.
  void init(Args& args) override;

  const String& name() const { return name_; }
  Domain& domain() const { return *domain_; }
  const Ref<Domain>& domain_ref() const { return domain_; }
  bool nullable() const { return nullable_; }
  bool may_be_modified() const { return modifiable_; }
  // The value a record gets for this field when nothing else is given: null for a nullable field, else
  // the domain's default.
  Any initial_value() const;
  String object_describe() const override { return name_; }

private:
  String name_;
  Ref<Domain> domain_;
  bool nullable_ = true;
  bool modifiable_ = true;
};

class RecordFields : public Object {
public:
  RecordFields() = default;
  explicit RecordFields(std::vector<Ref<RecordField>> fields);

  std::size_t size() const { return fields_.size(); }
  // Raises the core's index error outside [0, size).
  RecordField& get(std::ptrdiff_t i) const;
  RecordField& operator[](std::size_t i) const { return *fields_[i]; }
  // The index of the field of that name, or -1.
  int find(const String& name) const;
  // The field of that name, or null.
  RecordField* get_if_exists(const String& name) const;
  auto begin() const { return fields_.begin(); }
  auto end() const { return fields_.end(); }
  const std::vector<Ref<RecordField>>& vector() const { return fields_; }

private:
  std::vector<Ref<RecordField>> fields_;
  std::unordered_map<String, int> by_name_;
};

}  // namespace orvo
