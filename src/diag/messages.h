// The message table: the text of every numbered message.
//
// Numbers 0-29 are lexical errors, 30-99 syntax errors, 100 and up other
// errors. Tests and documentation read the texts from here.
#pragma once

namespace vorn {

inline constexpr int kLastMessage = 165;  // highest message number in the table

// The text of message `number`, or null for a number outside the table.
const char* message_text(int number);

// Messages raised from more than one place, by name.
enum Message : int {
  msg_identifier_expected = 33,
  msg_operand_syntax = 59,
  msg_unknown_mnemonic = 61,
  msg_unknown_directive = 74,
  msg_label_colon = 75,
  msg_label_start = 76,
  msg_log_open = 100,
  msg_arguments = 101,
  msg_out_of_memory = 102,
  msg_nested_include = 103,
  msg_source_open = 105,
  msg_parse_aborted = 106,
  msg_parse_overflow = 107,
  msg_name_too_long = 108,
  msg_redefinition = 109,
  msg_undefined = 113,
  msg_no_constant_name = 114,
  msg_register_list = 110,
  msg_adrofs_without_org = 118,
  msg_addressing_mode = 119,
  msg_too_many_expressions = 120,
  msg_cod_open = 134,
  msg_div_zero = 135,
  msg_overwrite = 136,
  msg_cod_write = 137,
  msg_p2align_range = 138,
  msg_log_write = 139,
  msg_statement_after_label = 140,
  msg_long_branch_range = 141,
  msg_used_before_definition = 142,
  msg_text_overflow = 143,
  msg_data_overflow = 144,
  msg_source_changed = 145,
  msg_macro_inside = 146,
  msg_macro_name = 147,
  msg_macro_redefined = 148,
  msg_macro_arguments = 149,
  msg_macro_depth = 150,
  msg_conditional_alone = 151,
  msg_else_again = 152,
  msg_conditional_open = 153,
  msg_endm_alone = 154,
  msg_endr_alone = 155,
  msg_exitm_alone = 156,
  msg_macro_open = 157,
  msg_repetition_open = 158,
  msg_repetition_count = 159,
  msg_error_directive = 160,
  msg_include_depth = 161,
  msg_include_cycle = 162,
  msg_expansion_limit = 163,
  msg_expanded_line_length = 164,
  msg_repetition_depth = 165,
};

}  // namespace vorn
