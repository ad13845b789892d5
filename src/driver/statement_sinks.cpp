#include "driver/statement_sinks.h"

#include <string>

#include "diag/messages.h"
#include "expand/origin.h"

namespace vorn {

Report code_store_full(const Origin& origin, std::string& context) {
  Report r;
  r.number = msg_out_of_memory;
  r.text = "new code block structure";
  r.flags = kLineError;
  r.place = origin.place(0);
  if (origin.expanded) {
    origin_context(origin, context);
    r.context = std::string_view(context);
  }
  return r;
}

void CodeWriter::statement(const Statement& s) {
  if (s.code.apply(code_)) return;
  std::string context;
  reports_.report(code_store_full(*s.origin, context));
}

}  // namespace vorn
