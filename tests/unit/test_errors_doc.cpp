// docs/errors.md against the assembler: every message the assembler can
// report is documented under a heading that carries its exact text, and the
// example sources of the page raise the message they stand under.
//
// Format checked here (see docs/errors.md):
//   ## <number>: `<text>`        one heading per message, numbers ascending,
//                                <text> exactly as in the message table
//   ```vorn                      an example that must report error(<number>);
//                                it is assembled as prog.s
//   ```vorn file=<name>          a further file of the examples of the same
//                                heading (for .include)
//   ```vorn ok                   a corrected source that must assemble
//                                without any error
// Any other "## " heading that starts with a digit is an error of the page.
#include <gtest/gtest.h>

#include "file_support.h"

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "diag/diagnostics.h"
#include "diag/messages.h"
#include "run/assembler.h"
#include "io/filesystem.h"
#include "io/outbuf.h"

using namespace vorn;

namespace {

using namespace vorn::test_files;

// Numbers of the message table that no part of the assembler reports. A new
// message must either be documented in docs/errors.md or be added here.
const std::set<int> kNotRaised = [] {
  std::set<int> s = {1, 5, 34, 36, 60, 103, 104, 112, 117};
  for (int n = 8; n <= 32; ++n) s.insert(n);
  for (int n = 38; n <= 51; ++n) s.insert(n);
  for (int n = 55; n <= 58; ++n) s.insert(n);
  for (int n = 62; n <= 73; ++n) s.insert(n);
  for (int n = 77; n <= 99; ++n) s.insert(n);
  for (int n = kFirstUnusedMessage; n <= kLastUnusedMessage; ++n) s.insert(n);  // no text at all
  return s;
}();

// Messages that no source text can cause (command line, files, memory, or
// not expected at all), or whose example is too big to show (161 needs
// seventeen files, 163 ten million lines, 165 sixty-five levels, 171 more
// than 262144 blocks, 172 ten thousand reports); their
// entries explain them in words only.
const std::set<int> kNoSourceExample = {100, 101, 102, 106, 108, 134, 137, 139, 145, 161, 163, 165, 171, 172, 173, 174};

struct Block {
  std::string info;  // the fence's info string: "vorn", "vorn ok", "vorn file=x.inc"
  std::string body;
};

struct Entry {
  int number = -1;
  std::string text;
  int line = 0;  // line of the heading in the page
  std::vector<Block> blocks;
};

const std::string& page() {
  static const std::string text = read_file(std::string(VORNASM_SOURCE_DIR) + "/docs/errors.md");
  return text;
}

// Parses "## <number>: `<text>`"; false when the line does not have exactly
// that shape.
bool parse_heading(const std::string& line, int& number, std::string& text) {
  size_t i = 3;  // after "## "
  if (i >= line.size() || !std::isdigit(static_cast<unsigned char>(line[i]))) return false;
  number = 0;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) {
    number = number * 10 + (line[i] - '0');
    if (number > 100000) return false;
    ++i;
  }
  if (line.compare(i, 3, ": `") != 0) return false;
  i += 3;
  if (line.size() < i + 1 || line.back() != '`') return false;
  text = line.substr(i, line.size() - 1 - i);
  return text.find('`') == std::string::npos;
}

struct Page {
  std::vector<Entry> entries;
  std::vector<std::string> problems;
};

Page parse_page(const std::string& doc) {
  Page p;
  std::istringstream in(doc);
  std::string line;
  int lineno = 0;
  bool in_fence = false;
  Block block;
  Entry* current = nullptr;
  while (std::getline(in, line)) {
    ++lineno;
    if (line.rfind("```", 0) == 0) {
      if (!in_fence) {
        in_fence = true;
        block = Block{line.substr(3), ""};
      } else {
        in_fence = false;
        if (current && block.info.rfind("vorn", 0) == 0) current->blocks.push_back(block);
      }
      continue;
    }
    if (in_fence) {
      block.body += line + "\n";
      continue;
    }
    if (line.rfind("## ", 0) != 0) continue;
    current = nullptr;
    if (line.size() > 3 && std::isdigit(static_cast<unsigned char>(line[3]))) {
      Entry e;
      e.line = lineno;
      if (!parse_heading(line, e.number, e.text)) {
        p.problems.push_back("line " + std::to_string(lineno) + ": malformed heading: " + line);
        continue;
      }
      p.entries.push_back(e);
      current = &p.entries.back();
    }
  }
  if (in_fence) p.problems.push_back("unterminated code block");
  return p;
}

const Page& parsed() {
  static const Page p = parse_page(page());
  return p;
}

struct Result {
  int status = -1;
  std::string console;
};

Result assemble(const std::string& source, const std::map<std::string, std::string>& extra) {
  MemoryFileSystem fs;
  fs.files["prog.s"] = source;
  for (const auto& [name, body] : extra) fs.files[name] = body;
  OutBuf console;
  Assembler a(fs, console);
  Result r;
  r.status = a.run_source("prog.s");
  r.console = console.str();
  return r;
}

}  // namespace

TEST(ErrorsDoc, PageIsReadable) {
  ASSERT_FALSE(page().empty()) << "docs/errors.md is missing or empty";
  EXPECT_TRUE(parsed().problems.empty()) << parsed().problems.front();
  EXPECT_GT(parsed().entries.size(), 40u);
}

// The first two code blocks of the page: a source and the reports it gives,
// which must be the start of its log file.
TEST(ErrorsDoc, ReportFormatExampleIsReal) {
  std::vector<std::string> blocks;
  std::istringstream in(page());
  std::string line, body;
  bool in_fence = false;
  while (blocks.size() < 2 && std::getline(in, line)) {
    if (line.rfind("```", 0) == 0) {
      if (in_fence) blocks.push_back(body);
      in_fence = !in_fence;
      body.clear();
    } else if (in_fence) {
      body += line + "\n";
    }
  }
  ASSERT_EQ(blocks.size(), 2u);
  MemoryFileSystem fs;
  fs.files["prog.s"] = blocks[0];
  OutBuf console;
  Assembler a(fs, console);
  EXPECT_NE(a.run_source("prog.s"), 0);
  EXPECT_EQ(fs.files["prog.log"].substr(0, blocks[1].size()), blocks[1]);
  EXPECT_NE(console.str().find(blocks[1]), std::string::npos);
}

TEST(ErrorsDoc, HeadingsCarryTheExactMessageText) {
  int previous = -1;
  for (const Entry& e : parsed().entries) {
    ASSERT_GE(e.number, 0);
    ASSERT_LE(e.number, kLastMessage) << "line " << e.line << ": no message " << e.number;
    EXPECT_GT(e.number, previous) << "line " << e.line << ": numbers must ascend, each once";
    previous = e.number;
    EXPECT_EQ(e.text, message_text(e.number)) << "line " << e.line << ": text of message " << e.number;
  }
}

TEST(ErrorsDoc, EveryReportedMessageIsDocumentedAndNoOther) {
  std::set<int> documented;
  for (const Entry& e : parsed().entries) documented.insert(e.number);
  for (int n = 0; n <= kLastMessage; ++n) {
    const bool raised = kNotRaised.count(n) == 0;
    if (raised) {
      EXPECT_TRUE(documented.count(n)) << "message " << n << " (\"" << message_text(n)
                                       << "\") is reported but not documented";
    } else {
      EXPECT_FALSE(documented.count(n)) << "message " << n << " is documented but never reported";
    }
  }
}

TEST(ErrorsDoc, ExamplesRaiseTheirMessage) {
  for (const Entry& e : parsed().entries) {
    std::map<std::string, std::string> extra;
    for (const Block& b : e.blocks) {
      if (b.info.rfind("vorn file=", 0) == 0) extra[b.info.substr(10)] = b.body;
    }
    // A warning's example assembles (status 0) and shows it as a warning.
    const bool warning = is_warning(e.number);
    const std::string want = (warning ? "warning(" : "error(") + std::to_string(e.number) + ")";
    for (const Block& b : e.blocks) {
      if (b.info == "vorn") {
        Result r = assemble(b.body, extra);
        if (warning) {
          EXPECT_EQ(r.status, 0) << "message " << e.number << ", example:\n" << b.body;
        } else {
          EXPECT_NE(r.status, 0) << "message " << e.number << ", example:\n" << b.body;
        }
        EXPECT_NE(r.console.find(want), std::string::npos)
            << "message " << e.number << " not reported by the example:\n"
            << b.body << "console:\n"
            << r.console;
      } else if (b.info == "vorn ok") {
        Result r = assemble(b.body, extra);
        EXPECT_EQ(r.status, 0) << "message " << e.number << ", corrected source:\n"
                               << b.body << "console:\n"
                               << r.console;
        EXPECT_EQ(r.console.find(want), std::string::npos)
            << "message " << e.number << " still reported by the corrected source:\n"
            << b.body;
      } else if (b.info.rfind("vorn file=", 0) != 0) {
        ADD_FAILURE() << "message " << e.number << ": unknown code block kind \"" << b.info << "\"";
      }
    }
  }
}

TEST(ErrorsDoc, MessagesASourceCanCauseHaveAnExample) {
  for (const Entry& e : parsed().entries) {
    int examples = 0;
    for (const Block& b : e.blocks) examples += b.info == "vorn";
    if (kNoSourceExample.count(e.number)) {
      EXPECT_EQ(examples, 0) << "message " << e.number << " is listed as having no source example";
    } else {
      EXPECT_GT(examples, 0) << "message " << e.number << " has no example source";
    }
  }
}
