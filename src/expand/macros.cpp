#include "expand/macros.h"

#include <cctype>

#include "lex/charclass.h"

namespace vorn {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::vector<std::string> split_arguments(std::string_view text) {
  std::vector<std::string> items;
  if (trimmed(text).empty()) return items;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : ',';
    if (i == text.size() || (c == ';' && depth >= 0)) {
      items.emplace_back(trimmed(text.substr(start, i - start)));
      break;
    }
    if (c == '"' || c == '\'') {
      // To the closing quote; a backslash escapes the next character.
      for (++i; i < text.size() && text[i] != c; ++i)
        if (text[i] == '\\' && i + 1 < text.size()) ++i;
      continue;
    }
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    if (c == ',' && depth == 0) {
      items.emplace_back(trimmed(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  return items;
}

void substitute(std::string_view line, const std::vector<std::string>& names, const std::vector<std::string>& values,
                std::string_view expansion, std::string& out) {
  out.clear();
  size_t i = 0;
  while (i < line.size()) {
    const size_t bs = line.find('\\', i);
    if (bs == std::string_view::npos) {
      out.append(line.substr(i));
      break;
    }
    out.append(line.substr(i, bs - i));
    i = bs + 1;
    if (i < line.size() && line[i] == '@') {
      out.append(expansion);
      ++i;
      continue;
    }
    size_t end = i;
    while (end < line.size() && kIdentifierChar[static_cast<unsigned char>(line[end])]) ++end;
    const std::string_view name = line.substr(i, end - i);
    const std::string* hit = nullptr;
    if (!name.empty())
      for (size_t k = 0; k < names.size() && k < values.size(); ++k)
        if (names[k] == name) {
          hit = &values[k];
          break;
        }
    if (hit) {
      out.append(*hit);
      i = end;
    } else {
      out.push_back('\\');
    }
  }
}

std::string_view directive_name(std::string_view line, std::string& buffer) {
  size_t i = 0;
  if (line.size() >= 2 && line[0] >= '0' && line[0] <= '9' && line[1] == ':') i = 2;
  while (i < line.size() && blank(line[i])) ++i;
  if (i >= line.size() || line[i] != '.') return {};
  ++i;
  while (i < line.size() && blank(line[i])) ++i;
  buffer.clear();
  while (i < line.size() && kIdentifierChar[static_cast<unsigned char>(line[i])] && buffer.size() < 8)
    buffer.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(line[i++]))));
  if (i < line.size() && kIdentifierChar[static_cast<unsigned char>(line[i])]) return {};  // longer than any
  return buffer;
}

}  // namespace vorn
