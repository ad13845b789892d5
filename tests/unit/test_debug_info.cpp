// The debug-info file, the memory map and what vorncod makes of them.
//
//  - the line table covers every word and byte of the code file exactly
//    once: on the examples, on every error-free end-to-end case and on
//    generated programs with macros, repetitions, includes, overlapping
//    origins and address offsets;
//  - one thread and parts of 1 and 3 lines on workers give the same debug
//    file and map, byte for byte;
//  - a line of a macro expansion names its body line and, through the
//    expansions, every call site out to the one in the main source;
//  - symbols: every kind, with sizes, places and what the code file lists;
//  - the outputs go with the code file: none after an error;
//  - vorncod dis with the debug-info file assembles back to the same
//    records; vorncod symbols; vorncod image names the source lines of an
//    overlap;
//  - the SHA-256 of the file list.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "debuginfo/debug_reader.h"
#include "debuginfo/source_map.h"
#include "file_support.h"
#include "io/sha256.h"
#include "output/codefile_reader.h"
#include "output/disassembly.h"
#include "test_vorncod_support.h"
#include "vorncod/vorncod.h"

namespace vorn {
namespace {

using namespace vorn::test_files;

struct DebugRun {
  int status = -1;
  std::string log, cod, dbg, map;
  bool has_dbg = false, has_map = false;
  uint32_t parts = 0;  // parts of the second pass committed
};

// Assembles `source` in `fs` with -g and --map; threads as RunSettings
// takes them (0: one thread), parts of `part_lines`.
DebugRun assemble_debug(MemoryFileSystem fs, const std::string& source, int threads = 0, uint32_t part_lines = 4096,
                        std::vector<std::string> extra = {}) {
  OutBuf console;
  Assembler a(fs, console);
  a.settings.worker_threads = threads;
  a.settings.part_lines = part_lines;
  std::vector<std::string> args = {"vornasm", "-q", "-g", "--map", "out.map"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(source);
  std::vector<const char*> argv;
  for (const std::string& s : args) argv.push_back(s.c_str());
  DebugRun r;
  r.status = a.main(static_cast<int>(argv.size()), argv.data());
  r.parts = a.facts().pass2_parts;
  const std::string base = source.substr(0, source.rfind('.'));
  r.log = fs.files[base + ".log"];
  if (auto it = fs.files.find(base + ".cod"); it != fs.files.end()) r.cod = it->second;
  if (auto it = fs.files.find(base + ".dbg.json"); it != fs.files.end()) {
    r.dbg = it->second;
    r.has_dbg = true;
  }
  if (auto it = fs.files.find("out.map"); it != fs.files.end()) {
    r.map = it->second;
    r.has_map = true;
  }
  return r;
}

// Reads both files and checks that the line table covers every unit of the
// code file exactly once; returns the debug information.
DebugInfo check_coverage(const std::string& cod, const std::string& dbg, const std::string& what) {
  CodeFile file;
  std::optional<CodeFileError> e = read_code_file(cod, file);
  EXPECT_FALSE(e) << what << ": " << e->message;
  DebugInfo info;
  std::optional<std::string> bad = read_debug_file(dbg, info);
  EXPECT_FALSE(bad) << what << ": " << *bad;
  if (bad) return info;
  EXPECT_EQ(info.code_sha256, code_digest(file)) << what;
  // The records of each memory fill its regions in order (SourceMap).
  SourceMap map;
  bad = map.build(file, info);
  EXPECT_FALSE(bad) << what << ": " << *bad;
  if (bad) return info;
  // Sorted by memory, address and region.
  for (size_t i = 1; i < info.lines.size(); ++i) {
    const DebugInfo::Line& a = info.lines[i - 1];
    const DebugInfo::Line& b = info.lines[i];
    EXPECT_TRUE(std::tie(a.memory, a.address, a.region) < std::tie(b.memory, b.address, b.region))
        << what << ": line entries " << i - 1 << " and " << i << " out of order";
  }
  // Each region is tiled by its entries: no unit twice, none left out.
  std::vector<std::vector<const DebugInfo::Line*>> of(info.regions.size());
  for (const DebugInfo::Line& l : info.lines) {
    of[l.region].push_back(&l);
    EXPECT_GT(l.size, 0u) << what;
    EXPECT_GE(l.line, 1u) << what;
    EXPECT_LT(l.file, info.files.size()) << what;
  }
  for (size_t r = 0; r < info.regions.size(); ++r) {
    uint32_t at = info.regions[r].start;
    for (const DebugInfo::Line* l : of[r]) {
      EXPECT_EQ(l->address, at) << what << ": region " << r << " has a gap or an overlap at " << at;
      at = l->address + l->size;
    }
    EXPECT_EQ(at, info.regions[r].end) << what << ": region " << r << " is not covered to its end";
  }
  // Every unit of every record finds the entry that covers it.
  for (size_t r = 0; r < file.records.size(); ++r) {
    const size_t step = file.records[r].text ? 4 : 1;
    for (size_t o = 0; o < file.records[r].bytes.size(); o += step) {
      EXPECT_GE(map.line_at(r, o), 0) << what << ": code-file line " << file.records[r].line << " offset " << o;
    }
  }
  return info;
}

// A deterministic program with everything that makes line entries: macros
// (with \@ labels and local labels of their own, one invoking another),
// .rept and .irp (one inside a macro), include files with code, data and a
// macro of their own, data directives of every size, alignment fill,
// blocks (.space, .incbin) in both memories, origins that go back over
// earlier code in both memories, an address offset, local labels, a
// variable assigned all along.
std::map<std::string, std::string> generated_program(uint32_t seed, int blocks) {
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
  std::map<std::string, std::string> files;
  files["gen_defs.inc"] =
      "        .set STEP, 3\n"
      "        .macro bump reg, by=1\n"
      "        subf \\by, \\reg\n"
      "        .endm\n";
  std::string inc =
      "; code from an include\n"
      "        move STEP, r2\n"
      "        bump r2\n"
      "        .data\n"
      "        .byte 1, 2, 3\n"
      "        .text\n";
  files["gen_body.inc"] = inc;
  files["gen_words.bin"] = std::string("\x01\x00\x00\x00\x02\x00\x0F\x00\x03\x00\x00\x00", 12);
  files["gen_bytes.bin"] = "binary bytes";
  std::string s =
      "        .include \"gen_defs.inc\"\n"
      "        .macro count reg, from=10\n"
      "        move \\from, \\reg\n"
      "loop\\@:\n"
      "        subf 1, \\reg\n"
      "        brnz loop\\@\n"
      "        bump \\reg, 2\n"
      "        .rept 2\n"
      "        xorb 1, \\reg\n"
      "        .endr\n"
      "1:      subf 1, \\reg\n"
      "        brnz 1b\n"
      "        .endm\n"
      "        .assign V, 0\n"
      "        .text\n";
  for (int b = 0; b < blocks; ++b) {
    s += "f" + std::to_string(b) + ":\n";
    const int n = 3 + pick(6);
    for (int i = 0; i < n; ++i) {
      switch (pick(12)) {
        case 0: s += "        count r" + std::to_string(1 + pick(6)) + "\n"; break;
        case 1: s += "        count r3, " + std::to_string(pick(50)) + "\n"; break;
        case 2: s += "        .rept " + std::to_string(pick(3)) + "\n        move 1, r1\n        bump r1\n        .endr\n"; break;
        case 3: s += "        .irp v, 1, 2, 3\n        .data\n        .short \\v * 7\n        .text\n        .endr\n"; break;
        case 4: s += "        .include \"gen_body.inc\"\n"; break;
        case 5: s += "1:      subf 1, r1\n        brnz 1b\n"; break;
        case 6:
          s += "        .data\n        .ascii \"abc\"\n        .p2align 2\n        .long 0x12345678, -1\n        .text\n";
          break;
        case 7: s += "        move 5, r4 ; comment\n        xorb 1, r4\n"; break;
        case 8:
          s += "        .assign V, V + " + std::to_string(pick(5)) + "\n        .space " + std::to_string(pick(4)) +
               ", V & 0xFF\n        .data\n        .space 3, V\n        .text\n";
          break;
        case 9:
          s += "        .incbin \"gen_words.bin\"" + std::string(pick(2) ? ", 4" : "") +
               "\n        .data\n        .incbin \"gen_bytes.bin\", " + std::to_string(pick(6)) + "\n        .text\n";
          break;
        case 10: s += "        .rept 2\n        .assign V, (V * 2) & 0xFFFF\n        .endr\n        move V & 0xFF, r2\n"; break;
        default: s += "        bral f" + std::to_string(b - pick(std::min(b, 2) + 1)) + "\n"; break;
      }
    }
    if (b % 7 == 6) {
      // Back over earlier code, with an offset.
      s += "        .org " + std::to_string(pick(16)) + "\n";
      if (pick(2)) s += "        .adrofs 0x100\n";
      s += "        .data\n        .org " + std::to_string(pick(8)) + "\n        .byte 9\n        .text\n";
    }
  }
  s += "        stop\n";
  files["gen.s"] = s;
  return files;
}

MemoryFileSystem fs_of(const std::map<std::string, std::string>& files) {
  MemoryFileSystem fs;
  for (const auto& [name, text] : files) fs.files[name] = text;
  return fs;
}

TEST(DebugInfoFile, CoversExamples) {
  const std::string root = VORNASM_SOURCE_DIR;
  std::vector<std::string> sources = test::files_in(root + "/examples", ".s");
  ASSERT_FALSE(sources.empty());
  MemoryFileSystem fs;
  for (const std::string& f : test::files_in(root + "/examples", "")) {
    fs.files["examples/" + f] = read_file(root + "/examples/" + f);
  }
  for (const std::string& name : sources) {
    DebugRun r = assemble_debug(fs, "examples/" + name);
    ASSERT_EQ(r.status, 0) << name << "\n" << r.log;
    ASSERT_TRUE(r.has_dbg) << name;
    ASSERT_TRUE(r.has_map) << name;
    check_coverage(r.cod, r.dbg, "examples/" + name);
  }
}

TEST(DebugInfoFile, CoversEveryErrorFreeEndToEndCase) {
  const std::string dir = std::string(VORNASM_SOURCE_DIR) + "/tests/asm";
  int cases = 0;
  for (const std::string& name : test::files_in(dir, ".t")) {
    test::AsmCase c = test::read_case(read_file(dir + "/" + name));
    if (c.status != 0 || c.files.empty() || c.options) continue;
    MemoryFileSystem fs;
    for (const auto& [file, body] : c.files) fs.files[file] = body;
    DebugRun one = assemble_debug(fs, c.files.front().first);
    ASSERT_EQ(one.status, 0) << name << "\n" << one.log;
    if (one.cod.empty()) continue;
    ASSERT_TRUE(one.has_dbg) << name;
    check_coverage(one.cod, one.dbg, "tests/asm/" + name);
    for (uint32_t part : {1u, 3u}) {
      DebugRun parts = assemble_debug(fs, c.files.front().first, 3, part);
      EXPECT_EQ(parts.dbg, one.dbg) << name << " in parts of " << part;
      EXPECT_EQ(parts.map, one.map) << name << " in parts of " << part;
    }
    ++cases;
  }
  EXPECT_GE(cases, 10);
}

TEST(DebugInfoFile, CoversGeneratedProgramsAndIsTheSameOnWorkers) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    const auto files = generated_program(seed, 60);
    DebugRun one = assemble_debug(fs_of(files), "gen.s");
    ASSERT_EQ(one.status, 0) << "seed " << seed << "\n" << one.log;
    const DebugInfo info = check_coverage(one.cod, one.dbg, "seed " + std::to_string(seed));
    // The program has what the table must cope with.
    EXPECT_GT(info.expansions.size(), 10u);
    EXPECT_GE(info.files.size(), 3u);
    size_t overlapping = 0;
    for (const DebugInfo::Region& a : info.regions)
      for (const DebugInfo::Region& b : info.regions)
        overlapping += &a != &b && a.memory == b.memory && a.start < b.end && b.start < a.end;
    EXPECT_GT(overlapping, 0u) << "seed " << seed;
    for (uint32_t part : {1u, 3u, 50u}) {
      DebugRun parts = assemble_debug(fs_of(files), "gen.s", 3, part);
      ASSERT_EQ(parts.cod, one.cod);
      EXPECT_GT(parts.parts, 1u) << "the second pass ran in one thread";
      EXPECT_EQ(parts.dbg, one.dbg) << "seed " << seed << " in parts of " << part;
      EXPECT_EQ(parts.map, one.map) << "seed " << seed << " in parts of " << part;
    }
  }
}

// A program of more line entries and symbols than the sorting and the
// formatting take on their own: its table is sorted in slices and written
// in pieces on several threads, and gives the same file as in one thread.
TEST(DebugInfoFile, LargeProgramIsTheSameOnWorkers) {
  const auto files = generated_program(5, 5000);
  DebugRun one = assemble_debug(fs_of(files), "gen.s");
  ASSERT_EQ(one.status, 0) << one.log;
  const DebugInfo info = check_coverage(one.cod, one.dbg, "seed 5, 5000 blocks");
  EXPECT_GT(info.lines.size(), 40000u);  // more than two pieces of the writer and past the sort's threshold
  EXPECT_GT(info.symbols.size(), 16384u);  // more than one piece of symbols
  DebugRun parts = assemble_debug(fs_of(files), "gen.s", 3, 500);
  ASSERT_EQ(parts.cod, one.cod);
  EXPECT_EQ(parts.dbg, one.dbg);
  EXPECT_EQ(parts.map, one.map);
}

// Where one line of a nested expansion comes from: its body line, then
// every call site out to the main source.
TEST(DebugInfoFile, ExpansionLinesNameBodyLineAndCallSites) {
  MemoryFileSystem fs;
  fs.files["m.inc"] =
      "        .macro inner\n"      // 1
      "        xorb 1, r1\n"               // 2
      "        .endm\n";            // 3
  fs.files["m.s"] =
      "        .include \"m.inc\"\n"  // 1
      "        .macro outer\n"        // 2
      "        move 1, r1\n"          // 3
      "        inner\n"               // 4
      "        .rept 2\n"             // 5
      "        stop\n"                // 6
      "        .endr\n"               // 7
      "        .endm\n"               // 8
      "        xorb 1, r1\n"                 // 9
      "        outer\n";              // 10
  DebugRun r = assemble_debug(fs, "m.s");
  ASSERT_EQ(r.status, 0) << r.log;
  DebugInfo info = check_coverage(r.cod, r.dbg, "m.s");
  ASSERT_EQ(info.lines.size(), 5u);
  auto where = [&](const DebugInfo::Line& l) {
    std::string s = info.files[l.file].path + ":" + std::to_string(l.line) + ":" + std::to_string(l.column);
    for (int32_t e = l.expansion; e != DebugInfo::kNone; e = info.expansions[e].parent) {
      const DebugInfo::Expansion& x = info.expansions[e];
      s += " < " + std::string(expansion_kind_name(x.kind)) + " " + x.name + " " + info.files[x.file].path + ":" +
           std::to_string(x.line);
    }
    return s;
  };
  EXPECT_EQ(where(info.lines[0]), "m.s:9:9");
  EXPECT_EQ(where(info.lines[1]), "m.s:3:9 < macro outer m.s:10");
  EXPECT_EQ(where(info.lines[2]), "m.inc:2:9 < macro inner m.s:4 < macro outer m.s:10");
  EXPECT_EQ(where(info.lines[3]), "m.s:6:9 < repetition .rept m.s:5 < macro outer m.s:10");
  EXPECT_EQ(where(info.lines[4]), "m.s:6:9 < repetition .rept m.s:5 < macro outer m.s:10");
  // The two rounds of the repetition are one expansion.
  EXPECT_EQ(info.lines[3].expansion, info.lines[4].expansion);
}

TEST(DebugInfoFile, Symbols) {
  MemoryFileSystem fs;
  fs.files["s.s"] =
      "        .set LIMIT, -5\n"      // 1
      "        .macro twice\n"        // 2
      "        xorb 1, r1\n"          // 3
      "1:      xorb 1, r1\n"          // 4: the expansion's own local label
      "        .endm\n"               // 5
      "start:\n"                     // 6
      "        xorb 1, r1\n"                 // 7
      "1:      twice\n"               // 8
      "        brnz 1b\n"             // 9
      "next:\n"                      // 10
      "        stop\n"                // 11
      "        .data\n"               // 12
      "        .org 0x20\n"           // 13
      "buf:    \n"                    // 14
      "        .byte 1, 2, 3\n"       // 15
      "        .assign N, 4\n"        // 16
      "        .rept 2\n"             // 17
      "        .assign N, N + LIMIT\n"  // 18
      "        .endr\n";              // 19
  DebugRun r = assemble_debug(fs, "s.s", 0, 4096, {"-D", "MODE=2"});
  ASSERT_EQ(r.status, 0) << r.log;
  DebugInfo info = check_coverage(r.cod, r.dbg, "s.s");
  std::vector<std::string> got;
  for (const DebugInfo::Symbol& s : info.symbols) {
    std::string t = s.name + "/" + s.written + " " + symbol_kind_name(s.kind) + " " +
                    (s.memory ? memory_name(*s.memory) : "-") + " " + (s.value ? std::to_string(*s.value) : "-") +
                    " " + (s.size ? std::to_string(*s.size) : "-") + " " +
                    (s.file == DebugInfo::kNone ? "-" : info.files[s.file].path + ":" + std::to_string(s.line)) +
                    (s.exported ? " exported" : "");
    got.push_back(t);
  }
  const std::vector<std::string> want = {
      "MODE/MODE define - 2 - - exported",
      "LIMIT/LIMIT constant - -5 - s.s:1 exported",
      "start/start label text 0 4 s.s:6 exported",  // to next:, past the local labels
      "L1I0000/1 local text 1 1 s.s:8",             // to the expansion's label
      "L1M0I0000/1 local text 2 2 s.s:4",           // at its body line; to next:
      "next/next label text 4 1 s.s:10 exported",   // to the end of its region
      "buf/buf label data 32 3 s.s:14 exported",
      "N/N variable - -6 - s.s:16",                 // the last value; where first assigned
      "twice/twice macro - - - s.s:2",
  };
  EXPECT_EQ(got, want);
  // The variable's every assignment, a repetition's once a round.
  const DebugInfo::Symbol& n = info.symbols[info.symbols.size() - 2];
  std::vector<std::string> assigned;
  for (const DebugInfo::Assignment& a : n.assignments)
    assigned.push_back(info.files[a.file].path + ":" + std::to_string(a.line) + "=" + std::to_string(a.value));
  EXPECT_EQ(assigned, (std::vector<std::string>{"s.s:16=4", "s.s:18=-1", "s.s:18=-6"}));
}

// The words and bytes of an .incbin name the file they were read from and
// where in it they start; the file is listed with its digest.
TEST(DebugInfoFile, IncludedBinaryFiles) {
  MemoryFileSystem fs;
  fs.files["w.bin"] = std::string("\x05\x00\x00\x00\x06\x00\x00\x00\x07\x00\x00\x00", 12);
  fs.files["b.bin"] = "0123456789";
  fs.files["b.s"] =
      "        stop\n"                       // 1
      "        .incbin \"w.bin\", 4\n"        // 2
      "        .space 2, 1\n"                 // 3
      "        .data\n"                       // 4
      "        .incbin \"b.bin\", 3, 4\n"     // 5
      "        .incbin \"w.bin\"\n";           // 6
  DebugRun r = assemble_debug(fs, "b.s");
  ASSERT_EQ(r.status, 0) << r.log;
  DebugInfo info = check_coverage(r.cod, r.dbg, "b.s");
  std::vector<std::string> got;
  for (const DebugInfo::Line& l : info.lines) {
    std::string t = std::string(memory_name(l.memory)) + " " + std::to_string(l.address) + "+" +
                    std::to_string(l.size) + " " + info.files[l.file].path + ":" + std::to_string(l.line);
    if (l.included != DebugInfo::kNone) {
      const DebugInfo::Inclusion& from = info.inclusions[static_cast<size_t>(l.included)];
      t += " from " + info.files[from.file].path + "@" + std::to_string(from.offset);
    }
    got.push_back(t);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"text 0+1 b.s:1", "text 1+2 b.s:2 from w.bin@4", "text 3+2 b.s:3",
                                           "data 0+4 b.s:5 from b.bin@3", "data 4+12 b.s:6 from w.bin@0"}));
  ASSERT_EQ(info.files.size(), 3u);
  EXPECT_EQ(info.files[1].path, "w.bin");
  EXPECT_EQ(info.files[1].sha256, sha256_hex(fs.files["w.bin"]));
  EXPECT_EQ(info.files[2].path, "b.bin");
  EXPECT_EQ(info.files[2].sha256, sha256_hex(fs.files["b.bin"]));
  // The same from parts of one line on workers.
  DebugRun parts = assemble_debug(fs, "b.s", 3, 1);
  EXPECT_EQ(parts.dbg, r.dbg);
}

TEST(DebugInfoFile, MemoryMap) {
  MemoryFileSystem fs;
  fs.files["p.s"] =
      "        xorb 1, r1\n"
      "        xorb 1, r1\n"
      "        .include \"p.inc\"\n"
      "        .org 1\n"  // over the second word: a cell used twice counts once
      "        xorb 1, r1\n"
      "        .data\n"
      "        .byte 1, 2, 3, 4\n";
  fs.files["p.inc"] = "big:\n        xorb 1, r1\n        xorb 1, r1\n        xorb 1, r1\n";
  DebugRun r = assemble_debug(fs, "p.s");
  ASSERT_EQ(r.status, 0) << r.log;
  ASSERT_TRUE(r.has_map);
  const std::string& m = r.map;
  EXPECT_NE(m.find("   text    0x0000  0x0004     5       0  -\n"), std::string::npos) << m;
  EXPECT_NE(m.find("   text    0x0001  0x0001     1       0  p.s:4\n"), std::string::npos) << m;
  EXPECT_NE(m.find("   text    words     5  65531   0.0 %\n"), std::string::npos) << m;
  EXPECT_NE(m.find("   data    bytes     4  65532   0.0 %\n"), std::string::npos) << m;
  EXPECT_NE(m.find("      3  text    0x0002   label  big   p.inc:1\n"), std::string::npos) << m;
  EXPECT_NE(m.find("            3           4  p.s\n"), std::string::npos) << m;
  EXPECT_NE(m.find("            3           0  p.inc\n"), std::string::npos) << m;
}

TEST(DebugInfoFile, OnlyForARunWithoutErrors) {
  MemoryFileSystem fs;
  fs.files["bad.s"] = "        stop\n        jump nowhere\n";
  fs.files["bad.dbg.json"] = "earlier";
  fs.files["out.map"] = "earlier map";
  DebugRun r = assemble_debug(fs, "bad.s");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.dbg, "earlier");
  EXPECT_EQ(r.map, "earlier map");
  for (const auto& [name, text] : fs.files) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST(DebugInfoFile, NamedByOption) {
  MemoryFileSystem fs;
  fs.files["p.s"] = "        xorb 1, r1\n";
  OutBuf console;
  Assembler a(fs, console);
  const char* argv[] = {"vornasm", "-q", "--debug-info", "info/p.json", "p.s"};
  ASSERT_EQ(a.main(5, argv), 0);
  EXPECT_TRUE(fs.files.count("info/p.json"));
  EXPECT_FALSE(fs.files.count("p.dbg.json"));
  // An include may not read it.
  fs.files["q.s"] = "        .include \"q.dbg.json\"\n";
  const char* again[] = {"vornasm", "-q", "-g", "q.s"};
  EXPECT_EQ(a.main(4, again), 1);
  // Beside the code file that -o names; --map alone writes no debug-info file.
  const char* elsewhere[] = {"vornasm", "-q", "-g", "-o", "out/x.cod", "--map", "out/x.map", "p.s"};
  ASSERT_EQ(a.main(8, elsewhere), 0);
  EXPECT_TRUE(fs.files.count("out/x.dbg.json"));
  EXPECT_TRUE(fs.files.count("out/x.map"));
  const char* map_only[] = {"vornasm", "-q", "--map", "m.map", "p.s"};
  fs.files.erase("p.dbg.json");
  ASSERT_EQ(a.main(5, map_only), 0);
  EXPECT_TRUE(fs.files.count("m.map"));
  EXPECT_FALSE(fs.files.count("p.dbg.json"));
}

// An output of its own or nothing: not the source, not another output.
TEST(DebugInfoFile, TakesNoOtherFilesPlace) {
  struct Case {
    std::vector<const char*> args;
    int status;
  };
  const std::vector<Case> cases = {
      {{"--debug-info", "p.s"}, 1},     // the source (136)
      {{"--map", "p.inc"}, 1},          // an include (136)
      {{"--debug-info", "p.cod"}, 1},   // the code file: a usage error
      {{"--map", "p.log"}, 1},          // the log
      {{"-g", "--map", "p.dbg.json"}, 1},
      {{"--MD", "--map", "p.d"}, 1},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    fs.files["p.s"] = "        .include \"p.inc\"\n        stop\n";
    fs.files["p.inc"] = "; nothing\n";
    const std::map<std::string, std::string> before = fs.files;
    OutBuf console, err;
    Assembler a(fs, console, &err);
    std::vector<const char*> argv = {"vornasm", "-q"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.push_back("p.s");
    EXPECT_EQ(a.main(static_cast<int>(argv.size()), argv.data()), c.status) << c.args[1];
    EXPECT_EQ(fs.files["p.s"], before.at("p.s")) << c.args[1];
    EXPECT_EQ(fs.files["p.inc"], before.at("p.inc")) << c.args[1];
    EXPECT_FALSE(fs.files.count("p.cod")) << c.args[1];
  }
}

TEST(DebugInfoFile, RefusesAnotherFormatOrVersion) {
  DebugInfo info;
  EXPECT_EQ(read_debug_file("{", info).value_or(""), "not JSON");
  EXPECT_NE(read_debug_file(R"({"format":"other","version":1})", info), std::nullopt);
  EXPECT_EQ(read_debug_file(R"({"format":"vorn-debug","version":2})", info).value_or(""), "version 2 is not 1");
  EXPECT_EQ(read_debug_file(R"({"format":"vorn-debug","version":1,"code_sha256":"","files":{"path":"a"}})", info).value_or(""),
            "\"files\" is not an array");
}

// The line entries the reader takes: eight values, or ten (an .incbin's)
// where line_fields names ten; a file of an earlier vornasm, whose
// line_fields name eight, is read too.
TEST(DebugInfoFile, ReadsLineEntriesOfEightOrTenValues) {
  MemoryFileSystem fs;
  fs.files["w.bin"] = std::string("\x05\x00\x00\x00", 4);
  fs.files["r.s"] = "        stop\n        .incbin \"w.bin\"\n";
  DebugRun r = assemble_debug(fs, "r.s");
  ASSERT_EQ(r.status, 0) << r.log;
  const std::string ten = R"("line_fields": ["memory","address","size","file","line","column","expansion","region","incbin_file","incbin_offset"])";
  const std::string eight = R"("line_fields": ["memory","address","size","file","line","column","expansion","region"])";
  ASSERT_NE(r.dbg.find(ten), std::string::npos) << r.dbg;
  ASSERT_NE(r.dbg.find("[\"text\",1,1,0,2,9,null,0,1,0]"), std::string::npos) << r.dbg;
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = r.dbg;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  const std::string without_incbin = replaced("[\"text\",1,1,0,2,9,null,0,1,0]", "[\"text\",1,1,0,2,9,null,0]");
  struct Case {
    const char* what;
    std::string text;
    bool taken;
  };
  const Case cases[] = {
      {"as written", r.dbg, true},
      {"eight names, eight values", without_incbin.substr(0, without_incbin.find(ten)) + eight +
                                        without_incbin.substr(without_incbin.find(ten) + ten.size()),
       true},
      {"eight names, ten values", replaced(ten, eight), false},
      {"nine values", replaced("[\"text\",1,1,0,2,9,null,0,1,0]", "[\"text\",1,1,0,2,9,null,0,1]"), false},
      {"an incbin file past the list", replaced("[\"text\",1,1,0,2,9,null,0,1,0]", "[\"text\",1,1,0,2,9,null,0,7,0]"),
       false},
      {"a negative offset", replaced("[\"text\",1,1,0,2,9,null,0,1,0]", "[\"text\",1,1,0,2,9,null,0,1,-4]"), false},
  };
  for (const Case& c : cases) {
    DebugInfo info;
    const std::optional<std::string> bad = read_debug_file(c.text, info);
    EXPECT_EQ(!bad, c.taken) << c.what << ": " << bad.value_or("taken");
  }
}

// vorncod over an assembly's outputs in `fs`.
std::pair<int, std::string> vorncod(MemoryFileSystem& fs, std::vector<std::string> args, std::string* err_text = nullptr) {
  args.insert(args.begin(), "vorncod");
  std::vector<const char*> argv;
  for (const std::string& s : args) argv.push_back(s.c_str());
  OutBuf out, err;
  const int status = vorncod_main(static_cast<int>(argv.size()), argv.data(), fs, out, err);
  if (err_text) *err_text = err.str();
  return {status, out.str()};
}

// The disassembly with the debug-info file assembles back to the records,
// names every label and shows the source line of every statement.
void dis_round_trip(const std::map<std::string, std::string>& files, const std::string& source,
                    const std::string& what) {
  MemoryFileSystem fs = fs_of(files);
  DebugRun r = assemble_debug(fs, source);
  ASSERT_EQ(r.status, 0) << what << "\n" << r.log;
  const std::string base = source.substr(0, source.rfind('.'));
  fs.files[base + ".cod"] = r.cod;
  fs.files[base + ".dbg.json"] = r.dbg;
  for (const auto& [name, text] : files) fs.files[name] = text;
  auto [status, dis] = vorncod(fs, {"dis", "--debug-info", base + ".dbg.json", base + ".cod"});
  ASSERT_EQ(status, 0) << what;
  test::Assembly again = test::assemble_text(dis, "dis.s");
  ASSERT_EQ(again.status, 0) << what << ": the disassembly does not assemble:\n" << again.log;
  EXPECT_EQ(test::record_lines(again.cod), test::record_lines(r.cod)) << what << "\n" << dis;
  DebugInfo info;
  ASSERT_FALSE(read_debug_file(r.dbg, info));
  // A note of its source line before every statement: "; FILE:LINE:" or
  // ";+ FILE:LINE:".
  auto is_note = [](const std::string& l) {
    size_t p = l.rfind(";+ ", 0) == 0 ? 3 : l.rfind("; ", 0) == 0 ? 2 : 0;
    if (p == 0) return false;
    const size_t colon = l.find(':', p);
    if (colon == std::string::npos || colon == p || l.find(' ', p) < colon) return false;
    size_t d = colon + 1;
    while (d < l.size() && l[d] >= '0' && l[d] <= '9') ++d;
    return d > colon + 1 && d < l.size() && l[d] == ':';
  };
  size_t source_notes = 0;
  for (const std::string& l : test::lines_of(dis)) source_notes += is_note(l);
  EXPECT_EQ(source_notes, info.lines.size()) << what << "\n" << dis;
  for (const DebugInfo::Symbol& s : info.symbols) {
    if (s.kind == DebugInfo::SymbolKind::label || s.kind == DebugInfo::SymbolKind::local_label) {
      EXPECT_NE(dis.find("\n" + s.name + ":\n"), std::string::npos) << what << ": no label " << s.name;
    }
  }
  // Without the file beside the code file: as ever.
  fs.files.erase(base + ".dbg.json");
  CodeFile file;
  ASSERT_FALSE(read_code_file(r.cod, file));
  EXPECT_EQ(vorncod(fs, {"dis", base + ".cod"}).second, disassemble(file, base + ".cod"));
}

TEST(VorncodDebugInfo, DisassemblyRoundTrips) {
  const std::string root = VORNASM_SOURCE_DIR;
  std::map<std::string, std::string> examples;
  for (const std::string& f : test::files_in(root + "/examples", "")) {
    examples["examples/" + f] = read_file(root + "/examples/" + f);
  }
  for (const std::string& name : test::files_in(root + "/examples", ".s")) {
    dis_round_trip(examples, "examples/" + name, name);
  }
  for (uint32_t seed : {7u, 8u}) {
    dis_round_trip(generated_program(seed, 30), "gen.s", "seed " + std::to_string(seed));
  }
}

TEST(VorncodDebugInfo, DisassemblyShowsSourceAndExpansions) {
  std::map<std::string, std::string> files = {
      {"d.s",
       "        .macro two\n"
       "        xorb 1, r1\n"
       "        .endm\n"
       "main:   \n"
       "        stop\n"
       "        two\n"}};
  DebugRun r = assemble_debug(fs_of(files), "d.s");
  ASSERT_EQ(r.status, 0);
  MemoryFileSystem fs = fs_of(files);
  fs.files["d.cod"] = r.cod;
  fs.files["d.dbg.json"] = r.dbg;
  // Found beside the code file.
  auto [status, dis] = vorncod(fs, {"dis", "d.cod"});
  ASSERT_EQ(status, 0);
  EXPECT_NE(dis.find("main:\n; d.s:5:         stop\n        stop "), std::string::npos) << dis;
  EXPECT_NE(dis.find(";+ d.s:2:         xorb 1, r1  [macro two at d.s:6]\n        xorb 1, r1 "), std::string::npos) << dis;
  // A debug-info file of another code file: refused when named, not used
  // (with a note) when found beside it. Another word of the same size is
  // another code file too.
  std::string other = r.cod;
  const size_t word = other.find("T-00000000 ") + 16;
  other[word] = other[word] == '0' ? '1' : '0';
  for (const std::string& cod : {std::string("T-00000000 04  00 00 00 00\n"), other}) {
    fs.files["d.cod"] = cod;
    CodeFile file;
    ASSERT_FALSE(read_code_file(cod, file));
    std::string err;
    EXPECT_EQ(vorncod(fs, {"dis", "--debug-info", "d.dbg.json", "d.cod"}, &err).first, 1);
    EXPECT_NE(err.find("d.dbg.json: "), std::string::npos) << err;
    auto [status_beside, dis_beside] = vorncod(fs, {"dis", "d.cod"}, &err);
    EXPECT_EQ(status_beside, 0);
    EXPECT_EQ(dis_beside, disassemble(file, "d.cod"));
    EXPECT_NE(err.find("; not used"), std::string::npos) << err;
  }
}

TEST(VorncodDebugInfo, Symbols) {
  std::map<std::string, std::string> files = {
      {"y.s",
       "        .set K, 0x30\n"
       "        .data\n"
       "        .org 0x30\n"
       "tab:    \n"
       "        .byte 1\n"
       "        .text\n"
       "go:     \n"
       "1:      stop\n"
       "        brnz 1b\n"
       "        .assign V, 0x31\n"
       "        .assign V, V + 1\n"}};
  MemoryFileSystem fs = fs_of(files);
  DebugRun r = assemble_debug(fs, "y.s");
  ASSERT_EQ(r.status, 0);
  fs.files["y.cod"] = r.cod;
  // From the code file alone.
  EXPECT_EQ(vorncod(fs, {"symbols", "y.cod"}).second,
            "00000000 label text go\n"
            "00000030 label data tab\n"
            "00000030 constant - K\n");
  fs.files["y.dbg.json"] = r.dbg;
  EXPECT_EQ(vorncod(fs, {"symbols", "y.cod"}).second,
            "00000000 label text go\n"
            "00000000 local text L1I0000\n"
            "00000030 label data tab\n"
            "00000030 constant - K\n"
            "00000032 variable - V\n");
  auto [status, json] = vorncod(fs, {"symbols", "--format", "json", "y.cod"});
  EXPECT_EQ(status, 0);
  EXPECT_NE(json.find("\"name\": \"L1I0000\",\n  \"kind\": \"local\",\n  \"memory\": \"text\",\n  \"value\": 0,\n"
                      "  \"written\": \"1\",\n  \"size\": 2,\n  \"file\": \"y.s\",\n  \"line\": 8,\n"
                      "  \"exported\": false"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"assignments\": [\n   {\n    \"file\": \"y.s\",\n    \"line\": 10,\n    \"value\": 49\n   },\n"
                      "   {\n    \"file\": \"y.s\",\n    \"line\": 11,\n    \"value\": 50\n   }\n  ]"),
            std::string::npos)
      << json;
  EXPECT_EQ(vorncod(fs, {"symbols", "--format", "xml", "y.cod"}).first, 2);
}

TEST(VorncodDebugInfo, ImageOverlapNamesBothSourceLines) {
  std::map<std::string, std::string> files = {{"o.s",
                                               "        xorb 1, r1\n"
                                               "        xorb 1, r1\n"
                                               "        .org 1\n"
                                               "        stop\n"}};
  MemoryFileSystem fs = fs_of(files);
  DebugRun r = assemble_debug(fs, "o.s");
  ASSERT_EQ(r.status, 0);
  fs.files["o.cod"] = r.cod;
  std::string err;
  EXPECT_EQ(vorncod(fs, {"image", "--format", "bin", "o.cod"}, &err).first, 1);
  EXPECT_EQ(err.find("first from"), std::string::npos) << err;
  fs.files["o.dbg.json"] = r.dbg;
  EXPECT_EQ(vorncod(fs, {"image", "--format", "bin", "o.cod"}, &err).first, 1);
  EXPECT_NE(err.find("overlapping records (first from o.s:2, again from o.s:4)"), std::string::npos) << err;
}

std::string indented(const std::string& text) {
  std::string out;
  for (const std::string& l : test::lines_of(text)) out += (l.empty() ? "" : "    " + l) + "\n";
  return out;
}

// The examples of the documentation are what the programs write for
// examples/blink.s.
TEST(DebugInfoDocs, ExamplesAreTheRealOutput) {
  const std::string root = VORNASM_SOURCE_DIR;
  MemoryFileSystem fs;
  fs.files["examples/blink.s"] = read_file(root + "/examples/blink.s");
  OutBuf console;
  Assembler a(fs, console);
  const char* argv[] = {"vornasm", "-q", "-g", "--map", "examples/blink.map", "examples/blink.s"};
  ASSERT_EQ(a.main(6, argv), 0);
  const std::string usage = read_file(root + "/docs/usage.md");
  EXPECT_NE(usage.find(indented(fs.files["examples/blink.map"])), std::string::npos) << fs.files["examples/blink.map"];
  const std::string vorncod_doc = read_file(root + "/docs/vorncod.md");
  auto [status, dis] = vorncod(fs, {"dis", "examples/blink.cod"});
  ASSERT_EQ(status, 0);
  EXPECT_NE(vorncod_doc.find(indented(dis)), std::string::npos) << dis;
  auto [status2, symbols] = vorncod(fs, {"symbols", "examples/blink.cod"});
  ASSERT_EQ(status2, 0);
  EXPECT_NE(vorncod_doc.find(indented(symbols)), std::string::npos) << symbols;
  auto [status3, json] = vorncod(fs, {"symbols", "--format", "json", "examples/blink.cod"});
  ASSERT_EQ(status3, 0);
  const std::string first = json.substr(0, json.find(" },\n") + 4);
  EXPECT_NE(vorncod_doc.find(indented(first)), std::string::npos) << first;
}

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // A million "a", fed in pieces of every length from 1 to 100.
  const std::string a(1000000, 'a');
  Sha256 h;
  size_t at = 0;
  for (size_t n = 1; at < a.size(); n = n % 100 + 1) {
    const size_t k = std::min(n, a.size() - at);
    h.update(a.data() + at, k);
    at += k;
  }
  EXPECT_EQ(h.hex_digest(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  // The same with the plain code, where the processor's SHA instructions
  // would otherwise be used.
  Sha256 plain(true);
  plain.update(a.data(), a.size());
  EXPECT_EQ(plain.hex_digest(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// The processor's SHA instructions (where it has them) and the plain code
// agree on inputs of every length around the block size and on long ones,
// fed whole and in uneven pieces.
TEST(Sha256, FastPathAgreesWithPlainCode) {
  std::mt19937 rng(7);
  std::string bytes(70000, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 200; ++n) lengths.push_back(n);
  for (size_t n : {1000u, 4095u, 4096u, 65537u, 70000u}) lengths.push_back(n);
  for (size_t n : lengths) {
    Sha256 plain(true), fast, pieces;
    plain.update(bytes.data(), n);
    fast.update(bytes.data(), n);
    for (size_t at = 0, k = 1; at < n; at += k, k = k * 7 % 130 + 1) pieces.update(bytes.data() + at, std::min(k, n - at));
    const std::string want = plain.hex_digest();
    EXPECT_EQ(fast.hex_digest(), want) << n << " bytes";
    EXPECT_EQ(pieces.hex_digest(), want) << n << " bytes in pieces";
  }
  if (!Sha256::accelerated()) GTEST_SKIP() << "no SHA instructions: only the plain code was run";
}

TEST(DebugInfoFile, FilesWithTheirDigests) {
  MemoryFileSystem fs;
  fs.files["h.s"] = "        .include \"h.inc\"\n        .include \"empty.inc\"\n        stop\n";
  fs.files["h.inc"] = "; nothing but a comment\n";
  fs.files["empty.inc"] = "";
  DebugRun r = assemble_debug(fs, "h.s");
  ASSERT_EQ(r.status, 0);
  DebugInfo info;
  ASSERT_FALSE(read_debug_file(r.dbg, info));
  ASSERT_EQ(info.files.size(), 3u);
  EXPECT_EQ(info.files[2].path, "empty.inc");
  EXPECT_EQ(info.files[2].sha256, sha256_hex(""));
  EXPECT_EQ(info.files[0].path, "h.s");
  EXPECT_EQ(info.files[0].sha256, sha256_hex(fs.files["h.s"]));
  EXPECT_EQ(info.files[1].path, "h.inc");
  EXPECT_EQ(info.files[1].sha256, sha256_hex(fs.files["h.inc"]));
}

}  // namespace
}  // namespace vorn
