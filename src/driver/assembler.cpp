/*
 * Drives a whole assembly run: it opens the log next to the source, reads the source in two
 * passes, then writes the code file, the label list and the statistics. Pass 1 fills the symbol
 * table and moves the section addresses; pass 2 repeats the walk from the same starting state,
 * looks the symbols up, emits code and lists the lines. An instruction or directive goes through
 * classification, keyword lookup, the operand parser, code storage and the address step, which
 * share the lexer and the per-line fields. The second pass and the code file are reached only
 * while diag.eflag is set.
 */
#include "driver/assembler.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "lex/charclass.h"
#include "parse/lr_engine_loop.h"

namespace vorn {

// diag gets pointers into this object, so a change of line or file here needs no call to it, and
// the object must stay at its address while diag is in use.
Assembler::Assembler(FileSystem& fs, OutBuf& console) : fs_(fs), console_(console) {
  diag.console = &console_;
  diag.lines = &lines;
  diag.sfname = &sfname;
  code.diag = &diag;
}

int Assembler::run_source(const std::string& path) {
  const char* argv[] = {"vornasm", path.c_str(), nullptr};
  return main(2, argv);
}

void Assembler::printlogo() {
  console_.write("\n");
  console_.write("                 Vorn Assembler\n");
  console_.write("                    Rev. 0.9\n");
  console_.write("      developed by the vornasm project\n");
  console_.write("      maintained by the vornasm project\n");
  console_.write("      no postal address\n");
  console_.write("\n");
}

int Assembler::getarg(int argc, const char* const* argv) {
  if (argc != 2) {
    diag.p_error(101, nullptr, 0x43);
    return 1;
  }
  src_fsp = argv[1];
  sfname = src_fsp;
  return 0;
}

// The output name: the source path up to the last "." of its last component
// (a dot that starts the component does not count), then the extension.
std::string Assembler::genofilnam(const char* ext) const {
  size_t slash = src_fsp.rfind('/');
  size_t comp = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = src_fsp.rfind('.');
  std::string base = src_fsp;
  // With "a.b/prog" the dot at 1 lies before comp 4, so the name stays whole and gives
  // "a.b/prog.log"; ".asm" has its dot at comp 0 and gives ".asm.log".
  if (dot != std::string::npos && dot > comp) base = src_fsp.substr(0, dot);
  return base + ext;
}

int Assembler::main(int argc, const char* const* argv) {
  printlogo();
  if (getarg(argc, argv) != 0) {
    console_.flush();
    return 1;
  }
  std::string logname = genofilnam(".log");
  if (fs_.same_file(logname, src_fsp)) {
    // Opening the log would truncate the source.
    diag.p_error(msg_overwrite, logname.c_str(), 0x43);
  } else {
    logfp = fs_.open_write(logname);
    if (!logfp) diag.p_error(100, nullptr, 0x63);
  }
  if (diag.eflag) {
    diag.logfp = logfp.get();
    try {
      pass = 1;
      asmpass();
      if (diag.eflag) {
        pass = 2;
        if (!asmpass2_parallel()) asmpass();
        logfp->put('\n');
      }
      console_.put('\n');
      if (diag.eflag) {
        console_.write("  - writing code file");
        gencodfile();
      }
      list_labels();
      printstat();
    } catch (const std::bad_alloc&) {
      // Memory ran out (outside the code store, which reports on its own):
      // the run stops with the report; no code file is written, and an
      // earlier one stays as it was.
      diag.sink = nullptr;
      diag.before_report = nullptr;
      diag.lines = &lines;
      diag.sfname = &sfname;
      console_.put('\n');
      diag.p_error(102, nullptr, 0x43);
    }
  }
  if (logfp) {
    // Detached before the close, so that the report of a failed close cannot go to the closed log;
    // 0x43 sends it to the console and counts it as an error.
    diag.logfp = nullptr;
    if (!logfp->close()) {
      console_.put('\n');
      diag.p_error(msg_log_write, logname.c_str(), 0x43);
    }
  }
  if (diag.errors == 0) {
    console_.write("\n  - Assembler Statistics:\n");
    console_.printf("    text size [20-bit words]:     %ld\n", static_cast<long>(text_words));
    console_.printf("    data size [bytes]:            %ld\n\n", static_cast<long>(data_bytes));
  }
  console_.printf("\n  error(s):   %d\n\n", diag.errors);
  console_.flush();
  // An exit status keeps 8 bits: 256 errors must not read as success.
  return std::min<int32_t>(diag.errors, 255);
}

// Swaps only the tables in force. The lexer keeps the pointers it was given until check_mnemo or
// parse_operands sets them again, so a change made while a line is parsed reaches the mnemonics
// from the next line on.
void Assembler::select_isa(bool dsp) {
  InstKeysCur = dsp ? kDspMnemonics : kBaseMnemonics;
  InstKwnCur = dsp ? kDspMnemonicCount : kBaseMnemonicCount;
  RegKeysCur = dsp ? kDspRegisters : kBaseRegisters;
  RegKwnCur = dsp ? kDspRegisterCount : kBaseRegisterCount;
}

void Assembler::src_initlex() { lex.reset(RegKeysCur, RegKwnCur); }

bool Assembler::begin_pass(bool announce) {
  auto stream = fs_.open_read(src_fsp);
  std::unique_ptr<SourceReader> reader;
  if (stream) {
    reader = std::make_unique<SourceReader>(std::move(stream), src_fsp);
    if (!reader->prime()) reader.reset();
  }
  if (!reader) {
    diag.p_error(105, src_fsp.c_str(), 0x43);
    return false;
  }
  sfp_ = std::move(reader);
  incl_sfp_.reset();
  include_flag = 0;
  sfname = src_fsp;
  if (announce) console_.printf("  - pass %d\n", pass);

  lines = 0;
  // Each pass counts local labels from zero again, so that pass 2 builds the same names in the
  // same order as pass 1 and finds them in the symbol table.
  std::fill(std::begin(loclabix), std::end(loclabix), 0);
  text_address = 0;
  data_address = 0;
  sec_type = 0;
  select_isa(false);
  src_initlex();
  if (pass == 2) {
    logfp->write(" - Assembler Listing\n\n");
    code.start_pass2();
  } else {
    checkpoints.clear();
    since_checkpoint_ = 0;
  }
  return true;
}

void Assembler::asmpass() {
  if (!begin_pass(true)) return;
  if (pass == 1 && parallel_workers(worker_threads) > 0) {
    pass1_workers = true;
    if (pass1_on_workers()) return;
    // Something was reported: pass 1 runs here after all, so that every
    // report comes out in order.
    pass1_rerun = true;
  }
  run_lines();
}

void Assembler::run_lines() {
  for (;;) {
    if (pass == 1) note_checkpoint();
    if (!readline()) break;
    if (include_flag == 0) ++since_checkpoint_;
    assemble_line();
    if (fast1_ && pass1_trial_failed()) break;  // no use going on
  }
}

void Assembler::assemble_line() {
  init_line();
  check_linetype();
  switch (linetype) {
    case lt_label:
      check_glab();
      break;
    case lt_instruction:
      if (fast1_) {
        defer_instruction();
        break;
      }
      [[fallthrough]];
    case lt_directive:
      if (check_mnemo()) {
        parse_operands();
        check_opffcode();
        storecode();
        incr_addr();
      }
      break;
    default:
      break;
  }
  if (pass == 2) listline();
}

// Reads the next line of the file in force, leaving an include file at its
// end. Returns 0 at the end of the main source (the pass is over).
int Assembler::readline() {
  for (;;) {
    int r = sfp_->readline(line_buf);
    // Counts the failed read at the end of a file too. After an include file the counter is
    // replaced by the saved line of the including file, and the next turn of the loop adds one for
    // the line that follows.
    ++lines;
    if (r) {
      // Relies on the reader to put kEndMark into every line it returns; line_end counts the bytes
      // before it.
      const void* mark = std::memchr(line_buf.data(), SourceReader::kEndMark, line_buf.size());
      line_end = static_cast<size_t>(static_cast<const unsigned char*>(mark) - line_buf.data());
      return 1;
    }
    if (sfp_->read_error()) diag.p_error(105, sfp_->name().c_str(), 0xFF);
    if (include_flag) {
      include_flag = 0;
      lines = incl_slines;
      sfp_ = std::move(incl_sfp_);
      sfname = src_fsp;
      continue;
    }
    sfp_.reset();
    if (chunk_ && !chunk_->last) {
      // A part of pass 2 ends, the source goes on: no line was read.
      --lines;
      return 0;
    }
    // (A pass 1 on workers adds this once it has turned out clean.)
    if (!fast1_) logfp->put('\n');
    return 0;
  }
}

void Assembler::init_line() {
  list_address = sec_type == 1 ? data_address : text_address;
  lex.set_line(line_buf.data(), line_buf.data() + line_end);
  lex.keyword_found = nullptr;
  skwp = nullptr;
  cexprix = 0;
  opcodelen = 0;
  regfield = 0;
  opcode = 0;
  linsymct = 0;
}

void Assembler::check_linetype() {
  const unsigned char* line = line_buf.data();
  const unsigned char mark = SourceReader::kEndMark;
  size_t pos = 0;
  if (line[0] >= '0' && line[0] <= '9') {
    if (line[1] == ':') {
      int d = line[0] - '0';
      gen_llab(d, loclabix[d], lex.token_text);
      add_label(2);
      // Raised in both passes, after the name was built from the old count. The first "1:" takes
      // index 0 and leaves 1; a following "1b" then asks for 1 - 1 = 0, and "1f" for 1, which the
      // next "1:" will take.
      ++loclabix[d];
      pos = 2;
    } else {
      std::string text(reinterpret_cast<const char*>(line), line_end);
      diag.p_error(76, text.c_str(), 0xFF);
    }
  }
  unsigned char c = line[pos];
  if (c == ';' || c == mark) {
    linetype = lt_comment;
    return;
  }
  if (kIdentifierChar[c]) {
    linetype = lt_label;
    lex.set_pos(line);
    return;
  }
  if (c == ' ' || c == '\t') {
    while (c == ' ' || c == '\t') c = line[++pos];
    if (c == ';' || c == mark) {
      linetype = lt_comment;
      return;
    }
  }
  if (c == '.') {
    linetype = lt_directive;
    lex.set_pos(line + pos + 1);
  } else {
    linetype = lt_instruction;
    lex.set_pos(line + pos);
  }
}

int Assembler::check_glab() {
  lex.keywords = nullptr;
  lex.keyword_count = 0;
  if (!lex.scan()) {
    diag.p_error(lex.error, lex.token_text, 0xFF);
    return 0;
  }
  if (lex.token != tok_ident) {
    diag.p_error(33, lex.token_text, 0xFF);
    return 0;
  }
  add_label(1);
  return 1;
}

int Assembler::check_mnemo() {
  if (linetype == lt_directive) {
    lex.keywords = kDirectives;
    lex.keyword_count = kDirectiveCount;
  } else {
    lex.keywords = InstKeysCur;
    lex.keyword_count = InstKwnCur;
  }
  lex.pending = 0;
  if (!lex.scan()) {
    diag.p_error(lex.error, lex.token_text, 0xFF);
    return 0;
  }
  if (!lex.keyword_found) {
    diag.p_error(linetype == lt_directive ? 74 : 61, lex.token_text, 0xFF);
    return 0;
  }
  skwp = lex.keyword_found;
  return 1;
}

void Assembler::parse_operands() {
  opffcode = 0;
  lex.keywords = RegKeysCur;
  lex.keyword_count = RegKwnCur;
  // The parser is handed this object and fetches its tokens through next_token. A result of 1
  // means that it could not recover from a syntax error, 2 that the stack limit was reached.
  int r = parser.parse_with(parse_stack_, kStackLimit, *this);
  if (r == 1) diag.p_error(106, lex.token_text, 0xFF);
  if (r == 2) diag.p_error(107, lex.token_text, 0xFF);
}

uint16_t Assembler::next_token() {
  // A lexical error is reported but does not end the parse: the parser still gets the token the
  // lexer left.
  if (!lex.scan()) diag.p_error(lex.error, lex.token_text, 0xFF);
  return lex.token;
}

// Moves the section's address past the line, by cexprix in data and by opcodelen in text, so it
// must run after the operands have set these. list_address keeps the start of the line for the
// listing. The text counter wraps at 16 bits: 0xFFFF plus 2 gives 1.
void Assembler::incr_addr() {
  if (sec_type == 1) {
    list_address = data_address;
    data_address += static_cast<uint32_t>(cexprix);
    // The statistics wrap like the counter rather than overflow.
    if (pass == 2) data_bytes = static_cast<int32_t>(static_cast<uint32_t>(data_bytes) + static_cast<uint32_t>(cexprix));
  } else {
    list_address = text_address;
    text_address = (text_address + opcodelen) & 0xFFFF;
    if (pass == 2) text_words += static_cast<int32_t>(opcodelen);
  }
}

// ---- symbols ----

void Assembler::add_label(int type) {
  std::string_view name(lex.token_text);
  if (pass != 1) return;  // pass 2 uses what pass 1 defined
  auto [n, created] = syms.define(name);
  if (!created) {
    diag.p_error(109, lex.token_text, 0xFF);
    return;
  }
  if (name.size() > SymbolTable::kNameMax) diag.p_error(108, lex.token_text, 0xFF);
  // Only now may the lexer move on to the ":", because name views the token text, which the scan
  // can replace. Local labels skip this, as check_linetype has already seen their colon.
  if (type == sym_global) {
    if (!lex.scan() || lex.token != ':') diag.p_error(75, lex.token_text, 0xFF);
  }
  n->sym_type = static_cast<uint8_t>(type);
  n->sym_sect = sec_type;
  n->sym_value = (sec_type == 0 ? text_address : data_address) & 0xFFFF;
}

int32_t Assembler::check_idval() {
  // Pass 1 uses the values of directives only (origins, alignments,
  // constants); an instruction's operand values matter in pass 2.
  if (pass == 1 && linetype == lt_instruction) return 0;
  const SymbolTable& table = shared_syms_ ? *shared_syms_ : syms;
  if (const symnode* n = table.findsymbol(la_back)) return static_cast<int32_t>(n->sym_value);
  // Pass 1 stays silent and yields 0, since the definition may still follow further down; by pass
  // 2 the whole source has been seen.
  if (pass == 2) diag.p_error(113, la_back, 0xFF);
  return 0;
}

int32_t Assembler::check_lsym(int k) {
  int32_t d = lex.value;
  if (d < 0 || d > 9) {
    // Only the digits 0..9 name local labels.
    if (pass == 2) {
      std::string ref = std::string(lex.token_text) + (k ? "b" : "f");
      diag.p_error(113, ref.c_str(), 0xFF);
    }
    return 0;
  }
  // k is 1 for a backward reference and 0 for a forward one. The built name goes to la_back, where
  // check_idval looks it up like any other symbol.
  gen_llab(d, loclabix[d] - k, la_back);
  return check_idval();
}

}  // namespace vorn
