// HttpForm: a dialog that submits the form values of the value controls inside it.
//
// submit collects, in tree order, the form_value of every value control inside that answers one (a
// control that answers null contributes nothing), together with the name and value of the submitting
// button, and hands that submission to the form's sender. The sender is replaceable: whatever carries a
// form to its server (or a test) installs itself with set_sender. A form without a sender refuses to
// submit rather than drop what the user entered.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/control-base/Dialog.h"

namespace orvo {

class HttpForm : public Dialog {
  ORVO_MADE_BY_MAKE(HttpForm)
  struct Submission {
    Any submit_name, submit_value;                      // String or null
    std::vector<std::pair<ValueControl*, Any>> values;  // each control with a non-null form value
  };
  using Sender = std::function<void(HttpForm& form, const Submission& submission)>;

  // The submission the form would send now. submit_name and submit_value must each be a String or null
  // (else the core's CastException).
  Submission collect_submission(const Any& submit_name, const Any& submit_value) const;
  // Collects the submission and hands it to the sender; answers it. Without a sender raises
  // "The HttpForm has no sender" and sends nothing.
  virtual Submission submit(const Any& submit_name, const Any& submit_value);

  void set_sender(Sender s) { sender_ = std::move(s); }
  bool has_sender() const { return static_cast<bool>(sender_); }
  std::size_t submit_count() const { return submits_; }

private:
  Sender sender_;
  std::size_t submits_ = 0;
};

}  // namespace orvo
