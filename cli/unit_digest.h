// The digest of a work unit: SHA-256 (OpenSSL's libcrypto) over every Fermat test
// the unit made, in the run's order, chained window by window so that a checkpoint
// can keep it: d starts as 32 zero bytes, and each window finished in order makes
//   d = SHA-256(d || window || its tests),
// the window as 8 bytes and each test as 25 (window 8, offset 4, member 1, f 4, the
// low 64 bits of the residue 8), all little-endian. Two honest hosts give the same
// digest whatever their threads; one that skipped a test, or made up its outcome,
// cannot.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "search/fermat_record.h"

class UnitDigest {
 public:
  // Before the unit's first window: 32 zero bytes.
  UnitDigest() = default;
  // The digest a checkpoint kept (hex_text's form); false when `hex` is not one.
  bool read_hex(const std::string& hex);

  // The next window finished in order, with its tests.
  void add_window(int64_t window, const FermatRecords& tests);
  // 64 lowercase hexadecimal digits.
  std::string hex_text() const;

 private:
  std::array<unsigned char, 32> value_{};
};
