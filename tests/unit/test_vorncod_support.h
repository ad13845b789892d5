// Helpers of the disassembler and vorncod tests: the operand syntax of each
// format written out independently of the decoder, operand domains for
// enumerating and sampling encodings, whole assemblies in memory, and the
// records of a code file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include <algorithm>
#include <dirent.h>
#include <utility>

#include "reports.h"
#include "run/assembler.h"
#include "encode/encoders.h"
#include "encode/opcode_tables.h"
#include "io/filesystem.h"
#include "io/outbuf.h"

namespace vorn::test {

// Operand slots of a format in source order, as the operand grammar reads
// them: g r0..rf, l r0..r7, h r8..rf, s special register, u u0..u3,
// c t or f, e expression, q register-list string. Empty for format 0;
// null for formats that give no instruction.
inline const char* format_slots(int format) {
  switch (format) {
    case 0: return "";
    case 3: return "e";
    case 4: return "ec";
    case 6: return "g";
    case 7: return "gg";
    case 8: return "ggg";
    case 9: return "gs";
    case 10: return "sg";
    case 11: return "eg";
    case 12: return "egg";
    case 13: return "es";
    case 15: return "ge";
    case 16: case 18: case 20: case 22: return "hg";
    case 17: case 19: case 21: case 23: return "gh";
    case 24: return "ehg";
    case 25: return "geh";
    case 26: return "lhg";
    case 27: return "glh";
    case 28: case 30: return "hq";
    case 29: case 31: return "qh";
    case 32: return "hugg";
    case 33: return "hegg";
    case 34: return "ehgg";
    default: return nullptr;
  }
}

// Register numbers of a slot class.
inline std::vector<int> class_registers(char c) {
  std::vector<int> v;
  int lo = 0, hi = -1;
  switch (c) {
    case 'g': lo = 0; hi = 15; break;
    case 'l': lo = 0; hi = 7; break;
    case 'h': lo = 8; hi = 15; break;
    case 's': lo = 16; hi = 31; break;
    case 'u': lo = 20; hi = 23; break;
    case 'c': return {48, 49};
    default: break;
  }
  for (int n = lo; n <= hi; ++n) v.push_back(n);
  return v;
}

// Register names as written in a source (the register keyword list).
inline std::string reg_text(int n) {
  static const char* const special[16] = {"cc", "cs", "lc", "ep", "u0", "u1", "u2", "u3",
                                          "ae0", "ae1", "ae2", "ae3", "sa", "ia", "ta", "id"};
  static const char* const general = "0123456789abcdef";
  if (n >= 0 && n <= 15) return std::string("r") + general[n];
  if (n >= 16 && n <= 31) return special[n - 16];
  if (n == 48) return "f";
  if (n == 49) return "t";
  return "?";
}

// A source line of mnemonic `name` in `format` with the given operands.
inline std::string source_line(const char* name, int format, const std::vector<int>& regs, int32_t expr,
                               const std::string& list) {
  std::string e = std::to_string(expr);
  std::string q = "\"" + list + "\"";
  auto r = [&](size_t i) { return reg_text(regs.at(i)); };
  std::string ops;
  switch (format) {
    case 0: break;
    case 3: ops = e; break;
    case 4: ops = e + ", " + r(0); break;
    case 6: ops = r(0); break;
    case 7: case 9: case 10: ops = r(0) + ", " + r(1); break;
    case 8: ops = r(0) + ", " + r(1) + ", " + r(2); break;
    case 11: case 13: ops = e + ", " + r(0); break;
    case 12: ops = e + ", " + r(0) + ", " + r(1); break;
    case 15: ops = r(0) + ", " + e; break;
    case 16: ops = "(" + r(0) + "), " + r(1); break;
    case 17: ops = r(0) + ", (" + r(1) + ")"; break;
    case 18: ops = "(" + r(0) + ")+, " + r(1); break;
    case 19: ops = r(0) + ", (" + r(1) + ")+"; break;
    case 20: ops = "-(" + r(0) + "), " + r(1); break;
    case 21: ops = r(0) + ", -(" + r(1) + ")"; break;
    case 22: ops = "(" + r(0) + ")*, " + r(1); break;
    case 23: ops = r(0) + ", (" + r(1) + ")*"; break;
    case 24: ops = "(" + e + ", " + r(0) + "), " + r(1); break;
    case 25: ops = r(0) + ", (" + e + ", " + r(1) + ")"; break;
    case 26: ops = "(" + r(0) + ", " + r(1) + "), " + r(2); break;
    case 27: ops = r(0) + ", (" + r(1) + ", " + r(2) + ")"; break;
    case 28: ops = "(" + r(0) + ")+, " + q; break;
    case 29: ops = q + ", (" + r(0) + ")+"; break;
    case 30: ops = "-(" + r(0) + "), " + q; break;
    case 31: ops = q + ", -(" + r(0) + ")"; break;
    case 32: ops = "(" + r(0) + ", " + r(1) + ")*, " + r(2) + ", " + r(3); break;
    case 33: ops = "(" + r(0) + ", " + e + ")*, " + r(1) + ", " + r(2); break;
    case 34: ops = "(" + e + ", " + r(0) + "), " + r(1) + ", " + r(2); break;
    default: return "?";
  }
  return ops.empty() ? std::string(name) : std::string(name) + " " + ops;
}

// Expression values worth trying for field kind `kind` at text address
// `address`: every value the field's rule accepts (up to values that only
// repeat the words of smaller ones) and a margin of values it refuses.
inline std::vector<int32_t> kind_values(int kind, uint32_t address) {
  std::vector<int32_t> v;
  auto range = [&](int64_t lo, int64_t hi) {
    for (int64_t x = lo; x <= hi; ++x) v.push_back(static_cast<int32_t>(x));
  };
  const int64_t a = address;
  switch (kind) {
    case 20: case 21: range(-2, 17); break;
    case 22: range(-2, 257); break;
    case 23: range(-2, 1025); range(65530, 66600); break;
    case 24: range(-514, 513); range(64900, 65540); break;
    case 25: range(-18, 18); break;
    case 26: range(-2, 32); break;
    case 27: range(-130, 129); break;
    case 28: range(-2, 256); break;
    case 29: range(-1026, 1025); range(0xFBFE, 0x10401); break;
    case 30: range(a - 514, a + 513); range(a - 65536 - 514, a - 65536 + 513); range(a + 65536 - 514, a + 65536 + 513); break;
    case 31: range(a - 8192, a + 8191); break;
    case 32: range(-2, 65537); break;
    default: break;
  }
  return v;
}

// The word, and the number of messages, of an operand record encoded in
// pass 2 at `address`.
struct Encoding {
  uint32_t word = 0;
  int messages = 0;
};

inline Encoding encode_record(int token, int format, const std::vector<int>& regs, int32_t expr,
                              const std::string& list, uint32_t address) {
  ErrorList errors;
  OperandRecord ops;
  ops.format = static_cast<OperandFormat>(format);
  for (size_t i = 0; i < regs.size() && i < 20; ++i) ops.registers[i] = static_cast<int8_t>(regs[i]);
  ops.register_count = static_cast<int>(std::min<size_t>(regs.size(), 20));
  ops.expression_count = 1;
  ops.expressions[0] = expr;
  std::snprintf(ops.text, sizeof ops.text, "%s", list.c_str());
  const uint32_t word = encode_instruction({token, &ops, address}, true, &errors);
  return {word, static_cast<int>(errors.entries.size())};
}

// One assembly in memory.
struct Assembly {
  int status = -1;
  std::string log;
  std::string cod;        // empty when no code file was written
  bool has_cod = false;
};

inline Assembly assemble(MemoryFileSystem& fs, const std::string& source) {
  OutBuf console;
  auto a = std::make_unique<Assembler>(fs, console);
  Assembly r;
  r.status = a->run_source(source);
  std::string base = source.substr(0, source.rfind('.'));
  if (auto it = fs.files.find(base + ".log"); it != fs.files.end()) r.log = it->second;
  if (auto it = fs.files.find(base + ".cod"); it != fs.files.end()) {
    r.cod = it->second;
    r.has_cod = true;
  }
  return r;
}

inline Assembly assemble_text(const std::string& text, const std::string& name = "t.s") {
  MemoryFileSystem fs;
  fs.files[name] = text;
  return assemble(fs, name);
}

inline std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < s.size()) {
    size_t e = s.find('\n', pos);
    if (e == std::string::npos) e = s.size();
    out.push_back(s.substr(pos, e - pos));
    pos = e + 1;
  }
  return out;
}

// The "T-" and "D-" record lines of a code file, in order.
inline std::vector<std::string> record_lines(const std::string& cod) {
  std::vector<std::string> out;
  for (const std::string& l : lines_of(cod)) {
    if (l.rfind("T-", 0) == 0 || l.rfind("D-", 0) == 0) out.push_back(l);
  }
  return out;
}

// The "S-" lines of a code file, sorted (their order follows the source).
inline std::multiset<std::string> symbol_lines(const std::string& cod) {
  std::multiset<std::string> out;
  for (const std::string& l : lines_of(cod)) {
    if (l.rfind("S-", 0) == 0) out.insert(l);
  }
  return out;
}

inline std::string hexs(const char* fmt, uint32_t v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}


// The names in folder `dir` that end in `suffix`, sorted.
inline std::vector<std::string> files_in(const std::string& dir, const std::string& suffix) {
  std::vector<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n[0] == '.') continue;
      if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0) {
        out.push_back(n);
      }
    }
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The sources of an end-to-end case, its first file and its status.
struct AsmCase {
  std::vector<std::pair<std::string, std::string>> files;
  int status = -1;
  bool options = false;  // the case gives a command line of its own
};

inline std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
  return s;
}

inline AsmCase read_case(const std::string& text) {
  AsmCase c;
  std::string kind;
  for (const std::string& line : test::lines_of(text)) {
    if (line.rfind("=== ", 0) == 0) {
      std::string rest = line.substr(4);
      kind = rest.substr(0, rest.find(' '));
      std::string arg = rest.find(' ') == std::string::npos ? "" : rest.substr(rest.find(' ') + 1);
      if (kind == "file") c.files.emplace_back(arg, "");
      if (kind == "status") c.status = std::stoi(arg);
      if (kind == "args") c.options = true;
      continue;
    }
    if (kind != "file" || line.rfind("#|", 0) == 0 || c.files.empty()) continue;
    c.files.back().second += replace_all(replace_all(line, "<CR>", "\r"), "<FF>", "\xFF") + "\n";
  }
  return c;
}

}  // namespace vorn::test
