// The document is built with the JSON library, except for its two large
// tables: the line entries (numbers and the two memory names only) and the
// symbols are formatted here directly into blocks sized for the most they
// can take, every name passed through the library's string escaping unless
// it is plain printable ASCII. Both give the same text the library would.
#include "debuginfo/debug_file.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>
#include <memory>
#include <thread>
#include <vector>

namespace vorn {

namespace {

using json = nlohmann::ordered_json;

// Writes the decimal digits of v at p; returns the end.
char* put_digits(char* p, uint32_t v) {
  char tmp[10];
  int n = 0;
  do {
    tmp[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0) *p++ = tmp[--n];
  return p;
}

void format_lines(const DebugInfo& info, size_t from, size_t to, TextBlock& out) {
  // At most 2 + 7 + 8 * 11 characters an entry, and 32 more for an
  // .incbin's file and offset.
  constexpr size_t kMaxEntry = 136;
  const size_t at = out.size();
  out.resize(at + (to - from) * kMaxEntry);
  char* const begin = out.data() + at;
  char* p = begin;
  for (size_t i = from; i < to; ++i) {
    const DebugInfo::Line& l = info.lines[i];
    if (i != 0) *p++ = ',';
    std::memcpy(p, l.memory == Section::text ? "\n[\"text\"," : "\n[\"data\",", 9);
    p += 9;
    p = put_digits(p, l.address);
    *p++ = ',';
    p = put_digits(p, l.size);
    *p++ = ',';
    p = put_digits(p, l.file);
    *p++ = ',';
    p = put_digits(p, l.line);
    *p++ = ',';
    p = put_digits(p, l.column);
    *p++ = ',';
    if (l.expansion == DebugInfo::kNone) {
      std::memcpy(p, "null", 4);
      p += 4;
    } else {
      p = put_digits(p, static_cast<uint32_t>(l.expansion));
    }
    *p++ = ',';
    p = put_digits(p, l.region);
    if (l.included != DebugInfo::kNone) {
      const DebugInfo::Inclusion& from = info.inclusions[static_cast<size_t>(l.included)];
      *p++ = ',';
      p = put_digits(p, from.file);
      *p++ = ',';
      p = std::to_chars(p, p + 20, from.offset).ptr;
    }
    *p++ = ']';
  }
  out.resize(at + static_cast<size_t>(p - begin));
}

// The characters at most that `s` takes as a JSON string: every byte
// escaped as \u00XX, and the quotes.
size_t string_room(std::string_view s) { return 6 * s.size() + 2; }

bool plain(std::string_view s) {
  for (unsigned char c : s)
    if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') return false;
  return true;
}

// Writes `s` at p as a JSON string, as put_string does; returns the end.
char* put_string(char* p, std::string_view s) {
  if (plain(s)) {
    *p++ = '"';
    std::memcpy(p, s.data(), s.size());
    p += s.size();
    *p++ = '"';
    return p;
  }
  const std::string escaped = json(std::string(s)).dump(-1, ' ', false, json::error_handler_t::replace);
  std::memcpy(p, escaped.data(), escaped.size());
  return p + escaped.size();
}

template <size_t N>
char* put_text(char* p, const char (&text)[N]) {
  std::memcpy(p, text, N - 1);
  return p + (N - 1);
}

char* put_text(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

char* put_number(char* p, int64_t v) { return std::to_chars(p, p + 20, v).ptr; }

char* put_optional(char* p, int64_t v, bool present) {
  return present ? put_number(p, v) : put_text(p, "null");
}

void format_symbols(const DebugInfo& info, size_t from, size_t to, TextBlock& out) {
  // The keys and values besides the names take at most 167 characters
  // (and 17 for the list of a variable's assignments), an assignment at
  // most 67.
  size_t room = 0;
  for (size_t i = from; i < to; ++i) {
    const DebugInfo::Symbol& s = info.symbols[i];
    room += 200 + string_room(s.name) + string_room(s.written) + 80 * s.assignments.size();
  }
  const size_t at = out.size();
  out.resize(at + room);
  char* const begin = out.data() + at;
  char* p = begin;
  for (size_t i = from; i < to; ++i) {
    const DebugInfo::Symbol& s = info.symbols[i];
    p = i == 0 ? put_text(p, "\n{\"name\":") : put_text(p, ",\n{\"name\":");
    p = put_string(p, s.name);
    if (s.kind == DebugInfo::SymbolKind::local_label) {
      p = put_text(p, ",\"written\":");
      p = put_string(p, s.written);
    }
    p = put_text(p, ",\"kind\":\"");
    p = put_text(p, std::string_view(symbol_kind_name(s.kind)));
    p = put_text(p, "\",\"memory\":");
    if (s.memory) {
      *p++ = '"';
      p = put_text(p, std::string_view(memory_name(*s.memory)));
      *p++ = '"';
    } else {
      p = put_text(p, "null");
    }
    p = put_text(p, ",\"value\":");
    p = put_optional(p, s.value.value_or(0), s.value.has_value());
    p = put_text(p, ",\"size\":");
    p = put_optional(p, s.size.value_or(0), s.size.has_value());
    p = put_text(p, ",\"file\":");
    p = put_optional(p, s.file, s.file != DebugInfo::kNone);
    p = put_text(p, ",\"line\":");
    p = put_optional(p, s.line, s.file != DebugInfo::kNone);
    p = s.exported ? put_text(p, ",\"exported\":true") : put_text(p, ",\"exported\":false");
    if (s.kind == DebugInfo::SymbolKind::variable) {
      p = put_text(p, ",\"assignments\":[");
      for (size_t k = 0; k < s.assignments.size(); ++k) {
        const DebugInfo::Assignment& a = s.assignments[k];
        p = k == 0 ? put_text(p, "{\"file\":") : put_text(p, ",{\"file\":");
        p = put_number(p, a.file);
        p = put_text(p, ",\"line\":");
        p = put_number(p, a.line);
        p = put_text(p, ",\"value\":");
        p = put_number(p, a.value);
        *p++ = '}';
      }
      *p++ = ']';
    }
    *p++ = '}';
  }
  out.resize(at + static_cast<size_t>(p - begin));
}

// Formats items [0, count) with `format` in pieces, on up to `threads`
// helper threads and this one, each taking the next piece not taken yet,
// while this thread writes the pieces in order as they are done. A piece
// whose thread failed is formatted again here.
// Each piece is moved into the output as a block.
inline void put_piece(OutBuf& out, TextBlock& text) { out.write_block(std::move(text)); }

template <class Text, class Format>
void write_table(size_t count, int threads, OutBuf& out, Format format) {
  constexpr size_t kPiece = 16384;
  const size_t pieces = (count + kPiece - 1) / kPiece;
  threads = std::min<int>(threads, 8);
  if (threads <= 0 || pieces < 2) {
    Text text;
    format(0, count, text);
    put_piece(out, text);
    return;
  }
  enum : uint8_t { pending, done, failed };
  std::vector<Text> texts(pieces);
  std::unique_ptr<std::atomic<uint8_t>[]> state(new std::atomic<uint8_t>[pieces]);
  for (size_t p = 0; p < pieces; ++p) state[p] = pending;
  std::atomic<size_t> next{0};
  auto take_one = [&] {
    const size_t p = next.fetch_add(1);
    if (p >= pieces) return false;
    try {
      format(p * kPiece, std::min(count, (p + 1) * kPiece), texts[p]);
      state[p] = done;
    } catch (...) {
      texts[p].clear();
      state[p] = failed;
    }
    return true;
  };
  std::vector<std::thread> workers;
  auto join = [&] {
    next = pieces;  // nothing more to take
    for (std::thread& t : workers) t.join();
    workers.clear();
  };
  try {
    for (int t = 0; t < threads && static_cast<size_t>(t) + 1 < pieces; ++t)
      workers.emplace_back([&] { while (take_one()) {} });
  } catch (...) {
    // Fewer threads: the others take their pieces.
  }
  try {
    for (size_t p = 0; p < pieces; ++p) {
      while (state[p] == pending) {
        if (!take_one()) std::this_thread::yield();
      }
      if (state[p] == failed) format(p * kPiece, std::min(count, (p + 1) * kPiece), texts[p]);
      put_piece(out, texts[p]);
    }
  } catch (...) {
    join();
    throw;
  }
  join();
}

json place(int32_t file, uint32_t line) {
  if (file == DebugInfo::kNone) return nullptr;
  return json::object({{"file", file}, {"line", line}});
}

std::string dumped(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

void write_debug_file(const DebugInfo& info, const std::string& code_file, OutBuf& out, int threads) {
  write_debug_file_to_symbols(info, code_file, out, threads);
  write_debug_file_symbols(info, out, threads);
}

void write_debug_file_to_symbols(const DebugInfo& info, const std::string& code_file, OutBuf& out, int threads) {
  json head = json::object();
  head["format"] = kDebugFormat;
  head["version"] = kDebugVersion;
  head["producer"] = "vornasm 0.9";
  head["code_file"] = code_file;
  head["code_sha256"] = info.code_sha256;
  head["units"] = {{"text", "word"}, {"text_bits", 20}, {"data", "byte"}, {"data_bits", 8}};
  json files = json::array();
  for (const DebugInfo::File& f : info.files) {
    files.push_back({{"path", f.path}, {"sha256", f.sha256.empty() ? json(nullptr) : json(f.sha256)}});
  }
  json regions = json::array();
  for (const DebugInfo::Region& r : info.regions) {
    json o = {{"memory", memory_name(r.memory)}, {"start", r.start}, {"end", r.end}, {"offset", r.offset}};
    o["origin"] = place(r.file, r.line);
    regions.push_back(std::move(o));
  }
  json expansions = json::array();
  for (const DebugInfo::Expansion& e : info.expansions) {
    expansions.push_back({{"kind", expansion_kind_name(e.kind)},
                          {"name", e.name},
                          {"file", e.file},
                          {"line", e.line},
                          {"parent", e.parent == DebugInfo::kNone ? json(nullptr) : json(e.parent)}});
  }
  json fields = json::array();
  for (const char* f : kLineFields) fields.push_back(f);

  // One key a line; the long arrays one element a line.
  std::string text = "{";
  bool first = true;
  for (const char* key : {"format", "version", "producer", "code_file", "code_sha256", "units"}) {
    text += first ? "\n  " : ",\n  ";
    first = false;
    text += dumped(json(key)) + ": " + dumped(head[key]);
  }
  auto list = [&](const char* key, const json& items) {
    text += ",\n  ";
    text += dumped(json(key)) + ": [";
    for (size_t i = 0; i < items.size(); ++i) text += (i ? ",\n    " : "\n    ") + dumped(items[i]);
    text += items.empty() ? "]" : "\n  ]";
  };
  list("files", files);
  list("regions", regions);
  list("expansions", expansions);
  text += ",\n  \"line_fields\": " + dumped(fields);
  text += ",\n  \"lines\": [";
  out.write(text);
  write_table<TextBlock>(info.lines.size(), threads, out,
                         [&](size_t from, size_t to, TextBlock& s) { format_lines(info, from, to, s); });
  out.write(info.lines.empty() ? "],\n  \"symbols\": [" : "\n],\n  \"symbols\": [");
}

void write_debug_file_symbols(const DebugInfo& info, OutBuf& out, int threads) {
  write_table<TextBlock>(info.symbols.size(), threads, out,
                         [&](size_t from, size_t to, TextBlock& s) { format_symbols(info, from, to, s); });
  out.write(info.symbols.empty() ? "]\n}\n" : "\n]\n}\n");
}

}  // namespace vorn
