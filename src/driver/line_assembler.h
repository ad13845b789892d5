// The line assembler: one pass over a source, one line at a time, in one
// thread. For each line: read it, classify it, define a label, scan the
// keyword, parse the operand field, check the format and carry the
// statement out (a directive, or an instruction encoded into a word), hand
// the word or bytes to the code sink, advance the location, list the line.
//
// It knows nothing of threads. What it reads and writes comes from outside:
// the source, the symbol table (defined in the first pass, only read in the
// second), a code sink, a report sink and the listing. The layer that runs
// passes on worker threads drives it through these and through the steps
// of one line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "diag/report.h"
#include "driver/location.h"
#include "driver/pass1_products.h"
#include "encode/data_bytes.h"
#include "io/filesystem.h"
#include "io/outbuf.h"
#include "io/source_reader.h"
#include "lex/keywords.h"
#include "lex/scanner.h"
#include "output/code_sink.h"
#include "output/listing.h"
#include "output/statement_observer.h"
#include "parse/operand_parser.h"
#include "parse/operand_record.h"
#include "symbols/symtab.h"

namespace vorn {

// The kind of a source line, from its first characters.
enum class LineKind : uint8_t {
  instruction = 1,  // indented, first character not "." or ";"
  data = 2,         // a directive line whose directive produces data (set by the format check)
  label = 3,        // an identifier character in column 1
  directive = 5,    // "." after optional blanks
  comment = 6,      // ";" or nothing after optional blanks
};

// What one statement produced.
struct StatementResult {
  uint32_t list_address = 0;  // the address the listing shows
  uint32_t word = 0;          // the instruction word, or a data line's word in the text section
  uint32_t words = 0;         // text words the line occupies: 0 or 1
  uint32_t data_count = 0;    // bytes the line adds to the data section
  const uint8_t* bytes = nullptr;  // those bytes (null: zeros)
  DataSize data_size = DataSize::none;
  uint8_t packed[OperandRecord::kMaxExpressions * 4] = {};  // bytes of a data directive or an instruction
};

// How a pass runs.
struct PassSetup {
  int pass = 1;
  const SymbolTable* symbols = nullptr;  // looked up
  SymbolTable* definitions = nullptr;    // defined into (first pass only)
  CodeSink* code = nullptr;              // second pass only
  OutBuf* listing = nullptr;             // second pass only
  Pass1Products* products = nullptr;     // first pass only: checkpoints, included files, fingerprints
  uint32_t checkpoint_lines = 0;         // main-source lines between checkpoints (0: none)
  // What the first pass read of each file: a file read to its end that
  // gives another fingerprint has changed (second pass only).
  const Fingerprints* first_reads = nullptr;
  // The outputs of the run, which an include may not name.
  const std::vector<std::string>* outputs = nullptr;
  // Folders searched for an include that does not open as written.
  const std::vector<std::string>* include_dirs = nullptr;
  // The macros and the .ifdef answers of the first pass (second pass only;
  // the first pass makes them into `products`).
  const MacroTable* macros = nullptr;
  const std::vector<uint8_t>* definedness = nullptr;
  // The most lines expansions may produce in the pass (a lower figure for
  // tests and fuzzers, which cannot spend seconds on a runaway source).
  uint64_t max_expanded_lines = 10000000;
  // Told every statement, symbol, origin and expansion with its source
  // place (second pass only; null: nobody asks, and nothing is spent).
  StatementObserver* observer = nullptr;
};

// A first pass that defines into `products` (whose symbols hold what is
// defined before line 1), and a second pass over what `products` holds that
// gives its code to `code` and its listing to `listing`; both take what
// every pass of a run shares (the outputs, the include folders, the bound
// on expanded lines) from `run`.
inline PassSetup first_pass_setup(Pass1Products& products, uint32_t checkpoint_lines, const PassSetup& run) {
  PassSetup setup = run;
  setup.pass = 1;
  setup.symbols = &products.symbols;
  setup.definitions = &products.symbols;
  setup.products = &products;
  setup.checkpoint_lines = checkpoint_lines;
  setup.observer = nullptr;
  return setup;
}
inline PassSetup second_pass_setup(const Pass1Products& products, CodeSink& code, OutBuf& listing,
                                   const PassSetup& run) {
  PassSetup setup = run;
  setup.pass = 2;
  setup.symbols = &products.symbols;
  setup.code = &code;
  setup.listing = &listing;
  setup.first_reads = &products.fingerprints;
  setup.macros = &products.macros;
  setup.definedness = &products.definedness;
  return setup;
}

// The deepest nesting of macro expansions, of repetitions and of include
// files, and the longest line an expansion may produce.
inline constexpr int kMaxMacroDepth = 64;
inline constexpr int kMaxRepetitionDepth = 64;
inline constexpr size_t kMaxExpandedLineLength = 1 << 20;
// Checkpoints are not noted while more conditional groups are open.
inline constexpr size_t kMaxCheckpointGroups = 64;
inline constexpr int kMaxIncludeDepth = 16;

class LineAssembler final : private LineErrors, private SymbolLookup {
 public:
  LineAssembler(FileSystem& fs, ReportSink& reports);
  LineAssembler(const LineAssembler&) = delete;
  LineAssembler& operator=(const LineAssembler&) = delete;

  // Starts a pass over `source`, the file `name`, from `start`.
  void begin(const PassSetup& setup, std::unique_ptr<SourceReader> source, const std::string& name,
             const Location& start);
  // Every line until the source ends.
  void run();

  // The steps of one line, for a layer with a line loop of its own:
  // next_line() reads the next line to assemble and classifies it (false
  // at the end of the main source); macro definitions, invocations,
  // repetitions and conditional groups are carried out on the way. Then
  // either finish_line() or, for an instruction line of the first pass
  // that is checked elsewhere, count_instruction().
  bool next_line();
  LineKind kind() const { return kind_; }
  void finish_line();
  void count_instruction();

  // Checks one instruction line as the first pass would, without a source:
  // true when it is accepted without a report. For instruction lines
  // handed to other threads.
  bool check_instruction(std::string_view line, size_t keyword_at, InstructionSet isa);

  const Location& location() const { return loc_; }
  const Statistics& statistics() const { return stats_; }
  // The current line up to its end mark, and where its keyword scan starts.
  std::string_view line() const {
    return std::string_view(reinterpret_cast<const char*>(line_.data()), line_length_);
  }
  size_t keyword_at() const { return static_cast<size_t>(scanner_.read_pos - line_.data()); }
  // The file being read (the innermost file while an expansion runs).
  const std::string& file() const { return sources_[file_frame_].name; }

  // LineErrors: an error of the current line.
  void error(int number, ReportText text = nullptr, int column = 0) override;

 private:
  // Where lines come from: the stack of the main source, include files,
  // macro expansions and repetitions.
  struct Frame {
    enum class Kind : uint8_t { file, macro, repetition };
    Kind kind = Kind::file;
    uint32_t serial = 0;             // names the frame for its conditional groups
    // A file.
    std::unique_ptr<SourceReader> reader;
    std::string name;                // the file's name, or the macro's
    uint32_t line_before = 0;        // the including file's line number at the .include
    // A macro expansion or a repetition: its body cut into pieces, the
    // next line of it, and what the parameters (by index) and \@ stand for.
    const Macro* macro = nullptr;        // the macro expanded: its body, in the macro table
    std::vector<std::string> own_body;   // a repetition's body (frames move: no pointer to it)
    std::vector<std::vector<BodyPiece>> own_pieces;
    const std::vector<std::string>& lines() const { return macro ? macro->body : own_body; }
    const std::vector<std::vector<BodyPiece>>& pieces() const { return macro ? macro->pieces : own_pieces; }
    size_t next = 0;
    std::vector<std::string> values;
    std::vector<std::string> items;  // .irp: the values of the parameter, in turn
    std::string number;              // \@
    uint32_t iterations = 0, done = 0;
    uint32_t origin_line = 0;        // the file line of the invocation or the .rept
    uint32_t origin_body_line = 0;   // the .rept's body line, when it stands in a body
    // Where the body is written: body line n stands in line text_base + n
    // of the file text_file.
    std::string text_file;
    uint32_t text_base = 0;
  };
  // Lines being collected: a macro's body up to .endm, a repetition's up
  // to its .endr.
  struct Recording {
    enum class Kind : uint8_t { none, macro, repetition };
    Kind kind = Kind::none;
    uint32_t frame = 0;
    uint32_t line = 0;    // of the .macro or .rept, in the frame it stands in
    bool define = false;  // the macro is to be defined (first pass, no error)
    Macro macro;
    int depth = 0;        // definitions (or repetitions) opened inside the body
    std::vector<std::string> body;
    uint32_t iterations = 0;
    std::string parameter;  // .irp
    std::vector<std::string> items;
  };

  // SymbolLookup, for the operand parser.
  bool lookup(std::string_view name, int32_t& value) const override;

  void start_line();
  void select_isa(InstructionSet isa);
  void label_line();
  bool scan_keyword();
  void parse_operands();
  void carry_out();
  void carry_out_directive();
  void store();
  void advance();
  void list();
  // Defines a label (kGlobalLabel or kLocalLabel) in the first pass; true
  // when a global label's name was followed by its ":".
  bool define_label(uint8_t kind);
  static bool needs_values(int token);
  bool values_known();
  std::string_view line_view() const { return line(); }
  void note_checkpoint();
  void check_unchanged(const Frame& src);

  // The expansion layer (expansion.cpp).
  bool read_raw_line();
  void push_frame(Frame f);
  void pop_frame();
  bool count_expanded_line();
  void end_expansions_in_file();
  void end_of_frame(const Frame& f);
  void set_line(std::string_view text);
  void expand_body_line(const Frame& f, size_t n);
  const MacroTable* macro_table() const {
    return setup_.pass == 1 ? (setup_.products ? &setup_.products->macros : nullptr) : setup_.macros;
  }
  bool active() const { return loc_.conditions.empty() || loc_.conditions.back().active; }
  void record_line();
  void skipped_line();
  bool expansion_directive();
  bool macro_invocation();
  void macro_directive(std::string_view rest);
  void repetition_directive(int token, std::string_view rest);
  void conditional_directive(int token, std::string_view rest);
  void exit_macro();
  void scan_field(std::string_view field, const Keyword* keywords, int count);
  bool expression_value(std::string_view field, int32_t& value);
  bool defined_above(std::string_view rest, bool& defined);
  void list_plain();
  std::string_view directive_operands(std::string_view name) const;
  void no_operands(std::string_view rest);
  std::string context() const;
  std::string frame_description(size_t i, int levels) const;
  // The number of the current line in the frame it comes from: a file
  // line, or a line of a body.
  uint32_t line_in_frame() const;
  size_t macro_depth() const;
  size_t repetition_depth() const;
  void report(int number, ReportText text, int flags, int column = 0);
  // Where the current line is written (a body line: in the file that holds
  // the body), for the observer.
  SourcePlace place(uint32_t column) const;
  void observe_statement(uint32_t address, uint32_t size);
  LineKind classify();
  void out_of_memory();

  // Directives.
  void origin_directive();
  void address_offset_directive();
  void align_directive();
  void constant_directive();
  void isa_directive();
  void include_directive();
  std::unique_ptr<SourceReader> open_include(const std::string& name, std::string& opened, bool& refused);

  FileSystem& fs_;
  ReportSink& reports_;
  PassSetup setup_;
  Location loc_;
  Statistics stats_;
  std::vector<Frame> sources_;       // the main source, then includes and expansions
  size_t file_frame_ = 0;            // the innermost file of sources_
  size_t open_expansions_ = 0;       // macro expansions and repetitions in sources_
  uint32_t next_serial_ = 1;
  Recording recording_;
  bool halted_ = false;              // the expansions produced too many lines
  bool from_expansion_ = false;      // the current line was produced by an expansion
  std::string directive_buffer_;
  uint32_t since_checkpoint_ = 0;    // main-source lines since the last checkpoint

  const Keyword* mnemonics_ = kBaseMnemonics;
  int mnemonic_count_ = kBaseMnemonicCount;
  const Keyword* registers_ = kBaseRegisters;
  int register_count_ = kBaseRegisterCount;

  // The current line: its bytes and the end mark at line_length_ (a 0xFF
  // byte inside the line ends it early).
  std::vector<unsigned char> line_;
  size_t line_length_ = 0;
  LineKind kind_ = LineKind::comment;
  const Keyword* keyword_ = nullptr;
  uint32_t keyword_column_ = 0;      // of the line's keyword, from 1
  Scanner scanner_;
  OperandParser parser_;
  const OperandRecord& operands_ = parser_.record();  // of the line's operand field
  StatementResult result_;
};

}  // namespace vorn
