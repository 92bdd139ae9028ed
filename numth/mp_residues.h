// The residues of one number modulo many small moduli in one call.
#pragma once

#include <cstdint>

#include "mp/mp_types.h"

// r[i] := a mod m[i] for 0 <= i < count, each exactly as mp_mod_int(a, m[i], r[i])
// gives it: floored, 0 <= r[i] < m[i] for m[i] > 0 and m[i] < r[i] <= 0 for
// m[i] < 0, negative a too. A zero modulus raises MPXRange "s_mp_mod_int: b=0"
// before any r[i] is written; while mp_error is set nothing is written. After an
// MPXMemory the entries of r are unspecified; a is never changed.
//
// From mp_residue_tree_cutoff (mp_types) digits of a on, and for enough moduli, the moduli
// from 2 up are multiplied together in product trees, one per slice of moduli whose
// product is about half as long as a; a slice's residues come down a scaled
// remainder tree: frac(a / P) at the slice's root from one division, then at each
// node frac(a / P_child) = frac(frac(a / P_node) * P_sibling) from one product,
// down to leaves of a few moduli. Otherwise, and for the moduli 1 and below, one
// mp_mod_int per modulus.
void mp_mod_ints(const mp_int& a, const int32_t* m, int32_t count, int32_t* r);
