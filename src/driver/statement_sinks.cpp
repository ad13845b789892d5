/*
 * Applies a statement's code effect and, when that fails, reports at its origin whether the block
 * limit or memory ran out.
 */
#include "driver/statement_sinks.h"

#include <string>

#include "diag/messages.h"
#include "expand/origin.h"

namespace vorn {

Report code_store_full(const Origin& origin, const CodeSink& code, std::string& context, std::string& text) {
  Report r;
  if (code.at_limit()) {
    // A limit of the store, named as such: not the machine's memory.
    r.number = msg_code_block_limit;
    text = std::to_string(code.block_limit()) + " blocks of 256 bytes";
  } else {
    r.number = msg_out_of_memory;
    text = "new code block structure";
  }
  // The report refers to `text` and `context` through views, so the caller's strings must outlive
  // it; perform() keeps both until report() returns.
  r.text = std::string_view(text);
  r.flags = kLineError;
  r.place = origin.place(0);
  if (origin.expanded) {
    origin_context(origin, context);
    r.context = std::string_view(context);
  }
  return r;
}

void CodeWriter::perform(const Statement& s) {
  if (s.code.apply(code_)) return;
  std::string context, text;
  reports_.report(code_store_full(*s.origin, code_, context, text));
}

}  // namespace vorn
