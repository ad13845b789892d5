#include "expand/origin.h"

namespace vorn {

namespace {

// How reports name the expansion `level`, naming `levels` enclosing
// repetitions before skipping to the outermost expansion of the file.
std::string level_text(const OriginLevel& level, int levels) {
  if (level.kind == OriginLevel::Kind::macro) return "macro " + level.name;
  if (level.started_in_file()) return "the repetition of line " + std::to_string(level.file_line);
  std::string text = "the repetition of body line " + std::to_string(level.body_line) + " of ";
  const OriginLevel& outer = *level.outer;
  if (levels > 0) return text + level_text(outer, levels - 1);
  const OriginLevel* outermost = &outer;
  while (!outermost->started_in_file()) outermost = outermost->outer;
  if (outermost != &outer) text += "... of ";
  return text + level_text(*outermost, 0);
}

}  // namespace

void describe_level(OriginLevel& level) {
  if (level.expansion()) level.description = level_text(level, 2);
}

void origin_context(const Origin& origin, std::string& out) {
  out.clear();
  if (!origin.expanded || !origin.level) return;
  out.append("from ").append(origin.level->description).append(", body line ").append(
      std::to_string(origin.body_line));
}

}  // namespace vorn
