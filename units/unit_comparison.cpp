// Comparing two results of one work unit, field by field in document order.
#include "units/unit_comparison.h"

#include <set>

namespace {

using json = nlohmann::ordered_json;

// Keys that say where or how fast a host ran the unit, not what it found.
bool is_host_detail(const std::string& path, const std::string& key) {
  static const std::set<std::string> ARGUMENT_KEYS = {"output", "unit_result"};
  return key == "seconds" || (path == "arguments" && ARGUMENT_KEYS.contains(key));
}

// A value as a message shows it: long texts shortened in the middle.
std::string shown(const json& value) {
  std::string text = value.dump();
  constexpr size_t SHOWN = 40;
  if (text.size() > 2 * SHOWN + 3) text = text.substr(0, SHOWN) + "\u2026" + text.substr(text.size() - SHOWN);
  return text;
}

std::string joined(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }

std::string difference(const json& a, const json& b, const std::string& path) {
  if (a.type() != b.type() && !(a.is_number() && b.is_number())) return path + ": " + shown(a) + " against " + shown(b);
  if (a.is_object()) {
    for (const auto& [key, value] : a.items()) {
      if (is_host_detail(path, key)) continue;
      if (!b.contains(key)) return joined(path, key) + ": " + shown(value) + " against nothing";
      std::string found = difference(value, b[key], joined(path, key));
      if (!found.empty()) return found;
    }
    for (const auto& [key, value] : b.items())
      if (!is_host_detail(path, key) && !a.contains(key)) return joined(path, key) + ": nothing against " + shown(value);
    return {};
  }
  if (a.is_array()) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
      std::string found = difference(a[i], b[i], path + "[" + std::to_string(i) + "]");
      if (!found.empty()) return found;
    }
    if (a.size() != b.size())
      return path + ": " + std::to_string(a.size()) + " against " + std::to_string(b.size()) + " entries";
    return {};
  }
  return a == b ? std::string() : path + ": " + shown(a) + " against " + shown(b);
}

}  // namespace

std::string first_difference(const json& a, const json& b) { return difference(a, b, ""); }
