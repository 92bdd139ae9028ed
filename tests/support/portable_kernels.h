// The test side of the library's portable-kernel seam (mp/internal/kernel_seam.h).
// A suite that lists portable_kernels.cpp among its own sources (tests/CMakeLists.txt)
// replaces the library's never-forced flag with this one.
#pragma once

// Forces the portable kernels for its scope: every multiply-add on the portable
// loop, the Fermat test off the vector kernels, as on a processor without BMI2,
// ADX and AVX2.
class PortableKernels {
 public:
  PortableKernels();
  ~PortableKernels();
  PortableKernels(const PortableKernels&) = delete;
  PortableKernels& operator=(const PortableKernels&) = delete;
};
