// Known answers of the tests, kept in data files under tests/data/ rather than in
// the tests' sources: one case a line, its fields separated by blanks; blank lines
// and everything from a '#' on are skipped.
#pragma once

#include <string>
#include <vector>

// The cases of tests/data/<name>, each a list of its fields. A file that cannot be
// read raises std::runtime_error naming it.
std::vector<std::vector<std::string>> read_test_data(const std::string& name);
