// Reading the finds of a results file as norvane-cli writes them: the window's
// lines (each member, then "  = f · q"; the time line and the separator between
// runs) or JSON lines (one object per find, and the closing objects). Both may
// stand in one file, as runs appended to it left them.
#pragma once

#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

#include "verify/claimed_find.h"

// A file that is not a results file: the message names the line and what is wrong.
class ResultsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The finds of the results file at `path` (a regular file), in the file's order.
std::vector<ClaimedFind> read_results_file(const std::string& path);
// The same from a stream.
std::vector<ClaimedFind> read_results(std::istream& in);
