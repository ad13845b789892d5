// The shift/reduce engine of the operand parser for hosts known only by
// their interface.
#include "parse/lr_engine.h"

#include "parse/lr_engine_loop.h"

namespace vorn {

int Parser::parse(ParseStackEntry* stack, int limit, ParserHost& host) {
  return parse_with(stack, limit, host);
}

}  // namespace vorn
