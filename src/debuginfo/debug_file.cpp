// The document is built with the JSON library, except for its two large
// tables: the line entries (numbers and the two memory names only) and the
// symbols are formatted here directly, every name passed through the
// library's string escaping unless it is plain printable ASCII. Both give
// the same text the library would.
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

void put_int(std::string& out, int64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// A JSON string: plain printable ASCII as it is, anything else escaped by
// the library (which also replaces bytes that are no UTF-8).
void put_string(std::string& out, std::string_view s) {
  bool plain = true;
  for (unsigned char c : s) plain = plain && c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
  if (plain) {
    out.push_back('"');
    out.append(s);
    out.push_back('"');
    return;
  }
  out += json(std::string(s)).dump(-1, ' ', false, json::error_handler_t::replace);
}

void put_optional(std::string& out, int64_t v, bool present) {
  if (present) {
    put_int(out, v);
  } else {
    out += "null";
  }
}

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

void format_symbols(const DebugInfo& info, size_t from, size_t to, std::string& out) {
  for (size_t i = from; i < to; ++i) {
    const DebugInfo::Symbol& s = info.symbols[i];
    out += i == 0 ? "\n{\"name\":" : ",\n{\"name\":";
    put_string(out, s.name);
    if (s.kind == DebugInfo::SymbolKind::local_label) {
      out += ",\"written\":";
      put_string(out, s.written);
    }
    out += ",\"kind\":\"";
    out += symbol_kind_name(s.kind);
    out += "\",\"memory\":";
    if (s.memory) {
      out.push_back('"');
      out += memory_name(*s.memory);
      out.push_back('"');
    } else {
      out += "null";
    }
    out += ",\"value\":";
    put_optional(out, s.value.value_or(0), s.value.has_value());
    out += ",\"size\":";
    put_optional(out, s.size.value_or(0), s.size.has_value());
    out += ",\"file\":";
    put_optional(out, s.file, s.file != DebugInfo::kNone);
    out += ",\"line\":";
    put_optional(out, s.line, s.file != DebugInfo::kNone);
    out += ",\"exported\":";
    out += s.exported ? "true" : "false";
    if (s.kind == DebugInfo::SymbolKind::variable) {
      out += ",\"assignments\":[";
      for (size_t k = 0; k < s.assignments.size(); ++k) {
        const DebugInfo::Assignment& a = s.assignments[k];
        out += k == 0 ? "{\"file\":" : ",{\"file\":";
        put_int(out, a.file);
        out += ",\"line\":";
        put_int(out, a.line);
        out += ",\"value\":";
        put_int(out, a.value);
        out.push_back('}');
      }
      out.push_back(']');
    }
    out.push_back('}');
  }
}

// Formats items [0, count) with `format` in pieces, on up to `threads`
// helper threads and this one, each taking the next piece not taken yet,
// while this thread writes the pieces in order as they are done. A piece
// whose thread failed is formatted again here.
// Text written as a block (TextBlock: moved into the output) or copied
// (std::string).
inline void put_piece(OutBuf& out, TextBlock& text) { out.write_block(std::move(text)); }
inline void put_piece(OutBuf& out, std::string& text) {
  out.write(text);
  std::string().swap(text);
}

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
  write_table<std::string>(info.symbols.size(), threads, out,
                           [&](size_t from, size_t to, std::string& s) { format_symbols(info, from, to, s); });
  out.write(info.symbols.empty() ? "]\n}\n" : "\n]\n}\n");
}

}  // namespace vorn
