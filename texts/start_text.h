// The start field's rule: a start text shorter than ten characters (of any kind,
// not only digits) is replaced by "100000000" before the run reads it.
#pragma once

#include <cstddef>
#include <string>

constexpr size_t SHORTEST_START = 10;
constexpr const char* REPLACEMENT_START = "100000000";

// Characters of a UTF-8 text (the start field counts characters, not bytes).
size_t character_count(const std::string& text);
// Whether a start text is replaced by REPLACEMENT_START.
inline bool replaces_start(const std::string& text) { return character_count(text) < SHORTEST_START; }
