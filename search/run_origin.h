// Where a run starts: the start text as the run reads it, and the origins of the
// run's windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "mp/mp_types.h"

// A start text shorter than this many characters is replaced by REPLACEMENT_START.
constexpr size_t SHORTEST_START = 10;
constexpr const char* REPLACEMENT_START = "100000000";

// Characters of a UTF-8 text (the start field counts characters, not bytes).
size_t character_count(const std::string& text);

// origin := the start number of `start_text` (decimal, the library's reader and
// its errors) moved up to a multiple of 10: the origin of the run's first window.
void read_run_origin(const std::string& start_text, mp_int& origin);

// out := origin + window * 1,000,000, the origin of window `window` (0 <= window < 2^43).
void window_origin(const mp_int& origin, int64_t window, mp_int& out);
