// Runs the parser-table generator and checks the figures of the tables it
// builds from the operand grammar, and that its output is reproducible.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#ifndef VORNASM_LRGEN
#error "VORNASM_LRGEN must name the built generator"
#endif

namespace {

// Runs the generator with `args`; returns its standard output, or fails.
std::string run_lrgen(const std::string& args) {
  // The program path is quoted here, but `args` goes to the shell as it stands, so callers quote
  // any paths inside it.
  const std::string cmd = std::string("\"") + VORNASM_LRGEN + "\" " + args;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) {
    ADD_FAILURE() << "cannot run " << cmd;
    return {};
  }
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // Closing comes after reading to the end, so the generator can finish writing. The status is 0
  // only if it exited with 0.
  EXPECT_EQ(pclose(p), 0) << cmd;
  return out;
}

// A file that cannot be opened gives an empty string, not an error.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LrGen, TableFigures) {
  std::map<std::string, long> got;
  std::istringstream in(run_lrgen("--stats"));
  std::string name;
  long value;
  while (in >> name >> value) got[name] = value;

  // The figures must agree with each other: 161 + 32 + 70 states make 263, and 1012 + 194 + 1
  // transitions make 1207.
  const std::map<std::string, long> want = {
      {"states", 263},
      {"states_without_transitions", 161},
      {"states_with_default_reduction", 32},
      {"states_without_default_reduction", 70},
      {"transitions", 1207},
      {"shifts", 1012},
      {"gotos", 194},
      {"accepts", 1},
      {"states_with_error_transition", 44},
      {"longest_transition_list", 98},
      {"longest_transition_list_state", 0},
      {"accept_state", 1},
  };
  // Comparing whole maps also fails on a figure that is missing or was added.
  EXPECT_EQ(got, want);
}

TEST(LrGen, OutputIsReproducible) {
  const std::string dir = ::testing::TempDir();
  const std::string a = dir + "lrgen_a.cpp", b = dir + "lrgen_b.cpp";
  run_lrgen("--out \"" + a + "\"");
  run_lrgen("--out \"" + b + "\"");
  const std::string ta = slurp(a), tb = slurp(b);
  // Without a minimum size, two missing or empty files would compare equal and pass.
  EXPECT_GT(ta.size(), 10000u);
  EXPECT_NE(ta.find("const int kParserStateCount = 263;"), std::string::npos);
  EXPECT_EQ(ta, tb);
  std::remove(a.c_str());
  std::remove(b.c_str());
}

}  // namespace
