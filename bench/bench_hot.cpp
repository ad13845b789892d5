// In-process benchmarks of the assembler's hot paths, on a program written
// by bench/gen.py (the build writes a 10,000-line one; VORNASM_BENCH_SOURCE
// names another):
//
//   BM_Scanner        every token of every line, keywords looked up as the
//                     line intake and the operand parser do
//   BM_Parser         the operand parse of every instruction and directive
//                     line (scanner, parser engine, actions, symbol lookups)
//   BM_Encoder        the encoding of every instruction, with the range checks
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

#include "driver/line_assembler.h"
#include "encode/encoders.h"
#include "io/source_reader.h"
#include "output/listing.h"
#include "parse/operand_parser.h"
#include "run/assembler.h"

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

// The program's symbols, defined by a first pass over it.
SymbolTable first_pass_symbols() {
  MemoryFileSystem fs;
  fs.files["prog.s"] = program_text();
  struct Count final : ReportSink {
    void report(const Report&) override { ++n; }
    int n = 0;
  } reports;
  Pass1Products products;
  LineAssembler core(fs, reports);
  auto reader = std::make_unique<SourceReader>(fs.open_read("prog.s"), "prog.s");
  reader->prime();
  core.begin(FirstPass{&products, 0}, RunSetup{}, std::move(reader), "prog.s", PassState{});
  core.run();
  if (reports.n != 0) throw std::runtime_error("the benchmark program has errors");
  return std::move(products.symbols);
}

struct TableSymbols final : SymbolLookup {
  explicit TableSymbols(const SymbolTable& t) : table(t) {}
  bool lookup(std::string_view name, int32_t& value) const override {
    const Symbol* s = table.find(name);
    if (!s) return false;
    value = static_cast<int32_t>(s->value);
    return true;
  }
  const SymbolTable& table;
};

struct NoErrors final : LineErrors {
  void error(int, ReportText, int) override { ++n; }
  int n = 0;
};

// Everything one line's later steps read: captured from a replay of the
// second pass through the line assembler's steps.
struct LineRecord {
  size_t line;              // index into the corpus
  LineKind kind;
  Location before;          // the location before the line
  bool parsed = false;      // an instruction or directive with a keyword
  size_t operand_at = 0;    // scanner position after the keyword
  int token = 0;            // the keyword's token
  OperandRecord operands;   // the parse of the operand field
  ListedLine listed;        // what the listing shows (source filled in later)
};

struct Fixture {
  SymbolTable symbols = first_pass_symbols();
  TableSymbols lookup{symbols};
  std::vector<LineRecord> recs;

  Fixture() {
    const Corpus& c = corpus();
    MemoryFileSystem fs;
    fs.files["prog.s"] = program_text();
    struct Count final : ReportSink {
      void report(const Report&) override { ++n; }
      int n = 0;
    } reports;
    LineAssembler core(fs, reports);
    auto reader = std::make_unique<SourceReader>(fs.open_read("prog.s"), "prog.s");
    reader->prime();
    SecondPass pass;
    pass.symbols = &symbols;
    core.begin(pass, RunSetup{}, std::move(reader), "prog.s", PassState{});
    Scanner scanner;
    NoErrors errors;
    OperandParser parser(scanner, lookup, errors);
    for (size_t i = 0; i < c.lines.size() && core.next_line(); ++i) {
      LineRecord r{};
      r.line = i;
      r.before = core.location();  // the line is read and classified: a local label on it is defined
      r.kind = core.kind();
      if (r.kind == LineKind::instruction || r.kind == LineKind::directive) {
        const bool dsp = r.before.isa == InstructionSet::dsp;
        const auto& l = c.lines[i];
        scanner.reset(nullptr, 0);
        scanner.set_line(l.data(), l.data() + l.size() - 1);
        scanner.set_pos(l.data() + classify(l.data()).keyword_at);
        if (r.kind == LineKind::directive) {
          scanner.use_keywords(kDirectives, kDirectiveCount);
        } else {
          scanner.use_keywords(dsp ? kDspMnemonics : kBaseMnemonics,
                               dsp ? kDspMnemonicCount : kBaseMnemonicCount);
        }
        scanner.keyword_found = nullptr;
        scanner.scan();
        if (scanner.keyword_found) {
          r.parsed = true;
          r.token = scanner.keyword_found->token;
          r.operand_at = static_cast<size_t>(scanner.read_pos - l.data());
          scanner.use_keywords(dsp ? kDspRegisters : kBaseRegisters, dsp ? kDspRegisterCount : kBaseRegisterCount);
          OperandRules rules;
          rules.final_values = true;
          rules.local_label_counts = core.location().local_label_counts;
          r.operands = parser.parse(rules);
        }
      }
      core.finish_line();
      r.listed.section = core.location().section;
      r.listed.address = r.before.address();
      if (r.kind == LineKind::instruction && r.parsed) {
        r.listed.code = ListedLine::Code::word;
        r.listed.word = encode_instruction({r.token, &r.operands, r.before.text_address}, true, nullptr);
      }
      recs.push_back(std::move(r));
    }
    if (reports.n != 0 || errors.n != 0) throw std::runtime_error("the replay of the second pass reported errors");
  }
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
        lex.use_keywords(kDirectives, kDirectiveCount);
      } else {
        lex.set_pos(p);
        lex.use_keywords(kDspMnemonics, kDspMnemonicCount);
      }
      for (bool first = true;; first = false) {
        lex.scan();
        ++tokens;
        if (lex.token == tok_eol) break;
        if (first) {
          lex.use_keywords(kDspRegisters, kDspRegisterCount);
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
  const Corpus& c = corpus();
  Scanner scanner;
  NoErrors errors;
  OperandParser parser(scanner, f.lookup, errors);
  int64_t parsed = 0;
  for (auto _ : state) {
    for (const LineRecord& r : f.recs) {
      if (!r.parsed) continue;
      const auto& l = c.lines[r.line];
      const bool dsp = r.before.isa == InstructionSet::dsp;
      scanner.use_keywords(dsp ? kDspRegisters : kBaseRegisters, dsp ? kDspRegisterCount : kBaseRegisterCount);
      scanner.set_line(l.data(), l.data() + l.size() - 1);
      scanner.set_pos(l.data() + r.operand_at);
      OperandRules rules;
      rules.final_values = true;
      rules.local_label_counts = r.before.local_label_counts;
      benchmark::DoNotOptimize(parser.parse(rules).format);
      ++parsed;
    }
  }
  if (errors.n != 0) state.SkipWithError("the parser reported errors");
  state.SetItemsProcessed(parsed);
}
BENCHMARK(BM_Parser);

void BM_Encoder(benchmark::State& state) {
  Fixture& f = fixture();
  NoErrors errors;
  int64_t encoded = 0;
  for (auto _ : state) {
    for (const LineRecord& r : f.recs) {
      if (r.kind != LineKind::instruction || !r.parsed) continue;
      benchmark::DoNotOptimize(encode_instruction({r.token, &r.operands, r.before.text_address}, true, &errors));
      ++encoded;
    }
  }
  if (errors.n != 0) state.SkipWithError("the encoder reported errors");
  state.SetItemsProcessed(encoded);
}
BENCHMARK(BM_Encoder);

void BM_ListingLines(benchmark::State& state) {
  Fixture& f = fixture();
  const Corpus& c = corpus();
  size_t bytes = 0;
  for (auto _ : state) {
    OutBuf log;
    for (const LineRecord& r : f.recs) {
      ListedLine l = r.listed;
      const auto& line = c.lines[r.line];
      l.source = std::string_view(reinterpret_cast<const char*>(line.data()), line.size() - 1);
      list_line(log, l);
    }
    bytes = log.str().size();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(f.recs.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ListingLines);

void BM_LabelListing(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    OutBuf log;
    list_labels(log, f.symbols);
    benchmark::DoNotOptimize(log.str().data());
  }
  state.SetItemsProcessed(state.iterations() * f.symbols.symbols());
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
    a.settings.worker_threads = static_cast<int>(state.range(0));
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
  for (const std::string& s : names) syms.add(s);
  for (auto _ : state) {
    for (const std::string& s : probe) benchmark::DoNotOptimize(syms.find(s));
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
