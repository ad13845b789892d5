// The command line of vorncod: dis and image over a code file.
#include "vorncod/vorncod.h"

#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "debuginfo/debug_reader.h"
#include "debuginfo/source_map.h"
#include "output/codefile_reader.h"
#include "output/disassembly.h"
#include "output/memory_image.h"

namespace vorn {

namespace {

// Turns one code file into a disassembly, a symbol listing or a memory image. Parsing fills a
// Command, and the run then reads the whole code file, decodes it, and attaches a debug-info file
// if its digest matches the decoded code and its map can be built. The result is assembled as one
// string before the output is opened, so an error found earlier leaves an existing output file
// untouched. Each step hands its exit status straight back to the caller, and running out of
// memory is turned into status 1 at the outermost call.
constexpr const char* kVersion = "vorncod 0.9 (vornasm project)\n";

// Written by hand, so the commands, format names and exit statuses listed here have to be changed
// together with the checks in parse and the returns in run.
constexpr const char* kHelp =
    "Usage: vorncod dis [--debug-info FILE] [-o FILE] CODEFILE\n"
    "       vorncod symbols [--debug-info FILE] [--format text|json] [-o FILE] CODEFILE\n"
    "       vorncod image --format FORMAT [--section text|data] [--debug-info FILE] [-o FILE] CODEFILE\n"
    "       vorncod --help | --version\n"
    "\n"
    "Reads a code file (.cod) written by vornasm; the code file is never\n"
    "written to.\n"
    "\n"
    "Commands:\n"
    "  dis    Disassemble: the constants as .set lines, the labels at their\n"
    "         addresses, every text word as an instruction line (a word that no\n"
    "         instruction gives as .long) with its word address and word in a\n"
    "         comment, the data bytes as .byte lines. The result is a source that\n"
    "         vornasm assembles back to the same text and data records. With a\n"
    "         debug-info file every label is named (local labels by their\n"
    "         generated names) and each statement is preceded by a comment with\n"
    "         the source line that made it (\"; FILE:LINE: TEXT\"; \";+\" for a line\n"
    "         of a macro expansion or repetition, with where it was invoked).\n"
    "  symbols  One line per symbol, \"ADDRESS KIND MEMORY NAME\", sorted by\n"
    "         address: the address (a constant's value, a variable's last) in 8\n"
    "         hex digits, the kind (label, local, constant, define, variable),\n"
    "         text, data or -. Without a\n"
    "         debug-info file the code file's labels and constants. --format json\n"
    "         gives a JSON array of the symbols with every detail.\n"
    "  image  Write a memory image of the text section (20-bit words, word\n"
    "         address = record byte address / 4) or of the data section (bytes).\n"
    "         Records that overlap, text records off a word boundary and\n"
    "         addresses above 0xFFFF are errors; with a debug-info file an\n"
    "         overlap also names the source lines of both.\n"
    "\n"
    "Options:\n"
    "  -o FILE, --output FILE\n"
    "                    write to FILE instead of standard output (\"-\": standard\n"
    "                    output); FILE may not be the code file\n"
    "  --format FORMAT   image format (image only):\n"
    "      readmemh  for $readmemh: one word per line (text 5 hex digits, data 2),\n"
    "                an @ADDRESS line (hex, in words or bytes) before each run of\n"
    "                consecutive addresses\n"
    "      mif       memory initialisation file: WIDTH=20 (data: 8), DEPTH=65536,\n"
    "                hexadecimal addresses and data; addresses without a word\n"
    "                are given as zero ranges\n"
    "      ihex      Intel HEX of the bytes: a text word as the 4 bytes the code\n"
    "                file holds, least significant first, at byte address\n"
    "                word address x 4; records of up to 16 bytes, extended linear\n"
    "                address records above 64 KiB, end-of-file record\n"
    "      bin       raw bytes (a text word as 4 bytes, little-endian) from the\n"
    "                lowest address written to the highest, gaps filled with\n"
    "                zeros; the file does not record its start address\n"
    "  --section SECTION text (default) or data (image only)\n"
    "  --debug-info FILE the debug-info file of the code file (vornasm -g); by\n"
    "                    default BASE.dbg.json beside the code file is used when it\n"
    "                    exists\n"
    "  -h, --help        show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "readmemh and mif hold 20-bit words: a text word with bits above bit 19 (a\n"
    "data directive in the text section) is an error there.\n"
    "\n"
    "Exit status: 0 success; 1 a code file that cannot be read or holds a bad\n"
    "record, overlapping records, an address outside the memory, or an output\n"
    "that cannot be written; 2 a wrong command line.\n";

// The optionals tell an option that was not given from one given an empty value. parse relies on
// this to refuse a repeated option and to reject "--output=".
struct Command {
  // Holds "symbols" as well. It is empty until the first operand is seen, which is how parse tells
  // the command from the code file.
  std::string name;                     // dis or image
  std::string input;
  std::optional<std::string> output;    // none or "-": standard output
  std::optional<std::string> format;
  std::optional<std::string> section;
  std::optional<std::string> debug_info;
  bool help = false;
  bool version = false;
};

// Returns the status so that a caller can report and leave in one statement. run uses it too, for
// an output that names the code file.
int usage(OutBuf& err, const std::string& problem) {
  err.write("vorncod: " + problem + " (see vorncod --help)\n");
  return 2;
}

// Parses argv into `cmd`; returns an exit status, or -1 to go on.
int parse(int argc, const char* const* argv, Command& cmd, OutBuf& err) {
  // Needs argc to be at least 1, since the program name is skipped; with 0 the range would begin
  // past its end.
  std::vector<std::string> args(argv + 1, argv + argc);
  // --help and --version win over everything else on the line.
  for (const std::string& a : args) {
    // Words after "--" are operands, so a code file may be called "--help". This scan does not
    // know which words are option values: "-o --help" shows the help as well.
    if (a == "--") break;
    if (a == "-h" || a == "--help") cmd.help = true;
    if (a == "--version") cmd.version = true;
  }
  // Leaves before the command and file checks, so "vorncod --help" needs neither. The other fields
  // of cmd are still unset then, and run has to test help and version first.
  if (cmd.help || cmd.version) return -1;
  std::vector<std::string> files;
  bool options = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" and an empty word count as operands, not options, as does everything after "--".
    // The first operand names the command and the later ones are files, so options may stand
    // before, between or after them.
    if (!options || a == "-" || a.empty() || a[0] != '-') {
      if (cmd.name.empty()) {
        cmd.name = a;
      } else {
        files.push_back(a);
      }
      continue;
    }
    if (a == "--") {
      options = false;
      continue;
    }
    // Options with a value: "-o FILE", "-oFILE", "--output FILE",
    // "--output=FILE", and the same for --format and --section.
    std::optional<std::string>* slot = nullptr;
    std::string name, value;
    bool has_value = false;
    // Matches the exact option or the option followed by "=". For "--format=mif" the name has 8
    // characters, so the value starts at index 9 and is "mif". "--format=" counts as having a
    // value, an empty one, and does not take the next word.
    auto long_option = [&](const char* option, std::optional<std::string>& target) {
      std::string o = option;
      if (a == o) {
        slot = &target;
        name = o;
      } else if (a.rfind(o + "=", 0) == 0) {
        slot = &target;
        name = o;
        value = a.substr(o.size() + 1);
        has_value = true;
      }
    };
    // The short form takes the rest of the word as it stands: "-oa.hex" gives "a.hex", while
    // "-o=a.hex" gives "=a.hex". "--output" does not begin with "-o" and is left to the long forms
    // below.
    if (a.rfind("-o", 0) == 0 && a.rfind("--", 0) != 0) {
      slot = &cmd.output;
      name = "-o";
      if (a.size() > 2) {
        value = a.substr(2);
        has_value = true;
      }
    }
    if (!slot) long_option("--output", cmd.output);
    if (!slot) long_option("--format", cmd.format);
    if (!slot) long_option("--section", cmd.section);
    if (!slot) long_option("--debug-info", cmd.debug_info);
    if (!slot) return usage(err, "unknown option '" + a + "'");
    if (!has_value) {
      // The next word is the value whatever it looks like, even if it begins with "-". Advancing i
      // here keeps the loop from reading it again as an option or operand.
      if (i + 1 >= args.size()) return usage(err, "option " + name + " needs a value");
      value = args[++i];
    }
    // Tested before the value is stored, so the first one is never silently replaced. "-o" and
    // "--output" share a slot, so "-o a --output=b" is refused too.
    if (slot->has_value()) return usage(err, "option " + name + " given twice");
    *slot = value;
  }
  if (cmd.name.empty()) return usage(err, "no command given: dis, symbols or image");
  if (cmd.name != "dis" && cmd.name != "image" && cmd.name != "symbols") {
    return usage(err, "unknown command '" + cmd.name + "'");
  }
  if (files.empty()) return usage(err, "no code file given");
  if (files.size() > 1) return usage(err, "one code file only, not " + std::to_string(files.size()));
  cmd.input = files[0];
  // Options that do not fit the command are refused here instead of being ignored. --debug-info is
  // accepted by the three commands.
  if (cmd.name == "dis") {
    if (cmd.format) return usage(err, "--format belongs to the image command");
    if (cmd.section) return usage(err, "--section belongs to the image command");
  } else if (cmd.name == "symbols") {
    if (cmd.format && *cmd.format != "text" && *cmd.format != "json") {
      return usage(err, "unknown symbols format '" + *cmd.format + "' (text or json)");
    }
    if (cmd.section) return usage(err, "--section belongs to the image command");
  } else {
    if (!cmd.format) return usage(err, "image needs --format readmemh, mif, ihex or bin");
    // run dereferences image_format for this same name without a test, so an unknown format has to
    // be stopped here.
    if (!image_format(*cmd.format)) {
      return usage(err, "unknown image format '" + *cmd.format + "' (readmemh, mif, ihex or bin)");
    }
    if (cmd.section && *cmd.section != "text" && *cmd.section != "data") {
      return usage(err, "unknown section '" + *cmd.section + "' (text or data)");
    }
  }
  if (cmd.output && cmd.output->empty()) return usage(err, "empty output file name");
  if (cmd.debug_info && cmd.debug_info->empty()) return usage(err, "empty debug-info file name");
  return -1;
}

// No record of a code file comes near this; a longer line means the input is
// no code file (or never ends, as a device might), and reading it on would
// only fill the memory.
constexpr size_t kMaxLine = size_t(1) << 20;

// read_whole has no line limit and gives just the first three; line_too_long comes from read_all.
enum class ReadResult { ok, cannot_open, read_error, line_too_long };

// Reads the whole code file into `text`; `line` is the line that was too
// long.
ReadResult read_all(FileSystem& fs, const std::string& path, std::string& text, int& line) {
  // Reads in blocks of 64 KiB and measures the lines on the way, so an input without line ends is
  // given up early instead of being collected to its end.
  std::unique_ptr<SourceStream> in = fs.open_read(path);
  if (!in) return ReadResult::cannot_open;
  line = 1;
  // Carried from one block to the next, because a line may begin in one and end in another.
  size_t run = 0;  // bytes of the current line so far
  char buf[65536];
  for (;;) {
    long n = in->read(buf, sizeof buf);
    if (n < 0) return ReadResult::read_error;
    if (n == 0) return ReadResult::ok;
    const char* p = buf;
    const char* const end = buf + n;
    while (p < end) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      const size_t piece = static_cast<size_t>((nl ? nl : end) - p);
      // Checked before the block is appended. With 1,000,000 bytes carried over and a piece of
      // 60,000, the sum 1,060,000 passes the limit of 1,048,576 and reading stops. The line end is
      // not counted, and a line of exactly the limit is accepted.
      if (run + piece > kMaxLine) return ReadResult::line_too_long;
      if (!nl) {
        run += piece;
        break;
      }
      run = 0;
      ++line;
      p = nl + 1;
    }
    text.append(buf, static_cast<size_t>(n));
  }
}

// Writes `text` to the output file: through a temporary file that replaces
// the output only when complete, or directly (`direct`, or where no
// temporary file can stand beside it). No temporary is left, also when
// memory runs out on the way.
bool write_output(FileSystem& fs, const std::string& path, bool direct, const std::string& text) {
  std::string temp;
  std::unique_ptr<OutBuf> f;
  // Gives the temporary's name back in temp. A null result falls through to the direct write, just
  // as when direct was asked for.
  if (!direct) f = fs.open_temp(path, temp);
  if (!f) {
    f = fs.open_write(path);
    if (!f) return false;
    f->write(text);
    return f->close();
  }
  bool ok;
  try {
    f->write(text);
    ok = f->close();
  } catch (...) {
    // The buffer is destroyed before its file is removed, so nothing holds the temporary any more.
    // The exception goes on to vorncod_main, which reports it.
    f.reset();
    fs.remove(temp);
    throw;
  }
  // The rename is tried only after a successful close, so a failed write leaves the earlier output
  // in place. A failed rename removes the temporary as well.
  ok = ok && fs.rename_over(temp, path);
  if (!ok) fs.remove(temp);
  return ok;
}

// A debug-info file: read whole (it has no line limit; one that does not
// fit in the memory ends in the out-of-memory message).
ReadResult read_whole(FileSystem& fs, const std::string& path, std::string& text) {
  std::unique_ptr<SourceStream> in = fs.open_read(path);
  if (!in) return ReadResult::cannot_open;
  char buf[65536];
  for (;;) {
    const long n = in->read(buf, sizeof buf);
    if (n < 0) return ReadResult::read_error;
    if (n == 0) return ReadResult::ok;
    text.append(buf, static_cast<size_t>(n));
  }
}

// BASE.dbg.json for the code file BASE.cod (BASE: the path up to the last
// "." of its file name), as vornasm -g names it.
std::string debug_file_beside(const std::string& code_file) {
  const size_t slash = code_file.rfind('/');
  // The dot has to lie after the first character of the file name. "a/b.cod" gives "a/b.dbg.json";
  // in "dir.x/prog" the dot belongs to the folder, giving "dir.x/prog.dbg.json"; ".cod" keeps its
  // whole name and gives ".cod.dbg.json".
  const size_t component = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = code_file.rfind('.');
  std::string base = code_file;
  if (dot != std::string::npos && dot > component) base = code_file.substr(0, dot);
  return base + ".dbg.json";
}

// A code file with its debug-info file: the source lines by file, read
// when first asked for (by the path as written in the debug-info file, or
// else beside the debug-info file).
class DebugView {
 public:
  // Keeps a reference to the file system, which must outlive the view. info and map start out
  // empty: the caller has to fill info and then build map from it before asking for notes.
  DebugView(FileSystem& fs, std::string debug_path) : fs_(fs), debug_path_(std::move(debug_path)) {}
  DebugInfo info;
  SourceMap map;

  // The text of line `line` of file `file`, or nothing.
  std::optional<std::string> source_line(uint32_t file, uint32_t line) {
    auto at = sources_.find(file);
    // A failed load is stored too, so a source that cannot be read is tried once and not again for
    // each statement.
    if (at == sources_.end()) at = sources_.emplace(file, load(info.files[file].path)).first;
    if (!at->second || line == 0 || line > at->second->size()) return std::nullopt;
    return (*at->second)[line - 1];
  }

  // The comment lines before the statement that starts at byte `offset` of
  // record `record`; empty where none starts.
  std::string note(size_t record, size_t offset) {
    bool starts = false;
    const int32_t at = map.line_at(record, offset, &starts);
    // Needs both a known line and an offset where its statement starts; the later words of a
    // statement that made several get no second comment.
    if (at < 0 || !starts) return {};
    const DebugInfo::Line& l = info.lines[static_cast<size_t>(at)];
    std::string out = l.expansion == DebugInfo::kNone ? "; " : ";+ ";
    out += info.files[l.file].path + ":" + std::to_string(l.line) + ":";
    // Without the source text the comment still gives file and line.
    if (std::optional<std::string> text = source_line(l.file, l.line)) out += " " + *text;
    if (l.expansion != DebugInfo::kNone) {
      out += "  [";
      // Walks from the innermost expansion outwards through the parents, giving for example
      // "[macro b at x.asm:7 < macro a at main.asm:12]". The walk stops at kNone, so the chain of
      // parents has to end there.
      for (int32_t e = l.expansion; e != DebugInfo::kNone; e = info.expansions[static_cast<size_t>(e)].parent) {
        const DebugInfo::Expansion& x = info.expansions[static_cast<size_t>(e)];
        if (e != l.expansion) out += " < ";
        out += (x.kind == ExpansionKind::macro ? "macro " : "") + x.name + " at " + info.files[x.file].path + ":" +
               std::to_string(x.line);
      }
      out += "]";
    }
    return out + "\n";
  }

 private:
  std::optional<std::vector<std::string>> load(const std::string& path) {
    std::vector<std::string> candidates = {path};
    const size_t slash = debug_path_.rfind('/');
    // A relative path is also looked for in the debug-info file's folder: with "out/p.dbg.json",
    // "src/a.asm" is tried as written and then as "out/src/a.asm". An absolute path, or a
    // debug-info path without a folder, has no second candidate. The first file that reads
    // completely is taken.
    if (!path.empty() && path[0] != '/' && slash != std::string::npos) {
      candidates.push_back(debug_path_.substr(0, slash + 1) + path);
    }
    for (const std::string& c : candidates) {
      std::string text;
      if (read_whole(fs_, c, text) != ReadResult::ok) continue;
      std::vector<std::string> lines;
      size_t from = 0;
      // A last line without a line end is kept, and a line end at the very end adds no empty line:
      // "a", "b" each with its line end give two lines.
      while (from < text.size()) {
        size_t nl = text.find('\n', from);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(from, nl - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A comment holds the text: bytes that would end it or the line
        // early are shown as "?".
        for (char& ch : line) {
          const unsigned char u = static_cast<unsigned char>(ch);
          if ((u < 0x20 && u != '\t') || u == 0x7F || u == 0xFF) ch = '?';
        }
        lines.push_back(std::move(line));
        from = nl + 1;
      }
      return lines;
    }
    return std::nullopt;
  }
  FileSystem& fs_;
  std::string debug_path_;
  // Keyed by the index into info.files; an entry without a value marks a file that could not be
  // read.
  std::map<uint32_t, std::optional<std::vector<std::string>>> sources_;
};

// The symbols as "ADDRESS KIND MEMORY NAME" lines (or a JSON array),
// sorted by address: from the debug-info file, or else the code file's.
std::string symbol_list(const CodeFile& file, const DebugInfo* info, bool json_format) {
  struct Entry {
    int64_t value;
    std::string kind;
    std::string memory;  // "text", "data" or "-"
    std::string name;
    // Points into info->symbols, which must not change while the entries are in use; null for
    // symbols taken from the code file.
    const DebugInfo::Symbol* symbol;
  };
  std::vector<Entry> entries;
  if (info) {
    for (const DebugInfo::Symbol& s : info->symbols) {
      // A macro has no address: listed only in JSON.
      if (!s.value && !json_format) continue;
      // A symbol without a value sorts as address 0. The JSON output looks at the symbol itself
      // again to write null instead of this 0.
      entries.push_back({s.value.value_or(0), symbol_kind_name(s.kind), s.memory ? memory_name(*s.memory) : "-",
                         s.name, &s});
    }
  } else {
    for (const CodeSymbol& s : file.symbols) {
      const bool label = s.kind == 'T' || s.kind == 'D';
      entries.push_back({static_cast<int64_t>(s.value), label ? "label" : "constant",
                         s.kind == 'T' ? "text" : s.kind == 'D' ? "data" : "-", s.name, nullptr});
    }
  }
  // At equal addresses text comes before data, and symbols that belong to neither come last.
  auto rank = [](const std::string& m) { return m == "text" ? 0 : m == "data" ? 1 : 2; };
  // Stable, so symbols with the same address and memory keep the order of their source list and
  // the output is repeatable.
  std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    // Compared as 32-bit unsigned numbers, the form the text listing prints. A constant of -1
    // therefore sorts as FFFFFFFF, near the end and not before 0; JSON still shows it as -1.
    const uint32_t va = static_cast<uint32_t>(a.value), vb = static_cast<uint32_t>(b.value);
    if (va != vb) return va < vb;
    return rank(a.memory) < rank(b.memory);
  });
  if (json_format) {
    // The ordered kind keeps the keys in the order they are set below, so the output has a fixed
    // layout.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Entry& e : entries) {
      nlohmann::ordered_json o;
      o["name"] = e.name;
      o["kind"] = e.kind;
      o["memory"] = e.memory == "-" ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(e.memory);
      const DebugInfo::Symbol* s = e.symbol;
      o["value"] = s && !s->value ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(e.value);
      // The details below are known only from debug info, so a listing made from the code file
      // alone has no such keys.
      if (s) {
        o["written"] = s->written;
        o["size"] = s->size ? nlohmann::ordered_json(*s->size) : nlohmann::ordered_json(nullptr);
        o["file"] = s->file == DebugInfo::kNone ? nlohmann::ordered_json(nullptr)
                                                : nlohmann::ordered_json(info->files[s->file].path);
        o["line"] = s->file == DebugInfo::kNone ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(s->line);
        o["exported"] = s->exported;
        if (s->kind == DebugInfo::SymbolKind::variable) {
          nlohmann::ordered_json assignments = nlohmann::ordered_json::array();
          for (const DebugInfo::Assignment& a : s->assignments)
            assignments.push_back({{"file", info->files[a.file].path}, {"line", a.line}, {"value", a.value}});
          o["assignments"] = std::move(assignments);
        }
      }
      list.push_back(std::move(o));
    }
    // With the replace handler, bytes in a name that are not valid UTF-8 become the replacement
    // character. The default handler would throw, and vorncod_main catches nothing but
    // std::bad_alloc.
    return list.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  }
  std::string out;
  for (const Entry& e : entries) {
    char address[16];
    // The cast keeps the number at 8 digits, which fit the buffer with their end mark: 256 gives
    // "00000100".
    std::snprintf(address, sizeof address, "%08X", static_cast<uint32_t>(e.value));
    out += std::string(address) + " " + e.kind + " " + e.memory + " " + e.name + "\n";
  }
  return out;
}

int file_error(OutBuf& err, const std::string& input, const CodeFileError& e) {
  err.write(input + ":" + std::to_string(e.line) + ": " + e.message + "\n");
  return 1;
}

// vorncod_main without the memory guard.
int run(int argc, const char* const* argv, FileSystem& fs, OutBuf& out, OutBuf& err) {
  Command cmd;
  int status = parse(argc, argv, cmd, err);
  // parse gives -1 to go on, so 0 or more is a final exit status.
  if (status >= 0) return status;
  if (cmd.help) {
    out.write(kHelp);
    return 0;
  }
  if (cmd.version) {
    out.write(kVersion);
    return 0;
  }
  const bool to_stdout = !cmd.output || *cmd.output == "-";
  // Compares the names first and then asks the file system, which can recognise the same file
  // under another name. It has to come before the output is opened, as writing there would destroy
  // the input.
  if (!to_stdout && (*cmd.output == cmd.input || fs.same_file(*cmd.output, cmd.input))) {
    return usage(err, "output file " + *cmd.output + " is the code file itself");
  }

  std::string text;
  int line = 0;
  switch (read_all(fs, cmd.input, text, line)) {
    case ReadResult::ok:
      break;
    case ReadResult::cannot_open:
      err.write("vorncod: cannot open " + cmd.input +
                (fs.special_file(cmd.input) ? " (not a regular file)\n" : "\n"));
      return 1;
    case ReadResult::read_error:
      err.write("vorncod: error reading " + cmd.input + "\n");
      return 1;
    case ReadResult::line_too_long:
      return file_error(err, cmd.input,
                        CodeFileError{line, "line longer than " + std::to_string(kMaxLine) + " bytes"});
  }
  CodeFile file;
  if (std::optional<CodeFileError> e = read_code_file(text, file)) return file_error(err, cmd.input, *e);
  // Swapping with an empty string gives the buffer back at once, where clear() may keep it. The
  // decoded file is used from here on.
  std::string().swap(text);

  // The debug-info file: the one named, or the one beside the code file if
  // there is one.
  std::unique_ptr<DebugView> debug;
  {
    const std::string path = cmd.debug_info ? *cmd.debug_info : debug_file_beside(cmd.input);
    std::string json_text;
    const ReadResult got = read_whole(fs, path, json_text);
    // A file that was merely looked for beside the code file may be absent without a word. One
    // that opens but fails while being read ends the run in either case.
    if (got == ReadResult::cannot_open && cmd.debug_info) {
      err.write("vorncod: cannot open " + path + "\n");
      return 1;
    }
    if (got == ReadResult::read_error) {
      err.write("vorncod: error reading " + path + "\n");
      return 1;
    }
    if (got == ReadResult::ok) {
      debug = std::make_unique<DebugView>(fs, path);
      std::optional<std::string> bad = read_debug_file(json_text, debug->info);
      // The tests run in this order and stop at the first problem: the map is built only from
      // debug info that was read without an error and whose digest fits this code.
      if (!bad && debug->info.code_sha256 != code_digest(file)) bad = "written for another code file (its code differs)";
      if (!bad) bad = debug->map.build(file, debug->info);
      if (bad && cmd.debug_info) {
        err.write("vorncod: " + path + ": " + *bad + "\n");
        return 1;
      }
      if (bad) {
        // Found beside the code file, but not its own (a later assembly
        // without -g): the code file alone is used.
        err.write("vorncod: " + path + ": " + *bad + "; not used\n");
        // With debug empty, the commands below take the same path as when no debug-info file was
        // found.
        debug.reset();
      }
    }
  }

  std::string result;
  if (cmd.name == "dis") {
    if (debug) {
      DisassemblyNotes notes;
      for (const DebugInfo::Symbol& s : debug->info.symbols) {
        if (!s.memory || !s.value) continue;
        // Constants, defines and variables are passed over here, as the notes name only places in
        // the text and data.
        if (s.kind != DebugInfo::SymbolKind::label && s.kind != DebugInfo::SymbolKind::local_label) continue;
        notes.labels.push_back({0, *s.memory == Section::text ? 'T' : 'D', static_cast<uint32_t>(*s.value), s.name});
      }
      // Captures debug by reference, so notes must not outlive this block; it is called with a
      // record index and a byte offset.
      notes.before = [&](size_t record, size_t offset) { return debug->note(record, offset); };
      result = disassemble(file, cmd.input, &notes);
    } else {
      result = disassemble(file, cmd.input);
    }
  } else if (cmd.name == "symbols") {
    result = symbol_list(file, debug ? &debug->info : nullptr, cmd.format && *cmd.format == "json");
  } else {
    SectionImage image;
    // No --section means text; parse has already limited a given one to "text" or "data".
    bool text_section = !cmd.section || *cmd.section == "text";
    if (std::optional<CodeFileError> e = build_section(file, text_section, image)) {
      // A first_line of 0 means the error concerns no earlier record, so there is no pair of
      // places to name.
      if (debug && e->first_line != 0) {
        // Both records by their source lines.
        auto place = [&](int line, size_t offset) -> std::string {
          for (size_t r = 0; r < file.records.size(); ++r) {
            if (file.records[r].line != line) continue;
            const int32_t at = debug->map.line_at(r, offset);
            if (at >= 0) return debug->map.place(at);
          }
          return "?";
        };
        e->message += " (first from " + place(e->first_line, e->first_offset) + ", again from " +
                      place(e->line, e->offset) + ")";
      }
      return file_error(err, cmd.input, *e);
    }
    if (std::optional<CodeFileError> e = write_image(image, *image_format(*cmd.format), result)) {
      return file_error(err, cmd.input, *e);
    }
  }

  std::string target = to_stdout ? std::string() : *cmd.output;
  // A named output may turn out to be standard output itself; it is then written through out, like
  // "-".
  const FileSystem::OutputKind kind = to_stdout ? FileSystem::OutputKind::standard_output : fs.output_kind(target);
  if (kind == FileSystem::OutputKind::standard_output) {
    out.write(result);
    return 0;
  }
  // The direct kind is written in place, without a temporary to rename over it.
  if (!write_output(fs, target, kind == FileSystem::OutputKind::direct, result)) {
    err.write("vorncod: cannot write " + *cmd.output + "\n");
    return 1;
  }
  return 0;
}

}  // namespace

// Catches only the failure to get memory; other exceptions pass through to the caller.
int vorncod_main(int argc, const char* const* argv, FileSystem& fs, OutBuf& out, OutBuf& err) {
  try {
    return run(argc, argv, fs, out, err);
  } catch (const std::bad_alloc&) {
    // Everything the command had built is freed by now, so the line fits.
    err.write("vorncod: out of memory\n");
    return 1;
  }
}

}  // namespace vorn
