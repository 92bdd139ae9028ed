// The choice of the deep sieve's depth ("auto"), from figures the run measures, and
// its memory: pure functions, without a clock. Batch sizes follow the engine's chunk
// policy.
//
// Depth: a window at depth P costs, on one thread,
//   C(P) = other + t_F F0 S(P) + (c_s N(min(P, D)) + c_p (N(P) - N(D))+) / B + c_m M(P),
// with t_F one Fermat test, F0 the Fermat tests per window at table depth, S(P) the
// share of the hits left (Mertens: a member survives the primes up to P with
// probability about ln 29,005,549 / ln P, a hit about the fourth power), c_p the
// cost of one deep prime in a batch, c_s that of a prime whose residue is stored
// (those up to D), N(P) the deep primes up to P, B the windows of the batch, and
// c_m one multiple of a deep prime checked against the hits, of which a window
// has M(P) = 400,000 (ln ln P - ln ln 29,005,549) (Mertens; 4 in 10 multiples end
// in 1, 3, 7 or 9), whatever the batch.
// The depth that minimises C is the classic rule's: one prime more there removes
// Fermat tests (4 / P of the surviving ones) no faster than it costs.
#pragma once

#include <cstdint>

// What the run has measured. Times in seconds of one thread.
struct DeepSieveFigures {
  double fermat_seconds = 0;            // one Fermat test of a cofactor of the run's size
  double prime_seconds = 0;             // one deep prime of a batch: generation, residue, marking
  double stored_prime_seconds = 0;      // the same for a prime whose residue is stored
  double multiple_seconds = 0;          // one multiple checked against the batch's hits
  double fermat_tests_per_window = 0;   // at table depth (the run's first batch)
  double other_seconds_per_window = 0;  // the rest of a window's work (table sieve, small factors)
};

struct DepthPlan {
  uint64_t depth = 0;               // the primes up to here are sieved; 0: table depth only
  double hit_survival = 1;          // predicted share of the hits left by the deep sieve
  double window_seconds = 0;        // predicted work per window at this depth (one thread)
  double table_window_seconds = 0;  // the same at table depth
  double speedup() const { return window_seconds > 0 ? table_window_seconds / window_seconds : 1; }
};

// S(P) = (ln 29,005,549 / ln P)^4; 1 at or below the table's largest prime.
double hit_survival(double depth);
// About how many primes lie in (29,005,549, depth].
double deep_prime_count(double depth);
// About how many multiples of those primes a window checks: M(depth) above.
double deep_multiples_per_window(double depth);

// The depth for batches of `batch_windows` windows, at most `limit` (the run's
// deep_sieve_limit; 0 keeps the table depth) and DEEP_PLAN_MAX_DEPTH, with the
// residues of the primes up to stored_depth stored.
DepthPlan plan_depth(const DeepSieveFigures& figures, int64_t batch_windows, uint64_t limit,
                     uint64_t stored_depth = 0);

// The depth up to which residues are stored: DEEP_STORE_SHARE of the memory
// budget at STORED_BYTES_PER_PRIME a prime, below 2^32 and at most `limit`.
uint64_t deep_store_depth(uint64_t memory_budget, uint64_t limit);

// Bytes a batch of `windows` windows and `threads` threads' scratch take at most.
uint64_t deep_sieve_bytes(int64_t windows, int threads);
