// Reading a code file back into records and symbols.
#include "output/codefile_reader.h"

#include <cstdio>

namespace vorn {

namespace {

// Parses code-file text line by line into records and symbols, stopping at the first malformed
// line. read_code_file cuts the text into numbered lines and picks read_record or read_symbol by
// the two-character prefix. Both split the remainder with words and check the pieces from left to
// right, so the message names the leftmost bad piece. They append to the output only once the
// whole line has passed, and return a message otherwise, to which read_code_file adds the line
// number.
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_decimal(char c) { return c >= '0' && c <= '9'; }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits a line into blank-separated words.
std::vector<std::string_view> words(std::string_view line) {
  // The words are views into the line, so they stay valid only as long as the text does.
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_blank(line[i])) ++i;
    size_t b = i;
    while (i < line.size() && !is_blank(line[i])) ++i;
    // Trailing blanks leave b at the end of the line, and no empty word is added for them.
    if (i > b) out.push_back(line.substr(b, i - b));
  }
  return out;
}

// Demands exactly `digits` characters; callers pass at most 8, so v cannot overflow. After a bad
// digit v holds a partial value.
bool parse_hex(std::string_view s, size_t digits, uint32_t& v) {
  if (s.size() != digits) return false;
  v = 0;
  for (char c : s) {
    int d = hex_digit(c);
    if (d < 0) return false;
    v = v << 4 | static_cast<uint32_t>(d);
  }
  return true;
}

std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    // The casts matter where char is signed: byte 0xE9 would be negative there, but here prints as
    // \xE9.
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::optional<std::string> read_record(std::string_view line, int number, CodeFile& out) {
  // The caller has matched the two-character prefix, without which substr could throw.
  std::vector<std::string_view> w = words(line.substr(2));
  CodeRecord r;
  r.line = number;
  r.text = line[0] == 'T';
  if (w.empty() || !parse_hex(w[0], 8, r.address)) {
    return "address " + quoted(w.empty() ? "" : w[0]) + " is not 8 hexadecimal digits";
  }
  if (w.size() < 2 || w[1].size() != 2 || !is_decimal(w[1][0]) || !is_decimal(w[1][1])) {
    return "byte count " + quoted(w.size() < 2 ? "" : w[1]) + " is not 2 decimal digits";
  }
  size_t count = static_cast<size_t>((w[1][0] - '0') * 10 + (w[1][1] - '0'));
  if (count < 1 || count > 16) return "byte count " + std::to_string(count) + " is not 1..16";
  // The address and the count take two words: a count of 04 needs six words in all.
  if (w.size() - 2 != count) {
    return "byte count " + std::to_string(count) + " but " + std::to_string(w.size() - 2) + " bytes";
  }
  for (size_t i = 0; i < count; ++i) {
    uint32_t b;
    if (!parse_hex(w[i + 2], 2, b)) return "byte " + quoted(w[i + 2]) + " is not 2 hexadecimal digits";
    r.bytes.push_back(static_cast<uint8_t>(b));
  }
  if (r.text && count % 4 != 0) {
    return "a text record holds whole words of 4 bytes, not " + std::to_string(count) + " bytes";
  }
  out.records.push_back(std::move(r));
  return std::nullopt;
}

std::optional<std::string> read_symbol(std::string_view line, int number, CodeFile& out) {
  std::vector<std::string_view> w = words(line.substr(2));
  CodeSymbol s;
  s.line = number;
  if (w.empty() || !parse_hex(w[0], 8, s.value)) {
    return "value " + quoted(w.empty() ? "" : w[0]) + " is not 8 hexadecimal digits";
  }
  if (w.size() < 2 || w[1].size() != 1 || (w[1][0] != 'T' && w[1][0] != 'D' && w[1][0] != 'C')) {
    return "symbol kind " + quoted(w.size() < 2 ? "" : w[1]) + " is not T, D or C";
  }
  s.kind = w[1][0];
  if (w.size() != 3) return w.size() < 3 ? std::string("symbol name missing") : "blank in symbol name";
  s.name = std::string(w[2]);
  out.symbols.push_back(std::move(s));
  return std::nullopt;
}

}  // namespace

std::optional<CodeFileError> read_code_file(std::string_view text, CodeFile& out) {
  // Earlier contents are dropped; after an error, the lines read before it remain in `out`.
  out = CodeFile{};
  int number = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // After a last line without a newline, pos passes the text size and the loop ends.
    pos = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Empty lines are already counted, so reported numbers match the file. A line of blanks only
    // is not empty and is rejected below.
    if (line.empty()) continue;

    std::optional<std::string> problem;
    if (line.size() >= 2 && (line[0] == 'T' || line[0] == 'D') && line[1] == '-') {
      problem = read_record(line, number, out);
    } else if (line.size() >= 2 && line[0] == 'S' && line[1] == '-') {
      problem = read_symbol(line, number, out);
    } else {
      problem = "line starts with " + quoted(line.substr(0, 2)) + ", not T-, D- or S-";
    }
    if (problem) return CodeFileError{number, "bad record: " + *problem};
  }
  return std::nullopt;
}

}  // namespace vorn
