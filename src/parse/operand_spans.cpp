#include "parse/operand_spans.h"

#include <string>

#include "lex/charclass.h"

namespace vorn {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Takes the character at `i` when it belongs to a string or character
// constant: its opening quote, a character inside (an escape pair whole,
// when its second character comes before `end`) or its closing quote.
// `quote` is the quote of the one open, 0 outside. False, and nothing
// taken, for a character outside them.
bool step_quoted(std::string_view text, size_t& i, size_t end, char& quote) {
  const char c = text[i];
  if (quote) {
    if (c == '\\' && i + 1 < end) {
      ++i;
    } else if (c == quote) {
      quote = 0;
    }
    return true;
  }
  if (c == '"' || c == '\'') {
    quote = c;
    return true;
  }
  return false;
}

// The length of `field` up to its comment; with `end_mark_ends`, up to an
// end mark before that too (one taken along by an escape pair does not
// count).
size_t length_before_comment(std::string_view field, bool end_mark_ends) {
  char quote = 0;
  for (size_t i = 0; i < field.size(); ++i) {
    if (end_mark_ends && static_cast<unsigned char>(field[i]) == 0xFF) return i;
    if (step_quoted(field, i, field.size(), quote)) continue;
    if (field[i] == ';') return i;
  }
  return field.size();
}

// The length of the field up to its comment or the line's end mark.
size_t field_length(std::string_view field) { return length_before_comment(field, true); }

// Cuts [begin, end) of `field` at the commas of parenthesis depth `depth`
// (counted from the start of the range), strings left whole.
std::vector<std::pair<size_t, size_t>> split_at_commas(std::string_view field, size_t begin, size_t end) {
  std::vector<std::pair<size_t, size_t>> out;
  int depth = 0;
  char quote = 0;
  size_t start = begin;
  for (size_t i = begin; i < end; ++i) {
    if (step_quoted(field, i, end, quote)) continue;
    const char c = field[i];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      --depth;
    } else if (c == ',' && depth == 0) {
      out.emplace_back(start, i);
      start = i + 1;
    }
  }
  out.emplace_back(start, end);
  return out;
}

void trim(std::string_view field, size_t& begin, size_t& end) {
  while (begin < end && blank(field[begin])) ++begin;
  while (end > begin && blank(field[end - 1])) --end;
}

// The ")" that closes the "(" at `open`, or npos.
size_t closing(std::string_view field, size_t open, size_t end) {
  int depth = 0;
  char quote = 0;
  for (size_t i = open; i < end; ++i) {
    if (step_quoted(field, i, end, quote)) continue;
    const char c = field[i];
    if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      return i;
    }
  }
  return std::string_view::npos;
}

bool is_register(std::string_view text, const Keyword* registers, int count) {
  if (text.empty() || text.size() > 8) return false;
  std::string key;
  for (char c : text) {
    if (!kIdentifierChar[static_cast<unsigned char>(c)]) return false;
    key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  for (int i = 0; i < count; ++i)
    if (key == registers[i].name) return true;
  return false;
}

}  // namespace

size_t comment_start(std::string_view field) { return length_before_comment(field, false); }

int operand_field_end(std::string_view field, int field_column) {
  size_t end = field_length(field);
  while (end > 0 && blank(field[end - 1])) --end;
  return field_column + static_cast<int>(end);
}

std::vector<OperandSpan> operand_spans(std::string_view field, int field_column, const Keyword* registers,
                                       int count) {
  std::vector<OperandSpan> spans;
  auto add = [&](size_t begin, size_t end) {
    trim(field, begin, end);
    if (begin >= end) return;
    OperandSpan s;
    s.text = field.substr(begin, end - begin);
    s.column = field_column + static_cast<int>(begin);
    s.end_column = field_column + static_cast<int>(end);
    if (s.text.front() == '"') {
      s.kind = OperandSpan::Kind::string;
    } else if (is_register(s.text, registers, count)) {
      s.kind = OperandSpan::Kind::reg;
    }
    spans.push_back(s);
  };
  const size_t length = field_length(field);
  for (auto [begin, end] : split_at_commas(field, 0, length)) {
    trim(field, begin, end);
    if (begin >= end) continue;
    // An address form: "(...)", "-(...)", "(...)+", "(...)*". Its inside is
    // one register or a list of operands; anything else in parentheses is
    // an expression.
    size_t open = begin;
    if (field[open] == '-' && open + 1 < end && field[open + 1] == '(') ++open;
    if (field[open] == '(') {
      const size_t close = closing(field, open, end);
      if (close != std::string_view::npos) {
        size_t after = close + 1;
        if (after < end && (field[after] == '+' || field[after] == '*')) ++after;
        const bool postfix_ok = after == end && (open == begin || close + 1 == end);
        const auto inside = split_at_commas(field, open + 1, close);
        size_t ib = open + 1, ie = close;
        trim(field, ib, ie);
        if (postfix_ok &&
            (inside.size() > 1 || is_register(field.substr(ib, ie - ib), registers, count))) {
          for (auto [b, e] : inside) add(b, e);
          continue;
        }
      }
    }
    add(begin, end);
  }
  return spans;
}

std::vector<std::string> operand_form_notation(int format) {
  const char* syntax = format_syntax(format);
  if (!syntax) return {};
  if (*syntax == '\0') return {"(no operands)"};
  // The letters of the format list in the manual's words; a condition is
  // written t or f, one form each.
  std::string written;
  for (const char* c = syntax; *c; ++c) {
    switch (*c) {
      case 'g': written += "Rg"; break;
      case 'l': written += "Rx"; break;
      case 'h': written += "An"; break;
      case 's': written += "SR"; break;
      case 'u': written += "Un"; break;
      case 'q': written += 's'; break;
      default: written += *c; break;
    }
  }
  if (format == fmt_expr_list) written += " ...";
  const size_t c = written.find('c');
  if (c == std::string::npos) return {written};
  std::string t = written, f = written;
  t[c] = 't';
  f[c] = 'f';
  return {t, f};
}

}  // namespace vorn
