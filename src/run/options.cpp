/*
 * Turns the argument vector into an Options value in one left-to-right pass, and holds the texts
 * that describe the command line. Each argument is taken as a source, a long option or a short
 * one, and values are checked as they are met, numbers for constants by the assembler's own
 * scanner. The first mistake is kept as a one-line message and ends the pass, so the options may
 * then be half filled and usage_error has to be looked at before them. Nothing is printed or
 * opened here.
 */
#include "run/options.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "io/source_reader.h"
#include "lex/charclass.h"
#include "lex/keywords.h"
#include "lex/scanner.h"

namespace vorn {

// A const at namespace scope is private to its source file unless declared extern first; the
// declarations in the included header are what let other files link to this text and the next.
const char* const kUsageLine = "usage: vornasm [OPTION]... SOURCE";

// The adjacent literals join into one string. The limits and spellings it gives are enforced
// separately by the parser below, so a change to one needs the same change in the other.
const char* const kHelpText =
    "usage: vornasm [OPTION]... SOURCE\n"
    "Assembles SOURCE into a code file (BASE.cod) and a log file (BASE.log),\n"
    "BASE being SOURCE up to the last dot of its file name.\n"
    "\n"
    "  -o FILE               write the code file to FILE (the log beside it)\n"
    "  --log FILE            write the log file to FILE\n"
    "  -I DIR                search DIR for include files (in the order given)\n"
    "  -D NAME[=VALUE]       define the constant NAME (VALUE a number, default 1;\n"
    "                        a later -D of the same NAME wins)\n"
    "  --MD                  also write a make dependency file (BASE.d)\n"
    "  --MF FILE             the dependency file is FILE\n"
    "  -g                    also write the debug-info file BASE.dbg.json beside the\n"
    "                        code file\n"
    "  --debug-info FILE     write the debug-info file to FILE\n"
    "  --map FILE            write a memory map to FILE\n"
    "  --diagnostics=gnu     also write each report to standard error as one line\n"
    "                        FILE:LINE:COLUMN: error: MESSAGE: TEXT [NUMBER]\n"
    "                        (warning: for a warning)\n"
    "  --diagnostics=json    also write each report to standard error as one\n"
    "                        JSON object per line (docs/diagnostics.md)\n"
    "  --diagnostics=plain   write nothing to standard error (the default)\n"
    "  -q, --quiet           nothing on the console but the reports\n"
    "  --fatal-warnings      make every warning an error\n"
    "  -w, --no-warn         report no warnings\n"
    "  --max-errors N        stop the assembly after N reports\n"
    "  -h, --help            print this text\n"
    "  --version             print the program's name and revision\n"
    "  --                    the arguments after it are not options\n"
    "\n"
    "Short options take their value joined or separate (-Iinc, -I inc), long\n"
    "ones as --opt=value or --opt value. VORNASM_THREADS=n limits the worker\n"
    "threads to n (0: one thread). The exit status is the number of errors\n"
    "(at most 255), 1 for a wrong command line.\n";

namespace {

// A name a constant can have: an identifier of at most 81 characters that
// no register table takes for a keyword.
bool good_name(std::string_view name) {
  if (name.empty() || name.size() > static_cast<size_t>(Scanner::kIdentMax)) return false;
  // Characters go through unsigned char because a plain char may be negative and would index
  // before the start of the table.
  const unsigned char first = static_cast<unsigned char>(name[0]);
  if (!(kIdentifierChar[first] && !(first >= '0' && first <= '9'))) return false;
  for (unsigned char c : name)
    if (!kIdentifierChar[c]) return false;
  // A string_view need not end in a null character, so the name is copied to get a C string for
  // the lookup. A result of 0 is what lets the name through.
  const std::string key(name);
  const Keyword* found = nullptr;
  return find_keyword(kDspRegisters, key.c_str(), kDspRegisterCount, &found) == 0;
}

// A number as the source writes one (decimal, 0x.., 0b.., a character
// constant), with an optional minus sign; read by the assembler's scanner.
bool number_value(std::string_view text, int32_t& value) {
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  // Catches both an empty text and a lone minus sign.
  if (text.empty()) return false;
  // The scanner works on a buffer closed by an end mark, which the argument lacks, so the text is
  // copied and the mark added. The second pointer given to set_line is the position of that mark.
  std::vector<unsigned char> line(text.begin(), text.end());
  line.push_back(SourceReader::kEndMark);
  Scanner s;
  s.reset(nullptr, 0);
  s.set_line(line.data(), line.data() + text.size());
  if (!s.scan() || s.token != tok_number) return false;
  // Saved now, because the scan that checks for trailing text uses the same scanner object.
  const int32_t v = s.value;
  if (!s.scan() || s.token != tok_eol) return false;  // nothing may follow
  // The scanner's value wraps at 32 bits: the digits are read again,
  // exactly, so that a value outside -2^31..2^32-1 is refused, not cut.
  if (text[0] >= '0' && text[0] <= '9') {
    uint32_t base = 10;
    std::string_view digits = text;
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) base = 16;
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B')) base = 2;
    if (base != 10) digits.remove_prefix(2);
    uint64_t exact = 0;
    for (char c : digits) {
      // Setting bit 0x20 folds upper case to lower, so both 'F' and 'f' give 15.
      const uint32_t d = c <= '9' ? static_cast<uint32_t>(c - '0') : static_cast<uint32_t>((c | 0x20) - 'a' + 10);
      exact = exact * base + d;
      // Testing after every digit also keeps the sum itself from overflowing: it is at most
      // 4294967295 before the next step, and that times 16 fits easily in 64 bits. With a minus
      // sign the limit is 2147483648.
      if (exact > (negative ? uint64_t{1} << 31 : uint64_t{0xFFFFFFFF})) return false;
    }
  }
  // Negating as unsigned avoids signed overflow at the lowest value: for -2147483648, 0 -
  // 0x80000000 is 0x80000000 again, which converts to the wanted number.
  value = negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v;
  return true;
}

bool count_value(std::string_view text, int32_t& value) {
  // Nine digits give at most 999999999, which fits in int32_t, so the loop needs no overflow test.
  // Leading zeros count towards the nine.
  if (text.empty() || text.size() > 9) return false;
  int32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  value = v;
  return true;
}

}  // namespace

ParsedCommandLine parse_command_line(int argc, const char* const* argv) {
  ParsedCommandLine out;
  Options& o = out.options;
  auto fail = [&](std::string why) {
    // Only the first message is kept; a later failure within the same argument does not replace
    // it.
    if (out.usage_error.empty()) out.usage_error = std::move(why);
  };
  bool options_end = false;
  for (int i = 1; i < argc && out.usage_error.empty(); ++i) {
    const std::string_view arg = argv[i];
    // An empty argument and a lone "-" are too short to be options and count as sources, as does
    // everything after "--". Sources leave o.any untouched.
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      o.sources.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      o.any = true;
      continue;
    }
    o.any = true;
    // The value of an option: joined (-Ivalue, --opt=value) or the next
    // argument.
    auto value_of = [&](std::string_view option, std::string_view joined, std::string& value) {
      // An empty joined text means that none was given, so the next argument is used. Long options
      // must therefore refuse "--opt=" before calling this, or it would swallow the following
      // argument.
      if (!joined.empty()) {
        value = std::string(joined);
        return true;
      }
      if (i + 1 >= argc) {
        fail("option " + std::string(option) + " needs a value");
        return false;
      }
      // Advances the loop's own index, so the value is not parsed again as an argument. It is
      // taken even if it starts with a dash: "-o -g" names the code file "-g".
      value = argv[++i];
      return true;
    };
    std::string value;
    if (arg.rfind("--", 0) == 0) {
      // The first '=' splits the argument, so a value may contain others: "--map=a=b" gives the
      // value "a=b".
      const size_t eq = arg.find('=');
      const std::string_view name = arg.substr(0, eq);
      const std::string_view joined = eq == std::string_view::npos ? std::string_view() : arg.substr(eq + 1);
      const bool has_joined = eq != std::string_view::npos;
      auto flag = [&]() {
        if (has_joined) fail("option " + std::string(name) + " takes no value");
      };
      if (name == "--log") {
        if (has_joined && joined.empty()) fail("option --log needs a value");
        else if (value_of(name, joined, value)) o.log_file = value;
      } else if (name == "--MD") {
        flag();
        o.make_dependencies = true;
      } else if (name == "--MF") {
        if (has_joined && joined.empty()) fail("option --MF needs a value");
        else if (value_of(name, joined, value)) o.dependency_file = value;
      } else if (name == "--debug-info" || name == "--map") {
        if (has_joined && joined.empty()) {
          fail("option " + std::string(name) + " needs a value");
        } else if (value_of(name, joined, value)) {
          // Reached with an empty value only when it came as a separate argument, since the joined
          // form was refused above.
          if (value.empty()) {
            fail("option " + std::string(name) + " needs a value");
          } else if (name == "--map") {
            o.map_file = value;
          } else {
            // Naming the file is enough to ask for debug information; -g is not needed as well.
            o.debug_info = true;
            o.debug_file = value;
          }
        }
      } else if (name == "--diagnostics") {
        if (has_joined && joined.empty()) fail("option --diagnostics needs a value");
        else if (value_of(name, joined, value)) {
          // The last one given counts.
          o.gnu_diagnostics = value == "gnu";
          // Both flags are assigned each time, so "plain" clears whatever an earlier --diagnostics
          // set.
          o.json_diagnostics = value == "json";
          if (value != "gnu" && value != "json" && value != "plain") {
            fail("bad value \"" + value + "\" of --diagnostics (gnu, json or plain)");
          }
        }
      } else if (name == "--quiet") {
        flag();
        o.quiet = true;
      } else if (name == "--max-errors") {
        int32_t n = 0;
        if (has_joined && joined.empty()) fail("option --max-errors needs a value");
        else if (value_of(name, joined, value)) {
          // count_value accepts "0", hence the separate test for at least 1.
          if (!count_value(value, n) || n < 1) fail("bad value \"" + value + "\" of --max-errors (a count from 1)");
          else o.max_errors = n;
        }
      } else if (name == "--fatal-warnings") {
        flag();
        o.fatal_warnings = true;
      } else if (name == "--no-warn") {
        flag();
        o.no_warnings = true;
      } else if (name == "--help") {
        flag();
        o.help = true;
      } else if (name == "--version") {
        flag();
        o.version = true;
      } else {
        fail("unknown option " + std::string(name));
      }
      continue;
    }
    // Short options: -o, -I and -D take a value, -q, -h, -g and -w none.
    const char letter = arg[1];
    const std::string_view joined = arg.substr(2);
    const std::string option = std::string("-") + letter;
    // An option with no value: anything joined to its letter makes another
    // option, which there is none of.
    auto set_flag = [&](bool& flag) {
      // Short flags cannot be bundled: "-qw" is an unknown option, not -q and -w.
      if (!joined.empty()) fail("unknown option " + std::string(arg));
      else flag = true;
    };
    switch (letter) {
      case 'o':
        if (value_of(option, joined, value)) {
          if (value.empty()) fail("option -o needs a value");
          else o.code_file = value;
        }
        break;
      case 'I':
        if (value_of(option, joined, value)) {
          if (value.empty()) fail("option -I needs a value");
          else o.include_dirs.push_back(value);
        }
        break;
      case 'D':
        if (value_of(option, joined, value)) {
          CommandLineConstant c;
          // Without '=' the whole text is the name and the value keeps its default of 1. "-D N="
          // does have one, and its empty value is refused by number_value.
          const size_t eq = value.find('=');
          c.name = value.substr(0, eq);
          if (!good_name(c.name)) {
            fail("bad name \"" + c.name + "\" for -D");
          } else if (eq != std::string::npos && !number_value(std::string_view(value).substr(eq + 1), c.value)) {
            fail("bad value \"" + value.substr(eq + 1) + "\" for -D " + c.name +
                 " (a number from -2147483648 to 4294967295)");
          } else {
            // A repeated name is appended again, not merged, so the order of the list is what
            // tells which definition came later.
            o.constants.push_back(c);
          }
        }
        break;
      case 'q':
        set_flag(o.quiet);
        break;
      case 'h':
        set_flag(o.help);
        break;
      case 'g':
        set_flag(o.debug_info);
        break;
      case 'w':
        set_flag(o.no_warnings);
        break;
      default:
        fail("unknown option " + std::string(arg));
        break;
    }
  }
  return out;
}

}  // namespace vorn
