// The library's process-wide ISAAC generator.
#include "prng/mp_prng.h"

#include <algorithm>
#include <cstddef>

// Callers share one state; each seeding path ends in prng_seed_key, which rebuilds it whole, so
// equal seeds repeat the same sequence.
isaac_ctx prng_ctx;

void prng_seed_key(std::span<const uint32_t> key) {
  isaac_init_key(prng_ctx, key, static_cast<int32_t>(std::min<size_t>(key.size(), INT32_MAX)));
}

void prng_seed(int32_t value) {
  const uint32_t key[1] = {static_cast<uint32_t>(value)};
  prng_seed_key(key);
}

void prng_startup() { prng_seed(0); }
