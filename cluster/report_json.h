// The JSON forms of what a cluster worker reports: a find (its window and each
// member with its f and q) and the counters of its work. Free of MPI, so that the
// coordinator's simulation carries reports exactly as the cluster does.
#pragma once

#include <nlohmann/json.hpp>

#include "search/found_quadruplet.h"
#include "search/search_counts.h"

nlohmann::json to_json(const FoundQuadruplet& quadruplet);
FoundQuadruplet quadruplet_from_json(const nlohmann::json& json);
nlohmann::json to_json(const SearchCounts& counts);
SearchCounts counts_from_json(const nlohmann::json& json);
