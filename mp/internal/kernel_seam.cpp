// The shipped side of the portable-kernel seam (kernel_seam.h): never forced. This
// file holds nothing else, so that a test's own definition replaces it whole.
#include "mp/internal/kernel_seam.h"

const bool& mpw_portable_kernels_flag() {
  static constexpr bool never = false;
  return never;
}
