// The start field's rule: too short a text is replaced.
#include "texts/start_text.h"

#include <algorithm>
#include <cstdint>

size_t character_count(const std::string& text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<uint8_t>(c) & 0xC0) != 0x80; }));
}
