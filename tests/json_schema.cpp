/*
 * Checks a JSON value against a schema in two stages. Construction walks the whole schema once and
 * records in problem_ anything it cannot handle, including a $ref without a target. violations()
 * then either reports that problem alone or walks schema and value together, appending one line
 * per breach. The second walk relies on the first: it follows each $ref without testing for null.
 */
#include "json_schema.h"

#include <set>

namespace vorn_test {

namespace {

const std::set<std::string> kKnown = {"$schema", "$id",      "title",    "description",          "$defs",
                                      "type",    "const",    "enum",     "minimum",              "minLength",
                                      "properties", "required", "items",  "additionalProperties", "dependentRequired",
                                      "$ref"};

// A type name outside this list matches no value. Whole numbers count as both "integer" and
// "number".
bool has_type(const nlohmann::json& v, const std::string& type) {
  if (type == "object") return v.is_object();
  if (type == "array") return v.is_array();
  if (type == "string") return v.is_string();
  if (type == "integer") return v.is_number_integer();
  if (type == "number") return v.is_number();
  if (type == "boolean") return v.is_boolean();
  if (type == "null") return v.is_null();
  return false;
}

// The length in characters (code points) of a UTF-8 string.
size_t characters(const std::string& s) {
  size_t n = 0;
  // Continuation bytes have the form 10xxxxxx and are skipped, so the two bytes C3 A9 count as one
  // character.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

// root_ must be filled before the check runs, because resolve() searches root_ for the targets of
// $ref.
JsonSchema::JsonSchema(nlohmann::json schema) : root_(std::move(schema)) { check_keywords(root_, "#"); }

void JsonSchema::check_keywords(const nlohmann::json& schema, const std::string& where) {
  if (!problem_.empty()) return;
  if (!schema.is_object()) {
    problem_ = where + ": a schema must be an object";
    return;
  }
  for (const auto& [key, sub] : schema.items()) {
    if (!kKnown.count(key)) {
      problem_ = where + ": keyword " + key + " is not supported";
      return;
    }
    if (key == "properties" || key == "$defs") {
      // The keys at this level are names chosen by the schema's author, so only the values below
      // them are checked for keywords.
      for (const auto& [name, s] : sub.items()) check_keywords(s, where + "/" + key + "/" + name);
    } else if (key == "items") {
      check_keywords(sub, where + "/items");
    } else if (key == "additionalProperties" && !sub.is_boolean()) {
      check_keywords(sub, where + "/additionalProperties");
    } else if (key == "$ref" && !resolve(sub.get<std::string>())) {
      problem_ = where + ": $ref " + sub.get<std::string>() + " does not resolve";
    }
  }
}

// The result points into root_ and is null when nothing matches. Only direct entries of the root's
// $defs are found: "#/$defs/note" looks up "note".
const nlohmann::json* JsonSchema::resolve(const std::string& ref) const {
  const std::string prefix = "#/$defs/";
  if (ref.rfind(prefix, 0) != 0) return nullptr;
  auto defs = root_.find("$defs");
  if (defs == root_.end()) return nullptr;
  auto it = defs->find(ref.substr(prefix.size()));
  return it == defs->end() ? nullptr : &*it;
}

std::vector<std::string> JsonSchema::violations(const nlohmann::json& value) const {
  std::vector<std::string> out;
  if (!problem_.empty()) {
    out.push_back("unusable schema: " + problem_);
    return out;
  }
  validate(root_, value, "", out, 0);
  return out;
}

void JsonSchema::validate(const nlohmann::json& s, const nlohmann::json& v, const std::string& where,
                          std::vector<std::string>& out, int depth) const {
  // Only the message shows the root as "/"; where itself stays empty, so a child's path becomes
  // "/notes" and not "//notes".
  const std::string at = where.empty() ? "/" : where;
  // depth grows only when a $ref is followed, and is handed down unchanged to properties and
  // items. A definition that refers to itself therefore ends with a report at the 33rd hop instead
  // of recursing forever.
  if (depth > 32) {
    out.push_back(at + ": $ref nests too deep");
    return;
  }
  // The keywords beside a $ref still apply, so the checks go on after the target's.
  if (auto ref = s.find("$ref"); ref != s.end()) validate(*resolve(ref->get<std::string>()), v, where, out, depth + 1);
  if (auto t = s.find("type"); t != s.end()) {
    bool ok = false;
    if (t->is_array()) {
      for (const auto& one : *t) ok = ok || has_type(v, one.get<std::string>());
    } else {
      ok = has_type(v, t->get<std::string>());
    }
    if (!ok) {
      out.push_back(at + ": not of type " + t->dump());
      // The remaining keywords are skipped, as they would only add follow-on reports about a value
      // of the wrong type.
      return;
    }
  }
  if (auto c = s.find("const"); c != s.end() && *c != v) out.push_back(at + ": not " + c->dump());
  if (auto e = s.find("enum"); e != s.end()) {
    bool found = false;
    for (const auto& one : *e) found = found || one == v;
    if (!found) out.push_back(at + ": " + v.dump() + " is none of " + e->dump());
  }
  // The bound is inclusive, and a value that is not a number passes, since only type can reject
  // it. minLength treats values that are not strings the same way.
  if (auto m = s.find("minimum"); m != s.end() && v.is_number() && v.get<double>() < m->get<double>())
    out.push_back(at + ": " + v.dump() + " is below " + m->dump());
  if (auto m = s.find("minLength"); m != s.end() && v.is_string() &&
                                    characters(v.get<std::string>()) < m->get<size_t>())
    out.push_back(at + ": shorter than " + m->dump() + " characters");
  if (v.is_object()) {
    if (auto r = s.find("required"); r != s.end()) {
      for (const auto& name : *r)
        if (!v.contains(name.get<std::string>())) out.push_back(at + ": " + name.get<std::string>() + " missing");
    }
    // With {"column": ["line"]}, an object holding column but not line is reported; one without
    // column passes.
    if (auto d = s.find("dependentRequired"); d != s.end()) {
      for (const auto& [name, needs] : d->items()) {
        if (!v.contains(name)) continue;
        for (const auto& other : needs)
          if (!v.contains(other.get<std::string>()))
            out.push_back(at + ": " + name + " without " + other.get<std::string>());
      }
    }
    const auto props = s.find("properties");
    const auto extra = s.find("additionalProperties");
    for (const auto& [name, sub] : v.items()) {
      if (props != s.end() && props->contains(name)) {
        // The contains() test has to come first, because operator[] on a const object requires the
        // key to exist.
        validate((*props)[name], sub, where + "/" + name, out, depth);
      } else if (extra != s.end()) {
        if (extra->is_boolean()) {
          if (!extra->get<bool>()) out.push_back(at + ": property " + name + " is not allowed");
        } else {
          validate(*extra, sub, where + "/" + name, out, depth);
        }
      }
    }
  }
  if (v.is_array()) {
    if (auto items = s.find("items"); items != s.end()) {
      for (size_t i = 0; i < v.size(); ++i) validate(*items, v[i], where + "/" + std::to_string(i), out, depth);
    }
  }
}

}  // namespace vorn_test
