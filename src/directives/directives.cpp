// Directives that steer the assembly: origins, address offsets, alignment,
// constants, the instruction set and include files.
#include <cstring>
#include <strings.h>

#include "driver/assembler.h"

namespace vorn {

void Assembler::exec_org() {
  cexprix = 0;
  org_flag = 1;
  const uint32_t v = static_cast<uint32_t>(opf_expr[0]) & 0xFFFF;
  if (sec_type == 0) {
    text_address = v;
    list_address = v;
    if (pass == 2) code_org(0, v * 4);
  } else {
    data_address = v;
    list_address = v;
    if (pass == 2) code_org(1, v);
  }
}

void Assembler::exec_adrofs() {
  if (!org_flag) {
    diag.p_error(118, nullptr, 0xFF);
  } else if (pass == 2) {
    code_adrofs(sec_type, opf_expr[0]);
  }
  cexprix = 0;
}

void Assembler::exec_p2align(int32_t n) {
  cexprix = 0;
  // The data memory has 16-bit addresses: larger alignments make no sense
  // and must not turn into huge fills.
  if (n < 0 || n > 16) {
    diag.p_error(msg_p2align_range, nullptr, 0xFF);
    return;
  }
  if (sec_type != 1) return;
  const uint32_t m = 1u << n;
  const uint32_t fill = ((data_address + m - 1) & ~(m - 1)) - data_address;
  cexprix = static_cast<int>(fill);
  opf_expr[0] = opf_expr[1] = opf_expr[2] = 0;
  opcode = 0;
}

void Assembler::exec_set() {
  cexprix = 0;
  if (pass != 1) return;
  if (linsymct == 0) {
    diag.p_error(114, nullptr, 0xFF);
    return;
  }
  auto [n, created] = syms.define(sym0buf);
  if (!created) {
    diag.p_error(109, sym0buf, 0xFF);
    return;
  }
  n->sym_type = sym_constant;
  n->sym_sect = 0;
  n->sym_value = static_cast<uint32_t>(opf_expr[1]);
}

void Assembler::exec_isa() {
  if (opffcode == 2) {
    // A string names the set: "base" or "dsp", letter case ignored.
    if (strcasecmp(la_back, "base") == 0) {
      select_isa(false);
    } else if (strcasecmp(la_back, "dsp") == 0) {
      select_isa(true);
    } else {
      diag.p_error(119, la_back, 0xFF);
    }
    return;
  }
  select_isa((regnum[0] & 1) != 0);
}

void Assembler::exec_include() {
  if (include_flag) {
    diag.p_error(103, nullptr, 0xFF);
    return;
  }
  inc_fsp = la_back;
  auto stream = fs_.open_read(inc_fsp);
  std::unique_ptr<SourceReader> reader;
  if (stream) {
    reader = std::make_unique<SourceReader>(std::move(stream), inc_fsp);
    if (!reader->prime()) reader.reset();
  }
  if (!reader) {
    diag.p_error(105, inc_fsp.c_str(), 0xFF);
    return;
  }
  if (pass == 1) included.push_back(inc_fsp);
  incl_sfp_ = std::move(sfp_);
  sfp_ = std::move(reader);
  incl_slines = lines;
  lines = 0;
  include_flag = 1;
  sfname = inc_fsp;
}

}  // namespace vorn
