// InitRestArgParser: the protocol of the objects that read a rest-argument list themselves (a procedure's
// keywords and values, or an add operation's position keywords) instead of handing it to a frame.
//
// process_rest_args walks the arguments in the order of the call: keyword_init_arg for each keyword,
// non_keyword_init_arg for each positional value. A subclass decides what each means; by default either
// kind is refused, naming the argument, so a parser handles exactly what it declares.
#pragma once

#include "platform/core/Args.h"

namespace orvo {

class InitRestArgParser {
public:
  virtual ~InitRestArgParser() = default;

  void process_rest_args(const Args& args);

  // Raises "Invalid keyword argument %1!s!=%2!s!".
  virtual void keyword_init_arg(const String& keyword, const Any& value);
  // Raises "Invalid argument %1!s!".
  virtual void non_keyword_init_arg(const Any& value);
};

}  // namespace orvo
