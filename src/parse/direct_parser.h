// The direct operand parse: the common operand shapes read straight off the
// tokens, without the shift/reduce engine.
//
// The grammar stays the definition of the operand field. This parse takes
// only fields that the grammar accepts without a single report, and leaves
// for them exactly the record the grammar's actions leave; anything else —
// a token or a shape it does not know, a lexical error, an undefined symbol
// or a division by zero that would be reported — it declines, and the
// caller parses the field again with the engine. It never reports.
#pragma once

#include "lex/scanner.h"
#include "parse/operand_record.h"

namespace vorn {

class SymbolLookup;
struct OperandRules;

// Parses the operand field from the scanner's position to the end of the
// line into `record` (cleared by the caller). Returns false when it
// declines; the scanner and the record are then in no particular state.
bool parse_direct(Scanner& scanner, const SymbolLookup& symbols, const OperandRules& rules,
                  OperandRecord& record);

}  // namespace vorn
