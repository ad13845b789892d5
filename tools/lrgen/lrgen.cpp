// vornasm-lrgen: builds the operand parser's LR tables from parse/grammar.h.
//
//   vornasm-lrgen --out FILE   write the tables as C++ source
//   vornasm-lrgen --stats      print table figures, one "name value" per line
//   vornasm-lrgen --dump       print every state readably
//
// The construction is deliberately simple and fully deterministic; the engine
// and the error recovery depend on the exact states it yields, so any change
// here changes how operand fields are parsed.
//
// 1. The grammar is augmented with  start' -> opfield <end of line>.
// 2. The closure of a kernel is the kernel followed by the initial items of
//    every nonterminal reached, expanded depth first: the items of one
//    nonterminal are appended in grammar order, each appended item being
//    expanded at once before the next one is appended. A nonterminal is
//    expanded once per closure.
// 3. Successor kernels are formed for the symbols after the dot, in order of
//    first appearance in the closure; a kernel lists its items in closure
//    order. The end-of-line symbol gives the accept transition instead.
// 4. A kernel belongs to the existing state whose kernel starts with the same
//    item; its missing items are merged into that state, whose closure and
//    successors are then computed again. Otherwise it makes a new state.
//    States are numbered in creation order and processed in number order;
//    the whole sweep is repeated until no kernel changes.
// 5. A state whose closure holds a completed item reduces by it by default.
// 6. In such a state a shift is dropped when both the terminal and the
//    production have a precedence level and the terminal's level is lower,
//    or equal and the terminal not right-associative. A production's level
//    is that of the last terminal of its right side that has one.
// 7. Transitions carry the value attribute of their symbol and are sorted by
//    symbol number.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lex/tokens.h"
#include "parse/grammar.h"
#include "parse/lr_engine.h"

namespace {

using namespace vorn;
using namespace vorn::grammar;

struct Prod {
  uint16_t lhs;
  std::vector<uint16_t> rhs;
  int action;
  int prec;  // level of the last right-side terminal that has one
};

struct Item {
  int prod;
  int dot;
  bool operator==(const Item& o) const { return prod == o.prod && dot == o.dot; }
};

struct Tran {
  uint8_t kind;
  uint16_t sym;
  int next;
  uint16_t attr;
};

struct State {
  std::vector<Item> kernel;
  std::vector<Item> closure;
  std::vector<Tran> trans;
  int reduce = -1;  // production of the default reduction
};

constexpr uint16_t sym_start = 0xFFFE;  // the augmented start symbol (never emitted)

class Builder {
 public:
  Builder() {
    prods_.push_back({sym_start, {start_symbol, tok_eol}, 0, 0});
    for (const Production& p : productions) {
      Prod q{p.lhs, {}, p.action, 0};
      for (int i = 0; i < p.length(); ++i) {
        q.rhs.push_back(p.rhs[i]);
        const SymbolInfo* s = find_symbol(p.rhs[i]);
        if (!is_nonterminal(p.rhs[i]) && s && s->prec) q.prec = s->prec;
      }
      prods_.push_back(q);
    }
  }

  bool check_grammar(std::string& err) const {
    std::vector<uint16_t> all;
    for (const SymbolInfo& t : terminals) all.push_back(t.sym);
    for (const SymbolInfo& n : nonterminals) all.push_back(n.sym);
    std::sort(all.begin(), all.end());
    if (std::adjacent_find(all.begin(), all.end()) != all.end() || all.front() == 0) {
      err = "symbol numbers must be unique and not 0";
      return false;
    }
    for (size_t i = 1; i < prods_.size(); ++i) {
      if (!is_nonterminal(prods_[i].lhs)) {
        err = "production " + std::to_string(i) + ": left side is not a nonterminal";
        return false;
      }
      for (uint16_t s : prods_[i].rhs)
        if (!find_symbol(s)) {
          err = "production " + std::to_string(i) + ": unknown symbol " + std::to_string(s);
          return false;
        }
    }
    for (const SymbolInfo& n : nonterminals) {
      bool has = false;
      for (const Prod& p : prods_) has = has || p.lhs == n.sym;
      if (!has) {
        err = std::string("nonterminal without productions: ") + n.name;
        return false;
      }
    }
    return true;
  }

  bool build() {
    states_.push_back(State{{Item{0, 0}}, {}, {}, -1});
    bool changed = true;
    while (changed) {
      changed = false;
      for (size_t i = 0; i < states_.size(); ++i) changed |= process(static_cast<int>(i));
    }
    bool ok = true;
    for (State& s : states_) ok = finish(s) && ok;
    return ok;
  }

  const std::vector<State>& states() const { return states_; }
  const std::vector<Prod>& prods() const { return prods_; }

 private:
  uint16_t next_sym(const Item& it) const {
    const Prod& p = prods_[it.prod];
    return it.dot < static_cast<int>(p.rhs.size()) ? p.rhs[it.dot] : 0;
  }

  void expand(uint16_t nt, std::vector<Item>& out, std::vector<uint16_t>& done) const {
    done.push_back(nt);
    for (size_t p = 1; p < prods_.size(); ++p) {
      if (prods_[p].lhs != nt) continue;
      out.push_back(Item{static_cast<int>(p), 0});
      uint16_t first = next_sym(out.back());
      if (first && is_nonterminal(first) &&
          std::find(done.begin(), done.end(), first) == done.end())
        expand(first, out, done);
    }
  }

  std::vector<Item> closure(const std::vector<Item>& kernel) const {
    std::vector<Item> out = kernel;
    std::vector<uint16_t> done;
    for (const Item& it : kernel) {
      uint16_t x = next_sym(it);
      if (x && is_nonterminal(x) && std::find(done.begin(), done.end(), x) == done.end())
        expand(x, out, done);
    }
    return out;
  }

  // Computes the closure and successors of state i; returns whether some
  // kernel (of any state) grew.
  bool process(int i) {
    bool changed = false;
    std::vector<Item> cl = closure(states_[i].kernel);
    std::vector<uint16_t> syms;
    for (const Item& it : cl) {
      uint16_t x = next_sym(it);
      if (x && std::find(syms.begin(), syms.end(), x) == syms.end()) syms.push_back(x);
    }
    std::vector<Tran> trans;
    for (uint16_t x : syms) {
      if (x == tok_eol) {
        trans.push_back(Tran{move_accept, x, 0, 0});
        continue;
      }
      std::vector<Item> k;
      for (const Item& it : cl)
        if (next_sym(it) == x) k.push_back(Item{it.prod, it.dot + 1});
      int target = -1;
      for (size_t s = 0; s < states_.size(); ++s)
        if (states_[s].kernel.front() == k.front()) {
          target = static_cast<int>(s);
          break;
        }
      if (target < 0) {
        target = static_cast<int>(states_.size());
        states_.push_back(State{k, {}, {}, -1});
      } else {
        std::vector<Item>& tk = states_[target].kernel;
        for (const Item& it : k)
          if (std::find(tk.begin(), tk.end(), it) == tk.end()) {
            tk.push_back(it);
            changed = true;
          }
      }
      trans.push_back(Tran{is_nonterminal(x) ? move_goto : move_shift, x, target, 0});
    }
    states_[i].closure = std::move(cl);
    states_[i].trans = std::move(trans);
    return changed;
  }

  // Default reduction, precedence, attributes and order of one state.
  // Returns false on a reduce/reduce conflict, which the tables cannot hold.
  bool finish(State& s) const {
    for (const Item& it : s.closure)
      if (next_sym(it) == 0 && it.prod != 0) {
        if (s.reduce >= 0) {
          std::fprintf(stderr,
                       "vornasm-lrgen: reduce/reduce conflict between productions %d and %d\n",
                       s.reduce, it.prod);
          return false;
        }
        s.reduce = it.prod;
      }
    if (s.reduce >= 0) {
      int pl = prods_[s.reduce].prec;
      std::erase_if(s.trans, [&](const Tran& t) {
        if (t.kind != move_shift || pl == 0) return false;
        const SymbolInfo* ts = find_symbol(t.sym);
        if (!ts || ts->prec == 0) return false;
        return ts->prec < pl || (ts->prec == pl && ts->assoc != assoc_right);
      });
    }
    for (Tran& t : s.trans) {
      const SymbolInfo* si = find_symbol(t.sym);
      t.attr = si ? si->attr : 0;
    }
    std::stable_sort(s.trans.begin(), s.trans.end(),
                     [](const Tran& a, const Tran& b) { return a.sym < b.sym; });
    return true;
  }

  std::vector<Prod> prods_;
  std::vector<State> states_;
};

std::string symname(uint16_t sym) {
  if (sym == sym_start) return "$start";
  const SymbolInfo* s = find_symbol(sym);
  if (s) return s->name;
  std::string n = "#";
  n += std::to_string(sym);
  return n;
}

std::string item_text(const Builder& b, const Item& it) {
  const Prod& p = b.prods()[it.prod];
  std::string s = symname(p.lhs) + " ->";
  for (size_t i = 0; i <= p.rhs.size(); ++i) {
    if (static_cast<int>(i) == it.dot) s += " .";
    if (i < p.rhs.size()) {
      s += ' ';
      s += symname(p.rhs[i]);
    }
  }
  return s;
}

void dump(const Builder& b) {
  const auto& st = b.states();
  for (size_t i = 0; i < st.size(); ++i) {
    const State& s = st[i];
    std::printf("state %zu\n", i);
    for (const Item& it : s.kernel) std::printf("  %s   (%d)\n", item_text(b, it).c_str(), it.prod);
    for (size_t k = s.kernel.size(); k < s.closure.size(); ++k)
      std::printf("    %s   (%d)\n", item_text(b, s.closure[k]).c_str(), s.closure[k].prod);
    if (s.reduce >= 0)
      std::printf("  default: reduce %d (action %d)\n", s.reduce, b.prods()[s.reduce].action);
    for (const Tran& t : s.trans) {
      const char* k = t.kind == move_shift ? "shift" : t.kind == move_goto ? "goto" : "accept";
      if (t.kind == move_accept)
        std::printf("  %-16s %s\n", symname(t.sym).c_str(), k);
      else
        std::printf("  %-16s %s %d\n", symname(t.sym).c_str(), k, t.next);
    }
    std::printf("\n");
  }
}

void stats(const Builder& b) {
  const auto& st = b.states();
  int none = 0, with_red = 0, without_red = 0, ntrans = 0, shifts = 0, gotos = 0, accepts = 0;
  int with_error = 0, longest = -1, longest_state = -1, accept_state = -1;
  for (size_t i = 0; i < st.size(); ++i) {
    const State& s = st[i];
    int n = static_cast<int>(s.trans.size());
    if (n == 0)
      ++none;
    else if (s.reduce >= 0)
      ++with_red;
    else
      ++without_red;
    ntrans += n;
    for (const Tran& t : s.trans) {
      shifts += t.kind == move_shift;
      gotos += t.kind == move_goto;
      if (t.kind == move_accept) {
        ++accepts;
        accept_state = static_cast<int>(i);
      }
    }
    if (n && s.trans.front().sym == tok_error) ++with_error;
    if (n > longest) {
      longest = n;
      longest_state = static_cast<int>(i);
    }
  }
  std::printf("states %zu\n", st.size());
  std::printf("states_without_transitions %d\n", none);
  std::printf("states_with_default_reduction %d\n", with_red);
  std::printf("states_without_default_reduction %d\n", without_red);
  std::printf("transitions %d\n", ntrans);
  std::printf("shifts %d\n", shifts);
  std::printf("gotos %d\n", gotos);
  std::printf("accepts %d\n", accepts);
  std::printf("states_with_error_transition %d\n", with_error);
  std::printf("longest_transition_list %d\n", longest);
  std::printf("longest_transition_list_state %d\n", longest_state);
  std::printf("accept_state %d\n", accept_state);
}

// Writes the tables as C++ source: one transition array per state, the
// state list, the lookup index and the symbol names.
bool write_tables(const Builder& b, const char* path) {
  const auto& st = b.states();
  // Columns of the lookup index: 0 for symbols outside the grammar, then
  // every grammar symbol in ascending order.
  std::vector<uint16_t> syms;
  for (const SymbolInfo& s : terminals) syms.push_back(s.sym);
  for (const SymbolInfo& s : nonterminals) syms.push_back(s.sym);
  std::sort(syms.begin(), syms.end());
  if (syms.back() != tok_eol || syms.size() + 1 > 255) {
    std::fprintf(stderr, "vornasm-lrgen: symbol set does not fit the lookup index\n");
    return false;
  }
  const int ncols = static_cast<int>(syms.size()) + 1;
  const int nsymcol = syms[syms.size() - 2] + 1;  // all symbols but tok_eol are below
  auto column = [&](uint16_t sym) {
    return static_cast<int>(std::lower_bound(syms.begin(), syms.end(), sym) - syms.begin()) + 1;
  };
  for (const State& s : st)
    if (s.trans.size() > 127) {
      std::fprintf(stderr, "vornasm-lrgen: transition list too long for the lookup index\n");
      return false;
    }

  FILE* f = std::fopen(path, "w");
  if (!f) {
    std::perror(path);
    return false;
  }
  std::fprintf(f,
               "// Operand parser tables, generated by vornasm-lrgen from parse/grammar.h.\n"
               "// Do not edit.\n"
               "#include \"parse/lr_engine.h\"\n\n"
               "namespace vorn {\n\n"
               "namespace {\n\n");
  for (size_t i = 0; i < st.size(); ++i) {
    const State& s = st[i];
    if (s.trans.empty()) continue;
    std::fprintf(f, "const ParserTransition transitions_of_state_%zu[] = {\n", i);
    for (const Tran& t : s.trans) {
      const char* k = t.kind == move_shift  ? "move_shift"
                      : t.kind == move_goto ? "move_goto"
                                           : "move_accept";
      std::fprintf(f, "    {%s, %u, %d, %u},  // %s\n", k, t.sym, t.next, t.attr,
                   symname(t.sym).c_str());
    }
    std::fprintf(f, "};\n");
  }
  std::fprintf(f, "\n}  // namespace\n\nconst ParserState kParserStates[] = {\n");
  for (size_t i = 0; i < st.size(); ++i) {
    const State& s = st[i];
    std::string tr = s.trans.empty() ? "nullptr" : "transitions_of_state_" + std::to_string(i);
    if (s.reduce >= 0) {
      const Prod& p = b.prods()[s.reduce];
      std::fprintf(f, "    {%s, %zu, %d, %zu, %u, state_reduces},  // %zu: reduce %d\n", tr.c_str(),
                   s.trans.size(), p.action, p.rhs.size(), p.lhs, i, s.reduce);
    } else {
      std::fprintf(f, "    {%s, %zu, 0, 0, 0, state_waits},  // %zu\n", tr.c_str(), s.trans.size(),
                   i);
    }
  }
  std::fprintf(f, "};\nconst int kParserStateCount = %zu;\n\n", st.size());

  std::fprintf(
      f, "const int kParserColumns = %d;\nconst int kParserSymbolColumns = %d;\nconst int kParserEolColumn = %d;\n\n",
      ncols, nsymcol, column(tok_eol));
  std::fprintf(f, "const uint8_t kParserSymbolColumn[%d] = {", nsymcol);
  size_t next = 0;
  for (int sym = 0; sym < nsymcol; ++sym) {
    int c = 0;
    if (next < syms.size() && syms[next] == sym) c = static_cast<int>(++next);
    std::fprintf(f, "%s%d,", sym % 25 ? " " : "\n    ", c);
  }
  std::fprintf(f, "\n};\n\n");

  std::fprintf(f, "// One row of %d columns per state.\nconst int8_t kParserTransitionIndex[] = {\n", ncols);
  for (size_t i = 0; i < st.size(); ++i) {
    std::vector<int> row(ncols, -1);
    for (size_t k = 0; k < st[i].trans.size(); ++k)
      row[column(st[i].trans[k].sym)] = static_cast<int>(k);
    std::fprintf(f, "    // %zu", i);
    for (int c = 0; c < ncols; ++c) std::fprintf(f, "%s%d,", c % 25 ? " " : "\n    ", row[c]);
    std::fprintf(f, "\n");
  }
  std::fprintf(f, "};\n\n");

  // The same matrix holding each transition itself, packed into 16 bits:
  // next state, kind and attribute (0: no transition).
  if (st.size() > kMoveNextMask + 1) {
    std::fprintf(stderr, "vornasm-lrgen: too many states for the packed transitions\n");
    std::fclose(f);
    return false;
  }
  std::fprintf(f, "// One row of %d columns per state.\nconst uint16_t kParserMoves[] = {\n", ncols);
  for (size_t i = 0; i < st.size(); ++i) {
    std::vector<unsigned> row(ncols, 0);
    for (const Tran& t : st[i].trans) row[column(t.sym)] = pack_move(t.kind, t.attr, t.next);
    std::fprintf(f, "    // %zu", i);
    for (int c = 0; c < ncols; ++c) std::fprintf(f, "%s%u,", c % 16 ? " " : "\n    ", row[c]);
    std::fprintf(f, "\n");
  }
  std::fprintf(f, "};\n\n");

  std::fprintf(f, "namespace {\nconst char* const kColumnNames[%d] = {\n    nullptr,\n", ncols);
  for (uint16_t sym : syms) {
    std::string n;
    for (char c : symname(sym)) {
      if (c == '"' || c == '\\') n += '\\';
      n += c;
    }
    std::fprintf(f, "    \"%s\",  // %u\n", n.c_str(), sym);
  }
  std::fprintf(f,
               "};\n}  // namespace\n\n"
               "const char* grammar_symbol_name(uint16_t sym) { return kColumnNames[parser_column(sym)]; }\n\n"
               "}  // namespace vorn\n");
  if (std::fclose(f) != 0) {
    std::perror(path);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* out = nullptr;
  bool want_stats = false, want_dump = false, bad = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
      out = argv[++i];
    else if (!std::strcmp(argv[i], "--stats"))
      want_stats = true;
    else if (!std::strcmp(argv[i], "--dump"))
      want_dump = true;
    else
      bad = true;
  }
  if (bad || (!out && !want_stats && !want_dump)) {
    std::fprintf(stderr, "usage: vornasm-lrgen [--out FILE] [--stats] [--dump]\n");
    return 2;
  }
  Builder b;
  std::string err;
  if (!b.check_grammar(err)) {
    std::fprintf(stderr, "vornasm-lrgen: %s\n", err.c_str());
    return 1;
  }
  if (!b.build()) return 1;
  if (want_dump) dump(b);
  if (want_stats) stats(b);
  if (out && !write_tables(b, out)) return 1;
  return 0;
}
