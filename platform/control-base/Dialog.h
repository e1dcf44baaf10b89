// Dialog and HttpForm: containers that the controls inside find through the nonlocal option `dialog`.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/control-base/Traversal.h"
#include "platform/control-base/ValueControl.h"

namespace orvo {

// A traversal container that names itself in `dialog` for everything inside it.
class Dialog : public StandardActiveTraversalContainer {
public:
  void init(Args& args) override;
  // Empties every value control inside (unset_value), in tree order.
  virtual void reset();
  std::size_t reset_count() const { return resets_; }
  // The value controls inside, in tree order.
  std::vector<ValueControl*> value_controls() const;

private:
  std::size_t resets_ = 0;
};

// A dialog that submits the form values of its controls.
class HttpForm : public Dialog {
public:
  struct Submission {
    Any submit_name, submit_value;                     // String or null
    std::vector<std::pair<ValueControl*, Any>> values;  // each control with a non-null form value
  };
  // Collects the form values and hands them to the submit handler (if any); answers them.
  virtual Submission submit(const Any& submit_name, const Any& submit_value);
  void set_submit_handler(std::function<void(const Submission&)> fn) { on_submit_ = std::move(fn); }
  std::size_t submit_count() const { return submits_; }

private:
  std::function<void(const Submission&)> on_submit_;
  std::size_t submits_ = 0;
};

}  // namespace orvo
