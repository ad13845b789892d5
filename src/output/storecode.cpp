// What each line contributes to the code blocks: a text word, data bytes or
// nothing; and how far it moves the location counter.
#include <cstring>

#include "driver/assembler.h"

namespace vorn {

void Assembler::storecode() {
  if (!skwp) return;
  const bool is_string = skwp->token == tok_ascii || skwp->token == tok_asciz;
  if (sec_type == 0) {
    if (linetype == lt_data) {
      // A data directive in the text section occupies one word holding its
      // first value; a string gives its first byte (0 when empty).
      opcodelen = 1;
      opcode = is_string ? static_cast<unsigned char>(la_back[0])
                         : static_cast<uint32_t>(opf_expr[0]);
      if (pass == 2) store_text(opcode);
    } else if (opcodelen != 0) {
      if (pass == 2) store_text(opcode);
    }
    return;
  }
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(la_back);
  if (linetype == lt_data && is_string) {
    cexprix = static_cast<int>(std::strlen(la_back)) + (skwp->token == tok_asciz ? 1 : 0);
  } else if (linetype == lt_data) {
    int n = 0;
    const int count = cexprix;
    for (int i = 0; i < count; ++i) {
      const uint32_t v = static_cast<uint32_t>(opf_expr[i]);
      la_back[n++] = static_cast<char>(v);
      if (data_size >= 2) la_back[n++] = static_cast<char>(v >> 8);
      if (data_size == 3) {
        la_back[n++] = static_cast<char>(v >> 16);
        la_back[n++] = static_cast<char>(v >> 24);
      }
    }
    cexprix = n;
  } else if (linetype == lt_instruction) {
    la_back[0] = static_cast<char>(opcode);
    la_back[1] = static_cast<char>(opcode >> 8);
    cexprix = 2;
  } else {
    bytes = nullptr;  // alignment padding: zeros
  }
  if (pass == 2 && cexprix > 0) store_data(bytes, static_cast<uint32_t>(cexprix));
}

}  // namespace vorn
