// The library's process-wide ISAAC generator, seeded at start-up.
#pragma once

#include <cstdint>
#include <span>

#include "prng/isaac.h"

extern isaac_ctx prng_ctx;

void prng_seed_key(std::span<const uint32_t> key);
void prng_seed(int32_t value);
// Seeds prng_ctx with one zero word; part of the library's start-up.
void prng_startup();
