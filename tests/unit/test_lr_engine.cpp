// Drives the operand parser engine with the generated tables and a fake host
// that feeds a token list and evaluates the actions the way the assembler
// does, recording what they would store.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "lex/tokens.h"
#include "parse/grammar.h"
#include "parse/lr_engine.h"

namespace {

using namespace vorn;
using namespace vorn::grammar;

// One scripted token. `val` only reaches the parse for numbers and local-label references, whose
// actions copy it into the reduction value; the other tokens carry 0 there.
struct Tok {
  uint16_t code;
  int32_t val;
};

// Space-separated test notation: grammar terminal names ("r0", "(", ">>",
// "cc", ...), decimal numbers, "7f"/"7b" local-label references, "sym" for an
// identifier, "str" for a string, and "#N" for the raw token code N.
std::vector<Tok> lex(const std::string& text) {
  std::vector<Tok> out;
  std::istringstream in(text);
  std::string w;
  while (in >> w) {
    // The "#" test comes first, so a word that starts with "#" is never looked up as a terminal
    // name. "#0" yields code 0, which no name in the notation has to spell.
    if (w[0] == '#') {
      out.push_back({static_cast<uint16_t>(std::stoi(w.substr(1))), 0});
    } else if (std::isdigit(static_cast<unsigned char>(w[0]))) {
      char last = w.back();
      // `stoi` stops at the first character that is not a digit, so "7f" gives 7 and the suffix is
      // judged separately from the last character. Numbers in this notation are therefore decimal.
      int32_t v = std::stoi(w);
      out.push_back({last == 'f' ? tok_lfwd : last == 'b' ? tok_lbwd : tok_number, v});
    } else if (w == "sym") {
      out.push_back({tok_ident, 0});
    } else if (w == "str") {
      out.push_back({tok_string, 0});
    } else {
      const SymbolInfo* hit = nullptr;
      for (const SymbolInfo& s : terminals)
        if (w == s.name) hit = &s;
      if (hit) {
        out.push_back({hit->sym, 0});
      } else {
        // The failure is recorded but does not stop the test: the unknown word is left out and the
        // parse runs on the shorter list, so later mismatches may just follow from this one.
        ADD_FAILURE() << "unknown test token " << w;
      }
    }
  }
  return out;
}

// The parser pulls tokens through `next_token` and calls `perform_action` at each action. In
// between, the two share state through the parser object: the host reads `action_code` and
// `top_entry` and answers in `reduction_value`. The host keeps a reference, so the parser must
// outlive it.
class FakeHost : public ParserHost {
 public:
  FakeHost(Parser& p, std::vector<Tok> toks) : p_(p), toks_(std::move(toks)) {}

  uint16_t next_token() override {
    // The first read past the list delivers end of line and counts as 1, which is the most `parse`
    // accepts. Further reads get end of line again, and the 101st throws so that a looping engine
    // fails instead of hanging.
    if (next_ >= toks_.size()) {
      // An engine that keeps reading past the end would never stop.
      if (++reads_at_end > 100) throw std::runtime_error("parser reads past the end of line");
      last_ = {tok_eol, 0};
    } else {
      last_ = toks_[next_++];
    }
    return last_.code;
  }

  void perform_action() override {
    const int a = p_.action_code;
    acts.push_back(a);
    // `top[-k]` is the stack entry k places below the top. For "10 - 3" the right operand 3 is
    // `top[0]`, the operator `top[-1]` and the left operand 10 `top[-2]`, hence `v(2) - v(0)`.
    const ParseStackEntry* top = p_.top_entry;
    // Operands are read as unsigned so that sums, differences and products wrap modulo 2^32
    // instead of overflowing a signed type. `sv` below gives the signed view, which only division
    // and remainder need.
    auto v = [&](int k) { return static_cast<uint32_t>(top[-k].value); };
    auto sv = [&](int k) { return top[-k].value; };
    auto set = [&](uint32_t x) { p_.reduction_value = static_cast<int32_t>(x); };
    // The three lookups exclude each other: an action that selects a format is not asked for a
    // register or a report. Format and report numbers may be 0, so their "none" is negative, while
    // a register token is never 0.
    if (int f = format_of_action(a); f >= 0) {
      // A later format action replaces an earlier one, so the value left at the end is the one
      // chosen last.
      format = f;
    } else if (uint16_t r = register_of_action(a)) {
      // Registers are kept as distances from `tok_r0`: r0 is 0, rf is 15, cc is 16, and the
      // condition names f and t come out as 48 and 49.
      regs.push_back(r - tok_r0);
    } else if (int m = report_of_action(a); m >= 0) {
      reports.push_back(m);
    }
    switch (a) {
      case act_number:
      case act_lfwd:
      case act_lbwd:
        // The terminal must still be the token just read.
        if (last_.code != (a == act_number ? tok_number : a == act_lfwd ? tok_lfwd : tok_lbwd))
          ++stale_terminals;
        set(static_cast<uint32_t>(last_.val));
        break;
      case act_symref:
      case act_strop:
        // Identifier and string actions depend on the current token in the same way, although this
        // host has no text to take from it and only checks the timing.
        if (last_.code != (a == act_symref ? tok_ident : tok_string)) ++stale_terminals;
        break;
      // Each symbol counts as 1000, a fixed value that tests can predict: "sym - 1" must give 999.
      case act_symval: set(1000); break;
      case act_add: set(v(2) + v(0)); break;
      case act_sub: set(v(2) - v(0)); break;
      case act_mul: set(v(2) * v(0)); break;
      // A zero divisor yields 0 instead of trapping. The signed view makes the quotient truncate
      // toward zero, so -7 / 2 is -3.
      case act_div: set(v(0) ? static_cast<uint32_t>(sv(2) / sv(0)) : 0); break;
      case act_mod: set(v(0) ? static_cast<uint32_t>(sv(2) % sv(0)) : 0); break;
      case act_and: set(v(2) & v(0)); break;
      case act_or: set(v(2) | v(0)); break;
      case act_xor: set(v(2) ^ v(0)); break;
      // The count is cut to its low five bits, which keeps the C++ shift defined for every count.
      // The left operand is unsigned, so zeros come in from the left: -8 is 0xFFFFFFF8, and
      // shifted by 1 it becomes 0x7FFFFFFC, or 2147483644.
      case act_shr: set(v(2) >> (v(0) & 31)); break;
      case act_shl: set(v(2) << (v(0) & 31)); break;
      case act_term: set(v(0)); break;
      // With "(", the expression and ")" on the stack, the value sits one below the top.
      case act_paren: set(v(1)); break;
      case act_neg: set(0u - v(0)); break;
      case act_pos: set(v(0)); break;
      case act_not: set(~v(0)); break;
      case act_expr1:
      case act_expr2: exprs.push_back(static_cast<int32_t>(v(0))); break;
      // In "( 3 , r8 )" the closing parenthesis is on top, then the register, then the comma, so
      // the displacement 3 is found three entries down.
      case act_disp: exprs.push_back(static_cast<int32_t>(v(3))); break;
      // In "( rc , 4 + 1 ) *" the star and the closing parenthesis lie above the expression, so
      // its value 5 is two entries down.
      case act_cmod: exprs.push_back(static_cast<int32_t>(v(2))); break;
      default: break;
    }
  }

  std::vector<int> acts, regs, reports;
  std::vector<int32_t> exprs;
  // Stays -1 when no format action runs, which keeps that case apart from format 0, the empty
  // field.
  int format = -1;
  // Counts terminal actions that ran after another token had already been read. The real value of
  // such an action would come from the wrong token, so `parse` requires 0.
  int stale_terminals = 0;
  int reads_at_end = 0;  // reads after the end of the list (the first one delivers tok_eol)

 private:
  Parser& p_;
  std::vector<Tok> toks_;
  size_t next_ = 0;
  Tok last_{0, 0};
};

// What one parse left behind.
struct Outcome {
  // The engine's return value. The tests expect 0 for an accepted field, including one with
  // recovered syntax errors, and 2 when the stack limit is reached.
  int result;
  std::vector<int> acts, regs, reports;
  std::vector<int32_t> exprs;
  int format;
};

// Entries in the default stack. Entry 0 is the base, so 49 remain for symbols, enough for a number
// inside 47 pairs of parentheses.
constexpr int kLimit = 50;

// Runs one field with a fresh parser and host. `limit` counts only together with a caller's
// `stack`; without one the shared array and `kLimit` are used whatever was passed.
Outcome parse(const std::string& text, ParseStackEntry* stack = nullptr, int limit = kLimit,
              bool trace = false) {
  // The array is shared by all calls and not cleared in between, so each parse starts on the
  // entries the last one left. A result must not depend on them.
  static ParseStackEntry own[kLimit];
  Parser p;
  p.trace = trace;
  FakeHost h(p, lex(text));
  int result = p.parse(stack ? stack : own, stack ? limit : kLimit, h);
  // Both engine rules are checked here so that every test gets them: terminal actions run before
  // the next read, and end of line is read at most once.
  EXPECT_EQ(h.stale_terminals, 0) << text;
  EXPECT_LE(h.reads_at_end, 1) << text << ": read past the end of line";
  return {result, h.acts, h.regs, h.reports, h.exprs, h.format};
}

TEST(LrEngine, EmptyFieldReducesToFormatZeroAndAccepts) {
  Outcome r = parse("");
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.acts, std::vector<int>{act_opf_empty});
}

TEST(LrEngine, TwoRegistersGiveRegisterActionsThenFormat) {
  Outcome r = parse("r0 , r1");
  EXPECT_EQ(r.result, 0);
  // The register actions have consecutive codes in register order, so r1 is `act_reg_r0 + 1`.
  // Comparing the whole sequence also fixes the order: registers as they are read, the format
  // last.
  EXPECT_EQ(r.acts, (std::vector<int>{act_reg_r0, act_reg_r0 + 1, act_opf_reg2}));
}

// One field of every format the grammar produces.
TEST(LrEngine, EveryOperandFormat) {
  struct Case {
    const char* text;
    int format;
    std::vector<int> regs;
    std::vector<int32_t> exprs;
  };
  // Registers and expressions are listed in reading order, not by role: "( r8 ) , r1" gives 8 then
  // 1, and "r1 , ( r9 )" gives 1 then 9. The numbers run from 0 to 34 without a row for 14.
  const Case cases[] = {
      {"", 0, {}, {}},
      {"1 , 2 , 3 , 4", 1, {}, {1, 2, 3, 4}},
      {"str", 2, {}, {}},
      {"7", 3, {}, {7}},
      {"1 , t", 4, {49}, {1}},
      {"1 , f", 4, {48}, {1}},
      {"1 , 2", 5, {}, {1, 2}},
      {"rf", 6, {15}, {}},
      {"base", 6, {32}, {}},
      {"dsp", 6, {33}, {}},
      {"r0 , r1", 7, {0, 1}, {}},
      {"r0 , r1 , r2", 8, {0, 1, 2}, {}},
      {"r3 , ae2", 9, {3, 26}, {}},
      {"id , r4", 10, {31, 4}, {}},
      {"u3 , r4", 10, {23, 4}, {}},
      {"9 , r5", 11, {5}, {9}},
      {"5 , r3 , r4", 12, {3, 4}, {5}},
      {"6 , cs", 13, {17}, {6}},
      {"r2 , 8", 15, {2}, {8}},
      {"( r8 ) , r1", 16, {8, 1}, {}},
      {"r1 , ( r9 )", 17, {1, 9}, {}},
      {"( ra ) + , r2", 18, {10, 2}, {}},
      {"r2 , ( rb ) +", 19, {2, 11}, {}},
      {"- ( rc ) , r3", 20, {12, 3}, {}},
      {"r3 , - ( rd )", 21, {3, 13}, {}},
      {"( re ) * , r4", 22, {14, 4}, {}},
      {"r4 , ( rf ) *", 23, {4, 15}, {}},
      {"( 3 , r8 ) , r5", 24, {8, 5}, {3}},
      {"r5 , ( sym , r9 )", 25, {5, 9}, {1000}},
      {"( r0 , ra ) , r1", 26, {0, 10, 1}, {}},
      {"r6 , ( r7 , rb )", 27, {6, 7, 11}, {}},
      {"( r8 ) + , str", 28, {8}, {}},
      {"str , ( r9 ) +", 29, {9}, {}},
      {"- ( ra ) , str", 30, {10}, {}},
      {"str , - ( rb )", 31, {11}, {}},
      {"( r8 , u1 ) * , r2 , r3", 32, {8, 21, 2, 3}, {}},
      {"( rc , 4 + 1 ) * , r2 , r3", 33, {12, 2, 3}, {5}},
      {"( 5 , r9 ) , r1 , r2", 34, {9, 1, 2}, {5}},
  };
  for (const Case& c : cases) {
    Outcome r = parse(c.text);
    EXPECT_EQ(r.result, 0) << c.text;
    EXPECT_EQ(r.format, c.format) << c.text;
    EXPECT_EQ(r.regs, c.regs) << c.text;
    EXPECT_EQ(r.exprs, c.exprs) << c.text;
    EXPECT_TRUE(r.reports.empty()) << c.text;
  }
}

TEST(LrEngine, ExpressionPrecedenceAndAssociativity) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // Most rows change value if the grouping does. "10 - 3 - 2" is 5 from the left but 9 from the
  // right, and "1 << 2 + 1" is 8 because the sum comes first. "~" binds looser than the binary
  // operators: "~ 1 + 2" is ~(1 + 2), and "~ 0 & 6" is ~(0 & 6), or -1.
  const Case cases[] = {
      {"1 + 2 * 3", 7},       {"( 1 + 2 ) * 3", 9},  {"- 2 * 3", -6},
      {"- 2 + 3", 1},         {"10 - 3 - 2", 5},     {"100 / 10 / 5", 2},
      {"6 & 3 | 8", 10},      {"8 | 6 & 3", 10},     {"5 ^ 6 & 3", 7},
      {"1 ^ 3 | 4", 6},       {"1 << 2 + 1", 8},     {"- 8 >> 1", 2147483644},
      {"16 >> 2 >> 1", 2},    {"- 7 / 2", -3},       {"- 7 % 2", -1},
      {"~ 1 + 2", ~3},        {"~ 0 & 6", -1},
      {"+ 4 * 2 - 1", 7},     {"3f + 2b", 5},        {"sym - 1", 999},
  };
  for (const Case& c : cases) {
    Outcome r = parse(c.text);
    EXPECT_EQ(r.result, 0) << c.text;
    // Format 3 is the single expression. For "( 1 + 2 ) * 3" this also shows that the leading
    // parenthesis was not taken for an address form.
    EXPECT_EQ(r.format, 3) << c.text;
    EXPECT_EQ(r.exprs, std::vector<int32_t>{c.value}) << c.text;
  }
}

// Error recovery: which error actions run and what the field still records.
TEST(LrEngine, RecoveryExamples) {
  struct Case {
    const char* text;
    std::vector<int> acts;  // the complete action sequence
  };
  const Case cases[] = {
      // The default reduction sets format 7 before "r2" fails in the accept
      // state; "r2" is dropped with the shift of error.
      {"r0 , r1 r2", {act_reg_r0, act_reg_r0 + 1, act_opf_reg2, act_opf_error}},
      // The error production of the two-register form; the parse then stops
      // without reducing the field, so no format action runs.
      {"r0 ,", {act_reg_r0, act_reg2_err}},
      {"cc , 5", {act_reg_cc, act_sreg_reg_err, act_opf_sreg_reg}},
      {"5 +", {act_number, act_term, act_add_err}},
      {"( r8 , u0 ) , r1", {act_reg_r8, act_reg_u0, act_umod_star_err}},
  };
  for (const Case& c : cases) {
    Outcome r = parse(c.text);
    // A syntax error that was recovered from still ends in acceptance, so a caller cannot learn of
    // it from the result and has to look at the reports.
    EXPECT_EQ(r.result, 0) << c.text;
    EXPECT_EQ(r.acts, c.acts) << c.text;
  }
}

TEST(LrEngine, ReportedMessagesOfMalformedFields) {
  struct Case {
    const char* text;
    int report;
  };
  // The number depends on how far the form got. "( r8 , u0" lacks the parenthesis and gives 53,
  // while "( r8 , u0 )" lacks only the star and gives 54. Order matters too: "( r0 , ra ) , r1" is
  // a valid field, and "( ra , r0 ) , r1" gives 52.
  const Case cases[] = {
      {"5 +", 35},          {"( 5", 35},          {"( r8", 35},
      {"( 5 , r8", 52},     {"( r0 , r8", 52},    {"( r8 , r9 )", 52},
      {"( r8 , 5", 52},     {"( r8 , u0", 53},    {"( r8 , u0 )", 54},
      {"( r8 , 5 )", 54},   {"r0 , r1 , 5", 37},  {"cc , 5", 37},
      {"5 , r0 , 7", 37},   {"( r8 ) , 5", 59},   {"( r8 ) + , 5", 59},
      {"r0 r1", 59},        {"5 5", 59},          {"( ra , r0 ) , r1", 52},
  };
  for (const Case& c : cases) {
    Outcome r = parse(c.text);
    EXPECT_EQ(r.result, 0) << c.text;
    EXPECT_EQ(r.reports, std::vector<int>{c.report}) << c.text;
  }
}

// After an error, the shift of `error` and two more terminals must follow
// before another error is reported; a discarded token restarts the count.
TEST(LrEngine, SecondErrorReportedOnlyAfterTwoShiftedTerminals) {
  struct Case {
    const char* text;
    std::vector<int> reports;
  };
  // Three shifts in a row end the quiet period, and the shift of `error` is the first of them. In
  // "( ( 1 + * ) ) )" it is followed by two ")", so the last ")" is reported. Discarding "2" sets
  // the count back to zero after `error` was shifted, so from there three real terminals are
  // needed.
  const Case cases[] = {
      {"( 1 + 2 ) )", {59}},                 // no earlier error: reported
      {"( 1 + * ) )", {35}},                 // one ")" shifted since: dropped
      {"( ( 1 + * ) ) )", {35, 59}},         // two shifted: reported
      {"( ( 1 + * 2 ) ) )", {35}},           // "2" discarded, count restarts
      {"( ( ( 1 + * 2 ) ) ) )", {35, 59}},   // three shifted after the discard
      {"r0 r1 r2 r3 r4", {59}},              // everything after is discarded
  };
  for (const Case& c : cases) {
    Outcome r = parse(c.text);
    EXPECT_EQ(r.result, 0) << c.text;
    EXPECT_EQ(r.reports, c.reports) << c.text;
  }
}

TEST(LrEngine, TraceShowsEveryStepAndLeavesTheParseAlone) {
  // Capturing must begin before the parse, since the trace goes to standard error while the engine
  // runs. The matching call below ends the capture and returns the text.
  testing::internal::CaptureStderr();
  Outcome r = parse("r0 , r1 r2", nullptr, kLimit, true);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(r.acts, (std::vector<int>{act_reg_r0, act_reg_r0 + 1, act_opf_reg2, act_opf_error}));
  // Each step is searched for separately, so this proves that it was logged, not that the steps
  // came in this order.
  for (const char* step : {"read 700 \"r0\"", "shift 700 \"r0\"", "reduce to 298 \"greg\"",
                           "goto 298 \"greg\"", "syntax error on 702 \"r2\"",
                           "shift 1 \"error\"", "accept"})
    EXPECT_NE(log.find(step), std::string::npos) << step << "\n" << log;
}

TEST(LrEngine, TokenZeroIsSkipped) {
  // Code 0 is placed before, between, doubled and just before the end. The engine has to fetch
  // again each time without running an action or counting the token as an error.
  for (const char* text : {"#0 r0 , r1", "r0 #0 , #0 #0 r1", "r0 , r1 #0"}) {
    Outcome r = parse(text);
    EXPECT_EQ(r.result, 0) << text;
    EXPECT_EQ(r.acts, (std::vector<int>{act_reg_r0, act_reg_r0 + 1, act_opf_reg2})) << text;
  }
}

TEST(LrEngine, DepthLimitStopsBeforeWritingPastTheStack) {
  // For 47 pairs the deepest entry is 49, the last index of a stack of 50. With 48 pairs it is 50,
  // which needs a limit of 51. A lone number needs the base and one entry, so limit 1 fails and
  // limit 2 is enough.
  struct Case {
    int pairs;
    int limit;
    int result;
  };
  // With n pairs the innermost ")" would be entry n + 2 above the base.
  const Case cases[] = {{47, 50, 0}, {48, 50, 2}, {48, 51, 0}, {0, 1, 2}, {0, 2, 0}};
  for (const Case& c : cases) {
    std::string text;
    for (int i = 0; i < c.pairs; ++i) text += "( ";
    text += "42";
    for (int i = 0; i < c.pairs; ++i) text += " )";
    // One entry more than the engine is told about. It holds the guard, and a write one place past
    // the limit lands there instead of outside the vector.
    std::vector<ParseStackEntry> stack(c.limit + 1);
    const ParseStackEntry guard{&kParserStates[kParserStateCount - 1], 0x5a5a5a5a, kParserStateCount - 1};
    stack[c.limit] = guard;
    Outcome r = parse(text, stack.data(), c.limit);
    EXPECT_EQ(r.result, c.result) << c.pairs << " pairs, limit " << c.limit;
    EXPECT_EQ(stack[c.limit].state, guard.state) << c.pairs << " pairs, limit " << c.limit;
    EXPECT_EQ(stack[c.limit].value, guard.value) << c.pairs << " pairs, limit " << c.limit;
    EXPECT_EQ(stack[c.limit].number, guard.number) << c.pairs << " pairs, limit " << c.limit;
    // Only an accepted parse has a finished expression to compare; after an abort just the result
    // and the guard are checked.
    if (c.result == 0) {
      EXPECT_EQ(r.exprs, std::vector<int32_t>{42}) << c.pairs << " pairs";
    }
  }
}

// The generated tables keep the properties the engine and recovery rely on.
TEST(LrTables, ListsAreSortedAndRecoveryStatesReduceAtOnce) {
  // The generator test expects the same count in two places, so a grammar change that adds or
  // removes states has to update all of them.
  ASSERT_EQ(kParserStateCount, 263);
  int eol_states = 0;
  for (int s = 0; s < kParserStateCount; ++s) {
    const ParserState& st = kParserStates[s];
    EXPECT_EQ(st.ntrans == 0, st.trans == nullptr) << "state " << s;
    EXPECT_TRUE(st.kind == state_reduces || st.kind == state_waits) << "state " << s;
    for (int k = 0; k < st.ntrans; ++k) {
      const ParserTransition& t = st.trans[k];
      // Strictly ascending order also rules out two transitions on one symbol, so a lookup has at
      // most one answer.
      if (k > 0) {
        EXPECT_LT(st.trans[k - 1].sym, t.sym) << "state " << s;
      }
      // Acceptance is allowed in state 1 alone, on end of line and as its sole transition. It
      // leads to no further state, so the checks of `next` below are skipped for it.
      if (t.kind == move_accept) {
        ++eol_states;
        EXPECT_EQ(s, 1);
        EXPECT_EQ(t.sym, tok_eol);
        EXPECT_EQ(st.ntrans, 1);
        continue;
      }
      // These bounds are assertions, not expectations, because `t.next` is used as an index into
      // the state table a few lines down.
      ASSERT_GE(t.next, 0);
      ASSERT_LT(t.next, kParserStateCount);
      EXPECT_EQ(t.kind == move_goto, is_nonterminal(t.sym)) << "state " << s;
      // A state entered by shifting `error` has no transitions of its own, so it can reduce
      // without consulting another token. Recovery relies on that.
      if (t.sym == tok_error) {
        EXPECT_EQ(kParserStates[t.next].ntrans, 0) << "error target of state " << s;
      }
    }
  }
  EXPECT_EQ(eol_states, 1);
  EXPECT_EQ(kParserStates[0].trans[0].sym, tok_error);
}

TEST(LrTables, IndexedLookupMatchesSearchingTheList) {
  std::vector<uint16_t> syms;
  for (int s = 0; s < 1024; ++s) syms.push_back(static_cast<uint16_t>(s));
  // Codes far above the grammar's own check that the indexed lookup turns them away instead of
  // reading some other state's entry.
  for (uint16_t s : {uint16_t{0xFFFF}, uint16_t{0xFFFE}, uint16_t{0x8000}, uint16_t{40000}})
    syms.push_back(s);
  for (int s = 0; s < kParserStateCount; ++s)
    for (uint16_t sym : syms) {
      // The plain search over the state's list is the reference result; -1 stands for no
      // transition, as in `parser_lookup`.
      int want = -1;
      for (int k = 0; k < kParserStates[s].ntrans; ++k)
        if (kParserStates[s].trans[k].sym == sym) want = k;
      // Assertions stop at the first mismatch. There are 263 states times 1028 symbols, about
      // 270,000 pairs, and one fault in the index could otherwise fill the log.
      ASSERT_EQ(parser_lookup(s, sym), want) << "state " << s << " symbol " << sym;
      // The packed move is that transition, or none.
      const uint16_t m = parser_move(s, sym);
      // A packed move of 0 means "none", so no real transition may pack to 0.
      if (want < 0) {
        ASSERT_EQ(m, 0) << "state " << s << " symbol " << sym;
      } else {
        const ParserTransition& t = kParserStates[s].trans[want];
        ASSERT_EQ(move_kind(m), t.kind) << "state " << s << " symbol " << sym;
        ASSERT_EQ(move_attr(m), t.attr) << "state " << s << " symbol " << sym;
        ASSERT_EQ(move_next(m), t.next) << "state " << s << " symbol " << sym;
      }
    }
}

TEST(LrTables, SymbolNames) {
  EXPECT_STREQ(grammar_symbol_name(t_lpar), "(");
  EXPECT_STREQ(grammar_symbol_name(tok_shl), "<<");
  EXPECT_STREQ(grammar_symbol_name(tok_ae3), "ae3");
  EXPECT_STREQ(grammar_symbol_name(nt_disp_reg2), "disp_reg2");
  EXPECT_STREQ(grammar_symbol_name(tok_eol), "end of line");
  // Codes without a symbol give a null pointer, not an empty string, so code that prints a name
  // must test for it.
  EXPECT_EQ(grammar_symbol_name(0), nullptr);
  EXPECT_EQ(grammar_symbol_name('x'), nullptr);
  EXPECT_EQ(grammar_symbol_name(400), nullptr);
}

}  // namespace
