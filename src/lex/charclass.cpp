// Character tables of the scanner and of keyword lookup. Every table is
// computed at compile time from a small rule function, so the rules below
// are the single place where a character's class is decided.
#include "lex/charclass.h"

#include "io/source_reader.h"
#include "lex/tokens.h"

namespace vorn {
namespace {

// Expands f(0), f(1), ..., f(255) (or up to 127) as an initializer list.
#define VORN_ROW16(f, b)                                                      \
  f(b + 0), f(b + 1), f(b + 2), f(b + 3), f(b + 4), f(b + 5), f(b + 6),       \
      f(b + 7), f(b + 8), f(b + 9), f(b + 10), f(b + 11), f(b + 12),          \
      f(b + 13), f(b + 14), f(b + 15)
#define VORN_ROW128(f)                                                        \
  VORN_ROW16(f, 0), VORN_ROW16(f, 16), VORN_ROW16(f, 32), VORN_ROW16(f, 48),  \
      VORN_ROW16(f, 64), VORN_ROW16(f, 80), VORN_ROW16(f, 96),                \
      VORN_ROW16(f, 112)
#define VORN_ROW256(f)                                                        \
  VORN_ROW128(f), VORN_ROW16(f, 128), VORN_ROW16(f, 144), VORN_ROW16(f, 160), \
      VORN_ROW16(f, 176), VORN_ROW16(f, 192), VORN_ROW16(f, 208),             \
      VORN_ROW16(f, 224), VORN_ROW16(f, 240)

constexpr bool is_upper(int b) { return b >= 'A' && b <= 'Z'; }
constexpr bool is_lower(int b) { return b >= 'a' && b <= 'z'; }
constexpr bool is_digit(int b) { return b >= '0' && b <= '9'; }

constexpr bool one_of(int b, const char* set) {
  for (; *set; ++set)
    if (b == static_cast<unsigned char>(*set)) return true;
  return false;
}

// Token class of a first character; see charclass.h for the codes.
constexpr unsigned char token_class(int b) {
  if (is_upper(b) || is_lower(b) || b == '_') return 3;
  if (is_digit(b)) return 4;
  if (one_of(b, "#%()*+,-./:[]^~")) return 1;
  if (one_of(b, "<>=!&|")) return 2;  // alone, or the first of a two-character operator
  if (b == '"') return 5;
  if (b == '\'') return 7;
  if (b == '\t' || b == '\n' || b == '\r' || b == ' ') return 6;
  if (b == ';') return 9;
  if (b == 0x7F || b == SourceReader::kEndMark) return 12;
  return 0;  // other control bytes, $ ? @ \ ` { }, and 0x80..0xFE
}

constexpr unsigned char ident_class(int b) {
  return (is_upper(b) || is_lower(b) || is_digit(b) || b == '_') ? 1 : 0;
}

constexpr unsigned char kNotDigit = 40;

constexpr unsigned char dec_value(int b) {
  return is_digit(b) ? static_cast<unsigned char>(b - '0') : kNotDigit;
}

constexpr unsigned char hex_value(int b) {
  if (is_digit(b)) return static_cast<unsigned char>(b - '0');
  if (b >= 'A' && b <= 'F') return static_cast<unsigned char>(b - 'A' + 10);
  if (b >= 'a' && b <= 'f') return static_cast<unsigned char>(b - 'a' + 10);
  return kNotDigit;
}

// Keyword comparison key: letters to lower case; digits, "." and "_" as
// they are; everything else 0.
constexpr unsigned char fold_lower(int b) {
  if (is_upper(b)) return static_cast<unsigned char>(b - 'A' + 'a');
  if (is_lower(b) || is_digit(b) || b == '.' || b == '_') return static_cast<unsigned char>(b);
  return 0;
}

}  // namespace

constexpr unsigned char kTokenClass[256] = {VORN_ROW256(token_class)};
constexpr unsigned char kIdentifierChar[256] = {VORN_ROW256(ident_class)};
constexpr unsigned char kDecimalDigit[256] = {VORN_ROW256(dec_value)};
constexpr unsigned char kHexDigit[256] = {VORN_ROW256(hex_value)};
constexpr unsigned char kKeywordFold[128] = {VORN_ROW128(fold_lower)};

#undef VORN_ROW256
#undef VORN_ROW128
#undef VORN_ROW16

// The end mark and every byte of the upper half must never continue a token.
constexpr unsigned char kEnd = SourceReader::kEndMark;
static_assert(kTokenClass[kEnd] == 12 && kTokenClass[0x7F] == 12 && kTokenClass[0x80] == 0 && kTokenClass[0xFE] == 0);
static_assert(kIdentifierChar[kEnd] == 0 && kDecimalDigit[kEnd] == kNotDigit && kHexDigit[kEnd] == kNotDigit);

constexpr Keyword kTwoCharOperators[] = {
    {"<<", tok_shl},
    {">>", tok_shr},
    {"<=", tok_le},
    {">=", tok_ge},
    {"==", tok_eq},
    {"!=", tok_ne},
    {"&&", tok_land},
    {"||", tok_lor},
    {"", 0},  // end of the list
};

// Escape letters of character constants and their values, by position; the
// last value is the one of any other escaped character.
constexpr char kEscapeLetters[3] = {'n', 't', '0'};
constexpr int kEscapeValues[4] = {10, 9, 0, 0};

}  // namespace vorn
