// Reads the known answers of the tests from tests/data/.
#include "tests/support/test_data.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

// Turns each line of a data file into a row of blank-separated fields, leaving out comments and
// lines without fields.
std::vector<std::vector<std::string>> read_test_data(const std::string& name) {
  const std::string path = std::string(NORVANE_TEST_DATA_DIR) + "/" + name;
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read test data " + path);
  std::vector<std::vector<std::string>> cases;
  std::string line;
  while (std::getline(in, line)) {
    // Without a '#', find gives npos and substr keeps the whole line.
    std::istringstream fields(line.substr(0, line.find('#')));
    std::vector<std::string> row;
    for (std::string field; fields >> field;) row.push_back(field);
    if (!row.empty()) cases.push_back(std::move(row));
  }
  return cases;
}
