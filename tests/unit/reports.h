// Test support: reading the message numbers of error reports back from
// console text, and a Diagnostics that reports into memory.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "diag/diagnostics.h"

namespace vorn {

// The NUM of every headline "#N error(NUM) ...", in order.
inline std::vector<int> report_numbers(const std::string& console) {
  std::vector<int> out;
  for (size_t p = console.find(" error("); p != std::string::npos; p = console.find(" error(", p + 1)) {
    if (std::isdigit(static_cast<unsigned char>(console[p + 7]))) out.push_back(std::stoi(console.substr(p + 7)));
  }
  return out;
}

struct Reports {
  OutBuf console;
  uint32_t lines = 1;
  std::string sfname = "t.s";
  Diagnostics diag;
  Reports() {
    diag.console = &console;
    diag.lines = &lines;
    diag.sfname = &sfname;
  }
  std::vector<int> numbers() const { return report_numbers(console.str()); }
};

}  // namespace vorn
