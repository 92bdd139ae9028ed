// The primes of the search's table, as the rule of a find names them: 3, and 7 to
// 29,005,549 (1,799,999 primes), from the library's prime generator.
#pragma once

#include <cstdint>
#include <vector>

#include "mp/mp_types.h"

class TablePrimes {
 public:
  static constexpr int32_t LARGEST = 29005549;
  static constexpr int32_t COUNT = 1799999;

  TablePrimes();

  // Whether f is one of them.
  bool contains(const mp_int& f) const;
  // Those that divide a, in ascending order.
  std::vector<int32_t> dividing(const mp_int& a) const;

 private:
  std::vector<int32_t> primes_;
};
