// Every size cutoff of the library in one place: what each one chooses, its value
// and the measurement behind it. Counts are 31-bit digits unless the name says
// words (64-bit). Measured on a shared 2-core AMD EPYC (family 25 where noted,
// family 26 otherwise), with the benchmark that places each one.
//
// The specified cutoffs are the five 16-bit configuration variables of mp_types.h,
// set at start-up to the values below (the two Toom-3 ones as twice the Karatsuba
// ones); they choose the specified methods, and the library never changes them.
//
// Every method beyond the specified ones has a cutoff of its own, a variable below
// that tests and benchmarks may set: set out of reach (INT32_MAX, or 0 where the
// comment says so) the method is never chosen and the specified method runs with
// the same results. The compile-time limits size straight-line code and tables.
#pragma once

#include <cstdint>

// ---- The specified cutoffs, their start-up values ----

// mp_mul: Karatsuba (or chunked, for unbalanced operands) from this many digits of
// the shorter operand, Toom-3 from twice as many.
constexpr uint16_t MP_STARTUP_KARATSUBA_MUL_CUTOFF = 16;
// mp_sqr: Karatsuba from this many digits, Toom-3 from twice as many.
constexpr uint16_t MP_STARTUP_KARATSUBA_SQR_CUTOFF = 32;
// Division recurses (Burnikel-Ziegler) above this many digits of divisor and quotient.
constexpr uint16_t MP_STARTUP_RECDIV_CUTOFF = 32;

// ---- Products and squares ----

// The school-book product and square of mp_mul and mp_sqr run on 64-bit words from
// this many digits of the shorter operand; below it, repacking the digits costs
// more than the fewer word products save.
constexpr int32_t MP_SCHOOL_BOOK_WORDS_FROM = 6;
// The longest operands, in words, of the straight-line products and squares
// (words_fixed.h), which beat the general rows on a few words.
constexpr int32_t MPW_FIXED_MAX_WORDS = 8;
// Pieces of a fast product or square shorter than these are multiplied school-book
// on words, where the rows with two carry chains beat a further split (0: the
// pieces follow the specified cutoffs alone). Placed by bench_mp_mul's Karatsuba
// rows (family 25).
inline int32_t mp_basecase_mul_cutoff = 100;
inline int32_t mp_basecase_sqr_cutoff = 140;
// Products (shorter operand) and squares from these digit counts are formed by the
// number-theoretic transforms, ahead of every other method (INT32_MAX: never).
// Placed where bench_ntt's vs_toom3 falls below 1 (family 25).
inline int32_t mp_ntt_mul_cutoff = 8000;
inline int32_t mp_ntt_sqr_cutoff = 12000;
// Transforms of this many words or fewer run layer by layer; longer ones split
// after their top layer, so that every block (with its twiddles) stays in the
// first-level cache.
constexpr int32_t MPW_NTT_CACHE_BLOCK_WORDS = int32_t{1} << 11;

// ---- Division and text ----

// mpd_mod_1 folds sixteen digits per reduction from this many digits: below it the
// powers of the digit base that the blocks need cost more than they save.
constexpr int32_t MPD_MOD_BLOCK_FROM = 32;
// The readers convert numbers of at least this many digits by divide and conquer
// (INT32_MAX: one chunk of text after the other at every size). Placed by
// bench_mp_radix's reading rows (family 25).
inline int32_t mp_read_dc_cutoff = 200;

// ---- The Fermat test (mp_fermat.h) ----

// The longest modulus, in words, of the straight-line Montgomery squares
// (montgomery_fixed.h): up to here they beat the general rows by 1.3 to 1.9 times
// at 6 to 24 words (family 25).
constexpr int32_t MPW_SQR_REDC_FIXED_MAX_WORDS = 24;
// Moduli below this many digits (of at most MPW_SQR_REDC_FIXED_MAX_WORDS words; 24
// words hold 49 digits) are squared and reduced in straight-line code (0: by the
// general rows at every size).
inline int32_t mp_fermat_fixed_cutoff = 50;
// Moduli from mp_fermat_vector_cutoff digits up to below mp_fermat_vector_limit
// are squared in AVX2 vectors on short digits, where the processor has AVX2,
// ahead of the methods on words (cutoff INT32_MAX: on words at every size). At 50
// and 1300: the straight-line squares of up to 24 words beat the vectors by 1.3 to
// 1.8 times, the vectors beat the rows from 25 words (0.75 at 2000 bits), and the
// reduction by products from about 40,000 bits (family 25).
inline int32_t mp_fermat_vector_cutoff = 50;
inline int32_t mp_fermat_vector_limit = 1300;
// Moduli from mp_fermat_ifma_cutoff digits up to below mp_fermat_ifma_limit are
// squared in AVX-512 vectors on 52-bit digits by the IFMA instructions, where the
// processor has them and the layout fits (up to 106,000 bits), ahead of the
// straight-line squares, the AVX2 vectors and the methods on words (cutoff
// INT32_MAX: never). At 38: a square of 1100 bits took 362 ns against 379 ns in
// straight-line code, 1200 bits 343 against 419, 1000 bits 331 against 258. No
// limit below the layout's: at 100,000 bits 290 us against 933 us by products on
// words.
inline int32_t mp_fermat_ifma_cutoff = 38;
inline int32_t mp_fermat_ifma_limit = INT32_MAX;
// Moduli from this many digits are reduced by products (a low and a full product)
// instead of word by word (INT32_MAX: word by word at every size). Placed by
// bench_numth's Fermat rows with the vectors off (family 25).
inline int32_t mp_redc_mul_cutoff = 600;

// ---- Residues modulo many moduli (numth's mp_mod_ints) ----

// Numbers from this many digits take their residues through product and remainder
// trees (INT32_MAX: one mp_mod_int per modulus at every length). At 2000: the trees
// took 1.1x the per-modulus loop's time at 1600 digits, 0.6x at 3200 (family 25).
inline int32_t mp_residue_tree_cutoff = 2000;
