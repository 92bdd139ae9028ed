// Shared by the fuzz targets that read finds: why the members of a find are not
// a quadruplet n, n+2, n+6, n+8 with each member f * q, as GMP computes them.
#pragma once

#include <string>

#include "fuzz/fuzz_check.h"
#include "search/found_quadruplet.h"
#include "search/search_limits.h"

// Empty when every member is n + its step and f * q; the members must be decimal.
inline std::string members_problem(const FoundQuadruplet& find) {
  Mpz n, member, product;
  mpz_set_str(n, find.members[0].member.c_str(), 10);
  for (size_t i = 0; i < 4; ++i) {
    const FoundMember& m = find.members[i];
    mpz_set_str(member, m.member.c_str(), 10);
    mpz_sub(product, member, n);
    if (mpz_cmp_ui(product.v, static_cast<unsigned long>(MEMBER_STEPS[i])) != 0) return "members not n, n+2, n+6, n+8";
    mpz_set_str(product, m.cofactor.c_str(), 10);
    mpz_mul_ui(product, product, m.f);
    if (mpz_cmp(product, member) != 0) return "f * q is not the member";
  }
  return "";
}
