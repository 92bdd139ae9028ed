// Tunables of the search's own methods, in one place with their reasons. None of
// them changes a result; they trade work, memory and response time.
#pragma once

#include <cstdint>

// Table build. The primes 7..29,005,549 are generated in slices of this width, one
// generator per slice, so that threads can share them (about 28 slices).
constexpr int32_t PRIME_SLICE_WIDTH = 1 << 20;
// Offsets are computed in blocks of entries with a poll between blocks (the stop
// flag, the window's event pump), so blocks are kept short at any length of the
// origin. Below mp_residue_tree_cutoff digits a residue costs about the origin's
// length: blocks of about TABLE_BLOCK_DIGIT_WORK entries times digits end within a
// few milliseconds. From the cutoff on, mp_mod_ints shares a remainder tree among a
// block's entries, whose root division costs the origin's length whatever the
// block's size: blocks of as many entries as the origin has digits keep that share
// small. Either way at most TABLE_BLOCK_MAX_ENTRIES, which keeps a block within
// 0.1 s at 10^6 decimal digits; measured there (107,159 digits; CPU time of a block,
// and of the whole table): 107,159 entries 0.46 s, 7.7 s; 32,768: 0.15 s, 8.5 s;
// 16,384: 0.09-0.15 s, 9.4 s; 8,192: 0.056 s, 12.3 s.
constexpr int32_t TABLE_BLOCK_DIGIT_WORK = 1 << 18;
constexpr int32_t TABLE_BLOCK_MIN_ENTRIES = 16;
constexpr int32_t TABLE_BLOCK_MAX_ENTRIES = 8192;

// Thread engine. Windows are searched in batches that take about this share of the
// run's time so far (within the bounds, at the measured time per window): a run of
// a fraction of a second, such as the default search, then ends within a few
// windows of its last find, and a long run starts few batches. Each thread counts
// the batch's windows in about this many runs of consecutive windows, so that its
// sieve carries on within a run and the threads end their counting about together.
constexpr double BATCH_SHARE_OF_RUN = 0.05;
constexpr double MIN_BATCH_SECONDS = 0.01;
constexpr double MAX_BATCH_SECONDS = 5;
constexpr int64_t FIRST_BATCH_WINDOWS = 2;  // per thread, until a window is timed
constexpr int64_t MAX_BATCH_WINDOWS = 256;  // per thread
constexpr int64_t BATCH_COUNT_RUNS_PER_THREAD = 2;

// Plain counting pass (the class sieve's reference). The primes below 32,768 mark
// most positions and tag them: they sieve SIEVE_BLOCK positions at a time, so that
// the block's counters and tags (96 KB) stay in the level-2 cache for all of them.
// Primes above the window mark at most one position each: their offsets are carried
// LARGE_PRIME_CHUNK at a time without branches, the positions they mark collected
// (16 KB on the stack) and counted after.
constexpr int32_t PLAIN_SIEVE_BLOCK = 32768;
constexpr int32_t PLAIN_SIEVE_LARGE_PRIME_CHUNK = 4096;

// Class sieve. The four smallest table primes (3 * 7 * 11 * 13 = 3003 scan steps)
// mark a window in a pattern that repeats, copied in at the cost of clearing it (a
// second pattern of the next three primes, summed in, measured slower).
constexpr int32_t CLASS_SIEVE_PATTERN_PRIMES = 4;
// Primes that mark every class of a block are sieved block by block, together with
// the pattern, so that the block's cells (4 bytes each, 64 KB) stay in cache while
// all of them pass; 32 KB to 256 KB measured alike within a few per cent.
constexpr uint32_t CLASS_SIEVE_BLOCK_CELLS = 1 << 14;
// Primes above 62,500 wait in buckets: up to 500,000 under the segment (of this
// many per window, 12,500 scan steps each) they next mark, so the marks at hand
// (50 KB) stay in the level-1 cache; above, under the window they next mark, so
// that only 128 buckets are being filled at a time (far more slow the stores).
// Each such prime steps over a whole segment or window, marking it at most once.
constexpr int32_t CLASS_SIEVE_SEGMENTS = 8;
// Entries per bucket block. Each bucket being filled leaves a block partly filled
// (up to 160 blocks), so blocks are small; the primes by window are read from
// memory, where larger blocks stream better (1024 measured 4 % faster than 256,
// for 0.6 MB); those by segment stay in cache.
constexpr uint32_t CLASS_SIEVE_NEAR_BLOCK = 256;
constexpr uint32_t CLASS_SIEVE_FAR_BLOCK = 1024;
// The bucket rings: a slot per segment (near) or per window (far), as many as
// reach the furthest slot a prime files itself under (four of its steps past the
// end of a slot: 17 segments, 117 windows), rounded up to a power of two so that a
// slot's index is a mask. bucket_sieve.cpp checks that they reach.
constexpr uint32_t CLASS_SIEVE_NEAR_SLOTS = 32;
constexpr uint32_t CLASS_SIEVE_FAR_SLOTS = 128;
// Placing a sieve at most this many windows ahead carries its buckets through the
// windows skipped instead of placing all 1.8 million primes afresh: a window
// skipped costs about 0.6 ms, a placement afresh about 10 ms.
constexpr int32_t CLASS_SIEVE_CARRY_WINDOWS = 16;

// Deep sieve. Threads take the deep primes in slices of consecutive numbers, sized
// so that a slice's residues take about DEEP_SLICE_CHUNK_STEPS steps of the kernel
// (one per prime and 48-bit piece of the number), within the bounds below: a slice
// takes 10 to 40 ms (measured from 200 to 7000 digits), so a stop is seen within a
// tenth of a second, and its primes and residues (24 bytes a prime, 0.1 to 2
// million primes) stay within tens of megabytes per thread.
constexpr uint64_t DEEP_SLICE_CHUNK_STEPS = uint64_t{1} << 25;
constexpr uint64_t DEEP_SLICE_NUMBERS_PER_PRIME = 20;  // about ln p for the deep primes
constexpr uint64_t DEEP_SLICE_MIN_WIDTH = uint64_t{1} << 21;
constexpr uint64_t DEEP_SLICE_MAX_WIDTH = uint64_t{1} << 25;

// Deep sieve, "auto". The Fermat test is timed for this long (a few tests at 1000
// digits, one at 2000), once per run.
constexpr double FERMAT_TIMING_SECONDS = 0.05;
// The deep sieve's costs are timed on the first two slices of deep primes (up to
// about 10^8) over sampled hits: in a batch of DEEP_TIMING_SHORT_BATCH windows
// (2 * 10^7 numbers, less than any deep prime, so no prime steps through it: the
// time is the primes' own), and in one of DEEP_TIMING_LONG_BATCH windows (10^9
// numbers, through which every one of them steps about ten times: the rest of its
// time is the multiples').
constexpr int64_t DEEP_TIMING_SHORT_BATCH = 20;
constexpr int64_t DEEP_TIMING_LONG_BATCH = 1000;
// The depth is chosen on a grid of this many depths per doubling (costs within 1 %
// of the best), up to DEEP_PLAN_MAX_DEPTH (the vector residue kernel's moduli; far
// beyond any depth that pays).
constexpr int32_t DEEP_PLAN_STEPS_PER_OCTAVE = 16;
constexpr uint64_t DEEP_PLAN_MAX_DEPTH = uint64_t{1} << 50;
// A batch's memory: the bitmap of its candidates and its summary (12,700 bytes a
// window) and its hit lists (about 200 hits of 4 bytes a window, twice); a thread's
// scratch: its widest slice (24 bytes a prime, about one number in 17 a prime).
constexpr uint64_t DEEP_BATCH_BYTES_PER_WINDOW = 12700 + 2048;
constexpr uint64_t DEEP_SCRATCH_BYTES_PER_THREAD = DEEP_SLICE_MAX_WIDTH / 17 * 24;
// Stored residues: this share of the memory budget (half of 1 GB holds the
// residues of the primes up to about 2.1e9, where they save a later batch about
// three quarters of a prime's cost at 200 digits and nine tenths at 1000 digits);
// the rest is for the batches.
constexpr double DEEP_STORE_SHARE = 0.5;
// Automatic depth: the figures are measured (a few tenths of a second) once the run
// has gone on this long and timed this many windows at table depth, so that a run of
// a second, such as the default search, never pays for them.
constexpr double DEEP_START_SECONDS = 1;
constexpr int64_t DEEP_MIN_TABLE_WINDOWS = 4;
// Deep-sieved batches: the cost of a deep prime is paid once per batch, so batches
// grow with the run: a batch takes this share of the run's time so far, at most
// DEEP_MAX_BATCH_SECONDS (a day-long run's batches take an hour or two) and
// DEEP_BATCH_GROWTH times the last one, at least DEEP_LONG_BATCH_SECONDS (a 1000-digit
// run of 400 windows on two threads is then one or two batches), within the memory
// budget. But where finds are frequent (a few hundred digits and less), a batch holds
// at most DEEP_FINDS_PER_BATCH finds expected, or the windows of a batch at table
// depth: a run that ends at a find inside a batch has counted and sieved the rest of
// it for nothing. A stop loses at most the sieving of one batch; windows are tested
// in ascending order, so the checkpoint follows them.
constexpr double DEEP_BATCH_SHARE_OF_RUN = 0.25;
constexpr double DEEP_MIN_BATCH_SECONDS = 0.01;
constexpr double DEEP_LONG_BATCH_SECONDS = 60;
constexpr double DEEP_FINDS_PER_BATCH = 0.1;
// A depth given on the command line is not weighed against the batch: its batches
// hold windows enough that their sieving takes at most this share of their work.
constexpr double DEEP_FIXED_SIEVE_SHARE = 0.5;
constexpr double DEEP_MAX_BATCH_SECONDS = 4 * 3600;
constexpr double DEEP_BATCH_GROWTH = 2;
// DEEP_MIN_BATCH_SECONDS is only the chunk policy's floor (the long-batch and finds
// rules above decide); DEEP_MAX_BATCH_WINDOWS bounds a batch's hit lists at 1.9 GB
// (DEEP_BATCH_BYTES_PER_WINDOW each) whatever the budget: budgets above about 4 GB
// reach it, and the default of 1 GB stops at about 33,000 windows.
constexpr int64_t DEEP_MAX_BATCH_WINDOWS = 1 << 17;
