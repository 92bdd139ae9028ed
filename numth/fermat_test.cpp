// The base-2 Fermat test with a stop hook (fermat_test.h).
#include "numth/fermat_test.h"

#include "mp/mp_base.h"

mp_fermat_outcome mp_fermat_test(const mp_int& n, const mp_fermat_poll& poll) {
  if (mp_iseven(n)) return mp_fermat_outcome::fails;
  if (mp_cmp_d(n, 2) < 0) return mp_fermat_outcome::fails;  // 1, negatives, and any call while mp_error is set
  return mp_fermat2_kernel(n, poll);
}
