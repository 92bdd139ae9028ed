// Measurements the depth planner needs from the run's own machine: the time of one
// Fermat test of a cofactor of the run's size, and the CPU time of a thread.
#pragma once

#include <cstdint>

// Seconds of one mp_is_psp2 on odd numbers of `bits` bits (random, from a fixed
// seed), averaged over as many tests as fit FERMAT_TIMING_SECONDS (at least one).
double fermat_test_seconds(int32_t bits);

// CPU seconds the calling thread has used: per-thread costs (a deep prime, a
// Fermat test) measured beside other threads and processes.
double thread_cpu_seconds();
