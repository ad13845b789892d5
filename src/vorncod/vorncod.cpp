// The command line of vorncod: dis and image over a code file.
#include "vorncod/vorncod.h"

#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "output/codefile_reader.h"
#include "output/disassembly.h"
#include "output/memory_image.h"

namespace vorn {

namespace {

constexpr const char* kVersion = "vorncod 0.9 (vornasm project)\n";

constexpr const char* kHelp =
    "Usage: vorncod dis [-o FILE] CODEFILE\n"
    "       vorncod image --format FORMAT [--section text|data] [-o FILE] CODEFILE\n"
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
    "         vornasm assembles back to the same text and data records.\n"
    "  image  Write a memory image of the text section (20-bit words, word\n"
    "         address = record byte address / 4) or of the data section (bytes).\n"
    "         Records that overlap, text records off a word boundary and\n"
    "         addresses above 0xFFFF are errors.\n"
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
    "  -h, --help        show this help and exit\n"
    "  --version         show the version and exit\n"
    "\n"
    "readmemh and mif hold 20-bit words: a text word with bits above bit 19 (a\n"
    "data directive in the text section) is an error there.\n"
    "\n"
    "Exit status: 0 success; 1 a code file that cannot be read or holds a bad\n"
    "record, overlapping records, an address outside the memory, or an output\n"
    "that cannot be written; 2 a wrong command line.\n";

struct Command {
  std::string name;                     // dis or image
  std::string input;
  std::optional<std::string> output;    // none or "-": standard output
  std::optional<std::string> format;
  std::optional<std::string> section;
  bool help = false;
  bool version = false;
};

int usage(OutBuf& err, const std::string& problem) {
  err.write("vorncod: " + problem + " (see vorncod --help)\n");
  return 2;
}

// Parses argv into `cmd`; returns an exit status, or -1 to go on.
int parse(int argc, const char* const* argv, Command& cmd, OutBuf& err) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // --help and --version win over everything else on the line.
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "-h" || a == "--help") cmd.help = true;
    if (a == "--version") cmd.version = true;
  }
  if (cmd.help || cmd.version) return -1;
  std::vector<std::string> files;
  bool options = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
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
    if (!slot) return usage(err, "unknown option '" + a + "'");
    if (!has_value) {
      if (i + 1 >= args.size()) return usage(err, "option " + name + " needs a value");
      value = args[++i];
    }
    if (slot->has_value()) return usage(err, "option " + name + " given twice");
    *slot = value;
  }
  if (cmd.name.empty()) return usage(err, "no command given: dis or image");
  if (cmd.name != "dis" && cmd.name != "image") return usage(err, "unknown command '" + cmd.name + "'");
  if (files.empty()) return usage(err, "no code file given");
  if (files.size() > 1) return usage(err, "one code file only, not " + std::to_string(files.size()));
  cmd.input = files[0];
  if (cmd.name == "dis") {
    if (cmd.format) return usage(err, "--format belongs to the image command");
    if (cmd.section) return usage(err, "--section belongs to the image command");
  } else {
    if (!cmd.format) return usage(err, "image needs --format readmemh, mif, ihex or bin");
    if (!image_format(*cmd.format)) {
      return usage(err, "unknown image format '" + *cmd.format + "' (readmemh, mif, ihex or bin)");
    }
    if (cmd.section && *cmd.section != "text" && *cmd.section != "data") {
      return usage(err, "unknown section '" + *cmd.section + "' (text or data)");
    }
  }
  if (cmd.output && cmd.output->empty()) return usage(err, "empty output file name");
  return -1;
}

// No record of a code file comes near this; a longer line means the input is
// no code file (or never ends, as a device might), and reading it on would
// only fill the memory.
constexpr size_t kMaxLine = size_t(1) << 20;

enum class ReadResult { ok, cannot_open, read_error, line_too_long };

// Reads the whole code file into `text`; `line` is the line that was too
// long.
ReadResult read_all(FileSystem& fs, const std::string& path, std::string& text, int& line) {
  std::unique_ptr<SourceStream> in = fs.open_read(path);
  if (!in) return ReadResult::cannot_open;
  line = 1;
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
    f.reset();
    fs.remove(temp);
    throw;
  }
  ok = ok && fs.rename_over(temp, path);
  if (!ok) fs.remove(temp);
  return ok;
}

int file_error(OutBuf& err, const std::string& input, const CodeFileError& e) {
  err.write(input + ":" + std::to_string(e.line) + ": " + e.message + "\n");
  return 1;
}

// vorncod_main without the memory guard.
int run(int argc, const char* const* argv, FileSystem& fs, OutBuf& out, OutBuf& err) {
  Command cmd;
  int status = parse(argc, argv, cmd, err);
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
  std::string().swap(text);

  std::string result;
  if (cmd.name == "dis") {
    result = disassemble(file, cmd.input);
  } else {
    SectionImage image;
    bool text_section = !cmd.section || *cmd.section == "text";
    if (std::optional<CodeFileError> e = build_section(file, text_section, image)) {
      return file_error(err, cmd.input, *e);
    }
    if (std::optional<CodeFileError> e = write_image(image, *image_format(*cmd.format), result)) {
      return file_error(err, cmd.input, *e);
    }
  }

  std::string target = to_stdout ? std::string() : *cmd.output;
  const FileSystem::OutputKind kind = to_stdout ? FileSystem::OutputKind::standard_output : fs.output_kind(target);
  if (kind == FileSystem::OutputKind::standard_output) {
    out.write(result);
    return 0;
  }
  if (!write_output(fs, target, kind == FileSystem::OutputKind::direct, result)) {
    err.write("vorncod: cannot write " + *cmd.output + "\n");
    return 1;
  }
  return 0;
}

}  // namespace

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
