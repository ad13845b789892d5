// A validator for the part of JSON Schema (2020-12) that the schema of the
// JSON report channel uses: type, const, enum, minimum, minLength,
// properties, required, additionalProperties (false or a schema),
// dependentRequired, items and local $ref ("#/$defs/NAME"). A schema with
// any other keyword is refused as a whole rather than half checked.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vorn_test {

class JsonSchema {
 public:
  // Takes the schema; `problem` says what keyword it cannot check (empty:
  // the schema is usable).
  explicit JsonSchema(nlohmann::json schema);
  const std::string& problem() const { return problem_; }

  // The places where `value` breaks the schema ("/notes/0/line: ..."),
  // none when it conforms.
  std::vector<std::string> violations(const nlohmann::json& value) const;

 private:
  void check_keywords(const nlohmann::json& schema, const std::string& where);
  void validate(const nlohmann::json& schema, const nlohmann::json& value, const std::string& where,
                std::vector<std::string>& out, int depth) const;
  const nlohmann::json* resolve(const std::string& ref) const;

  nlohmann::json root_;
  std::string problem_;
};

}  // namespace vorn_test
