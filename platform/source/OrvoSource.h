// OrvoSource: the reader of source fragments, the markup in which styled text is written.
//
// Grammar:
//   fragment   := item*
//   item       := comment | expression | text
//   comment    := '|' up to the end of the line
//   expression := '{' head (space* keyword (',' space*)?)* content* '}'
//   keyword    := name '=' value        name: no space and none of = , { } | \ "
//   value      := '"' chars '"' (backslash escapes the next character) | true | false
//               | number 'pt' (a Distance) | number (a double) | any other token (delivered as is)
//   content    := item
//   text       := characters; backslash escapes the next character, which then stands for itself
// A name followed by '=' is a keyword only at the start of an expression's arguments or after another
// keyword; everything after the first non-keyword is content. Escaped characters are marked literal, so
// that a reader collapsing white space can keep them.
#pragma once

#include <vector>

#include "platform/core/Any.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"

namespace orvo {

// A value token that is none of the literal kinds, delivered as written.
class SourceToken : public Object {
public:
  explicit SourceToken(String text) : text(std::move(text)) {}
  String object_describe() const override { return text; }
  String text;
};

struct SourceKeyword {
  String name;
  Any value;  // String, Distance, double, bool or SourceToken
};

struct SourceItem {
  enum class Kind { comment, text, expression };
  Kind kind = Kind::text;
  // comment and text
  std::u16string text;
  std::vector<bool> literal;  // text: one flag per character, true where it was escaped
  // expression
  String head;
  std::vector<SourceKeyword> keywords;
  std::vector<SourceItem> arguments;
};

// Raises Error "Unparsable source '%s'" (the fragment) for a syntax error: an unmatched brace, an
// unterminated string, a trailing backslash, an empty head, or nesting deeper than max_depth.
std::vector<SourceItem> parse_orvo_source(const String& fragment, int max_depth = 256);

}  // namespace orvo
