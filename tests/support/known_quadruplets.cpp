// The known quadruplets of tests/data, as the console and the window write them.
#include "tests/support/known_quadruplets.h"

#include <stdexcept>

#include "tests/support/test_data.h"

// Finds the first data row whose leading field is the name and turns its other twelve fields into
// eight lines, two per member. The second function joins each pair into one entry, relying on that
// even count.
std::vector<std::string> known_quadruplet(const std::string& name) {
  for (const std::vector<std::string>& fields : read_test_data("known_quadruplets.txt")) {
    if (fields[0] != name) continue;
    if (fields.size() != 13) throw std::runtime_error("known quadruplet '" + name + "' needs 12 fields");
    std::vector<std::string> lines;
    // Takes i = 1, 4, 7, 10, so the last read is fields[12], within the 13 checked above.
    for (size_t i = 1; i < 13; i += 3) {
      lines.push_back(fields[i]);
      lines.push_back("  = " + fields[i + 1] + " \u00B7 " + fields[i + 2]);
    }
    return lines;
  }
  throw std::runtime_error("no known quadruplet '" + name + "'");
}

std::vector<std::string> known_entries(const std::string& name) {
  const std::vector<std::string> lines = known_quadruplet(name);
  std::vector<std::string> entries;
  for (size_t i = 0; i < lines.size(); i += 2) entries.push_back(lines[i] + "\r\n" + lines[i + 1]);
  return entries;
}
