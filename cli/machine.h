// What the machine offers a console run: its cores, the memory it can still give,
// and the address space this process may still map.
#pragma once

#include <cstdint>
#include <optional>

// The processor cores (hardware threads) of the machine, at least 1.
int core_count();
// Bytes of memory the machine can still give: what the kernel counts as available
// (MemAvailable).
uint64_t available_memory_bytes();
// Bytes of address space this process may still map under its limit (ulimit -v);
// nothing when it has no limit.
std::optional<uint64_t> address_space_left();
// The address space a new thread's stack takes.
uint64_t thread_stack_bytes();
