/*
 * Reads the five distances by keyword, each falling back to zero, before handing the arguments on
 * to Object::init.
 */
#include "platform/gui-base/Border.h"

namespace orvo {

void BorderSpec::init(Args& args) {
  top_ = args.take_or("top", Distance{}).as_distance();
  right_ = args.take_or("right", Distance{}).as_distance();
  bottom_ = args.take_or("bottom", Distance{}).as_distance();
  left_ = args.take_or("left", Distance{}).as_distance();
  gap_ = args.take_or("gap", Distance{}).as_distance();
  Object::init(args);
}

}  // namespace orvo
