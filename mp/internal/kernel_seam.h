// Internal: the seam through which tests force the portable kernels. The library's
// own definition (kernel_seam.cpp) gives a flag that is always false, so the
// shipped programs carry no switch; a test program that defines
// mpw_portable_kernels_flag itself is linked with its own instead
// (tests/support/portable_kernels.cpp). While the flag is true every multiply-add
// takes the portable loop and the Fermat test keeps off the vector kernels, also
// on processors that have the faster instructions.
#pragma once

const bool& mpw_portable_kernels_flag();
