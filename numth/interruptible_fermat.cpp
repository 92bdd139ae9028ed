// The base-2 Fermat test with a stop hook and its residue (interruptible_fermat.h).
#include "numth/interruptible_fermat.h"

#include "mp/mp_base.h"

mp_fermat_outcome mp_fermat_test(const mp_int& n, const mp_fermat_poll& poll, uint64_t* residue) {
  // Even numbers, 1, negatives, and any call while mp_error is set.
  if (mp_iseven(n) || mp_cmp_d(n, 2) < 0) {
    if (residue != nullptr) *residue = 0;
    return mp_fermat_outcome::fails;
  }
  return mp_fermat2_kernel(n, poll, residue);
}
