#include "driver/line_assembler.h"

#include <algorithm>
#include <cstring>

#include "diag/messages.h"
#include "encode/encoders.h"
#include "lex/charclass.h"
#include "parse/format_check.h"

namespace vorn {

namespace {
constexpr unsigned char kEndMark = SourceReader::kEndMark;
}

LineAssembler::LineAssembler(FileSystem& fs, ReportSink& reports)
    : fs_(fs), reports_(reports), parser_(scanner_, *this, *this) {}

void LineAssembler::report(int number, ReportText text, int flags, int column) {
  Report r;
  r.number = number;
  r.text = text;
  r.flags = flags;
  if (!sources_.empty()) r.place.file = file();
  r.place.line = loc_.line;
  r.place.column = column;
  std::string where;
  if (from_expansion_) {
    // The headline names the line the user wrote: the invocation (or the
    // .rept) that started the outermost expansion in the file being read.
    for (size_t i = file_frame_ + 1; i < sources_.size(); ++i) {
      if (sources_[i].kind != Frame::Kind::file) {
        r.place.line = sources_[i].origin_line;
        break;
      }
    }
    where = context();
    r.context = std::string_view(where);
    r.place.column = 0;  // a column of the expanded text, not of the line written
  }
  reports_.report(r);
}

void LineAssembler::error(int number, ReportText text, int column) { report(number, text, kLineError, column); }

SourcePlace LineAssembler::place(uint32_t column) const {
  const Frame& f = sources_.back();
  const int col = static_cast<int>(column);
  if (f.kind == Frame::Kind::file) return {f.name, loc_.line, col};
  return {f.text_file, f.text_base + static_cast<uint32_t>(f.next), col};
}

void LineAssembler::observe_statement(uint32_t address, uint32_t size) {
  setup_.observer->statement(loc_.section, address, size, place(keyword_column_));
}

void LineAssembler::out_of_memory() { error(msg_out_of_memory, "new code block structure"); }

bool LineAssembler::lookup(std::string_view name, int32_t& value) const {
  const Symbol* s = setup_.symbols ? setup_.symbols->find(name) : nullptr;
  if (!s) return false;
  value = static_cast<int32_t>(s->value);
  return true;
}

void LineAssembler::select_isa(InstructionSet isa) {
  const bool dsp = isa == InstructionSet::dsp;
  loc_.isa = isa;
  mnemonics_ = dsp ? kDspMnemonics : kBaseMnemonics;
  mnemonic_count_ = dsp ? kDspMnemonicCount : kBaseMnemonicCount;
  registers_ = dsp ? kDspRegisters : kBaseRegisters;
  register_count_ = dsp ? kDspRegisterCount : kBaseRegisterCount;
}

void LineAssembler::begin(const PassSetup& setup, std::unique_ptr<SourceReader> source,
                          const std::string& name, const Location& start) {
  setup_ = setup;
  loc_ = start;
  select_isa(start.isa);
  stats_ = Statistics{};
  sources_.clear();
  Frame main;
  main.reader = std::move(source);
  main.name = name;
  sources_.push_back(std::move(main));
  file_frame_ = 0;
  open_expansions_ = 0;
  next_serial_ = 1;
  recording_ = Recording{};
  halted_ = false;
  from_expansion_ = false;
  since_checkpoint_ = 0;
  scanner_.reset(registers_, register_count_);
  if (setup_.observer) setup_.observer->file_read(name);
}

void LineAssembler::run() {
  while (!reports_.stop_requested() && next_line()) finish_line();
}

// Checkpoints stand between lines of the main source, outside includes,
// expansions and the bodies being collected (an open conditional group is
// part of the location).
void LineAssembler::note_checkpoint() {
  // A part's start keeps a copy of the open conditional groups: none is
  // made inside a deep nest of them, whose copies would fill the memory.
  if (!setup_.products || setup_.checkpoint_lines == 0 || sources_.size() != 1 ||
      recording_.kind != Recording::Kind::none || since_checkpoint_ < setup_.checkpoint_lines ||
      loc_.conditions.size() > kMaxCheckpointGroups)
    return;
  setup_.products->checkpoints.push_back({sources_.front().reader->offset(), loc_});
  since_checkpoint_ = 0;
}

// A file read to its end must give what it gave the first time: otherwise
// the passes saw different sources, and the code would be a mix of both.
void LineAssembler::check_unchanged(const Frame& src) {
  const Fingerprint seen = src.reader->fingerprint();
  bool changed = false;
  if (setup_.pass == 1 && setup_.products) {
    auto [at, first] = setup_.products->fingerprints.emplace(src.name, seen);
    changed = !first && !(at->second == seen);
  } else if (setup_.first_reads) {
    auto at = setup_.first_reads->find(src.name);
    changed = at != setup_.first_reads->end() && !(at->second == seen);
  }
  if (!changed) return;
  // Reported where the next line would have been.
  ++loc_.line;
  error(msg_source_changed, src.name.c_str());
  --loc_.line;
}

bool LineAssembler::next_line() {
  for (;;) {
    if (halted_ || !read_raw_line()) return false;
    if (recording_.kind != Recording::Kind::none) {
      record_line();
      continue;
    }
    if (!active()) {
      skipped_line();
      continue;
    }
    classify();
    if (kind_ == LineKind::directive && expansion_directive()) continue;
    if (kind_ == LineKind::instruction) {
      const MacroTable* macros = macro_table();
      if (macros && !macros->empty() && macro_invocation()) continue;
    }
    return true;
  }
}

void LineAssembler::start_line() {
  result_.list_address = loc_.address();
  result_.word = 0;
  result_.words = 0;
  result_.data_count = 0;
  result_.bytes = nullptr;
  result_.data_size = DataSize::none;
  scanner_.set_line(line_.data(), line_.data() + line_length_);
  scanner_.keyword_found = nullptr;
  keyword_ = nullptr;
}

LineKind LineAssembler::classify() {
  start_line();
  const unsigned char* line = line_.data();
  size_t pos = 0;
  if (line[0] >= '0' && line[0] <= '9') {
    if (line[1] == ':') {
      const int d = line[0] - '0';
      local_label_name(d, loc_.local_label_counts[d], scanner_.token_text);
      define_label(kLocalLabel);
      if (setup_.observer) {
        setup_.observer->symbol(SymbolKind::local_label, scanner_.token_text, loc_.section, loc_.address() & 0xFFFF,
                                place(1));
      }
      ++loc_.local_label_counts[d];
      pos = 2;
    } else {
      error(msg_label_start, line_view());
    }
  }
  unsigned char c = line[pos];
  if (c == ';' || c == kEndMark) return kind_ = LineKind::comment;
  if (kIdentifierChar[c]) {
    scanner_.set_pos(line);
    return kind_ = LineKind::label;
  }
  if (c == ' ' || c == '\t') {
    while (c == ' ' || c == '\t') c = line[++pos];
    if (c == ';' || c == kEndMark) return kind_ = LineKind::comment;
  }
  if (c == '.') {
    scanner_.set_pos(line + pos + 1);
    return kind_ = LineKind::directive;
  }
  scanner_.set_pos(line + pos);
  return kind_ = LineKind::instruction;
}

void LineAssembler::finish_line() {
  switch (kind_) {
    case LineKind::label:
      label_line();
      break;
    case LineKind::instruction:
    case LineKind::directive:
      if (scan_keyword()) {
        parse_operands();
        carry_out();
        store();
        advance();
      }
      break;
    default:
      break;
  }
  if (setup_.listing) list();
}

void LineAssembler::count_instruction() {
  // An accepted instruction: one word, or two bytes in the data section.
  result_.words = 1;
  if (loc_.section == Section::data) result_.data_count = 2;
  advance();
}

void LineAssembler::label_line() {
  scanner_.use_keywords(nullptr, 0);
  if (!scanner_.scan()) {
    error(scanner_.error, scanner_.token_text, scanner_.token_column());
    return;
  }
  if (scanner_.token != tok_ident) {
    error(msg_identifier_expected, scanner_.token_text, scanner_.token_column());
    return;
  }
  if (setup_.observer) {
    setup_.observer->symbol(SymbolKind::label, scanner_.token_text, loc_.section, loc_.address() & 0xFFFF, place(1));
  }
  if (!define_label(kGlobalLabel) || setup_.pass != 1) return;
  // The first pass also checks that nothing but a comment follows the
  // label's ":": a statement there would otherwise be dropped silently.
  const unsigned char* p = scanner_.read_pos;
  const unsigned char* const end = line_.data() + line_length_;
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
  if (p < end && *p != ';') {
    error(msg_statement_after_label, std::string_view(reinterpret_cast<const char*>(p), end - p),
          static_cast<int>(p - line_.data()) + 1);
  }
}

bool LineAssembler::scan_keyword() {
  if (kind_ == LineKind::directive) {
    scanner_.use_keywords(kDirectives, kDirectiveCount);
  } else {
    scanner_.use_keywords(mnemonics_, mnemonic_count_);
  }
  scanner_.pending = 0;
  if (!scanner_.scan()) {
    error(scanner_.error, scanner_.token_text, scanner_.token_column());
    return false;
  }
  if (!scanner_.keyword_found) {
    error(kind_ == LineKind::directive ? msg_unknown_directive : msg_unknown_mnemonic, scanner_.token_text,
          scanner_.token_column());
    return false;
  }
  keyword_ = scanner_.keyword_found;
  // A directive's column is that of its ".".
  keyword_column_ = static_cast<uint32_t>(scanner_.token_column()) - (kind_ == LineKind::directive ? 1 : 0);
  return true;
}

void LineAssembler::parse_operands() {
  scanner_.use_keywords(registers_, register_count_);
  OperandRules rules;
  // The first pass needs the values of directives only (origins,
  // alignments, constants); an instruction's operand values matter in the
  // second.
  rules.look_up = !(setup_.pass == 1 && kind_ == LineKind::instruction);
  rules.final_values = setup_.pass == 2;
  // Directives whose values the first pass needs may use only symbols
  // defined above them.
  rules.note_unresolved = setup_.pass == 1 && kind_ == LineKind::directive && needs_values(keyword_->token);
  rules.local_label_counts = loc_.local_label_counts;
  parser_.parse(rules);
}

void LineAssembler::carry_out() {
  const bool directive = kind_ == LineKind::directive;
  switch (check_format(*keyword_, operands_.format, directive)) {
    case FormatVerdict::ignored:
      return;  // a directive with one of the address-list formats beyond its pattern
    case FormatVerdict::refused:
      error(msg_addressing_mode);
      return;
    case FormatVerdict::accepted:
      break;
  }
  if (directive) return carry_out_directive();
  result_.words = 1;
  // The first pass needs only the instruction's length (one word), unless
  // the encoding has a check that does not wait for the values.
  if (setup_.pass == 1 && !reports_before_values(keyword_->token, operands_.format)) return;
  result_.word = encode_instruction({keyword_->token, &operands_, loc_.text_address}, setup_.pass == 2, this);
}

bool LineAssembler::needs_values(int token) {
  return token == tok_org || token == tok_p2align || token == tok_set;
}

// Each symbol a directive needs the value of but that is defined only
// further down is an error, and the directive does nothing.
bool LineAssembler::values_known() {
  bool known = true;
  for (const UnresolvedUse& u : operands_.unresolved) {
    // The name .set defines is no use of a value.
    if (keyword_->token == tok_set && u.expression == 0 && u.name == operands_.first_text) continue;
    error(msg_used_before_definition, std::string_view(u.name));
    known = false;
  }
  return known;
}

void LineAssembler::carry_out_directive() {
  if (needs_values(keyword_->token) && !operands_.unresolved.empty() && !values_known()) return;
  switch (keyword_->token) {
    case tok_text:
      loc_.section = Section::text;
      result_.list_address = loc_.text_address;
      break;
    case tok_data:
      loc_.section = Section::data;
      result_.list_address = loc_.data_address;
      break;
    case tok_org: origin_directive(); break;
    case tok_include: include_directive(); break;
    case tok_isa: isa_directive(); break;
    case tok_byte:
    case tok_ascii:
    case tok_asciz:
      kind_ = LineKind::data;
      result_.data_size = DataSize::byte;
      break;
    case tok_short:
      kind_ = LineKind::data;
      result_.data_size = DataSize::half;
      break;
    case tok_long:
      kind_ = LineKind::data;
      result_.data_size = DataSize::word;
      break;
    case tok_set: constant_directive(); break;
    case tok_p2align: align_directive(); break;
    case tok_adrofs: address_offset_directive(); break;
    default: break;
  }
}

// What the line contributes to the code: a text word, data bytes or
// nothing; and how far it moves the data location.
void LineAssembler::store() {
  const bool is_string = keyword_->token == tok_ascii || keyword_->token == tok_asciz;
  CodeSink* code = setup_.pass == 2 ? setup_.code : nullptr;
  if (loc_.section == Section::text) {
    if (kind_ == LineKind::data) {
      // A data directive in the text section occupies one word holding its
      // first value; a string gives its first byte (0 when empty).
      result_.words = 1;
      result_.word = is_string ? static_cast<unsigned char>(operands_.text[0])
                               : static_cast<uint32_t>(operands_.expr(0));
    }
    if (result_.words != 0 && code) {
      if (!code->text_word(result_.word)) out_of_memory();
      if (setup_.observer) observe_statement(loc_.text_address, 1);
    }
    return;
  }
  if (kind_ == LineKind::data && is_string) {
    result_.bytes = reinterpret_cast<const uint8_t*>(operands_.text);
    result_.data_count =
        static_cast<uint32_t>(std::strlen(operands_.text)) + (keyword_->token == tok_asciz ? 1 : 0);
  } else if (kind_ == LineKind::data) {
    result_.bytes = result_.packed;
    result_.data_count = pack_data(operands_, result_.data_size, result_.packed);
  } else if (kind_ == LineKind::instruction) {
    result_.packed[0] = static_cast<uint8_t>(result_.word);
    result_.packed[1] = static_cast<uint8_t>(result_.word >> 8);
    result_.bytes = result_.packed;
    result_.data_count = 2;
  }
  // Any other directive: the count it left (alignment fill: zeros).
  if (code && result_.data_count > 0) {
    if (!code->data_bytes(result_.bytes, result_.data_count)) out_of_memory();
    if (setup_.observer) observe_statement(loc_.data_address, result_.data_count);
  }
}

void LineAssembler::advance() {
  if (loc_.section == Section::data) {
    result_.list_address = loc_.data_address;
    const uint64_t end = uint64_t{loc_.data_address} + result_.data_count;
    if (result_.data_count > 0 && end > 0x10000 && !loc_.data_overflow_reported) {
      // Once per region: the rest of it is past the end as well.
      loc_.data_overflow_reported = true;
      if (setup_.pass == 1) error(msg_data_overflow);
    }
    loc_.data_address += result_.data_count;
    // The statistics wrap like the counter rather than overflow.
    if (setup_.pass == 2)
      stats_.data_bytes = static_cast<int32_t>(static_cast<uint32_t>(stats_.data_bytes) + result_.data_count);
  } else {
    result_.list_address = loc_.text_address;
    if (result_.words != 0) {
      if (loc_.text_wrapped && !loc_.text_overflow_reported) {
        loc_.text_overflow_reported = true;
        if (setup_.pass == 1) error(msg_text_overflow);
      }
      if (loc_.text_address + result_.words > 0xFFFF) loc_.text_wrapped = true;
    }
    loc_.text_address = (loc_.text_address + result_.words) & 0xFFFF;
    if (setup_.pass == 2) stats_.text_words += static_cast<int32_t>(result_.words);
  }
}

void LineAssembler::list() {
  ListedLine l;
  l.section = loc_.section;
  l.address = result_.list_address;
  l.source = line();
  l.expanded = from_expansion_;
  if (kind_ == LineKind::instruction || (kind_ == LineKind::data && loc_.section == Section::text)) {
    l.code = ListedLine::Code::word;
    l.word = result_.word;
  } else if (kind_ == LineKind::data) {
    l.code = ListedLine::Code::bytes;
    l.bytes = result_.bytes;
    l.byte_count = result_.data_count;
  }
  list_line(*setup_.listing, l);
}

bool LineAssembler::define_label(uint8_t kind) {
  if (setup_.pass != 1 || !setup_.definitions) return false;  // the second pass uses what the first defined
  std::string_view name(scanner_.token_text);
  auto [s, created] = setup_.definitions->define(name);
  bool colon = false;
  if (!created) {
    error(msg_redefinition, scanner_.token_text);
    // The first definition stands; the line is still checked for a
    // statement after the ":".
    colon = kind == kGlobalLabel && scanner_.scan() && scanner_.token == ':';
    return colon;
  }
  if (name.size() > SymbolTable::kNameMax) error(msg_name_too_long, scanner_.token_text);
  if (kind == kGlobalLabel) {
    colon = scanner_.scan() && scanner_.token == ':';
    if (!colon) error(msg_label_colon, scanner_.token_text, scanner_.token_column());
  }
  s->kind = kind;
  s->section = static_cast<uint8_t>(loc_.section);
  s->value = loc_.address() & 0xFFFF;
  return colon;
}

bool LineAssembler::check_instruction(std::string_view line, size_t keyword_at, InstructionSet isa) {
  setup_ = PassSetup{};
  setup_.pass = 1;
  sources_.clear();
  from_expansion_ = false;
  select_isa(isa);
  line_.assign(line.begin(), line.end());
  line_.push_back(kEndMark);
  line_length_ = line.size();
  start_line();
  kind_ = LineKind::instruction;
  scanner_.set_pos(line_.data() + keyword_at);
  if (scan_keyword()) {
    parse_operands();
    carry_out();
  }
  return result_.words == 1;
}

}  // namespace vorn
