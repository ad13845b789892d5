/*
 * Turns the chain of levels a line came through into report text. describe_level runs once per
 * level and stores the wording; origin_context then only joins stored strings, while origin_notes
 * walks the chain itself, innermost first. An outer level must be described before the levels
 * started in it, because their chains copy its description.
 */
#include "expand/origin.h"

namespace vorn {

namespace {

std::string place_text(std::string_view file, uint32_t line, int column = 0) {
  std::string s(file);
  s += ':';
  s += std::to_string(line);
  // Column 0 means no column is known, so the text ends at the line number.
  if (column > 0) s += ':' + std::to_string(column);
  return s;
}

bool repetition_in_body(const OriginLevel& level) {
  return level.kind == OriginLevel::Kind::repetition && !level.started_in_file();
}

}  // namespace

void describe_level(OriginLevel& level) {
  if (!level.expansion()) return;
  if (level.kind == OriginLevel::Kind::macro) {
    level.description = "macro " + level.name;
  } else if (level.started_in_file()) {
    level.description = "the repetition of line " + std::to_string(level.file_line);
  } else {
    level.description = "the repetition of body line " + std::to_string(level.body_line);
  }
  // The levels around it, each with where in it the next one inside was
  // started: a macro's body line (said already by a repetition that names
  // its body line), a repetition's round.
  // The same level text many times over (a recursion) is said once with
  // its count: ", in macro grow, body line 1 (63 times)".
  level.chain.clear();
  std::string last;
  uint32_t times = 0;
  auto flush = [&] {
    if (times == 0) return;
    level.chain += last;
    if (times > 1) level.chain += " (" + std::to_string(times) + " times)";
  };
  const OriginLevel* inner = &level;
  // Stops once the inner level was started by a file line: that line is no body line, so nothing
  // further out belongs in the chain.
  for (const OriginLevel* o = level.outer; o && o->expansion() && !inner->started_in_file(); o = o->outer) {
    std::string text = ", in " + o->description;
    if (o->kind == OriginLevel::Kind::macro) {
      if (!repetition_in_body(*inner)) text += ", body line " + std::to_string(inner->body_line);
    } else {
      text += ", round " + std::to_string(o->round + 1);
    }
    // Only neighbouring equal texts are counted together; two macros calling each other in turn
    // stay listed one by one.
    if (text == last) {
      ++times;
    } else {
      flush();
      last = std::move(text);
      times = 1;
    }
    inner = o;
  }
  // The last run has no different text after it to write it out.
  flush();
}

void origin_context(const Origin& origin, std::string& out) {
  out.clear();
  // A line read straight from an include has a level but is not expanded, so it gets no context.
  if (!origin.expanded || !origin.level) return;
  out.append("from ").append(origin.level->description).append(", body line ");
  out.append(std::to_string(origin.body_line)).append(origin.level->chain);
}

void origin_notes(const Origin& origin, std::vector<ReportNote>& notes) {
  uint32_t body_line = origin.body_line;
  for (const OriginLevel* l = origin.level; l; l = l->outer) {
    if (l->kind == OriginLevel::Kind::include) {
      notes.push_back({"included from " + place_text(l->started_file, l->started_line), std::string(l->started_file),
                       l->started_line, 0});
    } else {
      const std::string where =
          l->kind == OriginLevel::Kind::macro
              ? "in macro " + l->name + ", defined at " + place_text(l->body_file, l->body_start)
              : "in the repetition of " + place_text(l->body_file, l->body_start) + ", round " +
                    std::to_string(l->round + 1);
      notes.push_back({where, std::string(l->body_file), l->body_start + body_line, 0});
      if (l->started_in_file()) {
        notes.push_back({"expanded from " + place_text(l->started_file, l->started_line, l->started_column),
                         std::string(l->started_file), l->started_line, l->started_column});
      }
    }
    // The line that started this level is the position inside the next level out.
    body_line = l->body_line;
  }
}

}  // namespace vorn
