// A worker's finds and counters as JSON, and back.
#include "cluster/report_json.h"

#include <string>

nlohmann::json to_json(const FoundQuadruplet& quadruplet) {
  nlohmann::json members = nlohmann::json::array();
  for (const FoundMember& m : quadruplet.members) members.push_back({m.member, m.f, m.cofactor});
  return {{"window", quadruplet.window}, {"members", members}, {"work", to_json(quadruplet.work_in_window)}};
}

FoundQuadruplet quadruplet_from_json(const nlohmann::json& json) {
  FoundQuadruplet quadruplet;
  quadruplet.window = json.at("window").get<int64_t>();
  for (size_t i = 0; i < 4; ++i) {
    const nlohmann::json& m = json.at("members").at(i);
    quadruplet.members[i] = {m.at(0).get<std::string>(), m.at(1).get<uint32_t>(), m.at(2).get<std::string>()};
  }
  quadruplet.work_in_window = counts_from_json(json.at("work"));
  return quadruplet;
}

nlohmann::json to_json(const SearchCounts& c) {
  return {c.hits, c.hits_left, c.tested, c.fermat_tests, c.fermat_passes};
}

SearchCounts counts_from_json(const nlohmann::json& json) {
  SearchCounts c;
  c.hits = json.at(0).get<int64_t>();
  c.hits_left = json.at(1).get<int64_t>();
  c.tested = json.at(2).get<int64_t>();
  c.fermat_tests = json.at(3).get<int64_t>();
  c.fermat_passes = json.at(4).get<int64_t>();
  return c;
}
