/*
 * Walks an argument list in call order and passes each entry to a virtual handler, keyword or
 * positional; the default handlers raise an error, which ends the walk there.
 */
#include "platform/util/RestArgParser.h"

#include "platform/core/Message.h"

namespace orvo {

void InitRestArgParser::process_rest_args(const Args& args) {
  args.for_each_in_order([this](const Args::Keyword& k) { keyword_init_arg(k.name, k.value); },
                         [this](const Any& v) { non_keyword_init_arg(v); });
}

void InitRestArgParser::keyword_init_arg(const String& keyword, const Any& value) {
  error("Invalid keyword argument %1!s!=%2!s!", keyword, value);
}

void InitRestArgParser::non_keyword_init_arg(const Any& value) { error("Invalid argument %1!s!", value); }

}  // namespace orvo
