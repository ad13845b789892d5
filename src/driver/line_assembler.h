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
};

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
  // read_line() (false at the end of the main source), classify() (which
  // defines a local label in column 1), then either finish_line() or, for
  // an instruction line of the first pass that is checked elsewhere,
  // count_instruction().
  bool read_line();
  LineKind classify();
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
  // The file being read.
  const std::string& file() const { return sources_.back().name; }

  // LineErrors: an error of the current line.
  void error(int number, ReportText text = nullptr, int column = 0) override;

 private:
  struct SourceFile {
    std::unique_ptr<SourceReader> reader;
    std::string name;
    uint32_t line_before = 0;  // the including file's line number at the .include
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
  void check_unchanged(const SourceFile& src);
  void report(int number, ReportText text, int flags, int column = 0);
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
  std::vector<SourceFile> sources_;  // the main source, then the include being read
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
  Scanner scanner_;
  OperandParser parser_;
  const OperandRecord& operands_ = parser_.record();  // of the line's operand field
  StatementResult result_;
};

}  // namespace vorn
