// TextSelection: the text a selection context currently has selected, as the edit commands see it.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/String.h"

namespace orvo {

class TextSelection : public Object {
public:
  virtual String get_text() const = 0;
  virtual bool empty() const = 0;
};

}  // namespace orvo
