// Where a run starts: the origin of its first window, read from the start text, and
// the origins of the run's windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "mp/mp_types.h"

// origin := the start number of `start_text` (decimal, the library's reader and
// its errors) moved up to a multiple of 10: the origin of the run's first window.
void read_run_origin(const std::string& start_text, mp_int& origin);

// out := origin + window * 1,000,000, the origin of window `window` (0 <= window < 2^43).
void window_origin(const mp_int& origin, int64_t window, mp_int& out);
