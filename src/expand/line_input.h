// The line input: the lines an assembler pass handles, one at a time, from
// a stack of line sources (the main source, include files, macro expansions,
// repetitions). It owns the conditional groups, the collecting of macro and
// repetition bodies, the macro table and the .ifdef answers, and carries
// out the directives that steer them; what it yields is a Line with its
// text and its Origin. Lines of a body being collected and of a branch not
// taken are yielded as only listed.
//
// It asks the assembler it feeds for what only the assembler knows (the
// value of an expression, whether a symbol is defined) through an
// ExpressionSeam, and tells an observer where the main source stands
// between two of its lines, so that the passes can be cut into parts there.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "diag/report.h"
#include "diag/report_detail.h"
#include "expand/line_source.h"
#include "expand/macros.h"
#include "expand/origin.h"
#include "io/filesystem.h"
#include "io/source_reader.h"
#include "lex/scanner.h"

namespace vorn {

// The deepest nesting of macro expansions, of repetitions and of include
// files, and the longest line an expansion may produce.
inline constexpr int kMaxMacroDepth = 64;
inline constexpr int kMaxRepetitionDepth = 64;
inline constexpr size_t kMaxExpandedLineLength = 1 << 20;
inline constexpr int kMaxIncludeDepth = 16;

// What each file read to its end gave, by the name it was opened under.
using Fingerprints = std::map<std::string, Fingerprint>;

// What the first pass learns of its input and the second pass is given, so
// that both take the same branches and expand the same lines: every macro
// defined, the answers of .ifdef and .ifndef in order (whether the name
// was defined above the line: the second pass, which knows every symbol,
// gives the same answers from here), what each file gave, and every file
// opened by .include.
struct InputRecord {
  MacroTable macros;
  std::vector<uint8_t> definedness;
  Fingerprints fingerprints;
  std::vector<std::string> included;
};

// An open conditional group (.if ... .endif).
struct ConditionalGroup {
  uint32_t source = 0;        // the serial of the line source that opened it
  uint32_t line = 0;          // the line of its .if
  bool active = false;        // the lines of the branch in force are assembled
  bool taken = false;         // a branch has been taken
  bool else_seen = false;
  bool parent_active = true;  // the group stands in lines that are assembled
  bool operator==(const ConditionalGroup&) const = default;
};

// What the input hands on from one line of the main source to the next: a
// part of a pass starts from such a value.
struct InputState {
  uint32_t line = 0;  // number of the last line read in the file being read
  std::vector<ConditionalGroup> conditions;
  uint32_t expansions = 0;         // macro expansions made so far (\@)
  uint64_t expanded_lines = 0;     // what expansions have produced, as counted against the bound
  // Reports on lines that expansions produced, as counted against their
  // bound; one above the bound once it was passed (the pass has ended).
  uint32_t expansion_reports = 0;
  uint32_t definedness_asked = 0;  // .ifdef / .ifndef answers given so far
  bool operator==(const InputState&) const = default;
};

// One line as the input yields it.
struct Line {
  // The bytes up to the end mark; text.data()[text.size()] is an end mark.
  std::string_view text;
  Origin origin;
  // A line the assembler lists and does not assemble: a line of a body
  // being collected or of a branch not taken, or a directive the input has
  // carried out (see LineInput::carry_out).
  bool listed_only = false;
  const unsigned char* begin() const { return reinterpret_cast<const unsigned char*>(text.data()); }
  const unsigned char* end() const { return begin() + text.size(); }
};

// Whether `text`, the bytes of a source, names a directive that brings
// lines of its own (a macro definition, a repetition, an include): how many
// lines such a source produces is not told by its size. A quick look at
// the bytes, not a parse: a name in a comment or a string counts too.
bool may_bring_lines(std::string_view text);

// What the input asks of the assembler it feeds.
class ExpressionSeam {
 public:
  virtual ~ExpressionSeam() = default;
  // The value of the expression `field`, a part of `line`, as .if, .elif
  // and .rept take it (symbols defined above the line only): false, after
  // the report, when it is unknown or the field is no expression.
  virtual bool expression_value(const Line& line, std::string_view field, int32_t& value) = 0;
  // Whether `name` is defined above the current line (first pass only).
  virtual bool symbol_defined(std::string_view name) = 0;
};

// Told where the main source stands before a line of it that starts
// outside every include, expansion and body being collected.
class MainSourceObserver {
 public:
  virtual ~MainSourceObserver() = default;
  // `offset`: the stream position of the line about to be read; `lines`:
  // the lines read so far, of every source. Returns how many lines must
  // have been read before it is told again (at the next such line after
  // that).
  virtual uint64_t before_main_line(uint64_t offset, uint64_t lines) = 0;
};

class LineInput {
 public:
  LineInput(ReportSink& reports, ExpressionSeam& seam);
  LineInput(const LineInput&) = delete;
  LineInput& operator=(const LineInput&) = delete;

  // Starts over `main`, named `name`, from `start`. A first pass gives
  // `learn`, into which it defines macros and notes its answers and files;
  // a second pass gives `known`, the first pass's record, instead.
  // `max_expanded_lines` bounds what expansions produce.
  void begin_learning(std::unique_ptr<SourceReader> main, const std::string& name, const InputState& start,
                      InputRecord& learn, uint64_t max_expanded_lines);
  void begin_replaying(std::unique_ptr<SourceReader> main, const std::string& name, const InputState& start,
                       const InputRecord& known, uint64_t max_expanded_lines);
  // Reports on lines that expansions produced are bounded: past `max` of
  // them, error 172 and the pass ends. Warnings do not count when they are
  // dropped (`warnings_silenced`).
  void set_report_bound(uint32_t max, bool warnings_silenced) {
    max_expansion_reports_ = max;
    warnings_silenced_ = warnings_silenced;
  }
  // Whether lines are left to read (after a pass that stopped early).
  bool lines_left();
  // Closes every file open (after a pass cut short by an exception: they
  // hold descriptors another thread needs).
  void close_files();
  // Notes `name` as a file of the run's input that was not read (an
  // include refused because it is an output): first pass only.
  void note_input(const std::string& name) {
    if (learning_) learning_->included.push_back(name);
  }
  // `observer` is told first once `lines` lines have been read.
  void set_observer(MainSourceObserver* observer, uint64_t lines) {
    observer_ = observer;
    observe_at_ = observer ? lines : UINT64_MAX;
  }

  // The next line into `line`: false at the end of the main source, or
  // once expansions have produced too many lines. The line stays valid
  // until the next call.
  bool next(Line& line) {
    if (pending_pops_ > 0) leave_pending();
    if (halted_ || state_.expansion_reports > max_expansion_reports_ || !read_raw_line()) return false;
    current_ = &line;
    line.text = text();
    line.origin = origin_;
    line.listed_only = false;
    if (recording_.kind != Recording::Kind::none || !active()) collected_or_skipped();
    return true;
  }
  // For a line just yielded, not only listed, whose first token starts at
  // `token` (a directive's name after the "."; an instruction's mnemonic):
  // carries it out when it is a directive of this layer or a macro
  // invocation. True then: the line is only listed.
  bool carry_out(const Line& line, const unsigned char* token, bool directive) {
    if (!directive) return known_->macros.may_start(*token) && macro_invocation(line, token);
    // Most directives are not of this layer: told by their first letter.
    const unsigned char* p = token;
    while (*p == ' ' || *p == '\t') ++p;
    const unsigned first = (*p | 0x20u) - 'a';
    return first < 26 && (first_letters_ & (1u << first)) && carry_out_directive();
  }

  // Pushes the file `reader`, opened as `name` by an .include on the
  // current line; false, after the report, when the includes nest too
  // deep or the file is already open in the chain (`fs` tells two names
  // of one file).
  bool include(std::unique_ptr<SourceReader> reader, const std::string& name, FileSystem& fs);
  // Whether another include may be opened from the current line (false
  // after the report).
  bool include_allowed(const std::string& name);

  // While a machine channel is on: who works out the details of reports
  // about the assembler's lines (null: nobody, and no details are made).
  void set_explainer(ReportExplainer* explainer) { explainer_ = explainer; }
  // The note that explains why `name` is no macro (a definition swallowed
  // by a body that was never closed), or null.
  const ReportNote* explained(std::string_view name) const {
    auto it = explained_names_.find(name);
    return it == explained_names_.end() ? nullptr : &it->second;
  }
  // The macros known at the current line.
  const MacroTable& macros() const { return known_->macros; }

  // The error `number` of the current line (its origin).
  void error(int number, ReportText text = nullptr, int column = 0);
  void report(int number, ReportText text, int flags, int column);

  const Origin& origin() const { return origin_; }
  const InputState& state() const { return state_; }

  // Whether the current line stands in a macro expansion (also in a
  // repetition or an include inside one).
  bool in_macro_expansion() const { return open_macros_ > 0; }
  // The local labels of the macro expansion `depth` levels out from the
  // innermost one running (0: the innermost); null past the outermost.
  ExpansionLabels* macro_labels(size_t depth = 0) {
    return const_cast<ExpansionLabels*>(static_cast<const LineInput*>(this)->macro_labels(depth));
  }
  const ExpansionLabels* macro_labels(size_t depth) const;

 private:
  // Lines being collected: a macro's body up to .endm, a repetition's up
  // to its .endr.
  struct Recording {
    enum class Kind : uint8_t { none, macro, repetition };
    Kind kind = Kind::none;
    uint32_t source = 0;
    uint32_t line = 0;    // of the .macro or .rept, in the source it stands in
    bool define = false;  // the macro is to be defined (first pass, no error)
    Macro macro;
    int depth = 0;        // definitions (or repetitions) opened inside the body
    std::vector<std::string> body;
    uint32_t iterations = 0;
    std::string parameter;  // .irp
    std::vector<std::string> items;
  };

  void begin(std::unique_ptr<SourceReader> main, const std::string& name, const InputState& start,
             uint64_t max_expanded_lines);
  const FileSource& file_source() const { return static_cast<const FileSource&>(*sources_[file_index_]); }
  LineSource& top() { return *sources_.back(); }
  const LineSource& top() const { return *sources_.back(); }
  void push(std::unique_ptr<LineSource> source, OriginLevel::Kind kind, uint32_t file_line, uint32_t body_line);
  void pop();
  void leave_pending();
  void collected_or_skipped();
  void file_origin(const FileSource& f, uint32_t line);
  void body_origin(const LineSource& s);
  bool read_raw_line();
  void set_length();
  bool count_expanded_line();
  void end_expansions_in_file();
  void end_of_source(const LineSource& s);
  // Where the current line stands as written: its file and line, or for a
  // body line the line of the body in its file.
  void written_place(std::string_view& file, uint32_t& line) const;
  void check_unchanged(const FileSource& f);
  bool active() const { return state_.conditions.empty() || state_.conditions.back().active; }
  bool carry_out_directive();
  void record_line();
  void skipped_line();
  bool macro_invocation(const Line& line, const unsigned char* token);
  void macro_directive(std::string_view rest);
  void repetition_directive(int token, std::string_view rest);
  void conditional_directive(int token, std::string_view rest);
  void error_directive(std::string_view rest);
  void exit_macro();
  bool expression_value(std::string_view field, int32_t& value);
  bool defined_above(std::string_view rest, bool& defined);
  std::string_view directive_operands(std::string_view name) const;
  void no_operands(std::string_view rest);
  // The number of the current line in the source it comes from: a file
  // line, or a line of a body.
  uint32_t line_in_source() const;
  size_t depth(LineSource::Kind kind) const;
  std::string_view text() const {
    return std::string_view(reinterpret_cast<const char*>(data_), length_);
  }

  ReportSink& reports_;
  ExpressionSeam& seam_;
  ReportExplainer* explainer_ = nullptr;
  // Names whose absence an earlier report explains, with the note that
  // says so (kept only while a machine channel is on).
  std::map<std::string, ReportNote, std::less<>> explained_names_;
  MainSourceObserver* observer_ = nullptr;
  uint64_t observe_at_ = UINT64_MAX;  // the lines read before the observer is told again
  InputRecord* learning_ = nullptr;     // first pass
  const InputRecord* known_ = nullptr;  // what macros and answers are known (both passes)
  uint64_t max_expanded_lines_ = 0;
  InputState state_;
  std::vector<std::unique_ptr<LineSource>> sources_;  // the main source, then includes and expansions
  size_t file_index_ = 0;              // the innermost file of sources_
  size_t open_expansions_ = 0;         // macro expansions and repetitions in sources_
  size_t open_macros_ = 0;             // macro expansions in sources_
  size_t pending_pops_ = 0;            // sources to leave before the next line (.exitm)
  uint32_t next_serial_ = 1;
  Recording recording_;
  bool halted_ = false;                // the expansions produced too many lines
  uint32_t max_expansion_reports_ = 10000;
  bool warnings_silenced_ = false;
  uint64_t lines_read_ = 0;
  Origin origin_;                      // of the current line
  const LineSource* origin_source_ = nullptr;  // the source origin_ was made for
  std::string context_;                // of the report being made
  std::string directive_buffer_;
  // The directive being carried out here (0: none), as written, for the
  // details of its reports; whether the report being made is one of the
  // line input's own.
  int directive_token_ = 0;
  std::string_view directive_written_;
  bool own_report_ = false;
  // Makes the line input's own reports, while it lives, reports about the
  // directive `token` written `name`.
  struct AboutDirective {
    AboutDirective(LineInput& input, int token, std::string_view name) : input_(input) {
      input.directive_token_ = token;
      input.directive_written_ = name;
    }
    ~AboutDirective() { input_.directive_token_ = 0; }
    AboutDirective(const AboutDirective&) = delete;
    AboutDirective& operator=(const AboutDirective&) = delete;
    LineInput& input_;
  };
  // The current line: its bytes and the end mark at length_ (a 0xFF byte
  // inside the line ends it early). A file's line is read in place, in its
  // reader's buffer; a body's is written into line_.
  std::vector<unsigned char> line_;
  const unsigned char* data_ = nullptr;
  size_t length_ = 0;
  Line* current_ = nullptr;  // the current line, as the seam is given it
  uint32_t first_letters_;   // bit c - 'a': a directive of this layer starts with letter c
  Scanner scanner_;  // .error's operand
};

}  // namespace vorn
