// The shift/reduce engine of the operand parser for hosts known only by
// their interface.
#include "parse/lr_engine.h"

#include "parse/lr_engine_loop.h"

namespace vorn {

int Parser::mpg_pars(pstack_entry* stack, int limit, ParserHost& host) {
  return mpg_pars_with(stack, limit, host);
}

}  // namespace vorn
