// The passes on worker threads.
//
// Pass 1: the main thread reads the source and carries out every line that
// changes the assembly state (labels, directives) itself; instruction lines,
// which in pass 1 only move the location counter by one word (or two bytes)
// and may have something to report, go in batches to the workers to be
// scanned, parsed and format-checked. If any line of the pass has anything to
// report, pass 1 is run again in one thread, so that reports come out in
// order. Pass 1 also notes, every so many lines of the main source, where the
// next line starts and what the line loop carries into it (line number,
// section, location counters, local-label counts, instruction set).
//
// Pass 2 cuts the source at those places into parts, and worker threads
// assemble the parts at once, each from the state pass 1 saw at its start. A
// part's listing text is kept in memory, its reports and code-store
// operations are kept as events in order with that text; the main thread
// prints and performs them part after part, so the log, the console and the
// code file come out byte for byte as a run through the source from the
// start produces them.
//
// A part is committed only if the state it started from is the state the
// previous part ended with. Pass 2 can see other values than pass 1 (an
// origin given by a symbol defined further down), and then the two disagree:
// such a part is assembled again, in the main thread, from the true state,
// and so is every part after it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

// Worker threads to use when `wanted` is -1 (as many as the machine offers)
// or a count.
int parallel_workers(int wanted);

// What one line hands on to the next in the line loop.
struct LineState {
  uint32_t lines = 0;
  uint32_t text_address = 0;
  uint32_t data_address = 0;
  int32_t loclabix[10] = {};
  uint8_t sec_type = 0;
  uint8_t dsp = 0;       // 1 while the DSP instruction set is in force
  uint8_t org_flag = 0;

  bool operator==(const LineState&) const = default;
};

// A place in the main source where a part may start.
struct Pass2Checkpoint {
  uint64_t offset = 0;  // stream position of the line
  LineState state;      // the state pass 1 had before reading it
};

// Something a part of pass 2 did that this thread performs in order.
struct Pass2Event {
  enum Kind : uint8_t { report, org, adrofs, text, data, zeros };
  Kind kind = report;
  uint8_t section = 0;
  uint32_t file = 0;     // index into Pass2Chunk::files: the file being read
  uint32_t lines = 0;    // its line number
  uint32_t b = 0;        // data length
  uint64_t log_pos = 0;  // where in the part's listing text it happened
  uint64_t a = 0;        // report index, origin, offset, word, data position
};

struct Pass2Report {
  int number = 0;
  int flags = 0;
  bool has_text = false;
  std::string text;
};

// One part of the main source and, once assembled, what it produced.
struct Pass2Chunk {
  LineState start;         // the state it is assembled from
  std::string source;      // its bytes, whole lines
  bool last = false;       // it ends the main source
  bool read_error = false; // the main source could not be read past it

  std::string log;                  // listing text (reports not included)
  std::vector<Pass2Event> events;
  std::vector<Pass2Report> reports;
  std::string data;                 // the bytes of data events
  std::vector<std::string> files;   // names of the files events happened in
  LineState end;                    // the state after its last line
  int32_t text_words = 0;
  uint32_t data_bytes = 0;

  void clear_results();
};

}  // namespace vorn
