// The validator's rule: two results of one work unit agree when they say the same
// of every window, find, count and Fermat test, whatever host made them and however
// long it took. What may differ: the seconds, and where each host kept its files.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

// The first place, in document order, where the two unit results (as JSON
// documents) differ, as a path and both values ("finds[1].members[2].q: '1234…' against
// '1235…'"); empty when they agree.
std::string first_difference(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b);
