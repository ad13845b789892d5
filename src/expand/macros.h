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

struct Macro {
  std::string name;
  std::vector<MacroParameter> parameters;
  std::vector<std::string> body;  // the lines between .macro and .endm, as written
};

class MacroTable {
 public:
  const Macro* find(std::string_view name) const {
    if (macros_.empty()) return nullptr;
    auto it = macros_.find(std::string(name));
    return it == macros_.end() ? nullptr : it->second.get();
  }
  // False when a macro of that name exists.
  bool define(Macro m) {
    std::string name = m.name;
    return macros_.emplace(std::move(name), std::make_shared<const Macro>(std::move(m))).second;
  }
  bool empty() const { return macros_.empty(); }

 private:
  std::unordered_map<std::string, std::shared_ptr<const Macro>> macros_;
};

// The items of an argument list: cut at the commas that stand outside
// parentheses, strings and character constants, each trimmed of blanks and
// tabs. A ";" outside them ends the list (a comment). An empty text gives no
// item.
std::vector<std::string> split_arguments(std::string_view text);

// `line` with every \NAME of a parameter (names[i]) replaced by its value
// (values[i]) and every \@ by `expansion`; a backslash before anything else
// stays as it is.
void substitute(std::string_view line, const std::vector<std::string>& names, const std::vector<std::string>& values,
                std::string_view expansion, std::string& out);

// The directive a line holds, as its first token, without scanning it: the
// name after the "." (after blanks, or a local label "d:" and blanks), in
// lower case, or empty when the line holds no directive there.
std::string_view directive_name(std::string_view line, std::string& buffer);

}  // namespace vorn
