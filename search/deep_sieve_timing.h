// Measurements the depth planner needs from the run's own machine: the time of one
// Fermat test of a cofactor of the run's size, and the deep sieve's costs.
#pragma once

#include <cstdint>

#include "mp/mp_types.h"
#include "search/deep_sieve_planner.h"

// Seconds of one mp_is_psp2 on odd numbers of `bits` bits (random, from a fixed
// seed), averaged over as many tests as fit FERMAT_TIMING_SECONDS (at least one).
double fermat_test_seconds(int32_t bits);

// The machine's figures for a run from `origin` (a positive multiple of 10) whose
// cofactors have about `cofactor_bits` bits, in CPU seconds of one thread: one
// Fermat test (fermat_test_seconds), and the deep sieve's costs over the first two
// slices of deep primes (five passes of some tens of milliseconds): a prime, from a
// batch of 20 windows, which no prime steps through; a stored prime, from the batch
// after it with the store; a multiple checked, from the rest of a batch of 1000
// windows, through which they all step. The figures of the run's windows are left
// at 0: the run measures them as it goes.
DeepSieveFigures measure_deep_sieve_figures(const mp_int& origin, int32_t cofactor_bits);

// CPU seconds the calling thread has used: per-thread costs (a deep prime, a
// Fermat test) measured beside other threads and processes.
double thread_cpu_seconds();
