// Dialog: a container that the controls inside find through the nonlocal option `dialog` (HttpForm.h adds
// the form that submits their values).
#pragma once

#include <vector>

#include "platform/control-base/Traversal.h"
#include "platform/control-base/ValueControl.h"

namespace orvo {

// A traversal container that names itself in `dialog` for everything inside it.
class Dialog : public StandardActiveTraversalContainer {
  ORVO_MADE_BY_MAKE(Dialog)
  void init(Args& args) override;
  // Empties every value control inside (unset_value), in tree order.
  virtual void reset();
  std::size_t reset_count() const { return resets_; }
  // The value controls inside, in tree order.
  std::vector<ValueControl*> value_controls() const;

private:
  std::size_t resets_ = 0;
};

}  // namespace orvo
