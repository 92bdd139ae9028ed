// The base-2 Fermat test with a stop hook, for the search: mp_is_psp2's answers from
// the same kernel, a hook that can end a long test early, and the test's residue.
#pragma once

#include <cstdint>

#include "mp/mp_fermat.h"
#include "mp/mp_types.h"

// passes when mp_is_psp2(n) is true, fails when it is false; stopped when `poll`
// answered false. The hook is called after every mp_fermat_squarings_per_poll(n.used)
// squarings of the exponentiation (a fixed amount of work, about a millisecond or
// two at any size; never for the numbers that need none), not after the last one; an
// empty hook is never called. The caller drops a stopped test.
// Unless `residue` is null, a test that is not stopped stores the low 64 bits of
// 2^(n-1) mod n there (the normal form, below n; the same on every processor and by
// every method) for an odd n >= 3, and 0 for the other numbers, which fail without
// an exponentiation. A stopped test leaves it alone.
mp_fermat_outcome mp_fermat_test(const mp_int& n, const mp_fermat_poll& poll, uint64_t* residue = nullptr);
