// In-process benchmarks of the assembler's hot paths, on a program written
// by bench/gen.py (the build writes a 10,000-line one; VORNASM_BENCH_SOURCE
// names another):
//
//   BM_Scanner        every token of every line, keywords looked up as the
//                     line intake and the operand parser do
//   BM_Parser         the operand parse of every instruction and directive
//                     line (scanner, parser engine, actions, symbol lookups)
//   BM_Encoder        the encoding of every instruction, with pass-2 checks
//   BM_ListingLines   the listing line of every source line
//   BM_LabelListing   the label listing of the program's symbols
//   BM_Assembly       a whole assembly in memory: both passes, log, code file;
//                     the argument is the number of worker threads (0: none)
//   BM_SymbolLookup   finding every one of N symbols, defined in sorted or in
//                     shuffled order
//
// Items per second are source lines (symbols for the last two).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/assembler.h"
#include "encode/encoders.h"

using namespace vorn;

namespace {

constexpr unsigned char kEndMark = SourceReader::kEndMark;

const std::string& program_text() {
  static const std::string text = [] {
    const char* path = std::getenv("VORNASM_BENCH_SOURCE");
    if (!path) path = VORNASM_BENCH_PROGRAM;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(std::string("cannot read ") + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  return text;
}

// The program's lines, each ended by the end mark as the line reader leaves
// it.
struct Corpus {
  std::vector<std::vector<unsigned char>> lines;

  Corpus() {
    std::istringstream in(program_text());
    std::string line;
    while (std::getline(in, line)) {
      std::vector<unsigned char> l(line.begin(), line.end());
      l.push_back(kEndMark);
      lines.push_back(std::move(l));
    }
  }
};

const Corpus& corpus() {
  static const Corpus c;
  return c;
}

// An assembler that has assembled the program once (so its symbols are
// defined), with the DSP tables (a superset of the base ones) in force.
struct Prepared {
  MemoryFileSystem fs;
  OutBuf console;
  Assembler a{fs, console};

  Prepared() {
    fs.files["prog.s"] = program_text();
    if (a.run_source("prog.s") != 0) throw std::runtime_error("the benchmark program has errors");
    a.InstKeysCur = kDspMnemonics;
    a.InstKwnCur = kDspMnemonicCount;
    a.RegKeysCur = kDspRegisters;
    a.RegKwnCur = kDspRegisterCount;
    a.src_initlex();
  }
};

// Everything one line's later steps read: captured from a replay of pass 2.
struct LineRecord {
  size_t line;              // index into the corpus
  size_t operand_at;        // scanner position after the first token
  const Keyword* skwp;
  int32_t loclabix[10];
  bool parsed;              // an instruction or directive with a keyword
  // Operand record and state after the line's steps (for the encoder and
  // the listing).
  EncodeCtx enc;
  int8_t regnum[Assembler::kMaxRegs];
  int32_t opf_expr[Assembler::kMaxExpr];
  char la_back[Scanner::kTextMax + 1];
  bool instruction;
  uint8_t sec_type, linetype;
  uint32_t list_address, opcode;
  int cexprix;
};

// Replays pass 2 over the corpus the way the pass loop does, recording each
// line's state.
std::vector<LineRecord> record_lines(Assembler& a) {
  std::vector<LineRecord> recs;
  const Corpus& c = corpus();
  a.pass = 2;
  a.text_address = a.data_address = 0;
  a.sec_type = 0;
  std::fill(std::begin(a.loclabix), std::end(a.loclabix), 0);
  a.code.start_pass2();
  for (size_t i = 0; i < c.lines.size(); ++i) {
    LineRecord r{};
    r.line = i;
    a.line_buf = c.lines[i];
    a.line_end = a.line_buf.size() - 1;
    a.init_line();
    a.check_linetype();
    std::copy(std::begin(a.loclabix), std::end(a.loclabix), r.loclabix);
    if (a.linetype == lt_label) {
      a.check_glab();
    } else if ((a.linetype == lt_instruction || a.linetype == lt_directive) && a.check_mnemo()) {
      r.parsed = true;
      r.skwp = a.skwp;
      r.operand_at = static_cast<size_t>(a.lex.read_pos - a.line_buf.data());
      a.parse_operands();
      r.instruction = a.linetype == lt_instruction;
      r.enc.pass = 2;
      r.enc.text_address = a.text_address;
      r.enc.token = a.skwp->token;
      r.enc.opffcode = a.opffcode;
      std::copy(std::begin(a.regnum), std::end(a.regnum), r.regnum);
      std::copy(std::begin(a.opf_expr), std::end(a.opf_expr), r.opf_expr);
      std::memcpy(r.la_back, a.la_back, sizeof r.la_back);
      a.check_opffcode();
      a.storecode();
      a.incr_addr();
    }
    r.sec_type = a.sec_type;
    r.linetype = a.linetype;
    r.list_address = a.list_address;
    r.opcode = a.opcode;
    r.cexprix = a.cexprix;
    if (!r.instruction) std::memcpy(r.la_back, a.la_back, sizeof r.la_back);
    recs.push_back(r);
  }
  if (a.diag.errors != 0) throw std::runtime_error("the replay of pass 2 reported errors");
  return recs;
}

struct Fixture {
  Prepared p;
  std::vector<LineRecord> recs = record_lines(p.a);
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_Scanner(benchmark::State& state) {
  const Corpus& c = corpus();
  Scanner lex;
  lex.reset(kDspRegisters, kDspRegisterCount);
  int64_t tokens = 0;
  for (auto _ : state) {
    for (const auto& l : c.lines) {
      const unsigned char* p = l.data();
      lex.set_line(p, p + l.size() - 1);
      // The first token against the mnemonics (or, after a ".", the
      // directives), the rest against the registers.
      while (*p == ' ' || *p == '\t') ++p;
      if (*p == '.') {
        lex.set_pos(p + 1);
        lex.keywords = kDirectives;
        lex.keyword_count = kDirectiveCount;
      } else {
        lex.set_pos(p);
        lex.keywords = kDspMnemonics;
        lex.keyword_count = kDspMnemonicCount;
      }
      for (bool first = true;; first = false) {
        lex.scan();
        ++tokens;
        if (lex.token == tok_eol) break;
        if (first) {
          lex.keywords = kDspRegisters;
          lex.keyword_count = kDspRegisterCount;
        }
      }
    }
  }
  benchmark::DoNotOptimize(tokens);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(c.lines.size()));
  state.counters["tokens/line"] = static_cast<double>(tokens) /
      static_cast<double>(state.iterations() * c.lines.size());
}
BENCHMARK(BM_Scanner);

void BM_Parser(benchmark::State& state) {
  Fixture& f = fixture();
  Assembler& a = f.p.a;
  const Corpus& c = corpus();
  a.pass = 1;  // the symbols are defined: no report either way
  int64_t parsed = 0;
  for (auto _ : state) {
    for (const LineRecord& r : f.recs) {
      if (!r.parsed) continue;
      const auto& l = c.lines[r.line];
      a.lex.set_line(l.data(), l.data() + l.size() - 1);
      a.lex.set_pos(l.data() + r.operand_at);
      std::copy(std::begin(r.loclabix), std::end(r.loclabix), a.loclabix);
      a.skwp = r.skwp;
      a.cexprix = 0;
      a.regfield = 0;
      a.linsymct = 0;
      a.parse_operands();
      benchmark::DoNotOptimize(a.opffcode);
      ++parsed;
    }
  }
  state.SetItemsProcessed(parsed);
}
BENCHMARK(BM_Parser);

void BM_Encoder(benchmark::State& state) {
  Fixture& f = fixture();
  Diagnostics& diag = f.p.a.diag;
  int64_t encoded = 0;
  for (auto _ : state) {
    for (const LineRecord& r : f.recs) {
      if (!r.instruction) continue;
      EncodeCtx ctx = r.enc;
      ctx.regnum = r.regnum;
      ctx.opf_expr = r.opf_expr;
      ctx.la_back = r.la_back;
      ctx.diag = &diag;
      encode_instruction(ctx);
      benchmark::DoNotOptimize(ctx.opcode);
      ++encoded;
    }
  }
  if (diag.errors != 0) state.SkipWithError("the encoder reported errors");
  state.SetItemsProcessed(encoded);
}
BENCHMARK(BM_Encoder);

void BM_ListingLines(benchmark::State& state) {
  Fixture& f = fixture();
  Assembler& a = f.p.a;
  const Corpus& c = corpus();
  size_t bytes = 0;
  for (auto _ : state) {
    a.logfp = std::make_unique<OutBuf>();
    for (const LineRecord& r : f.recs) {
      a.line_buf = c.lines[r.line];
      a.line_end = a.line_buf.size() - 1;
      a.sec_type = r.sec_type;
      a.linetype = r.linetype;
      a.list_address = r.list_address;
      a.opcode = r.opcode;
      a.cexprix = r.cexprix;
      std::memcpy(a.la_back, r.la_back, sizeof a.la_back);
      a.listline();
    }
    bytes = a.logfp->str().size();
  }
  a.logfp.reset();
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.recs.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ListingLines);

void BM_LabelListing(benchmark::State& state) {
  Fixture& f = fixture();
  Assembler& a = f.p.a;
  for (auto _ : state) {
    a.logfp = std::make_unique<OutBuf>();
    a.list_labels();
    benchmark::DoNotOptimize(a.logfp->str().data());
  }
  a.logfp.reset();
  state.SetItemsProcessed(state.iterations() * a.syms.symbols());
}
BENCHMARK(BM_LabelListing);

void BM_Assembly(benchmark::State& state) {
  const std::string& text = program_text();
  const int64_t lines = static_cast<int64_t>(corpus().lines.size());
  for (auto _ : state) {
    MemoryFileSystem fs;
    fs.files["prog.s"] = text;
    OutBuf console;
    Assembler a(fs, console);
    a.worker_threads = static_cast<int>(state.range(0));
    if (a.run_source("prog.s") != 0) state.SkipWithError("the benchmark program has errors");
    benchmark::DoNotOptimize(fs.files.size());
  }
  state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_Assembly)->Arg(0)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

// A fixed shuffle (the same on every run).
void shuffle(std::vector<std::string>& v, uint64_t seed) {
  uint64_t x = seed;
  for (size_t i = v.size() - 1; i > 0; --i) {
    x = x * 6364136223846793005u + 1442695040888963407u;
    std::swap(v[i], v[(x >> 33) % (i + 1)]);
  }
}

// Symbol names L0000001 ... created in sorted or in shuffled order; each
// iteration looks every one of them up, in an order of its own (shuffled
// with another seed), so that only the creation order differs.
void BM_SymbolLookup(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool shuffled = state.range(1) != 0;
  std::vector<std::string> names;
  for (int i = 1; i <= n; ++i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "L%07d", i);
    names.emplace_back(buf);
  }
  std::vector<std::string> probe(names);
  shuffle(probe, 777);
  if (shuffled) shuffle(names, 12345);
  SymbolTable syms;
  for (const std::string& s : names) syms.alloc_symbol(s);
  for (auto _ : state) {
    for (const std::string& s : probe) benchmark::DoNotOptimize(syms.findsymbol(s));
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SymbolLookup)
    ->ArgNames({"symbols", "shuffled"})
    ->Args({10000, 0})->Args({10000, 1})
    ->Args({100000, 0})->Args({100000, 1})
    ->Args({1000000, 0})->Args({1000000, 1});

}  // namespace

BENCHMARK_MAIN();
