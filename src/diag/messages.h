// The messages: the number, name and text of every message, in one list.
//
// Numbers 0-29 are lexical errors, 30-99 syntax errors, 100 and up other
// reports: 166 to 170 and 187 are warnings (is_warning), the others errors. A number the list leaves out has the bare prefix of its range as
// its text. The spellings of 5, 6 and the two blanks of 77 are part of the
// established output and stay as they are. Code names a message by its
// msg_ name; tests and documentation read the texts from here.
#pragma once

namespace vorn {

// X(number, name, text), in ascending numbers.
#define VORN_MESSAGES(X) \
  X(0, illegal_character, "lexical error: illegal first character of token") \
  X(1, comment_at_end, "lexical error: unexpected end of file within comment") \
  X(2, string_open, "lexical error: unexpected end of file within string") \
  X(3, string_too_long, "lexical error: string-length exceeds limit") \
  X(4, identifier_too_long, "lexical error: identifier length exceeds limit") \
  X(5, ambiguous_keyword, "lexical error: ambigious keyword, supply more characters") \
  X(6, character_constant, "lexical error: illegal character constat format") \
  X(7, string_escape, "lexical error: illegal escape-character in string") \
  X(30, keyword_expected, "syntax error: keyword expected") \
  X(31, string_expected, "syntax error: string expected") \
  X(32, semicolon_missing, "syntax error: ';' missing") \
  X(33, identifier_expected, "syntax error: identifier expected") \
  X(34, integer_expected, "syntax error: integer constant expected") \
  X(35, expression_syntax, "syntax error: ") \
  X(37, register_expected, "syntax error: register specification expected") \
  X(38, expression_list_or_string, "syntax error: expression-list or string expected") \
  X(42, no_operands_expected, "syntax error: no operands expected") \
  X(43, extra_tokens, "syntax error: illegal additional tokens follow a correct line") \
  X(49, operand_after_comma, "syntax error: next operand expected after ','") \
  X(50, lparen_expected, "syntax error: '(' expected") \
  X(52, rparen_missing, "syntax error: ')' missing") \
  X(53, update_register_expected, "syntax error: update register Un expected") \
  X(54, star_expected, "syntax error: '*' expected") \
  X(55, colon_expected, "syntax error: ':' expected") \
  X(56, address_register_expected, "syntax error: address register expected") \
  X(57, general_register_expected, "syntax error: general purpose register expected") \
  X(58, comma_expected, "syntax error: ',' expected") \
  X(59, operand_syntax, "syntax error: illegal operand field syntax") \
  X(60, line_type, "syntax error: illegal line type (first character)") \
  X(61, unknown_mnemonic, "syntax error: undefined instruction mnemo") \
  X(71, condition_expected, "syntax error: condition expected") \
  X(72, expression_expected, "syntax error: expression expected") \
  X(73, plus_or_star_expected, "syntax error: '+' or '*' expected") \
  X(74, unknown_directive, "syntax error: undefined assembler directive") \
  X(75, label_colon, "syntax error: ':' expected at end of label") \
  X(76, label_start, "syntax error: missing ':' or illegal 1st character of global label") \
  X(77, plus_expected, "syntax error:  '+' expected") \
  X(78, condition_expected_again, "syntax error: condition expected") \
  X(79, more_constants_expected, "syntax error: more constants expected") \
  X(100, log_open, "can not open log-file") \
  X(101, arguments, "missing or too many arguments") \
  X(102, out_of_memory, "out of memory") \
  X(103, nested_include, "nested include-files are not supported") \
  X(104, source_missing, "source-file specification missing") \
  X(105, source_open, "can not open source-file") \
  X(106, parse_aborted, "can not recover from syntax error, line-parser aborted") \
  X(107, parse_overflow, "stack overflow, line-parser aborted") \
  X(108, name_too_long, "identifier length exceeds limit") \
  X(109, redefinition, "redefinition of global label") \
  X(110, register_list, "illegal character in multiple register string") \
  X(111, offset5u_range, "5-bit unsigned offset DO5 is out of range") \
  X(112, pass1_undefined, "pass 1 undefined symbol") \
  X(113, undefined, "pass 2 undefined symbol") \
  X(114, no_constant_name, "no global label specified for constant definition") \
  X(115, bit_index_range, "bit-index BTI4U is out of range") \
  X(116, shift_count_range, "shift-count SHC4U is out of range") \
  X(117, mtsr_high_register, "high order special register not allowed with mtsr constant") \
  X(118, adrofs_without_org, "adrofs directive not directly following org directive") \
  X(119, addressing_mode, "illegal addressing mode") \
  X(120, too_many_expressions, "max. number of expressions/line (32) exceeded") \
  X(121, direct_address_range, "load/store direct address is out of range") \
  X(122, const10s_range, "10-bit signed constant C10S is out of range") \
  X(123, offset5u_odd, "odd data offset DO5U, must be even") \
  X(124, const8u_range, "8-bit unsigned constant C8U is out of range") \
  X(125, absolute16_range, "16-bit constant IA16U is out of range") \
  X(126, branch_range, "10-bit signed constant IO10S (branch offset) is out of range") \
  X(127, ldst_offset_range, "load/store offset is out of range") \
  X(128, page_offset_range, "8-bit page offset is out of range") \
  X(129, page_offset_odd, "odd page offset, must be even") \
  X(130, update5s_range, "5-bit signed update AU5S is out of range") \
  X(131, accumulator, "illegal accumulator register, must be R4-R7") \
  X(132, const10u_range, "10-bit unsigned constant C10U is out of range") \
  X(133, update5s_odd, "odd signed update AU5S, must be even") \
  X(134, cod_open, "can not open code-file") \
  X(135, div_zero, "division by zero") \
  X(136, overwrite, "output file would overwrite the source file") \
  X(137, cod_write, "error writing code-file") \
  X(138, p2align_range, "alignment exponent out of range (0..16)") \
  X(139, log_write, "error writing log-file") \
  X(140, statement_after_label, "statement after a label: put it on a line of its own") \
  X(141, long_branch_range, "14-bit long branch offset is out of range") \
  X(142, used_before_definition, "symbol used before its definition where its value is needed in pass 1") \
  X(143, text_overflow, "text memory overflow: address above 0xFFFF") \
  X(144, data_overflow, "data memory overflow: address above 0xFFFF") \
  X(145, source_changed, "source file changed during the assembly") \
  X(146, macro_inside, "macro definition inside a macro body or a repetition") \
  X(147, macro_name, "macro name is a mnemonic or a directive") \
  X(148, macro_redefined, "redefinition of macro") \
  X(149, macro_arguments, "more macro arguments than parameters") \
  X(150, macro_depth, "macro expansions nested more than 64 deep") \
  X(151, conditional_alone, "conditional directive without its .if") \
  X(152, else_again, ".else or .elif after the .else of its group") \
  X(153, conditional_open, "conditional group not closed") \
  X(154, endm_alone, ".endm without .macro") \
  X(155, endr_alone, ".endr without .rept or .irp") \
  X(156, exitm_alone, ".exitm outside a macro") \
  X(157, macro_open, "macro definition not closed") \
  X(158, repetition_open, "repetition not closed") \
  X(159, repetition_count, "repetition count out of range (0..65535)") \
  X(160, error_directive, "error reported by .error") \
  X(161, include_depth, "include files nested more than 16 deep") \
  X(162, include_cycle, "include cycle") \
  X(163, expansion_limit, "macro expansions and repetitions produced more than 10000000 lines") \
  X(164, expanded_line_length, "line made by an expansion longer than 1048576 characters") \
  X(165, repetition_depth, "repetitions nested more than 64 deep") \
  X(166, byte_range, ".byte value outside -128..255, only its low 8 bits are stored") \
  X(167, short_range, ".short value outside -32768..65535, only its low 16 bits are stored") \
  X(168, text_data_values, "data line in the text section stores only its first value") \
  X(169, text_word_width, "text word wider than 20 bits") \
  X(170, address_written, "address already written in this run") \
  X(171, code_block_limit, "code and data need more blocks than the code store may hold") \
  X(172, expansion_reports, "more than 10000 reports on lines produced by expansions, the pass ends here") \
  X(173, dep_open, "can not open dependency file") \
  X(174, dep_write, "error writing dependency file") \
  X(185, variable_clash, "name is both a variable and a label or constant") \
  X(186, assert_failed, "assertion failed") \
  X(187, warning_directive, "warning reported by .warning") \
  X(188, incbin_open, "can not open included binary file") \
  X(189, incbin_range, "offset or length beyond the end of the included binary file") \
  X(190, incbin_word, "included word wider than 20 bits") \
  X(191, incbin_length, "included length not a multiple of 4 in the text section") \
  X(192, space_count, "space count out of range (0..65536)")

// Turns each list entry into an unscoped constant, so that X(166, byte_range, ...) gives
// msg_byte_range with the value 166, usable wherever an int is taken, such as the number of
// p_error or the bounds in is_warning. Some callers pass the bare number instead, for example 109
// in add_label, so renumbering an entry in the list alone would leave them with the old number.
// Two entries with one name do not compile here; two with one number would, and it is last_message
// that rejects them.
enum Message : int {
// The text parameter goes unused, and the comma belongs to the expansion because the list itself
// puts nothing between its entries. The one after the last entry is allowed in an enum.
#define VORN_MESSAGE_NAME(number, name, text) msg_##name = number,
  VORN_MESSAGES(VORN_MESSAGE_NAME)
#undef VORN_MESSAGE_NAME
};

namespace detail {
// Walks the list at compile time and yields its last number, or -1 at the first entry that is not
// above the one before it. For the entries 35, 37 and 38 the running value goes 35, 37, 38; a
// second 37 after the first would meet 37 <= 37 and end the walk with -1. Gaps are fine, so the
// jump from 7 to 30 passes. The last number is sure to be the highest only while the order holds,
// and the table in messages.cpp takes its size from it.
constexpr int last_message() {
  // Starts below zero so that the first entry, number 0, passes: 0 <= -1 is false, whereas a start
  // of 0 would reject it as a duplicate.
  int last = -1;
// Expands to two plain statements with no braces or loop around them, so the return leaves
// last_message itself, and last carries over from one entry to the next. The macro fits only where
// a sequence of statements may stand.
#define VORN_MESSAGE_LAST(number, name, text) \
  if (number <= last) return -1;              \
  last = number;
  // One test and one assignment per entry, in the order the list is written. With the final entry
  // 192, last ends as 192; an entry appended as 193 raises kLastMessage, the size of the text
  // table and the upper bound of message_text together.
  VORN_MESSAGES(VORN_MESSAGE_LAST)
#undef VORN_MESSAGE_LAST
  return last;
}
}  // namespace detail

// The highest message number; the list ascends (the build stops otherwise).
inline constexpr int kLastMessage = detail::last_message();
// Catches the -1 that last_message returns for a repeated or descending number. Without this stop
// the text table, which has kLastMessage + 1 entries, would be sized for none. A list that ended
// at 0 would fail as well, since the test asks for more than 0.
static_assert(kLastMessage > 0, "the message numbers ascend");
// Numbers kept free between the messages of the output checks and those of
// the language additions: they have no text.
inline constexpr int kFirstUnusedMessage = 175;
// Both bounds belong to the range, which fills the gap between 174 (dep_write) and 185
// (variable_clash). The numbers lie below kLastMessage, so message_text(180) passes its bounds
// test and still returns null, because make_texts gives numbers from 100 on no default text. The
// ascending check would accept an entry numbered 175, so whoever takes a number from this range
// has to move the bounds as well.
inline constexpr int kLastUnusedMessage = 184;

// Whether message `number` is a warning: reported, but the line is
// assembled and the run does not fail.
inline constexpr bool is_warning(int number) {
  // The first term is a range over numbers, not a list of names: 166 and 170 are both inside,
  // while 165 and 171 are errors. The five numbers in it are all taken, so a new warning needs a
  // number elsewhere and a term of its own here, as 187 has; without one it would be treated as an
  // error. Negative numbers and numbers past the table give false.
  return (number >= msg_byte_range && number <= msg_address_written) || number == msg_warning_directive;
}

// The text of message `number`, or null for a number outside the table.
const char* message_text(int number);

}  // namespace vorn
