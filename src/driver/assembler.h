// One assembly run: the command line, the two passes over the source, the
// per-line steps, the log file and the code file.
//
// All state of a run lives in one Assembler object, so tests, the fuzzer and
// the benchmarks can run any number of assemblies in one process. The member
// names are the established names of the assembly state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "diag/diagnostics.h"
#include "driver/parallel_pass.h"
#include "driver/source.h"
#include "io/filesystem.h"
#include "io/outbuf.h"
#include "lex/keywords.h"
#include "lex/scanner.h"
#include "output/codeblocks.h"
#include "parse/lr_engine.h"
#include "symbols/symtab.h"

namespace vorn {

// Line types.
enum : uint8_t {
  lt_instruction = 1,
  lt_data = 2,
  lt_label = 3,
  lt_unused = 4,
  lt_directive = 5,
  lt_comment = 6,
};

struct Pass1Batch;
struct Pass1Fast;

class Assembler final : private ParserHost, private ReportSink {
 public:
  static constexpr int kStackLimit = 50;
  static constexpr int kMaxExpr = 32;
  static constexpr int kMaxRegs = 20;

  Assembler(FileSystem& fs, OutBuf& console);

  // The whole program: banner, argument check, passes, code file, summary.
  // Returns the exit status.
  int main(int argc, const char* const* argv);
  // main() with the one argument `path`.
  int run_source(const std::string& path);

  // ---- assembly state ----
  uint8_t pass = 1;
  std::string src_fsp;
  std::string sfname;
  uint32_t lines = 0;
  uint8_t sec_type = 0;
  uint32_t text_address = 0;
  uint32_t data_address = 0;
  uint32_t list_address = 0;
  uint8_t linetype = 0;
  const Keyword* skwp = nullptr;
  uint32_t opcode = 0;
  uint32_t opcodelen = 0;
  int32_t text_words = 0;
  int32_t data_bytes = 0;
  uint8_t data_size = 0;
  uint8_t org_flag = 0;

  // Keyword tables in force.
  const Keyword* InstKeysCur = kBaseMnemonics;
  int InstKwnCur = kBaseMnemonicCount;
  const Keyword* RegKeysCur = kBaseRegisters;
  int RegKwnCur = kBaseRegisterCount;

  // ---- operand record ----
  int opffcode = 0;
  int8_t regnum[kMaxRegs] = {};
  int8_t regfield = 0;
  int32_t opf_expr[kMaxExpr] = {};
  int cexprix = 0;
  int linsymct = 0;
  char sym0buf[SymbolTable::kNameMax + 1] = {};
  char la_back[Scanner::kTextMax + 1] = {};

  // ---- subsystems ----
  Diagnostics diag;
  Scanner lex;
  SymbolTable syms;
  int32_t loclabix[10] = {};
  Parser parser;
  CodeStore code;

  // Current line: its bytes and the end mark; `line_end` is the position of
  // the first end mark (a 0xFF byte inside the line ends it early).
  std::vector<unsigned char> line_buf;
  size_t line_end = 0;

  // Include state.
  uint8_t include_flag = 0;
  uint32_t incl_slines = 0;
  std::string inc_fsp;
  std::vector<std::string> included;   // every file opened by .include

  // The log file (null when it could not be opened).
  std::unique_ptr<OutBuf> logfp;

  // ---- the passes on worker threads (see parallel_pass.h) ----
  // Worker threads for both passes and for formatting a large code file:
  // -1 one fewer than the machine has cores (at most 16, none on a single
  // core, fewer under a limit on the address space), 0 none (everything
  // runs in this thread), n > 0 exactly n.
  int worker_threads = -1;
  // Lines of the main source per part of pass 2, and instruction lines per
  // batch of pass 1.
  uint32_t part_lines = 4096;
  // The fewest parts (and batches) worth starting worker threads for: a
  // smaller source is assembled in this thread alone.
  static constexpr size_t kMinParts = 5;
  // Where parts may start, noted in pass 1.
  std::vector<Pass2Checkpoint> checkpoints;
  // How the last pass 2 went: parts committed (0 when it ran in this thread
  // alone) and parts this thread had to assemble again from another start.
  uint32_t pass2_parts = 0;
  uint32_t pass2_redone = 0;
  // Whether pass 1 ran on workers, and whether it had to run again in this
  // thread because something was reported.
  bool pass1_workers = false;
  bool pass1_rerun = false;
  // Assembles one part of pass 2 as a worker of the run `main`, whose pass 1
  // is over; the part's results go into `c`.
  void run_chunk(Pass2Chunk& c, const Assembler& main);
  // Pass 1 of the instruction lines of a batch, as a worker: true when every
  // one is accepted without a report.
  bool check_instructions(const Pass1Batch& b);

  // ---- driver ----
  void printlogo();
  int getarg(int argc, const char* const* argv);
  void asmpass();
  // Opens the main source and sets the pass up (announcing it on the
  // console when `announce`); false, after the report, when it cannot be read.
  bool begin_pass(bool announce);
  // The line loop of a pass.
  void run_lines();
  // The steps of one source line.
  void assemble_line();
  LineState line_state() const;
  void set_line_state(const LineState& st);
  void incr_addr();
  std::string genofilnam(const char* ext) const;

  // ---- line intake ----
  int readline();
  void init_line();
  void src_initlex();
  void check_linetype();
  int check_glab();
  int check_mnemo();
  // Parses the operand field after the first token with the register table
  // in force; a parse that fails is reported.
  void parse_operands();

  // ---- symbols ----
  void add_label(int type);
  int32_t check_idval();
  int32_t check_lsym(int k);

  // ---- the parser's host: tokens and semantic actions ----
  uint16_t next_token() override;
  void perform_action() override;

  // ---- operand actions ----
  void set_opffcode(int code) { opffcode = code; }
  void set_expr(int32_t value);
  void set_register(int token);
  int32_t check_int() const { return lex.value; }
  void save_istring();
  // A syntax error found by an action: reported with the current token text.
  void synerr(int number) { diag.p_error(number, lex.token_text, 255); }

  // ---- format check, directives ----
  void check_opffcode();
  void exec_org();
  void exec_include();
  void exec_set();
  void exec_isa();
  void exec_p2align(int32_t n);
  void exec_adrofs();

  // ---- storage and output ----
  // The code-store operations of pass 2 (recorded while assembling a part).
  void store_text(uint32_t word);
  void store_data(const uint8_t* bytes, uint32_t n);
  void code_org(int section, uint32_t start);
  void code_adrofs(int section, int32_t value);
  void storecode();
  void gencodfile();
  void listline();
  void listtext();
  void listdata();
  void listsource();
  void list_labels();
  void printstat();

 private:
  // While assembling a part of pass 2: a report becomes an event of the part.
  void report(int number, const char* text, int flags) override;

  // Tries pass 1 in a trial run whose instruction lines are checked by
  // worker threads, and takes over what it defined; false when anything was
  // reported (nothing is printed then, and this run is untouched).
  bool pass1_on_workers();
  // The line loop of that trial run; false at the first report.
  bool asmpass1_parallel();
  bool pass1_trial_failed() const;
  // Hands the current instruction line to the workers and counts its word.
  void defer_instruction();
  // Pass 2 over parts in worker threads; false (nothing done) when the
  // source is not worth it or cannot be cut, then asmpass() runs it.
  bool asmpass2_parallel();
  bool parallel_pass2_wanted() const;
  // Prints and performs what a part produced.
  void commit_chunk(const Pass2Chunk& c);
  Pass2Event& record(Pass2Event::Kind kind);
  void note_checkpoint();

  int32_t binop(int op, int32_t a, int32_t b);
  void select_isa(bool dsp);
  bool write_codefile(OutBuf& out);
  void putcodrec(OutBuf& out, const uint8_t* bytes, int count, uint32_t address, int kind);
  // The records of one block.
  void gencodrec(OutBuf& out, const codeblk* block, int kind);
  void putsymline(OutBuf& out, const symnode& n);

  FileSystem& fs_;
  OutBuf& console_;
  std::unique_ptr<SourceReader> sfp_;       // the file being read
  std::unique_ptr<SourceReader> incl_sfp_;  // the main source while an include is read
  // During a pass 1 on workers: its batches and their threads.
  Pass1Fast* fast1_ = nullptr;
  // While assembling a part of pass 2: the part, and the run's symbols.
  Pass2Chunk* chunk_ = nullptr;
  const SymbolTable* shared_syms_ = nullptr;
  uint32_t since_checkpoint_ = 0;  // main-source lines since the last one
  ParseStackEntry parse_stack_[kStackLimit];
};

}  // namespace vorn
