// The JSON forms of what a worker reports: a find (its window and each member with
// its f and q) and the member-test counters. Free of MPI, so that the coordinator's
// simulation carries reports exactly as the cluster does.
#pragma once

#include <nlohmann/json.hpp>

#include "search/found_quadruplet.h"
#include "search/member_test.h"

nlohmann::json to_json(const FoundQuadruplet& quadruplet);
FoundQuadruplet quadruplet_from_json(const nlohmann::json& json);
nlohmann::json to_json(const MemberTest::Counts& counts);
MemberTest::Counts counts_from_json(const nlohmann::json& json);
