// The helpers shared by the core tests (core_support.h).
#include "tests/mp_core/core_support.h"

Big Big::operator-() const {
  Big r(*this);
  mpz_neg(r.z_, r.z_);
  return r;
}

Big pow2(unsigned long k, long d) {
  Big r;
  // r starts at zero, so setting bit k makes it 2^k. The offset is then split by sign because the
  // GMP calls take unsigned amounts.
  mpz_setbit(r.get(), k);
  if (d >= 0)
    mpz_add_ui(r.get(), r, static_cast<unsigned long>(d));
  else
    mpz_sub_ui(r.get(), r, static_cast<unsigned long>(-d));
  return r;
}

std::vector<Big> boundary_values(int max_k) {
  std::vector<Big> v = {0, 1, 2, 3, 5, 7, 0x3FFFFFFF, 0x40000000, 0x7FFFFFFE};
  for (int k = 1; k <= max_k; ++k)
    for (long d : {-1, 0, 1}) v.push_back(pow2(31ul * static_cast<unsigned long>(k), d));
  v.push_back(pow2(31ul * static_cast<unsigned long>(max_k) + 30));  // top digit 0x40000000
  // The size is fixed first because the loop appends to v. It starts at 1 to skip zero, which has
  // no negative.
  size_t n = v.size();
  for (size_t i = 1; i < n; ++i) v.push_back(-v[i]);
  return v;
}

std::vector<Big> random_values(Operands& ops, int count) {
  std::vector<Big> v;
  for (int i = 0; i < count; ++i) {
    int digits = static_cast<int>(ops.below(3) == 0 ? ops.below(301) : 1 + ops.below(12));
    Big b;
    ops.any(b.get(), digits, true);
    v.push_back(b);
  }
  return v;
}

std::vector<Big> operand_pool(Operands& ops, int count) {
  std::vector<Big> v = boundary_values(4);
  // 16 digits fill a fresh array exactly, so a result one digit longer must grow it.
  for (const Big& full : {pow2(31 * 16, -1), pow2(31 * 16 - 1)}) {
    // Both values take exactly 496 bits: sixteen full digits, or a top digit 0x40000000 above
    // fifteen zeros.
    v.push_back(full);
    v.push_back(-full);
  }
  for (const Big& b : random_values(ops, count)) v.push_back(b);
  return v;
}

void dirty(mp_int& z, int digits) {
  Big junk;
  Operands::all_ones(junk.get(), digits);
  // The leftovers are negative, so a routine that forgets to set the sign is noticed too.
  mpz_neg(junk.get(), junk);
  load(z, junk);
}
