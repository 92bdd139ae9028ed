// The known quadruplets of tests/data/known_quadruplets.txt, by name.
#pragma once

#include <string>
#include <vector>

// The eight lines of the named quadruplet as the console writes them; raises
// std::runtime_error when the data file or the name is missing.
std::vector<std::string> known_quadruplet(const std::string& name);
// The same as the window's memo receives it: four entries, each a member and its
// "  = f · q" line joined by CR LF.
std::vector<std::string> known_entries(const std::string& name);
