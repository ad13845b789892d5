// What one source file says on its own, as the assembler's scanner cuts its
// lines into tokens: every keyword, register, number, string and name with
// its place, the definitions written in it (labels, local labels,
// constants, macros), the include names, and the ranges of macro bodies,
// conditional groups and repetitions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/location.h"

namespace vorn::lsp {

enum class TokenKind : uint8_t {
  mnemonic,
  directive,
  reg,
  number,
  string,
  comment,
  label_definition,     // a global label in column 1
  local_definition,     // d: in columns 1 and 2
  local_reference,      // 1b, 1f
  symbol_definition,    // the name of .set (or another directive that defines one)
  symbol_reference,     // a name in an operand field
  macro_definition,     // the name after .macro
  macro_invocation,     // a macro's name where a mnemonic stands
  parameter,            // a macro parameter in its .macro line or as \NAME in a body
  keyword_unknown,      // a word where a mnemonic stands that is none of the set in force
  op,                   // operators and punctuation
  builtin,              // defined, of defined(NAME)
};

struct SourceToken {
  uint32_t line = 0;   // 0-based
  uint32_t start = 0;  // byte columns, 0-based, end exclusive
  uint32_t end = 0;
  TokenKind kind = TokenKind::op;
  int code = 0;        // the scanner's token code (keyword token, tok_ident, ...)
  std::string text;    // the token as written
};

struct MacroDefinition {
  std::string name;
  uint32_t line = 0;
  std::vector<std::string> parameters;
  std::vector<std::string> defaults;   // "" where a parameter has none
  std::vector<bool> has_default;
  uint32_t end_line = 0;               // of its .endm (the last line when unclosed)
};

struct IncludeName {
  uint32_t line = 0;
  uint32_t start = 0, end = 0;  // of the string, quotes included
  std::string name;             // as written
  bool binary = false;          // .incbin (else .include)
};

struct FoldRange {
  uint32_t start = 0, end = 0;  // lines
};

// A statement line: its keyword's token index (-1 none) and the kind.
struct StatementLine {
  int keyword_token = -1;
};

struct SourceIndex {
  std::vector<InstructionSet> isa;      // per line: the set used to scan it
  // The text, on the heap so that the views of `lines` stay valid when the
  // index is moved (a short string's bytes would move with it).
  std::unique_ptr<const std::string> text;
  std::vector<std::string_view> lines;  // views into *text
  std::vector<SourceToken> tokens;      // in order of line and column
  std::vector<uint32_t> line_first_token;  // per line: the index of its first token
  std::vector<MacroDefinition> macros;
  std::vector<IncludeName> includes;
  std::vector<FoldRange> folds;

  // The tokens of `line`.
  std::pair<size_t, size_t> tokens_of(uint32_t line) const;
  // The token that holds byte column `column` of `line` (or ends there), or null.
  const SourceToken* token_at(uint32_t line, uint32_t column) const;
};

// The instruction set in force at a line (0-based) as the assembly read
// it, or nothing known (the line was not read: the .isa lines of the file
// above it decide).
using IsaAt = std::function<std::optional<InstructionSet>(uint32_t line)>;
// Whether a name is a macro of the project.
using IsMacro = std::function<bool(std::string_view)>;

SourceIndex index_source(std::string text, const IsaAt& isa_at, const IsMacro& is_macro);

}  // namespace vorn::lsp
