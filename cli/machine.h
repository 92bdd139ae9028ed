// What the machine offers a console run: its cores and the memory a new program
// can have.
#pragma once

#include <cstdint>

// The processor cores (hardware threads) of the machine, at least 1.
int core_count();
// Bytes of memory this program can still get: what the kernel counts as available
// (MemAvailable), and no more than the address-space limit (ulimit -v) allows.
uint64_t available_memory_bytes();
