/*
 * Turns macro text into forms that expand quickly. A definition's body lines are cut once into
 * pieces, by offset, when the macro enters the table, so an expansion only copies slices and
 * inserts values. Argument lists and directive names are read straight from the raw bytes, without
 * the full scanner. The table also keeps two bit filters, over name lengths and first bytes, that
 * its lookups consult before hashing.
 */
#include "expand/macros.h"

#include <cctype>

#include "lex/charclass.h"
#include "lex/raw_cursor.h"

namespace vorn {

namespace {

// Also drops a trailing carriage return, so the last argument of a line ending in CR LF does not
// carry it.
std::string_view trimmed(std::string_view s) {
  s = RawCursor::without_blanks(s);
  while (!s.empty() && (is_blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::vector<std::string> split_arguments(std::string_view text) {
  // The list ends at a ";" outside strings and character constants.
  size_t end = text.size();
  int depth = 0;
  std::vector<size_t> commas;  // the commas that cut the list
  RawCursor cursor(text);
  while (!cursor.at_end()) {
    const char c = cursor.peek();
    if (c == ';') {
      end = cursor.pos();
      break;
    }
    if (c == '"' || c == '\'') {
      // Strings end where the scanner ends them; one not closed runs to
      // the end (the scanner reports it when the line is assembled).
      cursor.skip_quoted();
      continue;
    }
    if (c == '(') ++depth;
    // An unmatched ")" is ignored: a negative depth would keep later commas from cutting, and
    // "a),b" must give two items.
    if (c == ')' && depth > 0) --depth;
    if (c == ',' && depth == 0) commas.push_back(cursor.pos());
    cursor.advance();
  }
  std::vector<std::string> items;
  text = text.substr(0, end);
  // Blank text gives no item, but empty items between commas are kept: "a,,b" gives three.
  if (trimmed(text).empty()) return items;
  size_t start = 0;
  for (size_t comma : commas) {
    items.emplace_back(trimmed(text.substr(start, comma - start)));
    start = comma + 1;
  }
  items.emplace_back(trimmed(text.substr(start)));
  return items;
}

std::vector<BodyPiece> body_pieces(std::string_view line, const std::vector<std::string>& names) {
  std::vector<BodyPiece> pieces;
  size_t start = 0;  // of the text not yet in a piece
  size_t i = 0;
  while (i < line.size()) {
    const size_t bs = line.find('\\', i);
    if (bs == std::string_view::npos) break;
    i = bs + 1;
    int32_t insert = BodyPiece::kNothing;
    size_t end = i;
    if (i < line.size() && line[i] == '@') {
      insert = BodyPiece::kNumber;
      end = i + 1;
    } else {
      while (end < line.size() && kIdentifierChar[static_cast<unsigned char>(line[end])]) ++end;
      const std::string_view name = line.substr(i, end - i);
      if (!name.empty())
        for (size_t k = 0; k < names.size(); ++k)
          if (names[k] == name) {
            insert = static_cast<int32_t>(k);
            break;
          }
    }
    // `start` is not moved, so the backslash goes out with the next piece.
    if (insert == BodyPiece::kNothing) continue;  // the backslash stays
    // With the parameter x, "ld \x,\@" gives {0,3,0}, {5,1,kNumber} and the empty tail
    // {8,0,kNothing}.
    pieces.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(bs - start), insert});
    start = i = end;
  }
  if (!pieces.empty())
    pieces.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(line.size() - start), BodyPiece::kNothing});
  return pieces;
}

bool MacroTable::define(Macro m) {
  // Refused before the filters change, so a duplicate leaves the table as it was.
  if (macros_.find(std::string_view(m.name)) != macros_.end()) return false;
  std::vector<std::string> names;
  for (const MacroParameter& p : m.parameters) names.push_back(p.name);
  m.pieces.clear();
  for (const std::string& line : m.body) m.pieces.push_back(body_pieces(line, names));
  // Both filters must cover each name stored, or lookups would miss the macro.
  lengths_ |= length_bit(m.name.size());
  if (!m.name.empty()) {
    const auto first = static_cast<unsigned char>(m.name[0]);
    first_chars_[first >> 6] |= uint64_t{1} << (first & 63);
  }
  // The key needs its own copy, since `m` is moved from in the same call.
  std::string name = m.name;
  return macros_.emplace(std::move(name), std::make_shared<const Macro>(std::move(m))).second;
}

std::string_view directive_name(std::string_view line, std::string& buffer) {
  RawCursor cursor(line);
  if (line.size() >= 2 && line[0] >= '0' && line[0] <= '9' && line[1] == ':') cursor.advance(2);
  cursor.skip_blanks();
  if (cursor.peek() != '.') return {};
  cursor.advance();
  cursor.skip_blanks();
  buffer.clear();
  // At most 8 characters: no directive name is longer.
  while (!cursor.at_end() && kIdentifierChar[static_cast<unsigned char>(cursor.peek())] && buffer.size() < 8) {
    const char c = cursor.peek();
    cursor.advance();
    buffer.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  if (!cursor.at_end() && kIdentifierChar[static_cast<unsigned char>(cursor.peek())]) return {};  // longer than any
  // The result points into `buffer` and lasts only until that changes; "1: .IF x" gives "if".
  return buffer;
}

}  // namespace vorn
