// Macros and repetitions as text: a macro's parameters and stored body, the
// table of macros, the splitting of an argument list and the substitution
// of parameters into body lines. The line loop (driver/) decides when they
// are used.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vorn {

struct MacroParameter {
  std::string name;
  std::string default_value;  // what \NAME gives when no argument is given
};

// A piece of a body line as an expansion writes it: `length` bytes of the
// line from `at`, then what `insert` names (a parameter's index, the
// expansion number, or nothing).
struct BodyPiece {
  static constexpr int32_t kNothing = -1;
  static constexpr int32_t kNumber = -2;
  uint32_t at = 0;
  uint32_t length = 0;
  int32_t insert = kNothing;
};

struct Macro {
  std::string name;
  // Where the definition stands: the file and the line of its .macro
  // (body line n stands n lines below it).
  std::string file;
  uint32_t line = 0;
  std::vector<MacroParameter> parameters;
  std::vector<std::string> body;  // the lines between .macro and .endm, as written
  // Per body line, its pieces (made when the macro is defined); an empty
  // list: the line has nothing to replace and is used as written.
  std::vector<std::vector<BodyPiece>> pieces;
};

// The pieces of body line `line` in which the parameters `names` (by
// index) and \@ are to be replaced: every \NAME of a parameter (the
// longest name after the backslash) and every \@; a backslash before
// anything else stays as it is. Empty when there is nothing to replace.
std::vector<BodyPiece> body_pieces(std::string_view line, const std::vector<std::string>& names);

// Appends `line` cut into `pieces` to `out`, a parameter's piece followed
// by its value in `values`, a \@ piece by `expansion`.
template <class Out>
void write_pieces(std::string_view line, const std::vector<BodyPiece>& pieces, const std::vector<std::string>& values,
                  std::string_view expansion, Out& out) {
  for (const BodyPiece& p : pieces) {
    const std::string_view text = line.substr(p.at, p.length);
    out.insert(out.end(), text.begin(), text.end());
    if (p.insert == BodyPiece::kNumber) {
      out.insert(out.end(), expansion.begin(), expansion.end());
    } else if (p.insert >= 0) {
      const std::string& v = values[static_cast<size_t>(p.insert)];
      out.insert(out.end(), v.begin(), v.end());
    }
  }
}

class MacroTable {
 public:
  const Macro* find(std::string_view name) const {
    // Most lines looked up are instructions: a name of a length no macro
    // has is answered without hashing it.
    if (macros_.empty() || !(lengths_ & length_bit(name.size()))) return nullptr;
    auto it = macros_.find(name);
    return it == macros_.end() ? nullptr : it->second.get();
  }
  // Defines `m`, its body cut into pieces; false when a macro of that
  // name exists.
  bool define(Macro m);
  bool empty() const { return macros_.empty(); }
  // False when no macro's name starts with `c`: most lines looked up are
  // instructions, answered so without reading their name.
  bool may_start(unsigned char c) const { return (first_chars_[c >> 6] >> (c & 63)) & 1; }
  // Calls f(macro) for every macro, in no particular order.
  template <class F>
  void for_each(F f) const {
    for (const auto& entry : macros_) f(*entry.second);
  }
  // Calls f(name) for every macro, in no particular order.
  template <typename F>
  void for_each_name(F&& f) const {
    for (const auto& [name, macro] : macros_) f(std::string_view(name));
  }

 private:
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  static uint64_t length_bit(size_t n) { return uint64_t{1} << (n < 63 ? n : 63); }
  uint64_t first_chars_[4] = {};  // bit c: a macro's name starts with the byte c
  std::unordered_map<std::string, std::shared_ptr<const Macro>, NameHash, std::equal_to<>> macros_;
  uint64_t lengths_ = 0;  // bit n: a macro name of n characters (63: of 63 or more)
};

// The items of an argument list: cut at the commas that stand outside
// parentheses, strings and character constants, each trimmed of blanks and
// tabs. A ";" outside them ends the list (a comment). An empty text gives no
// item.
std::vector<std::string> split_arguments(std::string_view text);

// The directive a line holds, as its first token, without scanning it: the
// name after the "." (after blanks, or a local label "d:" and blanks), in
// lower case, or empty when the line holds no directive there.
std::string_view directive_name(std::string_view line, std::string& buffer);

}  // namespace vorn
