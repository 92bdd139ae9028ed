// The base-2 Fermat exponentiation of the library: 2^(q-1) mod q in Montgomery form
// on 64-bit words, the kernel of mp_is_psp2 and of the search's interruptible test
// (numth/). Its answers are those of the specified Montgomery test; it exists for
// speed, since every member test of the search runs it.
#pragma once

#include <cstdint>
#include <functional>

#include "mp/mp_types.h"

enum class mp_fermat_outcome { passes, fails, stopped };

// A hook that the exponentiation calls after every mp_fermat_squarings_per_poll
// squarings; when it answers false the exponentiation ends as stopped. An empty
// hook is never called.
using mp_fermat_poll = std::function<bool()>;

// Squarings between two calls of the hook for a modulus of `digits` digits: about
// MP_FERMAT_POLL_WORK word products, which take a millisecond or two on a current
// processor, and at least one squaring.
int32_t mp_fermat_squarings_per_poll(int32_t digits);
constexpr int64_t MP_FERMAT_POLL_WORK = int64_t{1} << 20;

// passes when 2^(q-1) = 1 (mod q), fails when not, for an odd q >= 3 (sign and
// mp_error are the caller's to check); stopped when the hook answered false.
// Unless `residue` is null, a test that runs to its end also stores the low 64
// bits of 2^(q-1) mod q (the normal form, below q), the same for every method;
// a stopped test leaves it alone.
// Squares short moduli (below mp_fermat_fixed_cutoff digits) in straight-line code,
// moduli from mp_fermat_ifma_cutoff to mp_fermat_ifma_limit digits in AVX-512
// vectors with IFMA, else from mp_fermat_vector_cutoff to mp_fermat_vector_limit
// in AVX2 vectors, where the processor has them, the others with the word-level
// products of mp_sqr, reduced word by word or, from mp_redc_mul_cutoff digits, by
// products (mp_tuning.h). Its one block of scratch raises MPXMemory
// "mp_init_prim: alloc" when it cannot be had.
mp_fermat_outcome mp_fermat2_kernel(const mp_int& q, const mp_fermat_poll& poll, uint64_t* residue = nullptr);
