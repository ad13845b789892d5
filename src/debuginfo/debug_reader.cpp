/*
 * Turns the JSON text of a debug-info document into a DebugInfo, checking each value before
 * storing it. Small helpers fetch a key or convert a value and throw Bad with a reason when it
 * does not fit, so read() can go straight through the document without error returns. The tables
 * are filled in the order files, regions, expansions, lines, symbols, because an index is checked
 * against the size of a table already filled. read_debug_file catches what is thrown, empties the
 * result and hands the reason back as a string.
 */
#include "debuginfo/debug_reader.h"

#include <nlohmann/json.hpp>

#include "debuginfo/debug_file.h"

namespace vorn {

namespace {

using nlohmann::json;

// Thrown by the helpers and by read(), and caught in read_debug_file, whose caller gets `why` as
// the result.
struct Bad {
  std::string why;
};

// The returned reference points into `o`, so it holds only as long as the parsed document does.
// Testing for the key first gives a missing one this reader's own wording instead of the library's
// exception text.
const json& key(const json& o, const char* name) {
  if (!o.is_object() || !o.contains(name)) throw Bad{std::string("no \"") + name + "\""};
  return o.at(name);
}

const json& array(const json& o, const char* name) {
  const json& v = key(o, name);
  if (!v.is_array()) throw Bad{std::string("\"") + name + "\" is not an array"};
  return v;
}

int64_t integer(const json& v, const char* what) {
  if (!v.is_number_integer()) throw Bad{std::string(what) + " is not an integer"};
  return v.get<int64_t>();
}

// `below` is exclusive, which lets a table's size serve as the limit for an index into it: with
// three files 0 to 2 pass and 3 throws, and with an empty table no index passes. The default limit
// admits the whole uint32_t range, so the cast loses nothing.
uint32_t count(const json& v, const char* what, uint64_t below = uint64_t{1} << 32) {
  const int64_t n = integer(v, what);
  if (n < 0 || static_cast<uint64_t>(n) >= below) throw Bad{std::string(what) + " is out of range"};
  return static_cast<uint32_t>(n);
}

// A value that is not a string simply compares unequal to both names and ends in the same error.
Section memory(const json& v) {
  if (v == "text") return Section::text;
  if (v == "data") return Section::data;
  throw Bad{"memory is neither \"text\" nor \"data\""};
}

std::string text(const json& v, const char* what) {
  if (!v.is_string()) throw Bad{std::string(what) + " is not a string"};
  return v.get<std::string>();
}

void read(const json& doc, DebugInfo& out) {
  // Format and version are checked before other keys, so a document of another kind is refused for
  // that reason and not for some key it lacks. The comparison is between JSON values: a version
  // written as the string "1" does not equal the number 1.
  if (key(doc, "format") != kDebugFormat) throw Bad{"not a vorn-debug file"};
  if (key(doc, "version") != kDebugVersion) {
    throw Bad{"version " + key(doc, "version").dump() + " is not " + std::to_string(kDebugVersion)};
  }
  out.code_sha256 = text(key(doc, "code_sha256"), "code_sha256");
  for (const json& f : array(doc, "files")) {
    // The key has to be there, but its value may be null; that becomes the empty string, which
    // File uses for a file without a digest.
    const json& digest = key(f, "sha256");
    out.files.push_back({text(key(f, "path"), "path"), digest.is_null() ? std::string() : text(digest, "sha256")});
  }
  // Taken once the files are all read; file_ref checks every later file index against it.
  const size_t files = out.files.size();
  auto file_ref = [&](const json& v) { return count(v, "file", files); };
  for (const json& r : array(doc, "regions")) {
    DebugInfo::Region region;
    region.memory = memory(key(r, "memory"));
    region.start = count(key(r, "start"), "start", 0x10000);
    // The end is the first address after the region, so its limit is higher than that of the
    // start: a region holding only cell 0xFFFF has the end 0x10000.
    region.end = count(key(r, "end"), "end", 0x20000);
    if (region.end < region.start) throw Bad{"a region ends before it starts"};
    region.offset = static_cast<int32_t>(integer(key(r, "offset"), "offset"));
    const json& origin = key(r, "origin");
    if (!origin.is_null()) {
      region.file = static_cast<int32_t>(file_ref(key(origin, "file")));
      region.line = count(key(origin, "line"), "line");
    }
    out.regions.push_back(region);
  }
  const json& expansions = array(doc, "expansions");
  for (const json& e : expansions) {
    DebugInfo::Expansion x;
    const json& kind = key(e, "kind");
    if (kind == "macro") {
      x.kind = ExpansionKind::macro;
    } else if (kind == "repetition") {
      x.kind = ExpansionKind::repetition;
    } else {
      throw Bad{"unknown expansion kind " + kind.dump()};
    }
    x.name = text(key(e, "name"), "name");
    x.file = file_ref(key(e, "file"));
    x.line = count(key(e, "line"), "line");
    // The limit is the number of expansions stored so far, without this one: the first can have no
    // parent, and the fourth can name 0 to 2 only. Following parents therefore leads to ever
    // smaller indexes and must end.
    const json& parent = key(e, "parent");
    // A parent comes before the expansions inside it.
    if (!parent.is_null()) x.parent = static_cast<int32_t>(count(parent, "parent", out.expansions.size()));
    out.expansions.push_back(std::move(x));
  }
  const json& fields = key(doc, "line_fields");
  // The names are compared as whole arrays, order included, because the entries below are read by
  // position, l[0] to l[9].
  json expected = json::array();
  for (const char* f : kLineFields) expected.push_back(f);
  // A file of an earlier vornasm names the first values only, and has no
  // entries of more.
  json first = json::array();
  for (size_t i = 0; i < kLineValues; ++i) first.push_back(kLineFields[i]);
  if (fields != expected && fields != first) throw Bad{"line_fields are not " + expected.dump()};
  // Either 8 or 10 here. Under a heading of 8 names an entry of 10 values is refused; under one of
  // 10 names both lengths are accepted.
  const size_t most = fields.size();
  for (const json& l : array(doc, "lines")) {
    if (!l.is_array() || (l.size() != kLineValues && l.size() != most)) {
      throw Bad{"a line entry is not an array of " + std::to_string(kLineValues) +
                (most > kLineValues ? " or " + std::to_string(most) : std::string()) + " values"};
    }
    DebugInfo::Line line;
    line.memory = memory(l[0]);
    line.address = count(l[1], "address", 0x10000);
    line.size = count(l[2], "size");
    line.file = file_ref(l[3]);
    line.line = count(l[4], "line");
    line.column = count(l[5], "column");
    if (!l[6].is_null()) line.expansion = static_cast<int32_t>(count(l[6], "expansion", out.expansions.size()));
    // The range check has to precede the next line, which uses the number as an index into the
    // regions.
    line.region = count(l[7], "region", out.regions.size());
    if (out.regions[line.region].memory != line.memory) throw Bad{"a line's region lies in the other memory"};
    if (l.size() > kLineValues) {
      // The bytes of an .incbin: the file read and where in it they start.
      line.included = static_cast<int32_t>(out.inclusions.size());
      const int64_t offset = integer(l[9], "incbin_offset");
      if (offset < 0) throw Bad{"incbin_offset is out of range"};
      out.inclusions.push_back({file_ref(l[8]), offset});
    }
    out.lines.push_back(line);
  }
  for (const json& s : array(doc, "symbols")) {
    DebugInfo::Symbol sym;
    sym.name = text(key(s, "name"), "name");
    // Only a local label is written otherwise than named.
    sym.written = s.contains("written") ? text(key(s, "written"), "written") : sym.name;
    const std::string kind = text(key(s, "kind"), "kind");
    // The kind is found by comparing with symbol_kind_name for each enumerator, so this reader
    // keeps no second list of the names. A new SymbolKind must be added to the loop's list, or its
    // name is refused as unknown.
    bool known = false;
    for (DebugInfo::SymbolKind k :
         {DebugInfo::SymbolKind::label, DebugInfo::SymbolKind::local_label, DebugInfo::SymbolKind::constant,
          DebugInfo::SymbolKind::macro, DebugInfo::SymbolKind::define, DebugInfo::SymbolKind::variable}) {
      if (kind == symbol_kind_name(k)) {
        sym.kind = k;
        known = true;
      }
    }
    if (!known) throw Bad{"unknown symbol kind \"" + kind + "\""};
    // These four keys must be present even where they do not apply; null leaves the optional
    // empty, or the file at kNone. The line is only looked up when there is a file.
    if (!key(s, "memory").is_null()) sym.memory = memory(key(s, "memory"));
    if (!key(s, "value").is_null()) sym.value = integer(key(s, "value"), "value");
    if (!key(s, "size").is_null()) sym.size = count(key(s, "size"), "size");
    if (!key(s, "file").is_null()) {
      sym.file = static_cast<int32_t>(file_ref(key(s, "file")));
      sym.line = count(key(s, "line"), "line");
    }
    const json& exported = key(s, "exported");
    if (!exported.is_boolean()) throw Bad{"exported is not true or false"};
    sym.exported = exported.get<bool>();
    // Assignments are required of variables and not looked at for other kinds. The list may not be
    // empty, since a variable's file and line are those of its first assignment.
    if (sym.kind == DebugInfo::SymbolKind::variable) {
      for (const json& a : array(s, "assignments")) {
        sym.assignments.push_back(
            {file_ref(key(a, "file")), count(key(a, "line"), "line"), integer(key(a, "value"), "value")});
      }
      if (sym.assignments.empty()) throw Bad{"a variable without assignments"};
    }
    out.symbols.push_back(std::move(sym));
  }
}

}  // namespace

// `out` is emptied at the start and again on failure, so a caller never sees tables filled
// halfway. The parser is told not to throw and gives a discarded value for text that is not JSON;
// the second handler takes what the library throws while values are read.
std::optional<std::string> read_debug_file(std::string_view text, DebugInfo& out) {
  out = DebugInfo{};
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) return "not JSON";
  try {
    read(doc, out);
  } catch (const Bad& b) {
    out = DebugInfo{};
    return b.why;
  } catch (const json::exception& e) {
    out = DebugInfo{};
    return std::string("bad value: ") + e.what();
  }
  return std::nullopt;
}

}  // namespace vorn
