// The message table, built from the list in messages.h.
#include "diag/messages.h"

#include <array>
#include <cstddef>

namespace vorn {

namespace {

constexpr std::array<const char*, kLastMessage + 1> make_texts() {
  std::array<const char*, kLastMessage + 1> t{};
  for (int n = 0; n <= kLastMessage; ++n) {
    // Defaults go in first and the list then overwrites them: 36, which it leaves out, keeps
    // "syntax error: ", while 180 stays null.
    t[n] = n < 30 ? "lexical error: " : n < 100 ? "syntax error: " : nullptr;
  }
#define VORN_MESSAGE_TEXT(number, name, text) t[number] = text;
  VORN_MESSAGES(VORN_MESSAGE_TEXT)
#undef VORN_MESSAGE_TEXT
  return t;
}

constexpr std::array<const char*, kLastMessage + 1> kTexts = make_texts();

}  // namespace

const char* message_text(int number) {
  // A number inside the table can still give null, as 175 does, so callers have to expect it.
  return number >= 0 && number <= kLastMessage ? kTexts[static_cast<size_t>(number)] : nullptr;
}

}  // namespace vorn
