// The language server's own rules: reading project settings, and cutting a
// file into the tokens that navigation, completion and semantic tokens
// work on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lex/tokens.h"
#include "lsp/project.h"
#include "lsp/source_index.h"

namespace vorn::lsp {
namespace {

TEST(ProjectSettings, LinesBecomeOptionsAndMainSources) {
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> args;
    std::vector<std::string> mains;
  };
  const std::vector<Case> cases = {
      // An option and its value on one line, on two lines, joined.
      {{"-I inc", "main.s"}, {"-I", "/p/inc"}, {"/p/main.s"}},
      {{"-I", "inc"}, {"-I", "/p/inc"}, {}},
      {{"-Iinc"}, {"-I", "/p/inc"}, {}},
      // Values that are no paths stay as written; paths are taken against the folder.
      {{"-D DEBUG=1", "-D", "N=0x10", "--max-errors 5"}, {"-D", "DEBUG=1", "-D", "N=0x10", "--max-errors", "5"}, {}},
      {{"-o out/fw.cod", "--log /abs/fw.log"}, {"-o", "/p/out/fw.cod", "--log", "/abs/fw.log"}, {}},
      {{"-q", "--diagnostics=gnu"}, {"-q", "--diagnostics=gnu"}, {}},
      // Comments, blank lines, blanks and CR around a line, sources in folders.
      {{"# the board", "", "  src/a.s \r", "../b.s", "/abs/c.s"}, {}, {"/p/src/a.s", "/b.s", "/abs/c.s"}},
      // An option that wants a value at the end has none.
      {{"main.s", "-I"}, {"-I"}, {"/p/main.s"}},
  };
  for (const Case& c : cases) {
    const ProjectSettings s = settings_from_lines(c.lines, "/p");
    EXPECT_EQ(s.args, c.args) << c.lines[0];
    EXPECT_EQ(s.mains, c.mains) << c.lines[0];
  }
}

std::string kinds(const SourceIndex& ix, uint32_t line) {
  static const char* const names[] = {"mnemonic", "directive", "reg",   "number", "string", "comment",
                                      "label",    "local",     "lref",  "def",    "ref",    "macro",
                                      "call",     "param",     "word",  "op",     "builtin"};
  std::string out;
  auto [b, e] = ix.tokens_of(line);
  for (size_t i = b; i < e; ++i) {
    const SourceToken& t = ix.tokens[i];
    if (t.kind == TokenKind::op) continue;
    if (!out.empty()) out += ' ';
    out += std::string(names[static_cast<int>(t.kind)]) + ":" + t.text + "@" + std::to_string(t.start);
  }
  return out;
}

TEST(SourceIndex, TokensByLineClass) {
  const std::string text =
      "loop:   ; a label\n"                     // 0
      "1:      subf 1, r2\n"                    // 1
      "        brnz 1b ; back\n"                // 2
      "        .set SIZE, 4 * 2\n"              // 3
      "        .macro wait reg, n=SIZE\n"       // 4
      "        move \\n, \\reg\n"               // 5
      "again\\@:\n"                              // 6
      "        .endm\n"                         // 7
      "        wait r3, 5\n"                    // 8
      "        .include \"defs.inc\"\n"         // 9
      "        macsd (r8, u1)*, r2, r5\n"       // 10
      "        .isa dsp\n"                      // 11
      "        macsd (r8, u1)*, r2, r5\n"       // 12
      "; the end\n"                             // 13
      "        MOVE Loop, R1\n"                 // 14
      "        .assign V, V + 1\n"              // 15
      "        .if defined(V) && V >= 2\n"      // 16
      "        .incbin \"t.bin\"\n";             // 17
  const SourceIndex ix = index_source(text, nullptr, [](std::string_view n) { return n == "wait"; });
  const std::vector<std::pair<uint32_t, std::string>> want = {
      {0, "label:loop@0 comment:; a label@8"},
      {1, "local:1@0 mnemonic:subf@8 number:1@13 reg:r2@16"},
      {2, "mnemonic:brnz@8 lref:1b@13 comment:; back@16"},
      {3, "directive:.set@8 def:SIZE@13 number:4@19 number:2@23"},
      {4, "directive:.macro@8 macro:wait@15 param:reg@20 param:n@25 ref:SIZE@27"},
      {5, "mnemonic:move@8 param:\\n@13 param:\\reg@17"},
      // A label in a macro body names nothing until an expansion makes it.
      {6, "ref:again@0"},
      {8, "call:wait@8 reg:r3@13 number:5@17"},
      {9, "directive:.include@8 string:\"defs.inc\"@17"},
      // Under the base set macsd is no mnemonic and u1 no register; .isa dsp changes both.
      {10, "word:macsd@8 reg:r8@15 ref:u1@19 reg:r2@25 reg:r5@29"},
      {12, "mnemonic:macsd@8 reg:r8@15 reg:u1@19 reg:r2@25 reg:r5@29"},
      {13, "comment:; the end@0"},
      {14, "mnemonic:MOVE@8 ref:Loop@13 reg:R1@19"},
      // .assign defines its first name; defined of defined(NAME) is no name.
      {15, "directive:.assign@8 def:V@16 ref:V@19 number:1@23"},
      {16, "directive:.if@8 builtin:defined@12 ref:V@20 ref:V@26 number:2@31"},
      {17, "directive:.incbin@8 string:\"t.bin\"@16"},
  };
  for (const auto& [line, expected] : want) EXPECT_EQ(kinds(ix, line), expected) << "line " << line;
  ASSERT_EQ(ix.includes.size(), 2u);
  EXPECT_EQ(ix.includes[0].name, "defs.inc");
  EXPECT_FALSE(ix.includes[0].binary);
  EXPECT_EQ(ix.includes[1].name, "t.bin");
  EXPECT_TRUE(ix.includes[1].binary);
  ASSERT_EQ(ix.macros.size(), 1u);
  EXPECT_EQ(ix.macros[0].parameters, (std::vector<std::string>{"reg", "n"}));
  EXPECT_EQ(ix.macros[0].defaults, (std::vector<std::string>{"", "SIZE"}));
  EXPECT_EQ(ix.macros[0].end_line, 7u);
  ASSERT_EQ(ix.folds.size(), 1u);
  EXPECT_EQ(ix.folds[0].start, 4u);
  EXPECT_EQ(ix.folds[0].end, 7u);
  EXPECT_EQ(ix.isa[10], InstructionSet::base);
  EXPECT_EQ(ix.isa[12], InstructionSet::dsp);
}

TEST(SourceIndex, TheAssemblysInstructionSetWinsOverTheText) {
  // An include read after .isa dsp in its main source: the facts of the
  // assembly say dsp although the file itself never switches.
  const std::string text = "        macsd (r8, u1)*, r2, r5\n        addt r1, r2, r3\n";
  const SourceIndex read = index_source(text, [](uint32_t) { return InstructionSet::dsp; }, nullptr);
  EXPECT_EQ(read.tokens[0].kind, TokenKind::mnemonic);
  const SourceIndex unread = index_source(text, [](uint32_t) { return std::nullopt; }, nullptr);
  EXPECT_EQ(unread.tokens[0].kind, TokenKind::keyword_unknown);
}

TEST(SourceIndex, TokenAtAColumn) {
  // A cursor right after a word (before the comma) is on the word; on the
  // comma of "LIMIT ,": the comma.
  const SourceIndex ix = index_source("        move LIMIT, r2 ; x\n        move A , r2\n", nullptr, nullptr);
  struct Case {
    uint32_t column;
    const char* text;  // null: no token
  };
  for (const Case& c : {Case{8, "move"}, Case{11, "move"}, Case{12, "move"}, Case{13, "LIMIT"}, Case{18, "LIMIT"},
                        Case{20, "r2"}, Case{22, "r2"}, Case{24, "; x"}, Case{3, nullptr}}) {
    const SourceToken* t = ix.token_at(0, c.column);
    if (!c.text) {
      EXPECT_EQ(t, nullptr) << c.column;
    } else {
      ASSERT_NE(t, nullptr) << c.column;
      EXPECT_EQ(t->text, c.text) << c.column;
    }
  }
  ASSERT_NE(ix.token_at(1, 15), nullptr);
  EXPECT_EQ(ix.token_at(1, 15)->text, ",");
  EXPECT_EQ(ix.token_at(1, 14)->text, "A");
}

TEST(SourceIndex, LineEndsAndTheEndMark) {
  // CR LF line ends, a 0xFF byte that ends its line, a last line without a line feed.
  const SourceIndex ix = index_source("a:\r\n        stop\xFF junk\n        jump", nullptr, nullptr);
  ASSERT_EQ(ix.lines.size(), 3u);
  EXPECT_EQ(ix.lines[0], "a:");
  EXPECT_EQ(ix.lines[1], "        stop");
  EXPECT_EQ(kinds(ix, 2), "mnemonic:jump@8");
}

}  // namespace
}  // namespace vorn::lsp
