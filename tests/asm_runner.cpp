// End-to-end runner: every *.t file of a folder is one assembly with its
// expected results written beside the source.
//
// A case file is a sequence of sections, each opened by a line "=== KIND"
// and running to the next such line:
//   === file NAME      a source file; the first one is assembled
//   === status N       the expected exit status
//   === console        the whole console output, exactly
//   === console-lines  lines that must appear on the console, in this order
//   === log            the whole log file, exactly
//   === log-lines      lines that must appear in the log file, in this order
//   === cod            the whole code file, exactly
//   === no-cod         no code file may exist
//   === args A B ...   the command line after the program name (split at
//                      blanks); without it the command line is the first file
//   === stderr         the whole standard error, exactly (with
//                      --diagnostics=json: JSON Lines, compared as text)
//   === output NAME    the whole file NAME, exactly
//   === no-output NAME no file NAME may exist
//   === binary NAME    a further file of exactly the bytes given in hex,
//                      separated by blanks and line ends ("01 00 0a ff")
//   === same-cod NAME  the code file equals the one file NAME (one of the
//                      case's files) gives when assembled on its own
// Every case is also run with --diagnostics=json and with --diagnostics=gnu
// in place of its own channel: each object on standard error must conform
// to the schema (docs/diagnostics.schema.json), and the gnu lines must name
// the same reports at the same places.
// Every case is run in one thread, with pass 2 in parts of one and of three
// lines, and in one thread with every line assembled in both passes (no
// words kept from the first pass): each run must give what the case expects.
// Lines of a section starting with "#|" are comments of the case itself.
// In every section <CR> stands for a carriage return and <FF> for the byte
// 0xFF.
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "json_schema.h"
#include "run/assembler.h"

namespace {

const vorn_test::JsonSchema* g_schema = nullptr;

struct Section {
  std::string kind;
  std::string arg;
  std::string body;
};

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    pos += to.size();
  }
  return s;
}

std::vector<Section> parse_case(const std::string& text) {
  std::vector<Section> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("=== ", 0) == 0) {
      Section s;
      std::string rest = line.substr(4);
      size_t sp = rest.find(' ');
      s.kind = rest.substr(0, sp);
      if (sp != std::string::npos) s.arg = rest.substr(sp + 1);
      out.push_back(s);
      continue;
    }
    if (out.empty() || line.rfind("#|", 0) == 0) continue;
    out.back().body += replace_all(replace_all(line, "<CR>", "\r"), "<FF>", "\xFF") + "\n";
  }
  return out;
}

// The bytes of a binary section: hexadecimal numbers separated by white space.
std::string binary_bytes(const std::string& body) {
  std::istringstream in(body);
  std::string bytes, hex;
  while (in >> hex) bytes.push_back(static_cast<char>(std::stoul(hex, nullptr, 16)));
  return bytes;
}

std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> v;
  std::istringstream in(s);
  std::string line;
  while (std::getline(in, line)) v.push_back(line);
  return v;
}

// First difference between two texts, for the failure report.
std::string first_diff(const std::string& want, const std::string& got) {
  auto w = split_lines(want), g = split_lines(got);
  size_t n = std::max(w.size(), g.size());
  for (size_t i = 0; i < n; ++i) {
    std::string a = i < w.size() ? w[i] : "<end>";
    std::string b = i < g.size() ? g[i] : "<end>";
    if (a != b) {
      return "line " + std::to_string(i + 1) + ":\n      want: [" + a + "]\n      got:  [" + b + "]";
    }
  }
  return "texts differ only in the final line break";
}

// Checks that every wanted line appears in `got`, in order.
bool contains_lines(const std::string& want, const std::string& got, std::string& why) {
  auto w = split_lines(want), g = split_lines(got);
  size_t j = 0;
  for (const std::string& line : w) {
    while (j < g.size() && g[j] != line) ++j;
    if (j == g.size()) {
      why = "missing (in order): [" + line + "]";
      return false;
    }
    ++j;
  }
  return true;
}

// How pass 2 runs: in the calling thread, or cut into parts of a few lines
// for worker threads. Every case must give the same results in each.
struct Mode {
  int threads;
  uint32_t chunk_lines;
  const char* name;
  bool keep_words = true;
};
constexpr Mode kModes[] = {
    {0, 4096, "pass 2 in one thread"},
    {3, 1, "pass 2 in parts of 1 line, 3 workers"},
    {2, 3, "pass 2 in parts of 3 lines, 2 workers"},
    {0, 4096, "one thread, no words kept from pass 1", false},
};

// Runs the case's files with `channel` as the only --diagnostics option;
// its standard error and exit status.
std::pair<std::string, int> run_with_channel(const std::vector<Section>& sections, std::vector<std::string> words,
                                             const Mode& mode, const std::string& channel) {
  vorn::MemoryFileSystem fs;
  for (const Section& s : sections)
    if (s.kind == "file") fs.files[s.arg] = s.body;
  words.erase(std::remove_if(words.begin() + 1, words.end(),
                             [](const std::string& w) { return w.rfind("--diagnostics", 0) == 0; }),
              words.end());
  words.insert(words.begin() + 1, "--diagnostics=" + channel);
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  argv.push_back(nullptr);
  vorn::OutBuf console, errors;
  vorn::Assembler a(fs, console, &errors);
  a.settings.worker_threads = mode.threads;
  a.settings.part_lines = mode.chunk_lines;
  a.settings.keep_words = mode.keep_words;
  const int status = a.main(static_cast<int>(words.size()), argv.data());
  return {errors.str(), status};
}

// The JSON channel's objects conform to the schema, and the gnu channel
// names the same reports, in the same order, at the same places.
bool check_machine_channels(const std::vector<Section>& sections, const std::vector<std::string>& words,
                            const Mode& mode, std::string& why) {
  const auto [json_text, json_status] = run_with_channel(sections, words, mode, "json");
  if (json_status == 1 && json_text.rfind("vornasm: ", 0) == 0) return true;  // a usage error: no reports
  std::vector<std::string> from_json;
  for (const std::string& line : split_lines(json_text)) {
    nlohmann::json object;
    try {
      object = nlohmann::json::parse(line);
    } catch (const std::exception& e) {
      why = "json channel: not JSON: [" + line + "]";
      return false;
    }
    const std::vector<std::string> violations = g_schema->violations(object);
    if (!violations.empty()) {
      why = "json channel: " + violations[0] + " in [" + line + "]";
      return false;
    }
    if (object.contains("end_column") && object["end_column"] <= object["column"]) {
      why = "json channel: end_column not past column in [" + line + "]";
      return false;
    }
    std::string place = "vornasm";
    if (object.contains("file")) {
      place = object["file"].get<std::string>() + ":" + std::to_string(object["line"].get<int>());
      if (object.contains("column")) place += ":" + std::to_string(object["column"].get<int>());
    }
    from_json.push_back(place + ": " + object["severity"].get<std::string>() + " [" +
                        std::to_string(object["number"].get<int>()) + "]");
  }
  const auto [gnu_text, gnu_status] = run_with_channel(sections, words, mode, "gnu");
  std::vector<std::string> from_gnu;
  for (const std::string& line : split_lines(gnu_text)) {
    if (line.find(": note: ") != std::string::npos) continue;
    const size_t severity = line.find(": error: ") != std::string::npos ? line.find(": error: ") : line.find(": warning: ");
    const size_t number = line.rfind(" [");
    if (severity == std::string::npos || number == std::string::npos) {
      why = "gnu channel: not a report line: [" + line + "]";
      return false;
    }
    const bool error = line.compare(severity, 9, ": error: ") == 0;
    from_gnu.push_back(line.substr(0, severity) + (error ? ": error" : ": warning") + line.substr(number));
  }
  if (from_gnu != from_json || gnu_status != json_status) {
    why = "the gnu and json channels differ: " +
          first_diff(std::accumulate(from_json.begin(), from_json.end(), std::string(),
                                     [](std::string a, const std::string& b) { return a + b + "\n"; }),
                     std::accumulate(from_gnu.begin(), from_gnu.end(), std::string(),
                                     [](std::string a, const std::string& b) { return a + b + "\n"; }));
    return false;
  }
  return true;
}

bool run_case(const std::string& path, const Mode& mode, std::string& why) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  std::vector<Section> sections = parse_case(ss.str());
  vorn::MemoryFileSystem fs;
  std::string main_name;
  for (const Section& s : sections) {
    if (s.kind == "binary") {
      fs.files[s.arg] = binary_bytes(s.body);
      continue;
    }
    if (s.kind != "file") continue;
    fs.files[s.arg] = s.body;
    if (main_name.empty()) main_name = s.arg;
  }
  if (main_name.empty()) {
    why = "no source file section";
    return false;
  }
  vorn::OutBuf console, errors;
  vorn::Assembler a(fs, console, &errors);
  a.settings.worker_threads = mode.threads;
  a.settings.part_lines = mode.chunk_lines;
  a.settings.keep_words = mode.keep_words;
  std::vector<std::string> words = {"vornasm"};
  bool have_args = false;
  for (const Section& s : sections) {
    if (s.kind != "args") continue;
    have_args = true;
    std::istringstream in(s.arg);
    std::string w;
    while (in >> w) words.push_back(w);
  }
  if (!have_args) words.push_back(main_name);
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  argv.push_back(nullptr);
  int status = a.main(static_cast<int>(words.size()), argv.data());
  std::string base = main_name.substr(0, main_name.rfind('.'));
  const std::string& con = console.str();
  auto file = [&](const std::string& ext) -> const std::string* {
    auto it = fs.files.find(base + ext);
    return it == fs.files.end() ? nullptr : &it->second;
  };
  for (const Section& s : sections) {
    if (s.kind == "file" || s.kind == "args" || s.kind == "binary") continue;
    if (s.kind == "status") {
      int want = std::stoi(s.arg);
      if (status != want) {
        why = "status " + std::to_string(status) + ", want " + std::to_string(want) + "; the console:\n" +
              con.substr(0, 3000);
        return false;
      }
    } else if (s.kind == "console") {
      if (con != s.body) {
        why = "console " + first_diff(s.body, con);
        return false;
      }
    } else if (s.kind == "console-lines") {
      if (!contains_lines(s.body, con, why)) {
        why = "console " + why;
        return false;
      }
    } else if (s.kind == "log" || s.kind == "log-lines") {
      const std::string* log = file(".log");
      if (!log) {
        why = "no log file";
        return false;
      }
      if (s.kind == "log" && *log != s.body) {
        why = "log " + first_diff(s.body, *log);
        return false;
      }
      if (s.kind == "log-lines" && !contains_lines(s.body, *log, why)) {
        why = "log " + why;
        return false;
      }
    } else if (s.kind == "cod") {
      const std::string* cod = file(".cod");
      if (!cod) {
        why = "no code file";
        return false;
      }
      if (*cod != s.body) {
        why = "cod " + first_diff(s.body, *cod);
        return false;
      }
    } else if (s.kind == "no-cod") {
      if (file(".cod")) {
        why = "a code file was written";
        return false;
      }
    } else if (s.kind == "stderr") {
      if (errors.str() != s.body) {
        why = "stderr " + first_diff(s.body, errors.str());
        return false;
      }
    } else if (s.kind == "output") {
      auto it = fs.files.find(s.arg);
      if (it == fs.files.end()) {
        why = "no file " + s.arg;
        return false;
      }
      if (it->second != s.body) {
        why = s.arg + " " + first_diff(s.body, it->second);
        return false;
      }
    } else if (s.kind == "same-cod") {
      const std::string* cod = file(".cod");
      vorn::MemoryFileSystem other_fs;
      for (const Section& f : sections) {
        if (f.kind == "file") other_fs.files[f.arg] = f.body;
        if (f.kind == "binary") other_fs.files[f.arg] = binary_bytes(f.body);
      }
      vorn::OutBuf other_console, other_errors;
      vorn::Assembler other(other_fs, other_console, &other_errors);
      other.settings.worker_threads = mode.threads;
      other.settings.part_lines = mode.chunk_lines;
      other.settings.keep_words = mode.keep_words;
      const char* other_argv[] = {"vornasm", s.arg.c_str(), nullptr};
      other.main(2, other_argv);
      auto it = other_fs.files.find(s.arg.substr(0, s.arg.rfind('.')) + ".cod");
      if (!cod || it == other_fs.files.end()) {
        why = "same-cod: a code file is missing";
        return false;
      }
      if (it->second != *cod) {
        why = "cod differs from " + s.arg + "'s: " + first_diff(it->second, *cod);
        return false;
      }
    } else if (s.kind == "no-output") {
      if (fs.files.count(s.arg)) {
        why = "a file " + s.arg + " was written";
        return false;
      }
    } else {
      why = "unknown section kind " + s.kind;
      return false;
    }
  }
  return check_machine_channels(sections, words, mode, why);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: asm_runner FOLDER SCHEMA\n");
    return 2;
  }
  std::string dir = argv[1];
  std::ifstream schema_file(argv[2]);
  std::stringstream schema_text;
  schema_text << schema_file.rdbuf();
  const vorn_test::JsonSchema schema(nlohmann::json::parse(schema_text.str(), nullptr, false));
  if (!schema.problem().empty()) {
    std::fprintf(stderr, "asm_runner: schema %s: %s\n", argv[2], schema.problem().c_str());
    return 2;
  }
  g_schema = &schema;
  std::vector<std::string> cases;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.size() > 2 && n.compare(n.size() - 2, 2, ".t") == 0) cases.push_back(n);
    }
    closedir(d);
  }
  std::sort(cases.begin(), cases.end());
  int passed = 0, failed = 0;
  for (const std::string& c : cases) {
    for (const Mode& mode : kModes) {
      std::string why;
      if (run_case(dir + "/" + c, mode, why)) {
        ++passed;
      } else {
        ++failed;
        std::printf("FAIL %s (%s)\n    %s\n", c.c_str(), mode.name, why.c_str());
      }
    }
  }
  std::printf("asm cases: %d passed, %d failed\n", passed, failed);
  return failed == 0 && passed > 0 ? 0 : 1;
}
