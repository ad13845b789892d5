// Character tables of the scanner.
#pragma once

#include "lex/keywords.h"

namespace vorn {

// Class of the first character of a token, by byte value:
// 0 illegal, 1 single character, 2 an operator character that may start a
// two-character operator ("<" ">" "=" "!" "&" "|"), 3 identifier, 4 number,
// 5 string, 6 white space, 7 character constant, 9 comment, 12 end of line.
extern const unsigned char kTokenClass[256];
// 1 for the bytes that continue an identifier (0-9 A-Z a-z _).
extern const unsigned char kIdentifierChar[256];
// Digit values; 40 marks a byte that is not a digit.
extern const unsigned char kDecimalDigit[256];
extern const unsigned char kHexDigit[256];
// Two-character operators "<<" (tok_shl) and ">>" (tok_shr), ended by a token-0 entry.
extern const Keyword kTwoCharOperators[];
// Escape letters of character constants and their values.
extern const char kEscapeLetters[3];     // 'n', 't', '0'
extern const int kEscapeValues[4];              // 10, 9, 0, and 0 for any other letter

}  // namespace vorn
