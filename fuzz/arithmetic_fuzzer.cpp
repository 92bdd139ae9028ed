// The arithmetic of the library against GMP. The input is a program for a machine
// of four registers, each an mp_int with its GMP mirror: every instruction runs
// the library routine and the GMP computation, and afterwards every register must
// be well formed and equal to its mirror. Register fields pick operands and
// outputs independently, so outputs alias inputs at random.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "mp/mp_base.h"
#include "numth/mp_numth.h"
#include "numth/mp_residues.h"
#include "tests/support/guards.h"

namespace {

// The registers an instruction uses come from two-bit fields of one byte in step(), so this must
// stay 4: with fewer, r_ and z_ would be indexed past their end, and with more, some registers
// could not be picked by those fields.
constexpr int REGISTERS = 4;
constexpr int32_t LOAD_DIGITS = 400;   // longest loaded operand, about 3,700 decimal digits
// 800 digits of 31 bits make 24,800 bits, twice the 12,400 of a full random load, so the product
// of two such loads just passes the length test before mp_mul.
constexpr int32_t LIMIT_BITS = 800 * DIGIT_BIT;  // no register grows beyond this
constexpr int32_t PSP2_BITS = 2200;    // the Fermat test sees at most this many bits
constexpr int MAX_STEPS = 48;
constexpr int MAX_PSP2 = 2;            // the costliest instruction, limited per program
// Both the last index of the sieve table and the bound to which the reference search clamps its
// range, so a clamped divisor stays inside the table.
constexpr uint32_t LARGEST_SMALL_DIVISOR = 32767;

// The program text: bytes read in order, zeros once it is used up.
class Program {
 public:
  // Keeps pointers into the caller's buffer without copying it, so the buffer must outlive the
  // program.
  Program(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool done() const { return p_ >= end_; }
  uint32_t u8() { return p_ < end_ ? *p_++ : 0; }
  uint32_t u16() { return u8() | u8() << 8; }
  uint32_t u32() { return u16() | u16() << 16; }
  // The cast reads the 16 bits as two's complement, so 0xFFFF gives -1 and shift counts come out
  // negative as well as positive.
  int32_t s16() { return static_cast<int16_t>(u16()); }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

// The sieve is built once, on the first call. A number beyond the table answers false whether or
// not it is prime, so callers must keep within LARGEST_SMALL_DIVISOR.
bool is_small_prime(uint32_t n) {
  static const std::vector<bool> table = [] {
    std::vector<bool> t(LARGEST_SMALL_DIVISOR + 1, true);
    t[0] = t[1] = false;
    // Crossing out starts at i * i because smaller multiples have a smaller prime factor and are
    // gone already. The loop ends after 181, as 181 * 181 = 32761 still fits and 182 * 182 does
    // not.
    for (uint32_t i = 2; i * i <= LARGEST_SMALL_DIVISOR; ++i)
      if (t[i])
        for (uint32_t j = i * i; j <= LARGEST_SMALL_DIVISOR; j += i) t[j] = false;
    return t;
  }();
  return n <= LARGEST_SMALL_DIVISOR && table[n];
}

// The least prime of the narrowed range dividing |a|: the range is
// [max(f0, 2), min(fmax, 32767)], a lower bound above the upper one leaving only
// the upper bound; 0 and +-1 have no factor.
uint32_t reference_small_factor(mpz_srcptr a, uint32_t f0, uint32_t fmax) {
  const uint32_t m = std::min(fmax, LARGEST_SMALL_DIVISOR);
  // With f0 = 10 and fmax = 7, m is 7 and start becomes 7, so 7 alone is tried. With f0 = 0 and
  // fmax = 1, start is 2, above m, and the answer is 0.
  const uint32_t start = f0 <= 2 ? 2 : std::min(f0, m);
  if (mpz_cmpabs_ui(a, 1) <= 0) return 0;
  // The prime check comes first, so a start of 0 or 1 (f0 above 2 with such an fmax) is passed
  // over before GMP would be asked to divide by it.
  for (uint32_t p = start; p <= m; ++p)
    if (is_small_prime(p) && mpz_divisible_ui_p(a, p)) return p;
  return 0;
}

// The cutoffs of the methods beyond the basic dispatch, picked by the program's
// first byte for the whole run: the defaults, all out of reach, all low enough to
// reach the fuzzer's operand sizes (the Fermat test's vector squares at every size
// apart), school-book pieces at every size, and the vector squares at every size.
struct BeyondCutoffs {
  // The rows of CUTOFF_SETTINGS fill these members by position, and since all have the same type a
  // changed order would compile and set the wrong cutoffs.
  int32_t basecase_mul, basecase_sqr, ntt_mul, ntt_sqr, redc_mul, fermat_fixed, fermat_vector, residue_tree;
};
// The entry point takes the first program byte modulo the number of rows: byte 0 picks the
// defaults, byte 3 the row with every cutoff at INT32_MAX, and byte 5 the defaults again.
const BeyondCutoffs CUTOFF_SETTINGS[] = {
    {mp_basecase_mul_cutoff, mp_basecase_sqr_cutoff, mp_ntt_mul_cutoff, mp_ntt_sqr_cutoff, mp_redc_mul_cutoff,
     mp_fermat_fixed_cutoff, mp_fermat_vector_cutoff, mp_residue_tree_cutoff},
    {0, 0, INT32_MAX, INT32_MAX, INT32_MAX, 0, INT32_MAX, INT32_MAX},
    {0, 0, 20, 20, 1, INT32_MAX, INT32_MAX, 1},
    {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
    {mp_basecase_mul_cutoff, mp_basecase_sqr_cutoff, mp_ntt_mul_cutoff, mp_ntt_sqr_cutoff, mp_redc_mul_cutoff,
     mp_fermat_fixed_cutoff, 0, mp_residue_tree_cutoff},
};

// Hands each library cutoff and its value from the chosen row to a Setting member. The entry point
// builds it before the machine, so it is in place for the first instruction and is destroyed after
// the machine.
class CutoffScope {
 public:
  explicit CutoffScope(const BeyondCutoffs& c)
      : basecase_mul_(mp_basecase_mul_cutoff, c.basecase_mul),
        basecase_sqr_(mp_basecase_sqr_cutoff, c.basecase_sqr),
        ntt_mul_(mp_ntt_mul_cutoff, c.ntt_mul),
        ntt_sqr_(mp_ntt_sqr_cutoff, c.ntt_sqr),
        redc_mul_(mp_redc_mul_cutoff, c.redc_mul),
        fermat_fixed_(mp_fermat_fixed_cutoff, c.fermat_fixed),
        fermat_vector_(mp_fermat_vector_cutoff, c.fermat_vector),
        residue_tree_(mp_residue_tree_cutoff, c.residue_tree) {}

 private:
  Setting<int32_t> basecase_mul_, basecase_sqr_, ntt_mul_, ntt_sqr_, redc_mul_, fermat_fixed_, fermat_vector_,
      residue_tree_;
};

// Each step() runs one instruction on the library registers and repeats it with GMP on the
// mirrors, and check_all() then compares the pairs. An instruction must therefore update the
// mirror of each register the library call changes, and leave the mirrors alone where the call
// should change nothing.
class Machine {
 public:
  void step(Program& in);
  void check_all() const;

 private:
  using Action = std::function<void()>;
  // Runs action, which must raise exactly E with message.
  template <class E>
  void expect_error(const Action& action, const char* message);

  // GMP measures the absolute value and gives 1 for zero, so the sign does not count and a zero
  // register is one bit long here.
  int32_t bits(int i) const { return static_cast<int32_t>(mpz_sizeinbase(z_[i], 2)); }
  bool is_zero(int i) const { return mpz_sgn(z_[i].v) == 0; }

  void load(Program& in, int d);
  void divrem(Program& in, int a, int b, int q, int r);
  void mod_int(Program& in, int a);
  void mod_ints(Program& in, int a);
  void shift_left(Program& in, int a, int d);
  void shift_right(Program& in, int a, int d, int r);
  void set_bit(Program& in, int d);
  void digit_ops(Program& in, int a, int d);
  void div_d(Program& in, int a, int q);
  void montgomery(int a, int b);
  void fermat(Program& in, int a);
  void small_factor(Program& in, int a);

  // r_[i] and z_[i] hold the same number whenever check_all() runs.
  mp_number r_[REGISTERS];
  Mpz z_[REGISTERS];
  // The instruction last described, for failure messages. An instruction skipped before it sets
  // this leaves the earlier text.
  std::string op_;
  // Counts Fermat tests against MAX_PSP2. Each input gets a new machine, so the limit starts
  // afresh with it.
  int psp2_runs_ = 0;
  gmp_randstate_t random_;
  // Set once load() has initialised random_. The destructor needs it, because clearing a GMP
  // random state that was never initialised is undefined.
  bool random_ready_ = false;

 public:
  Machine() = default;
  ~Machine() {
    if (random_ready_) gmp_randclear(random_);
  }
  // The machine owns the memory of random_, and a copy would clear the same state a second time.
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
};

// Only errors of the MPXError family are caught here; another exception passes on to the entry
// point, which reports it as unexpected.
template <class E>
void Machine::expect_error(const Action& action, const char* message) {
  try {
    action();
  } catch (const MPXError& e) {
    // Comparing typeid demands the exact class: an error derived from E would be caught above but
    // still counts as wrong.
    if (typeid(e) != typeid(E) || std::string(e.what()) != message)
      fail(op_ + ": raised " + typeid(e).name() + " '" + e.what() + "', expected '" + message + "'");
    return;
  }
  fail(op_ + ": no exception, expected '" + std::string(message) + "'");
}

void Machine::check_all() const {
  // Every register is compared, not just the outputs, so a call that damages an input or an
  // unrelated register is noticed at once. After an expected exception this also shows that the
  // registers match the mirrors as the instruction left them.
  for (int i = 0; i < REGISTERS; ++i) check_value(r_[i], z_[i], op_ + ", register " + std::to_string(i));
  if (mp_error != 0) fail(op_ + ": mp_error set");
}

// Operands of many shapes: random digits, long runs of ones and zeros, all ones,
// powers of two and their neighbours, and short values straight from the input.
void Machine::load(Program& in, int d) {
  // One byte steers the whole load: its value modulo 5 picks the shape, the top bit the sign, and
  // case 3 takes its exponent and offset from the bits above the lowest three. The length runs
  // from 0 to 400 digits.
  const uint32_t shape = in.u8();
  const uint32_t digits = in.u16() % (LOAD_DIGITS + 1);
  mpz_ptr z = z_[d];
  if (!random_ready_) {
    gmp_randinit_mt(random_);
    random_ready_ = true;
  }
  // Seeding anew for each load makes the number depend on this instruction's bytes alone, not on
  // how many loads ran before, so an input replays the same way.
  gmp_randseed_ui(random_, in.u32());
  const mp_bitcnt_t nbits = static_cast<mp_bitcnt_t>(digits) * DIGIT_BIT;
  switch (shape % 5) {
    case 0:
      mpz_urandomb(z, random_, nbits);
      break;
    case 1:
      mpz_rrandomb(z, random_, nbits);
      break;
    case 2:  // all digits 0x7FFFFFFF
      mpz_set_ui(z, 0);
      // For two digits this gives 2^62 - 1, two full digits. For none it gives 2^0 - 1 = 0.
      mpz_setbit(z, nbits);
      mpz_sub_ui(z, z, 1);
      break;
    case 3: {  // 2^k - 1, 2^k or 2^k + 1
      mpz_set_ui(z, 0);
      // The exponent drops by 0 to 30, which moves the bit through the 31 places from a digit
      // boundary downwards. Shape 43 with two digits gives 62 - 5 = 57 and delta 0, so 2^57. Zero
      // digits are kept apart because the unsigned subtraction would wrap.
      mpz_setbit(z, nbits > 0 ? nbits - (shape >> 3) % 31 : 0);
      const int delta = static_cast<int>((shape >> 5) % 3) - 1;
      if (delta < 0) mpz_sub_ui(z, z, 1);
      if (delta > 0) mpz_add_ui(z, z, 1);
      break;
    }
    default: {  // up to 16 bytes of the input
      mpz_set_ui(z, 0);
      for (uint32_t i = 0; i < digits % 17; ++i) {
        mpz_mul_2exp(z, z, 8);
        mpz_add_ui(z, z, in.u8());
      }
    }
  }
  if (shape & 0x80) mpz_neg(z, z);
  op_ = "load";
  // The mirror is built first and the library register made from it, so both start from one value.
  from_mpz(z, r_[d]);
}

void Machine::divrem(Program& in, int a, int b, int q, int r) {
  // Bit 0 asks for the quotient and bit 1 for the remainder. With neither, the call gets two null
  // outputs and must return without an exception, even for a zero divisor.
  const uint32_t which = in.u8() % 4;
  const bool want_q = which & 1;
  const bool want_r = which & 2;
  // One register cannot hold both results, so the remainder moves to the next one, from r3 round
  // to r0.
  if (want_q && want_r && q == r) r = (q + 1) % REGISTERS;
  op_ = "mp_divrem(r" + std::to_string(a) + ", r" + std::to_string(b) + ", " + (want_q ? "r" + std::to_string(q) : "-") +
        ", " + (want_r ? "r" + std::to_string(r) : "-") + ")";
  mp_int* qp = want_q ? &r_[q].v : nullptr;
  mp_int* rp = want_r ? &r_[r].v : nullptr;
  if (is_zero(b) && (want_q || want_r)) {
    if (want_q)
      expect_error<MPXRange>([&] { mp_divrem(r_[a], r_[b], qp, rp); }, "mp_divrem: b=0");
    else  // without a quotient the remainder is mp_mod's
      expect_error<MPXRange>([&] { mp_divrem(r_[a], r_[b], qp, rp); }, "s_mp_mod_int: b=0");
    return;
  }
  // The expected results go to temporaries because q or r may be the same register as a or b, and
  // writing one mirror early would spoil the operands of the other result.
  Mpz eq, er;
  // The remainder's convention depends on whether a quotient is wanted. For -7 by 3, truncation
  // gives quotient -2 and remainder -1, while the remainder alone is floored and gives 2.
  if (want_q) {
    mpz_tdiv_qr(eq, er, z_[a], z_[b]);
  } else if (want_r) {
    mpz_fdiv_r(er, z_[a], z_[b]);
  }
  mp_divrem(r_[a], r_[b], qp, rp);
  if (want_q) mpz_set(z_[q], eq);
  if (want_r) mpz_set(z_[r], er);
}

void Machine::mod_int(Program& in, int a) {
  int32_t m;
  switch (in.u8() % 4) {
    case 0:
      m = static_cast<int32_t>(in.u32());
      break;
    case 1:
      m = static_cast<int8_t>(in.u8());
      break;
    case 2: {  // +-2^k and neighbours, within 32 bits
      // The sum is formed in 64 bits because 2^31 does not fit an int32_t; the clamp then turns it
      // into INT32_MAX, and -(2^31 + 1) into INT32_MIN. A k of 0 can also give modulus 0, the
      // error case below.
      int64_t v = (int64_t{1} << (in.u8() % 32)) + in.u8() % 3 - 1;
      if (in.u8() & 1) v = -v;
      m = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
      break;
    }
    default:
      m = INT32_MIN;
  }
  op_ = "mp_mod_int(r" + std::to_string(a) + ", " + std::to_string(m) + ")";
  // A marker value: if it has changed after the expected exception, the routine wrote its result
  // before refusing.
  int32_t got = 12345;
  if (m == 0) {
    expect_error<MPXRange>([&] { mp_mod_int(r_[a], m, got); }, "s_mp_mod_int: b=0");
    if (got != 12345) fail(op_ + ": result written despite the exception");
    return;
  }
  mp_mod_int(r_[a], m, got);
  Mpz mm, want;
  // The modulus goes through an Mpz because GMP's single-word divisions take unsigned divisors.
  // The floored remainder has the modulus's sign: 7 by -3 gives -2.
  mpz_set_si(mm, m);
  mpz_fdiv_r(want, z_[a], mm);
  if (mpz_cmp_si(want.v, got) != 0) fail(op_ + ": got " + std::to_string(got) + ", expected " + mpz_text(want));
}

// The residues modulo many moduli in one call, each against GMP's floored remainder:
// primes of the table's range, small and negative moduli, 1, repeats and a zero.
void Machine::mod_ints(Program& in, int a) {
  std::vector<int32_t> moduli(1 + in.u8() % 64);
  for (int32_t& m : moduli) {
    switch (in.u8() % 4) {
      case 0:
        m = static_cast<int32_t>(in.u32());
        break;
      case 1:
        m = static_cast<int8_t>(in.u8());
        break;
      default:  // an odd number of the size of the table's primes
        // Setting the lowest bit keeps this branch from giving zero, so a zero modulus comes only
        // from the two branches above.
        m = static_cast<int32_t>((in.u32() % 29005549) | 1);
    }
  }
  op_ = "mp_mod_ints(r" + std::to_string(a) + ", " + std::to_string(moduli.size()) + " moduli)";
  const int32_t count = static_cast<int32_t>(moduli.size());
  std::vector<int32_t> got(moduli.size(), 12345);
  // A single zero among the moduli must make the whole call raise, with no residue written, not
  // even for the moduli ahead of it.
  if (std::find(moduli.begin(), moduli.end(), 0) != moduli.end()) {
    expect_error<MPXRange>([&] { mp_mod_ints(r_[a], moduli.data(), count, got.data()); }, "s_mp_mod_int: b=0");
    if (std::count(got.begin(), got.end(), 12345) != count) fail(op_ + ": residues written despite the exception");
    return;
  }
  mp_mod_ints(r_[a], moduli.data(), count, got.data());
  Mpz mm, want;
  for (size_t i = 0; i < moduli.size(); ++i) {
    mpz_set_si(mm, moduli[i]);
    mpz_fdiv_r(want, z_[a], mm);
    if (mpz_cmp_si(want.v, got[i]) != 0)
      fail(op_ + ": modulus " + std::to_string(moduli[i]) + " gave " + std::to_string(got[i]) + ", expected " +
           mpz_text(want));
  }
}

void Machine::shift_left(Program& in, int a, int d) {
  const uint32_t kind = in.u8() % 8;
  // Kind 0 goes 1 to 256 bits past the limit, kind 1 sits exactly on it, and the others stay
  // between -7999 and 7999.
  int32_t b = kind == 0 ? MP_MAXBIT + 1 + static_cast<int32_t>(in.u8()) : kind == 1 ? MP_MAXBIT : in.s16() % 8000;
  op_ = "mp_shl(r" + std::to_string(a) + ", " + std::to_string(b) + ", r" + std::to_string(d) + ")";
  // A zero operand or a count of 0 or less takes none of the error paths, however large the count:
  // the call must succeed, and a count not above zero copies a.
  if (b > 0 && !is_zero(a)) {
    if (b > MP_MAXBIT) {
      expect_error<MPXRange>([&] { mp_shl(r_[a], b, r_[d]); }, "mp_shl: b>MP_MAXBIT");
      mpz_set(z_[d], z_[a]);  // the output holds the copy of a
      return;
    }
    // The limit itself passes the routine's range check and fails later, when the number has to
    // grow, hence the other exception type.
    if (b == MP_MAXBIT) {
      expect_error<MPXMaxDigits>([&] { mp_shl(r_[a], b, r_[d]); }, "mp_grow");
      mpz_set(z_[d], z_[a]);
      return;
    }
    if (bits(a) + b > LIMIT_BITS) return;
  }
  mp_shl(r_[a], b, r_[d]);
  if (b > 0) mpz_mul_2exp(z_[d], z_[a], static_cast<mp_bitcnt_t>(b));
  else mpz_set(z_[d], z_[a]);
}

// mp_shr, mp_div_2k (remainder optional) or s_mp_mod_2k / mp_mod_2k.
void Machine::shift_right(Program& in, int a, int d, int r) {
  const uint32_t kind = in.u8();
  // One kind in sixteen shifts by MP_MAXBIT or slightly more, which must succeed here, since a
  // right shift needs no growth. The upper bits of kind choose the routine.
  const int32_t b = kind % 16 == 0 ? MP_MAXBIT + static_cast<int32_t>(in.u8() % 3) : in.s16() % 30000;
  // A count below zero acts as a shift by 0: the quotient is a itself and the remainder 0.
  const auto k = static_cast<mp_bitcnt_t>(std::max(b, 0));
  const std::string args = "(r" + std::to_string(a) + ", " + std::to_string(b) + ", r" + std::to_string(d);
  switch ((kind >> 4) % 4) {
    case 0:
      op_ = "mp_shr" + args + ")";
      mp_shr(r_[a], b, r_[d]);
      // Truncation rounds towards zero, so -5 shifted by one gives -2 and not -3.
      mpz_tdiv_q_2exp(z_[d], z_[a], k);
      return;
    case 1: {
      const bool want_r = r != d;
      op_ = "mp_div_2k" + args + ", " + (want_r ? "r" + std::to_string(r) : "-") + ")";
      Mpz rem;
      // Taken before z_[d] is written, because d may be the same register as a.
      mpz_tdiv_r_2exp(rem, z_[a], k);
      mp_div_2k(r_[a], b, r_[d], want_r ? &r_[r].v : nullptr);
      mpz_tdiv_q_2exp(z_[d], z_[a], k);
      if (want_r) mpz_set(z_[r], rem);
      return;
    }
    case 2:
      op_ = "s_mp_mod_2k" + args + ")";
      s_mp_mod_2k(r_[a], b, r_[d]);
      // The remainder keeps a's sign here, while mp_mod_2k below is floored: -5 modulo 2^2 gives
      // -1 here and 3 there.
      mpz_tdiv_r_2exp(z_[d], z_[a], k);
      return;
    default:
      op_ = "mp_mod_2k" + args + ")";
      if (mpz_sgn(z_[a].v) < 0 && b > LIMIT_BITS) return;  // 2^b - |a mod 2^b| would be too long
      mp_mod_2k(r_[a], b, r_[d]);
      mpz_fdiv_r_2exp(z_[d], z_[a], k);
  }
}

void Machine::set_bit(Program& in, int d) {
  const uint32_t kind = in.u8() % 8;
  // The usual range is -12399 to 12399; negative numbers and those above MP_MAXBIT must be refused
  // with the register unchanged.
  const int32_t n = kind == 0 ? MP_MAXBIT + 1 + static_cast<int32_t>(in.u8())
                    : kind == 1 ? MP_MAXBIT
                                : in.s16() % (LIMIT_BITS / 2);
  op_ = "mp_setbit(r" + std::to_string(d) + ", " + std::to_string(n) + ")";
  if (n < 0 || n > MP_MAXBIT) {
    expect_error<MPXRange>([&] { mp_setbit(r_[d], n); }, "mp_setbit: (n<0) or (n>MP_MAXBIT)");
    return;
  }
  if (n == MP_MAXBIT) {
    expect_error<MPXMaxDigits>([&] { mp_setbit(r_[d], n); }, "mp_grow");
    return;
  }
  mp_setbit(r_[d], n);
  // The library sets the bit in the absolute value and keeps the sign, whereas mpz_setbit treats a
  // negative number as two's complement. Setting bit 0 of -4 must give -5, but GMP alone would
  // give -3, so the mirror drops the sign first.
  const bool negative = mpz_sgn(z_[d].v) < 0;
  mpz_abs(z_[d], z_[d]);
  mpz_setbit(z_[d], static_cast<mp_bitcnt_t>(n));
  if (negative) mpz_neg(z_[d], z_[d]);
}

// mp_mul_d, mp_add_d, mp_sub_d, mp_inc, mp_dec, digit shifts and doublings.
void Machine::digit_ops(Program& in, int a, int d) {
  const uint32_t kind = in.u8() % 11;
  const mp_digit b = in.u32() & MP_MASK;
  const std::string ra = "r" + std::to_string(a), rd = "r" + std::to_string(d);
  // The low byte read as signed, then cut to -63 .. 63: 0xFF gives -1 and 100 gives 36. Digit
  // shifts by a negative count must leave the value as it is.
  const int32_t cnt = static_cast<int8_t>(b & 0xFF) % 64;
  // The largest growth below is a shift by 63 digits, so a margin of 64 digits keeps each result
  // within LIMIT_BITS.
  if (bits(a) > LIMIT_BITS - 64 * DIGIT_BIT) return;  // room for every growth below
  switch (kind) {
    case 0:
      op_ = "mp_mul_d(" + ra + ", " + std::to_string(b) + ", " + rd + ")";
      mp_mul_d(r_[a], b, r_[d]);
      mpz_mul_ui(z_[d], z_[a], b);
      return;
    case 1:
      op_ = "mp_add_d(" + ra + ", " + std::to_string(b) + ", " + rd + ")";
      mp_add_d(r_[a], b, r_[d]);
      mpz_add_ui(z_[d], z_[a], b);
      return;
    case 2:
      op_ = "mp_sub_d(" + ra + ", " + std::to_string(b) + ", " + rd + ")";
      mp_sub_d(r_[a], b, r_[d]);
      mpz_sub_ui(z_[d], z_[a], b);
      return;
    case 3:
      op_ = "mp_inc(" + ra + ")";
      mp_inc(r_[a]);
      mpz_add_ui(z_[a], z_[a], 1);
      return;
    case 4:
      op_ = "mp_dec(" + ra + ")";
      mp_dec(r_[a]);
      mpz_sub_ui(z_[a], z_[a], 1);
      return;
    case 5:
      op_ = "mp_lshd(" + ra + ", " + std::to_string(cnt) + ")";
      mp_lshd(r_[a], cnt);
      mpz_mul_2exp(z_[a], z_[a], static_cast<mp_bitcnt_t>(std::max(cnt, 0)) * DIGIT_BIT);
      return;
    case 6:
      op_ = "mp_lshd2(" + ra + ", " + rd + ", " + std::to_string(cnt) + ")";
      mp_lshd2(r_[a], r_[d], cnt);
      mpz_mul_2exp(z_[d], z_[a], static_cast<mp_bitcnt_t>(std::max(cnt, 0)) * DIGIT_BIT);
      return;
    case 7:
      op_ = "mp_rshd(" + ra + ", " + std::to_string(cnt) + ")";
      mp_rshd(r_[a], cnt);
      mpz_tdiv_q_2exp(z_[a], z_[a], static_cast<mp_bitcnt_t>(std::max(cnt, 0)) * DIGIT_BIT);
      return;
    case 8:
      op_ = "mp_mul_2(" + ra + ")";
      mp_mul_2(r_[a]);
      mpz_mul_2exp(z_[a], z_[a], 1);
      return;
    case 9:
      op_ = "mp_div_2(" + ra + ")";
      mp_div_2(r_[a]);
      mpz_tdiv_q_2exp(z_[a], z_[a], 1);
      return;
    default:
      op_ = "mp_shl1(" + ra + ", " + rd + ")";
      mp_shl1(r_[a], r_[d]);
      mpz_mul_2exp(z_[d], z_[a], 1);
  }
}

// s_mp_div_d by any 32-bit word, quotient optional: q truncated with a's sign,
// the remainder that of |a|.
void Machine::div_d(Program& in, int a, int q) {
  const uint32_t kind = in.u8();
  // A power of two from 2^0 to 2^31, a single byte or a full word. The word may exceed the 31 bits
  // of a digit, and the last two forms can give the zero that must be refused.
  uint32_t b = kind % 4 == 0 ? uint32_t{1} << (in.u8() % 32) : kind % 4 == 1 ? in.u8() : in.u32();
  const bool want_q = kind & 0x10;
  op_ = "s_mp_div_d(r" + std::to_string(a) + ", " + std::to_string(b) + ", " + (want_q ? "r" + std::to_string(q) : "-") +
        ")";
  mp_int* qp = want_q ? &r_[q].v : nullptr;
  mp_digit got = 12345;
  if (b == 0) {
    expect_error<MPXRange>([&] { s_mp_div_d(r_[a], b, qp, got); }, "s_mp_div_d: b=0");
    if (got != 12345) fail(op_ + ": remainder written despite the exception");
    return;
  }
  Mpz quotient;
  // GMP returns the remainder's absolute value, which is what the routine promises: -7 by 3 gives
  // quotient -2 and remainder 1. The quotient waits in a temporary, as it is not always wanted.
  const unsigned long want_r = mpz_tdiv_q_ui(quotient, z_[a], b);
  s_mp_div_d(r_[a], b, qp, got);
  if (got != want_r) fail(op_ + ": remainder " + std::to_string(got) + ", expected " + std::to_string(want_r));
  if (want_q) mpz_set(z_[q], quotient);
}

// Setup, norm and one reduction for the odd modulus |a| (> 1), reducing |b| mod n*R.
void Machine::montgomery(int a, int b) {
  // All the work is on copies of |a| and |b|, so the registers and their mirrors stay as they are.
  op_ = "montgomery(|r" + std::to_string(a) + "|, |r" + std::to_string(b) + "|)";
  Mpz n;
  mpz_abs(n, z_[a]);
  mp_number nn;
  from_mpz(n, nn);
  mp_digit rho = 0;
  // Zero counts as even, so this branch also covers a zero register.
  if (mpz_even_p(n.v)) {
    expect_error<MPXBadArg>([&] { mp_montgomery_setup(nn, rho); }, "mp_montgomery_setup: n is even");
    return;
  }
  if (mpz_cmp_ui(n.v, 1) == 0) return;
  mp_montgomery_setup(nn, rho);
  // Only the lowest digit of n matters for rho. For a lowest digit of 3, rho is 1431655765, since
  // 3 * 1431655765 + 1 = 2^32 has its low 31 bits clear.
  if (((static_cast<uint64_t>(nn.v.pdigits[0]) * rho + 1) & MP_MASK) != 0 || rho > MP_MASK)
    fail(op_ + ": rho " + std::to_string(rho) + " is not -1/n mod 2^31");

  // R is 2^31 to the number of digits n uses, so a two-digit n has R = 2^62.
  const auto r_bits = static_cast<mp_bitcnt_t>(nn.v.used) * DIGIT_BIT;
  Mpz big_r, norm;
  mpz_setbit(big_r, r_bits);
  mpz_mod(norm, big_r, n);
  mp_number got_norm;
  mp_montgomery_calcnorm(got_norm, nn);
  check_value(got_norm, norm, op_ + ": calcnorm");

  Mpz bound, x, inverse, want;
  // One reduction is only asked for inputs below n * R, so |b| is first brought into that range.
  mpz_mul(bound, n, big_r);
  mpz_abs(x, z_[b]);
  mpz_mod(x, x, bound);
  mp_number xx;
  from_mpz(x, xx);
  mp_montgomery_reduce(xx, nn, rho);
  // The inverse exists because n is odd and R a power of two. The expected result is x / R modulo
  // n, computed without any Montgomery step.
  mpz_invert(inverse, big_r, n);
  mpz_mul(want, x, inverse);
  mpz_mod(want, want, n);
  check_value(xx, want, op_ + ": reduce");
}

void Machine::fermat(Program& in, int a) {
  if (psp2_runs_ >= MAX_PSP2) return;
  ++psp2_runs_;
  Mpz n;
  // Keeps the low 1177 to 2200 bits of a together with its sign, so the test also sees negative
  // and even numbers, and its cost stays bounded.
  mpz_tdiv_r_2exp(n, z_[a], PSP2_BITS - in.u16() % 1024);
  mp_number nn;
  from_mpz(n, nn);
  op_ = "mp_is_psp2(" + mpz_text(n) + ")";
  const bool got = mp_is_psp2(nn);
  if (got != gmp_is_psp2(n)) fail(op_ + ": answered " + (got ? "true" : "false"));
  check_value(nn, n, op_ + ": the argument changed");
}

void Machine::small_factor(Program& in, int a) {
  // Bounds come as a full word, a byte or 16 bits, so they fall both inside and far above the
  // divisor table, and f0 may exceed fmax.
  auto bound = [&in] {
    const uint32_t kind = in.u8() % 4;
    return kind == 0 ? in.u32() : kind == 1 ? in.u8() : in.u16();
  };
  const uint32_t f0 = bound();
  const uint32_t fmax = bound();
  op_ = "mp_small_factor(r" + std::to_string(a) + ", " + std::to_string(f0) + ", " + std::to_string(fmax) + ")";
  uint32_t got = 12345;
  mp_small_factor(r_[a], f0, fmax, got);
  const uint32_t want = reference_small_factor(z_[a], f0, fmax);
  if (got != want) fail(op_ + ": got " + std::to_string(got) + ", expected " + std::to_string(want));
}

void Machine::step(Program& in) {
  const uint32_t opcode = in.u8();
  const uint32_t regs = in.u8();
  // Two bits for each register, lowest first: 0xE4 gives a = 0, b = 1, d = 2 and e = 3, while 0
  // makes all four r0, the fullest aliasing.
  const int a = regs & 3, b = (regs >> 2) & 3, d = (regs >> 4) & 3, e = (regs >> 6) & 3;
  const std::string ra = "r" + std::to_string(a), rb = "r" + std::to_string(b), rd = "r" + std::to_string(d);
  // Two of the sixteen opcodes load, so fresh operands keep coming in. The helpers read any
  // further bytes they need themselves.
  switch (opcode % 16) {
    case 0:
    case 1:
      load(in, d);
      return;
    case 2:
      op_ = "mp_add(" + ra + ", " + rb + ", " + rd + ")";
      mp_add(r_[a], r_[b], r_[d]);
      mpz_add(z_[d], z_[a], z_[b]);
      return;
    case 3:
      op_ = "mp_sub(" + ra + ", " + rb + ", " + rd + ")";
      mp_sub(r_[a], r_[b], r_[d]);
      mpz_sub(z_[d], z_[a], z_[b]);
      return;
    case 4:
      // A product is at most as long as its factors together, so this skips those that could pass
      // the limit before either side computes them.
      if (bits(a) + bits(b) > LIMIT_BITS) return;
      op_ = "mp_mul(" + ra + ", " + rb + ", " + rd + ")";
      mp_mul(r_[a], r_[b], r_[d]);
      mpz_mul(z_[d], z_[a], z_[b]);
      return;
    case 5:
      if (2 * bits(a) > LIMIT_BITS) return;
      op_ = "mp_sqr(" + ra + ", " + rd + ")";
      mp_sqr(r_[a], r_[d]);
      mpz_mul(z_[d], z_[a], z_[a]);
      return;
    case 6:
      divrem(in, a, b, d, e);
      return;
    case 7:
      op_ = "mp_mod(" + ra + ", " + rb + ", " + rd + ")";
      if (is_zero(b)) {
        expect_error<MPXRange>([&] { mp_mod(r_[a], r_[b], r_[d]); }, "s_mp_mod_int: b=0");
        return;
      }
      mp_mod(r_[a], r_[b], r_[d]);
      // Floored, so the result takes the sign of b, as in a divrem that asks for the remainder
      // alone.
      mpz_fdiv_r(z_[d], z_[a], z_[b]);
      return;
    case 8:
      if (in.u8() & 1) mod_int(in, a);
      else mod_ints(in, a);
      return;
    case 9:
      shift_left(in, a, d);
      return;
    case 10:
      shift_right(in, a, d, e);
      return;
    case 11:
      set_bit(in, d);
      return;
    case 12:
      digit_ops(in, a, d);
      return;
    case 13:
      div_d(in, a, d);
      return;
    case 14:
      if (in.u8() & 1) montgomery(a, b);
      else fermat(in, a);
      return;
    default:
      small_factor(in, a);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Program program(data, size);
  // This uses up the first byte, so an empty input gets the default cutoffs and runs no
  // instruction.
  const CutoffScope cutoffs(CUTOFF_SETTINGS[program.u8() % std::size(CUTOFF_SETTINGS)]);
  Machine machine;
  try {
    // The end of input is looked at only between instructions: one that is cut short reads zeros
    // for its missing bytes and still runs in full.
    for (int i = 0; i < MAX_STEPS && !program.done(); ++i) {
      machine.step(program);
      machine.check_all();
    }
  } catch (const std::exception& e) {
    // Expected exceptions are caught inside expect_error, so one arriving here came from a call
    // that should have succeeded, or was of a type outside the library's own.
    fail(std::string("unexpected exception: ") + e.what());
  }
  return 0;
}
