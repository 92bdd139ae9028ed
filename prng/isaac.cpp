// The published ISAAC generator (Bob Jenkins), 32-bit words, 256 words of state.
#include "prng/isaac.h"

#include <algorithm>

namespace {

// Key words enter through results, are stirred into memory in blocks of eight, and isaac_generate
// then turns memory, a, b and c into 256 outputs at a time, which overwrite the key. A context
// must be initialised before isaac_generate is called on it directly.
constexpr uint32_t GOLDEN_RATIO = 0x9E3779B9;

void isaac_mix(uint32_t h[8]) {
  h[0] ^= h[1] << 11; h[3] += h[0]; h[1] += h[2];
  h[1] ^= h[2] >> 2;  h[4] += h[1]; h[2] += h[3];
  h[2] ^= h[3] << 8;  h[5] += h[2]; h[3] += h[4];
  h[3] ^= h[4] >> 16; h[6] += h[3]; h[4] += h[5];
  h[4] ^= h[5] << 10; h[7] += h[4]; h[5] += h[6];
  h[5] ^= h[6] >> 4;  h[0] += h[5]; h[6] += h[7];
  h[6] ^= h[7] << 8;  h[1] += h[6]; h[7] += h[0];
  h[7] ^= h[0] >> 9;  h[2] += h[7]; h[0] += h[1];
}

// One pass over memory in blocks of eight: h += source block, mix, store.
void isaac_pass(uint32_t h[8], uint32_t memory[256], const uint32_t* source) {
  for (int i = 0; i < 256; i += 8) {
    if (source)
      for (int k = 0; k < 8; ++k) h[k] += source[i + k];
    isaac_mix(h);
    std::copy(h, h + 8, memory + i);
  }
}

}  // namespace

void isaac_generate(isaac_ctx& ctx) {
  uint32_t* m = ctx.memory;
  uint32_t a = ctx.a;
  ++ctx.c;
  uint32_t b = ctx.b + ctx.c;
  for (int i = 0; i < 256; ++i) {
    const uint32_t x = m[i];
    switch (i & 3) {
      case 0: a ^= a << 13; break;
      case 1: a ^= a >> 6; break;
      case 2: a ^= a << 2; break;
      default: a ^= a >> 16; break;
    }
    // For i below 128 this reads a word not yet replaced in this call; from 128 on, one already
    // rewritten: i = 200 reads m[72].
    a = m[(i + 128) & 255] + a;
    const uint32_t y = m[(x >> 2) & 255] + a + b;
    m[i] = y;
    b = m[(y >> 10) & 255] + x;
    ctx.results[i] = b;
  }
  ctx.a = a;
  ctx.b = b;
  ctx.result_counter = 0;
}

void isaac_init(isaac_ctx& ctx, bool use_results) {
  ctx.a = ctx.b = ctx.c = 0;
  uint32_t h[8];
  std::fill(h, h + 8, GOLDEN_RATIO);
  for (int round = 0; round < 4; ++round) isaac_mix(h);
  isaac_pass(h, ctx.memory, use_results ? ctx.results : nullptr);
  // After one pass a key word has reached only its own block and later ones; the second carries
  // the last words back to the first blocks. Source and target may coincide because a block is
  // added to h before it is overwritten.
  if (use_results) isaac_pass(h, ctx.memory, ctx.memory);
  isaac_generate(ctx);
  ctx.result_counter = 0;
}

void isaac_init_key(isaac_ctx& ctx, std::span<const uint32_t> key, int32_t key_length) {
  // Clamped at 0 before the cast: -1 as a size_t would be huge and lift this limit.
  const size_t n = std::min<size_t>({key.size(), static_cast<size_t>(std::max(key_length, 0)), 256});
  std::copy(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(n), ctx.results);
  std::fill(ctx.results + n, ctx.results + 256, 0u);
  isaac_init(ctx, true);
}
