// The line assembler: one pass over a source, one line at a time, in one
// thread. It takes each line from the line input (which carries out
// includes, macros, repetitions and conditional groups and hands over the
// lines to assemble with their origins), classifies it, defines its label,
// scans the keyword, parses the operand field, checks the format, carries
// the statement out (a directive, or an instruction encoded into a word),
// advances the location and hands the statement (listing line, code
// effect, origin) to the statement sink.
//
// It knows nothing of threads. What it reads and writes comes from outside:
// the source, the symbol table (defined in the first pass, only read in the
// second), the statement sink and the report sink. The layer that runs
// passes on worker threads drives it through these and through the seam for
// instruction lines checked elsewhere.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "diag/report.h"
#include "diag/report_detail.h"
#include "driver/location.h"
#include "driver/pass1_products.h"
#include "driver/written_addresses.h"
#include "encode/data_bytes.h"
#include "expand/line_input.h"
#include "io/filesystem.h"
#include "io/outbuf.h"
#include "io/source_reader.h"
#include "lex/keywords.h"
#include "lex/scanner.h"
#include "output/code_sink.h"
#include "output/listing.h"
#include "output/statement.h"
#include "output/symbol_observer.h"
#include "driver/statement_steps.h"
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

// What the first characters of a line say it is.
struct LineShape {
  LineKind kind = LineKind::comment;
  int local_label = -1;      // "d:" in column 1: the digit d
  bool stray_digit = false;  // a digit in column 1 without its ":"
  uint32_t keyword_at = 0;   // where the scan of the keyword, or of a label's name, starts
};

// The shape of `line`, which an end mark ends. A query: nothing is
// defined or reported.
LineShape classify(const unsigned char* line);

// What one statement produced.
struct StatementResult {
  uint32_t list_address = 0;  // the address the listing shows
  uint32_t word = 0;          // the instruction word, or a data line's word in the text section
  uint32_t words = 0;         // text words the line occupies: 0 or 1 (a block: its count)
  uint32_t data_count = 0;    // bytes the line adds to the data section
  const uint8_t* bytes = nullptr;  // those bytes (null: zeros)
  DataSize data_size = DataSize::none;
  uint8_t packed[OperandRecord::kMaxExpressions * 4] = {};  // bytes of a data directive or an instruction
};

// What every pass of a run shares.
struct RunSetup {
  // The outputs of the run, which an include may not name.
  const std::vector<std::string>* outputs = nullptr;
  // Folders searched for an include that does not open as written.
  const std::vector<std::string>* include_dirs = nullptr;
  // The most lines expansions may produce in the pass (a lower figure for
  // tests and fuzzers, which cannot spend seconds on a runaway source).
  uint64_t max_expanded_lines = 10000000;
  // A machine channel shows the details of reports (values, accepted
  // forms, suggestions, notes): work them out.
  bool explain = false;
  // The most reports on lines that expansions produced (error 172 past it,
  // and the pass ends), and whether warnings are dropped (they then do not
  // count).
  uint32_t max_expansion_reports = 10000;
  bool warnings_silenced = false;
  // How many symbols the table holds before line 1 (-D constants).
  uint32_t predefined_symbols = 0;
};

// Instruction lines of a first pass that are checked elsewhere: the pass
// counts each as one accepted word (two bytes in the data section) and
// hands it here, with where its mnemonic's scan starts and the instruction
// set in force. Whoever checks them makes sure that a line with anything
// to report is not taken as accepted. `index` (the line's
// Location::statement_lines) and `address` (its text address) are what a
// checker needs to keep the word of a line whose field names nothing
// (InstructionChecker::check); `keep` says whether the line's word may be
// kept (the pass keeps words, and the index is below KeptWords::kMax).
class InstructionDeferral {
 public:
  struct Place {
    uint32_t index = 0;
    uint32_t address = 0;
    bool keep = false;
  };
  virtual ~InstructionDeferral() = default;
  virtual void instruction(std::string_view line, size_t keyword_at, InstructionSet isa, Place place) = 0;
};

// The first pass: it defines labels and constants into `products.symbols`
// (which hold what is defined before line 1), its line input learns into
// `products`, and it notes a checkpoint every `checkpoint_lines` lines
// (0: none). Its values are not final: what the second pass reports is
// left to it.
struct FirstPass {
  Pass1Products* products = nullptr;
  uint32_t checkpoint_lines = 0;
  // Where instruction lines go to be checked elsewhere (null: the pass
  // checks them itself).
  InstructionDeferral* deferred = nullptr;
  // Keep the word of each instruction line that the pass can already
  // encode as the second pass would (products->words): its operands are
  // then looked up here.
  bool keep_words = true;
};

// The second pass: it looks symbols up in a table it cannot change, its
// line input replays what the first pass learnt, and every line's statement
// goes to `statements` (null: nowhere).
struct SecondPass {
  const SymbolTable* symbols = nullptr;
  const InputRecord* recorded = nullptr;
  StatementSink* statements = nullptr;
  // Told where every label and constant is defined (null: nobody asks).
  SymbolObserver* definitions = nullptr;
  // The names of the variables, and what .incbin read in the first pass.
  const std::set<std::string>* variable_names = nullptr;
  const Fingerprints* binaries = nullptr;
  // The words the first pass kept: those lines are not assembled again
  // (null: every line is).
  const KeptWords* words = nullptr;
  static SecondPass over(const Pass1Products& products, StatementSink& statements) {
    return {&products.symbols,      &products,           &statements, nullptr,
            &products.variable_names, &products.binaries, &products.words};
  }
};

// Checkpoints are not noted while more conditional groups are open.
inline constexpr size_t kMaxCheckpointGroups = 64;

class LineAssembler final : private LineErrors,
                            private SymbolLookup,
                            private ExpressionSeam,
                            private MainSourceObserver,
                            private ReportExplainer {
 public:
  LineAssembler(FileSystem& fs, ReportSink& reports);
  LineAssembler(const LineAssembler&) = delete;
  LineAssembler& operator=(const LineAssembler&) = delete;

  // Starts a pass over `source`, the file `name`, from `start`.
  void begin(const FirstPass& pass, const RunSetup& run, std::unique_ptr<SourceReader> source,
             const std::string& name, const PassState& start);
  void begin(const SecondPass& pass, const RunSetup& run, std::unique_ptr<SourceReader> source,
             const std::string& name, const PassState& start);
  // Every line until the source ends.
  void run();
  // Whether lines are left to read (after run() stopped at the error limit).
  bool lines_left() { return input_.lines_left(); }
  // Closes every file the pass has open (after a pass cut short by an
  // exception: its files hold descriptors another thread needs).
  void release_files() { input_.close_files(); }

  // The two halves of a line, which run() takes in turn: next_line()
  // takes the next line to assemble from the input (false at the end of
  // the main source), listing the lines that are only listed on the way,
  // classifies it and defines its local label; finish_line() carries it
  // out. For measuring the steps apart.
  bool next_line();
  LineKind kind() const { return kind_; }
  void finish_line();

  const Location& location() const { return loc_; }
  PassState state() const { return {loc_, input_.state()}; }
  const Statistics& statistics() const { return stats_; }
  // The current line up to its end mark.
  std::string_view line() const { return line_.text; }
  // Where the current line comes from.
  const Origin& origin() const { return input_.origin(); }

  // LineErrors: an error of the current line.
  void error(int number, ReportText text = nullptr, int column = 0) override;
  // A warning about the current line: reported, the line still assembled.
  void warning(int number, ReportText text = nullptr);

 private:
  // The code of a line that fills many words or bytes (.space, .incbin).
  struct Block {
    bool active = false;
    bool included = false;        // read from a file (the listing says so)
    uint32_t count = 0;           // words in the text section, bytes in the data section
    std::vector<uint8_t> bytes;   // the bytes; in the text section four a word, the least significant first
    std::string file;             // included: the file as opened, and where in it the bytes start
    int64_t offset = 0;
  };

  // SymbolLookup, for the operand parser.
  bool lookup(std::string_view name, int32_t& value) const override;
  bool defined_above(std::string_view name) const override;
  int undefined_message(std::string_view name) const override;
  int32_t current_address() const override { return static_cast<int32_t>(loc_.address() & 0xFFFF); }
  bool local_label_reference(int digit, bool backward, char* name) const override;
  const Variable* find_variable(std::string_view name) const;
  [[gnu::noinline]] bool variable_value(std::string_view name, int32_t& value) const;
  bool is_variable(std::string_view name) const;
  // Parses `field`, a part of the current line, as the operands of a
  // directive whose values the first pass needs (142 for a symbol defined
  // further down, and `known` false); with `look_up` false only its syntax.
  const OperandRecord& parse_field(std::string_view field, bool look_up, bool& known);

  void start_line();
  void select_isa(InstructionSet isa);
  void label_line();
  // Scans the next token of the current line, no keywords known: true when
  // it is a `token`; otherwise false, and the scanner's error reported, or
  // error `other` when it read another token.
  // Inline: every label line calls it.
  bool scan_token(int token, int other) {
    scanner_.use_keywords(nullptr, 0);
    if (!scanner_.scan()) {
      error(scanner_.error, scanner_.token_text, scanner_.token_column());
      return false;
    }
    if (scanner_.token != token) {
      error(other, scanner_.token_text, scanner_.token_column());
      return false;
    }
    return true;
  }
  bool scan_keyword();
  [[gnu::always_inline]] inline void parse_operands();
  void carry_out();
  // First pass: carries out instruction line `index` and keeps its word
  // when it is what the second pass would encode (the line made no report
  // since `reports_before`).
  void encode_keeping(uint64_t index, uint64_t reports_before);
  // Second pass: the instruction line takes `word`, which the first pass
  // kept for it, without being scanned, parsed or encoded again.
  void take_kept_word(uint32_t word);
  // The same for data lines (kept words and bytes as KeptWords describes).
  void keep_data(uint64_t index, uint64_t reports_before);
  bool take_kept_data(uint32_t kept);
  void carry_out_directive();
  void store();
  void advance();
  // Hands the line's statement to the sink (second pass).
  void emit();
  // Defines a label (kGlobalLabel or kLocalLabel) in the first pass; true
  // when a global label's name was followed by its ":".
  bool define_label(uint8_t kind);
  static bool needs_values(int token);
  bool values_known();
  std::string_view line_view() const { return line(); }
  // ExpressionSeam and MainSourceObserver, for the line input.
  bool expression_value(const Line& line, std::string_view field, int32_t& value) override;
  bool symbol_defined(std::string_view name) override;
  uint64_t before_main_line(uint64_t offset, uint64_t lines) override;

  void report(int number, ReportText text, int flags, int column = 0);
  // The details of a report for the machine channels (report_details.cpp).
  void explain(int number, ReportText text, int column, ReportDetail& d) override;
  void explain_directive(int token, std::string_view name, int number, ReportDetail& d) override;
  bool explain_range(int number, ReportDetail& d) const;
  bool explain_register_kind(ReportDetail& d) const;
  void explain_forms(ReportDetail& d) const;
  void explain_unknown_mnemonic(std::string_view name, ReportDetail& d) const;
  size_t operand_field_start() const;
  bool accepted_silently(const std::string& line, size_t field_start) const;
  // Warnings about values a data line cannot store as written (second
  // pass), and about code or data written over earlier code or data
  // (first pass, whose addresses are final).
  // Whether a value draws a warning: made when `report`.
  bool check_data_values(bool is_string, bool report);
  void note_written();
  [[gnu::cold, gnu::noinline]] void written_over(const WrittenAddresses::Writer& first, bool text);
  // Classifies the current line and defines its local label, if any.
  void classify_line();
  void define_local_label(int digit);

  // Directives.
  void origin_directive();
  void address_offset_directive();
  void align_directive();
  void constant_directive();
  void isa_directive();
  void include_directive();
  // The paths an include is looked for under, in order.
  std::vector<std::string> include_candidates(const std::string& name) const;
  std::unique_ptr<SourceReader> open_include(const std::string& name, std::string& opened, bool& refused);
  bool search_include(const std::string& name, bool& refused, std::string& refused_path,
                      const std::function<bool(const std::string&)>& try_path);
  // The directives that read their operand field themselves.
  static bool reads_own_operands(int token);
  void own_operands_directive();
  void assign_directive(std::string_view rest);
  void assert_directive(std::string_view rest);
  void warning_directive(std::string_view rest);
  void space_directive();
  void incbin_directive(std::string_view rest);
  bool read_binary(const std::string& name, int64_t offset, int64_t length, std::vector<uint8_t>& bytes,
                   std::string& opened);
  void store_block();
  std::string_view directive_operands() const;

  FileSystem& fs_;
  ReportSink& reports_;
  void start_from(const PassState& start);

  RunSetup run_;
  const SymbolTable* symbols_ = nullptr;  // looked up, in both passes
  SymbolTable* definitions_ = nullptr;    // labels and constants defined into (first pass)
  Pass1Products* products_ = nullptr;     // the first pass's checkpoints, variables and binaries
  const std::set<std::string>* variable_names_ = nullptr;  // second pass: every variable's name
  const Fingerprints* first_binaries_ = nullptr;           // second pass: what .incbin read in the first
  uint64_t reports_made_ = 0;             // reports of this core so far
  uint32_t checkpoint_lines_ = 0;
  InstructionDeferral* deferred_ = nullptr;  // first pass: instruction lines checked elsewhere
  KeptWords* keep_words_ = nullptr;          // first pass: where the words of instruction lines are kept
  bool deferred_keep_ = false;               // first pass: deferred lines may have their words kept elsewhere
  const KeptWords* kept_words_ = nullptr;    // second pass: the words the first kept
  StatementSink* statements_ = nullptr;   // every line's statement (second pass)
  SymbolObserver* symbol_places_ = nullptr;  // where each symbol is defined (second pass)
  // The values are final (second pass): undefined symbols and ranges are
  // reported, instructions encoded, statistics counted. The first pass
  // reports what only it can (order of definitions, overflows).
  bool final_ = false;
  Location loc_;
  Statistics stats_;
  WrittenAddresses written_;         // first pass: who wrote each address
  LineInput input_;
  InputRecord no_record_;            // what a pass given no products learns, or knows
  // For the details of reports: the names an include that does not open
  // was looked for under (while its report is made), and the includes
  // that did not open (the macros they define are then unknown).
  std::vector<std::string> include_tried_;
  std::vector<ReportNote> missing_includes_;
  bool reporting_ = false;  // a report about the current line is being made here

  KeywordSet keywords_;  // of the instruction set in force

  // The current line (an end mark follows its text).
  Line line_;
  LineKind kind_ = LineKind::comment;
  const Keyword* keyword_ = nullptr;
  Scanner scanner_;
  OperandParser parser_;
  const OperandRecord& operands_ = parser_.record();  // of the line's operand field
  StatementResult result_;
  Block block_;
  // The line's statement, filled in as the line is carried out (its code
  // effect as it is found, its listing line last) and handed to the sink.
  Statement statement_;
  CodeEffect& effect_ = statement_.code;
};

}  // namespace vorn
