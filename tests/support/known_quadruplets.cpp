// Reads the known quadruplets of tests/data.
#include "tests/support/known_quadruplets.h"

#include <fstream>
#include <stdexcept>

std::vector<std::string> known_quadruplet(const std::string& name) {
  const std::string path = std::string(NORVANE_TEST_DATA_DIR) + "/known_quadruplets.txt";
  std::ifstream file(path);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::vector<std::string> lines;
  bool in_section = false;
  for (std::string line; std::getline(file, line);) {
    if (line.starts_with("#")) continue;
    if (line.starts_with("== ")) {
      if (in_section) break;
      in_section = line.substr(3) == name;
    } else if (in_section) {
      lines.push_back(line);
    }
  }
  if (lines.size() != 8) throw std::runtime_error("no quadruplet '" + name + "' in " + path);
  return lines;
}

std::vector<std::string> known_entries(const std::string& name) {
  const std::vector<std::string> lines = known_quadruplet(name);
  std::vector<std::string> entries;
  for (size_t i = 0; i < lines.size(); i += 2) entries.push_back(lines[i] + "\r\n" + lines[i + 1]);
  return entries;
}
