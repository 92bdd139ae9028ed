// The Baillie-PSW check of a find: the search takes a cofactor that passes the base-2
// Fermat test for a prime, so the console tests each reported cofactor once more with
// a strong test, and says so when one fails (it would be a base-2 pseudoprime).
#pragma once

#include <array>

#include "search/found_quadruplet.h"

// For each member n, n+2, n+6, n+8: whether its cofactor passes the Baillie-PSW test.
std::array<bool, 4> bpsw_passes(const FoundQuadruplet& quadruplet);
