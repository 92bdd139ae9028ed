// The lines a run writes, as the window's memo receives them and the console's
// standard output repeats them: two lines per member of a find, and at the end of
// every run the time line and the separator.
#pragma once

#include <string>

#include "search/found_quadruplet.h"

// The member's entry: the member, CR LF, "  = ", f, " · ", q.
std::string entry_text(const FoundMember& member);
// "Zeit: " followed by the time caption.
std::string time_line(const std::string& time_caption);
constexpr const char* SEPARATOR_LINE = "----------";
