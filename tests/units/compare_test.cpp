// The validator's rule: one unit searched on one and on three threads, at table and
// at a fixed depth, gives the same result and digest; a result altered in one
// place is caught and that place named; what may differ between hosts does not
// count.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/units/units_support.h"

namespace {

// Searches units, then checks the compare command by its exit status and its exact words. Status 0
// means that the results agree, 1 that they differ, with the place on standard output, and 2 that
// a file was refused, with the reason on standard error. The first test varies the thread count of
// a search; the second searches once and edits copies of that result's JSON, so each expected
// difference comes from a known change.
Outcome compare(const std::string& a, const std::string& b) { return run_units({"compare", a, b}); }

}  // namespace

TEST(UnitCompare, OneUnitOnOneAndThreeThreadsAgrees) {
  for (const char* depth : {"table", "2e8"}) {
    ScratchDirectory dir;
    const std::vector<std::string> run = {"--count", "2", "--max-windows", "80", "--sieve-depth", depth};
    // Both runs cover windows 40 to 69; only the thread count differs.
    ASSERT_EQ(run_unit(run, 40, 30, 1, dir.path("one.json")).status, 0);
    ASSERT_EQ(run_unit(run, 40, 30, 3, dir.path("three.json")).status, 0);
    const Outcome o = compare(dir.path("one.json"), dir.path("three.json"));
    EXPECT_EQ(o.status, 0) << depth << ": " << o.out << o.err;
    EXPECT_EQ(o.out, dir.path("one.json") + " and " + dir.path("three.json") + " agree\n");
    const nlohmann::json one = nlohmann::json::parse(read_file(dir.path("one.json")));
    const nlohmann::json three = nlohmann::json::parse(read_file(dir.path("three.json")));
    // The digests are also compared here directly, so the test does not rest on the compare
    // command alone.
    EXPECT_EQ(one["digest"], three["digest"]) << depth;
    // Shows that the agreement covers real finds and not two empty lists.
    EXPECT_EQ(one["finds"].size(), 2u) << depth;
  }
}

TEST(UnitCompare, NamesTheFirstPlaceWhereAnAlteredResultDiffers) {
  ScratchDirectory dir;
  const std::string honest = dir.path("honest.json");
  ASSERT_EQ(run_unit({"--count", "2", "--sieve-depth", "table"}, 40, 30, 2, honest).status, 0);
  const nlohmann::json result = nlohmann::json::parse(read_file(honest));
  // Kept because the expected message quotes both the honest count and the altered one.
  const int64_t passes = result["work"]["fermat_passes"].get<int64_t>();

  struct Case {
    const char* name;
    std::function<void(nlohmann::json&)> alter;
    // Otherwise the beginning of the difference text; it may stop short of the values, as
    // "finds[0].work.hits: " does.
    std::string difference;  // empty: they still agree
  };
  // Each entry changes one aspect of the result. The last two change only times and the result's
  // path, which must not count as differences.
  const std::vector<Case> cases = {
      {"a failed test reported passed",
       [](nlohmann::json& r) { r["work"]["fermat_passes"] = r["work"]["fermat_passes"].get<int64_t>() + 1; },
       "work.fermat_passes: " + std::to_string(passes) + " against " + std::to_string(passes + 1)},
      {"a find left out", [](nlohmann::json& r) { r["finds"].erase(1); }, "finds: 2 against 1 entries"},
      {"a find's work", [](nlohmann::json& r) { r["finds"][0]["work"]["hits"] = r["finds"][0]["work"]["hits"].get<int64_t>() + 1; },
       "finds[0].work.hits: "},
      {"tests made up", [](nlohmann::json& r) { r["digest"] = std::string(64, 'a'); },
       "digest: \"" + result["digest"].get<std::string>() + "\" against \"" + std::string(64, 'a') + "\""},
      {"another unit", [](nlohmann::json& r) { r["arguments"]["windows"] = "41:30"; }, "arguments.windows: \"40:30\""},
      {"the time", [](nlohmann::json& r) { r["seconds"] = 99.5; r["finds"][0]["seconds"] = 0.0; }, ""},  // still in order
      {"where the host kept it", [](nlohmann::json& r) { r["arguments"]["unit_result"] = "/elsewhere/result.json"; }, ""},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that alterations do not add up.
    nlohmann::json altered = result;
    c.alter(altered);
    write_file(dir.path("altered.json"), altered.dump());
    const Outcome o = compare(honest, dir.path("altered.json"));
    if (c.difference.empty()) {
      EXPECT_EQ(o.status, 0) << c.name << ": " << o.out << o.err;
      continue;
    }
    EXPECT_EQ(o.status, 1) << c.name << ": " << o.out << o.err;
    const std::string lead = honest + " and " + dir.path("altered.json") + " differ: ";
    // Position 0 makes this a prefix match: the message has to start with both paths and the
    // place, and may go on after them.
    EXPECT_EQ(o.out.find(lead + c.difference), 0u) << c.name << ": " << o.out;
  }

  // Results no honest host writes: refused by the reader, what is wrong named.
  const std::vector<std::pair<std::function<void(nlohmann::json&)>, std::string>> damaged = {
      {[](nlohmann::json& r) { r["finds"][0]["window"] = 5; }, "find 1: its window lies outside the unit"},
      {[](nlohmann::json& r) { r["finds"][1]["members"][2]["f"] = 9; },
       "find 2, member 3: f is not a prime from 3 to 32767"},
      {[](nlohmann::json& r) { r["work"]["hits"] = 1; }, "its work: counters that no search counts"},
  };
  // Unlike the differences above, these have to end with status 2 and a message about the damaged
  // file alone, matched in full.
  for (const auto& [alter, error] : damaged) {
    nlohmann::json altered = result;
    alter(altered);
    write_file(dir.path("damaged.json"), altered.dump());
    const Outcome o = compare(honest, dir.path("damaged.json"));
    EXPECT_EQ(o.status, 2) << error;
    EXPECT_EQ(o.err, "norvane-units compare: '" + dir.path("damaged.json") + "': " + error + "\n");
  }

  // The first 100 characters break off inside the JSON object, as a write cut short would.
  write_file(dir.path("broken.json"), read_file(honest).substr(0, 100));
  const Outcome broken = compare(honest, dir.path("broken.json"));
  EXPECT_EQ(broken.status, 2);
  EXPECT_EQ(broken.err, "norvane-units compare: '" + dir.path("broken.json") +
                            "' is not a unit result (not JSON, or cut short)\n");
}
