// Instruction decoding, driven by the encoding rows and the field geometry
// that drive the encoders, and checked by the encoders themselves: a row is
// a word's decoding only when encoding the operands read from the word
// gives the word back without a range message.
#include "encode/decoder.h"

#include <array>
#include <cstdio>
#include <vector>

#include "encode/encoders.h"
#include "lex/keywords.h"

namespace vorn {

namespace {

// The syntax of each format (parse/operand_format.h) says which operand
// goes where; a format without one gives no instruction.
bool is_register_slot(char c) { return c == 'g' || c == 'l' || c == 'h' || c == 's' || c == 'u' || c == 'c'; }

// The operand record's number of register keyword `token`.
constexpr int reg(int token) { return token - tok_r0; }
// Register numbers run from r0 to t.
constexpr int kRegisterNumbers = reg(tok_t) + 1;

bool in_class(char c, int n) {
  switch (c) {
    case 'g': return n >= reg(tok_r0) && n <= reg(tok_rf);
    case 'l': return n >= reg(tok_r0) && n <= reg(tok_r7);
    case 'h': return n >= reg(tok_r8) && n <= reg(tok_rf);
    case 's': return n >= reg(tok_cc) && n <= reg(tok_id);
    case 'u': return n >= reg(tok_u0) && n <= reg(tok_u3);
    case 'c': return n == reg(tok_f) || n == reg(tok_t);
    default: return false;
  }
}

// Register names by number, from the register keyword tables, and whether
// the base set knows the name.
struct RegisterNames {
  std::array<const char*, kRegisterNumbers> name{};
  std::array<bool, kRegisterNumbers> in_base{};
  RegisterNames() {
    for (int i = 0; i < kDspRegisterCount; ++i) {
      int n = reg(kDspRegisters[i].token);
      if (n >= 0 && n < kRegisterNumbers) name[static_cast<size_t>(n)] = kDspRegisters[i].name;
    }
    for (int i = 0; i < kBaseRegisterCount; ++i) {
      int n = reg(kBaseRegisters[i].token);
      if (n >= 0 && n < kRegisterNumbers) in_base[static_cast<size_t>(n)] = true;
    }
  }
};

const RegisterNames& registers() {
  static const RegisterNames r;
  return r;
}

// The rows that can match a word, by the word's bits 3..0: a row is in every
// bucket its fixed low bits allow.
struct Candidate {
  uint32_t mask;
  uint32_t word;
  const EncodingRow* row;
};

struct DecodeIndex {
  std::array<std::vector<Candidate>, 16> bucket;
  DecodeIndex() {
    for (const EncodingRow& row : encoding_rows()) {
      if (!format_syntax(row.format)) continue;
      uint32_t mask = fixed_mask(row);
      for (uint32_t b = 0; b < 16; ++b) {
        if (((b ^ row.word) & mask & 0xF) == 0) bucket[b].push_back({mask, row.word, &row});
      }
    }
  }
};

const DecodeIndex& decode_index() {
  static const DecodeIndex index;
  return index;
}

int slot_kind(const EncodingRow& row, int slot) {
  for (int i = 0; i < row.ops.count; ++i) {
    Operand from = row.ops.at[i].from;
    if (from <= Operand::reg3 && static_cast<int>(from) == slot) return row.ops.at[i].kind;
  }
  return -1;
}

// Encodes the operands through the encoders, in pass 2 (with the range
// rules) at `address`; true when that gives `word` and no message.
bool encodes_to(const DecodedInstruction& d, uint32_t word, uint32_t address) {
  struct Count final : LineErrors {
    void error(int, ReportText, int) override { ++n; }
    int n = 0;
  } errors;
  OperandRecord ops;
  ops.format = static_cast<OperandFormat>(d.format);
  ops.register_count = d.register_count;
  for (int i = 0; i < d.register_count; ++i) ops.registers[i] = d.registers[i];
  ops.expression_count = 1;
  ops.expressions[0] = d.expr;
  std::snprintf(ops.text, sizeof ops.text, "%s", d.list.c_str());
  const uint32_t got = encode_instruction({d.token, &ops, address}, true, &errors);
  return got == word && errors.n == 0;
}

// Reads the operands of `row` out of `word`; false when they do not fit the
// format's syntax or do not encode back to the word.
bool read_row(const EncodingRow& row, uint32_t word, uint32_t address, DecodedInstruction& d) {
  const char* syntax = format_syntax(row.format);
  d = DecodedInstruction{};
  d.row = &row;
  d.token = row.token;
  d.format = row.format;
  d.needs_dsp = dsp_only(row.token);

  int slot = 0;
  for (const char* p = syntax; *p; ++p) {
    if (!is_register_slot(*p)) continue;
    if (slot >= 4) return false;
    int n;
    if (*p == 'c') {
      if (row.special != Special::tf_from_cond) return false;
      n = (word & kTfBit) ? reg(tok_t) : reg(tok_f);
    } else {
      int kind = slot_kind(row, slot);
      if (kind < 0) return false;
      n = field_extract(word, kind, address);
      if (n >= 0 && n < kRegisterNumbers && !registers().in_base[static_cast<size_t>(n)]) d.needs_dsp = true;
    }
    if (!in_class(*p, n)) return false;
    d.registers[slot++] = static_cast<int8_t>(n);
  }
  d.register_count = slot;

  for (int i = 0; i < row.ops.count; ++i) {
    const FieldInsert& f = row.ops.at[i];
    if (f.from == Operand::expr) {
      int kind = insertion_kind(row, i, d.register_count > 0 ? d.registers[0] : 0);
      int32_t v = field_extract(word, kind, address);
      // Long branch targets and direct data addresses are written as
      // addresses of the 64K memory; the field keeps only their low bits.
      if (kind == fk_branch14 || kind == fk_direct_address) v = static_cast<int32_t>(static_cast<uint32_t>(v) & 0xFFFF);
      d.has_expr = true;
      d.expr = v;
      d.expr_kind = kind;
    } else if (f.from == Operand::list || f.from == Operand::list_reversed) {
      bool reversed = f.from == Operand::list_reversed;
      d.has_list = true;
      for (int pos = 0; pos < 10; ++pos) {
        if (word & (1u << rgl_flags[reversed ? 9 - pos : pos])) d.list += row.alphabet[pos];
      }
    }
  }
  return encodes_to(d, word, address);
}

int operand_count(const DecodedInstruction& d) { return d.register_count + d.has_expr + d.has_list; }

std::string hex_address(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%04X", v);
  return buf;
}

std::string number(int kind, int32_t v, const AddressNames& names) {
  char buf[16];
  switch (kind) {
    case fk_branch10:
    case fk_branch14:
    case fk_absolute16:
      if (names.text) {
        if (const std::string* n = names.text(static_cast<uint32_t>(v))) return *n;
      }
      return hex_address(static_cast<uint32_t>(v));
    case fk_direct_address:
      if (names.data) {
        if (const std::string* n = names.data(static_cast<uint32_t>(v))) return *n;
      }
      return hex_address(static_cast<uint32_t>(v));
    case fk_const8u:
    case fk_const10u:
    case fk_page_offset:
      // Unsigned constants and page offsets: masks and addresses, in hex.
      if (v > 9) {
        std::snprintf(buf, sizeof buf, "0x%X", static_cast<uint32_t>(v));
        return buf;
      }
      break;
    default: break;
  }
  std::snprintf(buf, sizeof buf, "%d", v);
  return buf;
}

}  // namespace

const char* register_name(int n) {
  if (n < 0 || n >= kRegisterNumbers) return nullptr;
  return registers().name[static_cast<size_t>(n)];
}

std::optional<DecodedInstruction> decode_instruction(uint32_t word, uint32_t address) {
  if (word > 0xFFFFF) return std::nullopt;
  std::optional<DecodedInstruction> best;
  DecodedInstruction d;
  for (const Candidate& c : decode_index().bucket[word & 0xF]) {
    if ((word & c.mask) != c.word) continue;
    if (!read_row(*c.row, word, address, d)) continue;
    if (!best || operand_count(d) < operand_count(*best)) best = d;
  }
  return best;
}

std::string instruction_text(const DecodedInstruction& d, const AddressNames& names) {
  std::string out = mnemonic_name(d.token);
  const char* syntax = format_syntax(d.format);
  if (!syntax || !*syntax) return out;
  out += ' ';
  int slot = 0;
  for (const char* p = syntax; *p; ++p) {
    if (is_register_slot(*p)) {
      const char* name = register_name(slot < d.register_count ? d.registers[slot] : -1);
      out += name ? name : "?";
      ++slot;
    } else if (*p == 'e') {
      out += number(d.expr_kind, d.expr, names);
    } else if (*p == 'q') {
      out += '"';
      out += d.list;
      out += '"';
    } else {
      out += *p;
    }
  }
  return out;
}

std::optional<std::string> decode(uint32_t word, uint32_t address) {
  std::optional<DecodedInstruction> d = decode_instruction(word, address);
  if (!d) return std::nullopt;
  return instruction_text(*d);
}

}  // namespace vorn
