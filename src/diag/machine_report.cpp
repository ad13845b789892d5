#include "diag/machine_report.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>

namespace vorn {

namespace {

// The table's message without the ": " that some end in (the generic
// syntax errors read "syntax error: " and rely on the text after it).
std::string trimmed_message(std::string_view message) {
  while (!message.empty() && (message.back() == ' ' || message.back() == ':')) message.remove_suffix(1);
  return std::string(message);
}

bool generic_syntax_error(const char* message) { return message && std::string_view(message) == "syntax error: "; }

// Control characters as escapes, so that a text stays on one line.
void append_escaped(std::string& out, std::string_view s) {
  for (unsigned char c : s) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", c);
      out += b;
    } else {
      out += static_cast<char>(c);
    }
  }
}

void append_place(std::string& out, std::string_view file, uint32_t line, int column) {
  if (file.empty() || line == 0) {
    out += "vornasm: ";
    return;
  }
  append_escaped(out, file);  // a file name too may hold control characters
  out += ':';
  out += std::to_string(line);
  if (column > 0) {
    out += ':';
    out += std::to_string(column);
  }
  out += ": ";
}

}  // namespace

MachineReport machine_report(const Report& r, const char* message) {
  MachineReport m;
  m.error = (r.flags & rf_error) != 0;
  m.number = r.number;
  if ((r.flags & rf_line) && !r.place.file.empty()) {
    m.file = std::string(r.place.file);
    m.line = r.place.line;
    m.column = r.place.column > 0 ? r.place.column : 0;
  }
  const ReportDetail* d = r.detail;
  m.message = d && !d->message.empty() ? d->message : trimmed_message(message ? message : "");
  if (d && d->replaces_text) {
    if (!d->text.empty()) m.text = d->text;
  } else if (r.text.present() && !r.text.view().empty()) {
    m.text = generic_syntax_error(message) ? "unexpected '" + std::string(r.text.view()) + "'"
                                           : std::string(r.text.view());
  } else if (generic_syntax_error(message)) {
    m.text = "unexpected end of line";
  }
  if (r.context.present() && !r.context.view().empty() && !(d && d->drops_context)) {
    m.text = m.text ? *m.text + " (" + std::string(r.context.view()) + ")" : std::string(r.context.view());
  }
  if (d) {
    if (d->column > 0 && !m.file.empty()) m.column = d->column;
    if (d->end_column > m.column && m.column > 0) m.end_column = d->end_column;
    m.notes = d->notes;
    for (ReportNote& n : m.notes) {
      if (n.file.empty()) {
        n.file = m.file;
        n.line = m.line;
        if (n.column == 0) n.column = m.column;
      }
    }
    m.suggestions = d->suggestions;
  }
  return m;
}

std::string gnu_lines(const MachineReport& m) {
  std::string out;
  append_place(out, m.file, m.line, m.column);
  out += m.error ? "error: " : "warning: ";
  append_escaped(out, m.message);
  if (m.text) {
    out += ": ";
    append_escaped(out, *m.text);
  }
  out += " [";
  out += std::to_string(m.number);
  out += "]\n";
  for (const ReportNote& n : m.notes) {
    append_place(out, n.file, n.line, n.column);
    out += "note: ";
    append_escaped(out, n.text);
    out += '\n';
  }
  if (!m.suggestions.empty()) {
    append_place(out, m.file, m.line, m.column);
    out += "note: did you mean ";
    for (size_t i = 0; i < m.suggestions.size(); ++i) {
      if (i > 0) out += i + 1 == m.suggestions.size() ? " or " : ", ";
      append_escaped(out, m.suggestions[i]);
    }
    out += "?\n";
  }
  return out;
}

namespace {

// A string as JSON, escaped by the library. Source bytes need not be
// UTF-8: a byte that is not valid there becomes U+FFFD rather than an
// object no reader accepts.
void put_string(std::string& out, std::string_view s) {
  // Most texts are printable ASCII without quotes or backslashes, which
  // JSON takes as they are.
  bool plain = true;
  for (unsigned char c : s) plain = plain && c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
  if (plain) {
    out += '"';
    out += s;
    out += '"';
    return;
  }
  out += nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void put_key(std::string& out, const char* key) {
  out += ",\"";
  out += key;
  out += "\":";
}

// The members "file", "line" and, when known, "column".
void put_place(std::string& out, std::string_view file, uint32_t line, int column) {
  put_key(out, "file");
  put_string(out, file);
  put_key(out, "line");
  out += std::to_string(line);
  if (column > 0) {
    put_key(out, "column");
    out += std::to_string(column);
  }
}

}  // namespace

// The object is written member by member, in the documented order; the
// library escapes every string (names of files, messages, texts).
std::string json_line(const MachineReport& m) {
  std::string out = "{\"version\":";
  out += std::to_string(kDiagnosticsSchemaVersion);
  put_key(out, "severity");
  out += m.error ? "\"error\"" : "\"warning\"";
  put_key(out, "number");
  out += std::to_string(m.number);
  put_key(out, "message");
  put_string(out, m.message);
  if (m.text) {
    put_key(out, "text");
    put_string(out, *m.text);
  }
  if (!m.file.empty()) {
    put_place(out, m.file, m.line, m.column);
    if (m.end_column > 0) {
      put_key(out, "end_column");
      out += std::to_string(m.end_column);
    }
  }
  put_key(out, "notes");
  out += '[';
  for (size_t i = 0; i < m.notes.size(); ++i) {
    const ReportNote& n = m.notes[i];
    if (i > 0) out += ',';
    out += "{\"message\":";
    put_string(out, n.text);
    if (!n.file.empty() && n.line > 0) put_place(out, n.file, n.line, n.column);
    out += '}';
  }
  out += ']';
  put_key(out, "suggestions");
  out += '[';
  for (size_t i = 0; i < m.suggestions.size(); ++i) {
    if (i > 0) out += ',';
    put_string(out, m.suggestions[i]);
  }
  out += "]}\n";
  return out;
}

}  // namespace vorn
