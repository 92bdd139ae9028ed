// The ISAAC pseudo-random generator for 32-bit words.
#pragma once

#include <cstdint>
#include <span>

struct isaac_ctx {
  uint32_t memory[256];
  uint32_t results[256];  // the last 256 outputs; before initialisation, the key
  uint32_t a, b, c;
  uint16_t result_counter;
};

void isaac_generate(isaac_ctx& ctx);
void isaac_init(isaac_ctx& ctx, bool use_results);
// Keys the generator with min(key.size(), key_length, 256) words of key (none for a
// negative key_length), the remaining words zero, and initialises it.
void isaac_init_key(isaac_ctx& ctx, std::span<const uint32_t> key, int32_t key_length);
