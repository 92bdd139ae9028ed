// The test programs' definition of the portable-kernel seam, with its flag.
#include "tests/support/portable_kernels.h"

#include "mp/internal/kernel_seam.h"

namespace {
bool forced = false;
}  // namespace

const bool& mpw_portable_kernels_flag() { return forced; }

PortableKernels::PortableKernels() { forced = true; }
PortableKernels::~PortableKernels() { forced = false; }
