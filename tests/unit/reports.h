// Test support: reading the message numbers of error reports back from
// console text, and an error sink that keeps what it is given.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "diag/report.h"

namespace vorn {

// The NUM of every headline "#N error(NUM) ...", in order.
inline std::vector<int> report_numbers(const std::string& console) {
  std::vector<int> out;
  for (size_t p = console.find(" error("); p != std::string::npos; p = console.find(" error(", p + 1)) {
    if (std::isdigit(static_cast<unsigned char>(console[p + 7]))) out.push_back(std::stoi(console.substr(p + 7)));
  }
  return out;
}

// Keeps every error of a line: number, text and column.
struct ErrorList final : LineErrors {
  struct Entry {
    int number;
    std::string text;
    bool has_text;
    int column;
  };
  std::vector<Entry> entries;
  void error(int number, ReportText text, int column) override {
    entries.push_back({number, std::string(text.view()), text.present(), column});
  }
  std::vector<int> numbers() const {
    std::vector<int> n;
    for (const Entry& e : entries) n.push_back(e.number);
    return n;
  }
};

}  // namespace vorn
