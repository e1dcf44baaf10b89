/*
 * Builds a column description from call arguments and gathers such columns into a list with a name
 * index. init settles the name, domain and flags of a field, and initial_value later asks that
 * domain for a value when a record has none. The collection is filled by its constructor and has
 * no method that changes it, so the positions in its name map hold for its whole life.
 */
#include "platform/data-access/RecordField.h"

#include "platform/core/Message.h"
#include "platform/core/ClassRegistry.h"

namespace orvo {

void RecordField::init(Args& args) {
  auto& pos = args.positional();
  if (pos.empty()) error("A RecordField needs a name.");
  name_ = pos[0].as_string();
  if (pos.size() > 1 && !pos[1].is_null()) domain_ = pos[1].as_ref<Domain>();
  if (pos.size() > 2) error("Too many arguments for RecordField %1!s!.", name_);
  pos.clear();
  if (!domain_) domain_ = make<StandardAnyDomain>();
  nullable_ = args.take_or("nullable?", true).as_bool();
  modifiable_ = args.take_or("modifiable?", true).as_bool();
  Object::init(args);
}

Any RecordField::initial_value() const {
  if (nullable_) return Any();
  Any v = domain_->default_value();
  // A default may be a procedure, which is called afresh for each request.
  return v.holds<Ref<Procedure>>() ? v.as_procedure()->call({}) : v;
}

RecordFields::RecordFields(std::vector<Ref<RecordField>> fields) : fields_(std::move(fields)) {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    // emplace answers false for a repeated name: fields a, b, a raise at index 2.
    if (!by_name_.emplace(fields_[i]->name(), static_cast<int>(i)).second)
      raise<DataException>("Two fields are named '%1!s!'.", fields_[i]->name());
  }
}

RecordField& RecordFields::get(std::ptrdiff_t i) const {
  if (i < 0 || i >= static_cast<std::ptrdiff_t>(fields_.size()))
    aref_out_of_bounds(i, static_cast<std::ptrdiff_t>(fields_.size()));
  return *fields_[static_cast<std::size_t>(i)];
}

int RecordFields::find(const String& name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? -1 : it->second;
}

RecordField* RecordFields::get_if_exists(const String& name) const {
  int i = find(name);
  return i < 0 ? nullptr : fields_[static_cast<std::size_t>(i)].get();
}

// Reachable from scripts by name (platform/core/ClassRegistry.h).
ORVO_CLASS(RecordField);

}  // namespace orvo
