#include "diag/diagnostics.h"

#include <cstring>

namespace vorn {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Produces the digits of value in base 10 or 16, least significant first,
// into scratch; returns how many.
int digits(uint32_t value, int base, int width, char* scratch) {
  int n = 0;
  if (width < 0) return 0;
  if (width == 0) {
    do {
      scratch[n++] = kHex[value % base];
      value /= base;
    } while (value != 0);
  } else {
    for (int i = 0; i < width; ++i) {
      scratch[n++] = kHex[value % base];
      value /= base;
    }
  }
  return n;
}

char* put_digits(uint32_t value, char* buf, int width, int base, int max_width) {
  if (width > max_width) width = max_width;
  char scratch[12];
  int n = digits(value, base, width, scratch);
  while (n > 0) *buf++ = scratch[--n];
  *buf = '\0';
  return buf;
}

void fput_digits(uint32_t value, OutBuf& stream, int width, int base, int max_width) {
  if (width > max_width) width = max_width;
  char scratch[12];
  int n = digits(value, base, width, scratch);
  while (n > 0) stream.put(scratch[--n]);
}

}  // namespace

char* putint(uint32_t value, char* buf, int width) { return put_digits(value, buf, width, 10, 12); }
char* puthex(uint32_t value, char* buf, int width) { return put_digits(value, buf, width, 16, 10); }
void fputint(uint32_t value, OutBuf& stream, int width) { fput_digits(value, stream, width, 10, 12); }
void fputhex(uint32_t value, OutBuf& stream, int width) { fput_digits(value, stream, width, 16, 10); }

void Diagnostics::headline(char* buf, int flags, int number) const {
  char* p = buf;
  *p++ = '#';
  p = putint(static_cast<uint32_t>((flags & pe_error) ? errors : warnings), p, 0);
  const char* word = (flags & pe_error) ? " error" : " warning";
  std::strcpy(p, word);
  p += std::strlen(word);
  if (flags & pe_number) {
    *p++ = '(';
    p = putint(static_cast<uint32_t>(number), p, 0);
    *p++ = ')';
  }
  if (flags & pe_line) {
    std::strcpy(p, " in line ");
    p += 9;
    p = putint(lines ? *lines : 0, p, 0);
  }
  if (flags & pe_file) {
    std::strcpy(p, " of file: ");
    p += 10;
    if (sfname) {
      // The headline never grows past 82 characters: a long name is cut.
      for (char c : *sfname) {
        if (p - buf > 81) break;
        *p++ = c;
      }
    }
  }
  *p = '\0';
}

void Diagnostics::p_error(int number, const char* text, int flags) {
  if (sink) {
    sink->report(number, text, flags);
    return;
  }
  if (before_report) before_report();
  const char* message = "";
  if (number < 0 || number > kLastMessage) {
    if (console) console->printf("error number > %d (%d)\n", kLastMessage, number);
  } else {
    message = lerror[number];
  }
  if (flags & pe_error) eflag = 0;
  if (flags & pe_count) {
    if (flags & pe_error) {
      ++errors;
    } else {
      ++warnings;
    }
  }
  char head[96];
  bool have_head = false;
  if (flags & pe_headline) {
    headline(head, flags, number);
    have_head = true;
  }
  auto emit = [&](OutBuf& out) {
    if (have_head) {
      out.write(head, std::strlen(head));
      out.put('\n');
    }
    out.write("  ", 2);
    out.write(message, std::strlen(message));
    out.put('\n');
    if (text) {
      out.write("  ", 2);
      out.write(text, std::strlen(text));
      out.put('\n');
    }
    out.put('\n');
  };
  if ((flags & pe_log) && logfp) emit(*logfp);
  if ((flags & pe_console) && console) emit(*console);
}

}  // namespace vorn
