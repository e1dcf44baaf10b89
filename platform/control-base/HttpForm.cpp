#include "platform/control-base/HttpForm.h"

#include "platform/core/Message.h"

namespace orvo {

namespace {
void check_nullable_string(const Any& v) {
  if (!v.is_null() && !v.holds<String>()) throw_cast_error(v, Type::string_type());
}
}  // namespace

HttpForm::Submission HttpForm::collect_submission(const Any& submit_name, const Any& submit_value) const {
  check_nullable_string(submit_name);
  check_nullable_string(submit_value);
  Submission s{submit_name, submit_value, {}};
  for (auto* v : value_controls())
    if (Any f = v->form_value(); !f.is_null()) s.values.emplace_back(v, std::move(f));
  return s;
}

HttpForm::Submission HttpForm::submit(const Any& submit_name, const Any& submit_value) {
  Submission s = collect_submission(submit_name, submit_value);
  if (!sender_) error("The HttpForm has no sender");
  ++submits_;
  Ref<Object> keep(this);  // a sender may close the dialog that holds the form
  Sender send = sender_;   // and may replace itself while it runs
  send(*this, s);
  return s;
}

}  // namespace orvo
