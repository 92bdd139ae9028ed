// Residues of one number modulo many small moduli: per modulus for short numbers,
// else a product tree of the moduli in slices and a scaled remainder tree.
//
// Fixed point: a node with product P of d digits carries Y with k digits, Y / B^k
// within a few units of B^-k of t = frac(a / P) (B = 2^31, distances on the circle
// [0, 1)). For children P = P1 * P2, frac(a / P1) = frac(t * P2), so the digits
// [k - k1, k) of Y * P2 give the child's Y to k1 digits; the error grows by
// P2 * B^-k + B^-k1 <= 2 B^-k1 as long as k1 <= k - digits(P2). Choosing k = d + h
// + GUARD_DIGITS at a node of height h meets that (d1 + d2 <= d + 1), and the
// errors, at most 2 per level plus 1 from the root's division, stay far below the
// guard digit's B. At a leaf, a mod P = round(Y * P / B^k) (taken mod P), and the
// leaf's moduli divide that short remainder.
#include "numth/mp_residues.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "mp/mp_base.h"
#include "mp/mp_number.h"

namespace {

// Moduli per leaf: their product (about 8 digits) is reduced by each of them with
// mp_mod_int; fewer would add tree nodes, more would lengthen those reductions.
constexpr int32_t LEAF_MODULI = 8;
// Below this many moduli from 2 up the tree cannot pay for its products.
constexpr int32_t TREE_MIN_MODULI = 64;
// A slice's product is about this share of the length of a: longer slices make
// fewer root divisions, shorter ones cheaper products at each node (measured best
// between 50 and 100 for 100,000-digit numbers).
constexpr int32_t SLICE_LENGTH_PERCENT = 50;
// The slices' products are at least this long (digits), so that short numbers
// still get trees of some depth.
constexpr int32_t MIN_SLICE_DIGITS = 64;
// Digits of Y beyond the node's length and height: the errors stay below B^-1.
constexpr int32_t GUARD_DIGITS = 1;

// y := floor(z / B^lo) mod B^count.
void take_digits(const mp_int& z, int32_t lo, int32_t count, mp_int& y) {
  mp_int view;
  s_mp_slice(z, lo, lo + count - 1, view);
  mp_copy(view, y);
}

// The residues of a >= 0 modulo moduli[0 .. n), each at least 2, into res, through
// one product tree and one remainder tree.
class SliceTree {
 public:
  SliceTree(const uint32_t* moduli, int32_t n) : moduli_(moduli), n_(n) { build(); }

  void residues(const mp_int& a, uint32_t* res) {
    descend(root_fraction(a));
    for (size_t i = 0; i < product_[0].size(); ++i) leaf_residues(static_cast<int32_t>(i), res);
  }

 private:
  int32_t height() const { return static_cast<int32_t>(product_.size()) - 1; }
  // Digits of Y at node i of level h.
  int32_t precision(int32_t h, size_t i) const { return product_[h][i].v.used + h + GUARD_DIGITS; }

  void build() {
    std::vector<mp_number> leaves((static_cast<size_t>(n_) + LEAF_MODULI - 1) / LEAF_MODULI);
    for (size_t i = 0; i < leaves.size(); ++i) {
      const int32_t lo = static_cast<int32_t>(i) * LEAF_MODULI;
      const int32_t hi = std::min(lo + LEAF_MODULI, n_);
      mp_set(leaves[i], moduli_[lo]);
      for (int32_t j = lo + 1; j < hi; ++j) mp_mul_d(leaves[i], moduli_[j], leaves[i]);
    }
    product_.push_back(std::move(leaves));
    while (product_.back().size() > 1) {
      const std::vector<mp_number>& below = product_.back();
      std::vector<mp_number> level((below.size() + 1) / 2);
      for (size_t i = 0; i < level.size(); ++i) {
        if (2 * i + 1 < below.size())
          mp_mul(below[2 * i], below[2 * i + 1], level[i]);
        else
          mp_copy(below[2 * i], level[i]);
      }
      product_.push_back(std::move(level));
    }
  }

  // Y of the root: floor((a mod P) * B^k / P).
  std::vector<mp_number> root_fraction(const mp_int& a) {
    const mp_int& p = product_.back()[0];
    std::vector<mp_number> y(1);
    mp_number r;
    if (mp_cmp_mag(a, p) < 0)
      mp_copy(a, r);
    else
      mp_mod(a, p, r);
    mp_lshd(r, precision(height(), 0));
    mp_div(r, p, y[0]);
    return y;
  }

  // Carries Y from the root down to the leaves; leaf_y_ holds the leaves' Y.
  void descend(std::vector<mp_number> y) {
    mp_number z;
    for (int32_t h = height(); h > 0; --h) {
      const std::vector<mp_number>& below = product_[static_cast<size_t>(h - 1)];
      std::vector<mp_number> next(below.size());
      for (size_t i = 0; i < y.size(); ++i) {
        const int32_t k = precision(h, i);
        const size_t left = 2 * i, right = 2 * i + 1;
        const int32_t kl = precision(h - 1, left);
        if (right < below.size()) {
          const int32_t kr = precision(h - 1, right);
          mp_mul(y[i], below[right], z);
          take_digits(z, k - kl, kl, next[left]);
          mp_mul(y[i], below[left], z);
          take_digits(z, k - kr, kr, next[right]);
        } else {
          take_digits(y[i], k - kl, kl, next[left]);  // the same product one level down
        }
      }
      y = std::move(next);
    }
    leaf_y_ = std::move(y);
  }

  // a mod P = round(Y * P / B^k) mod P for the leaf's product P, then each of its
  // moduli's residue from that.
  void leaf_residues(int32_t leaf, uint32_t* res) {
    const mp_int& p = product_[0][static_cast<size_t>(leaf)];
    const int32_t k = precision(0, static_cast<size_t>(leaf));
    mp_number x, r;
    mp_mul(leaf_y_[static_cast<size_t>(leaf)], p, x);
    const bool round_up = x.v.used >= k && (x.v.pdigits[k - 1] >> (DIGIT_BIT - 1)) != 0;
    take_digits(x, k, p.used + 1, r);
    if (round_up) mp_inc(r);
    const int32_t lo = leaf * LEAF_MODULI;
    const int32_t hi = std::min(lo + LEAF_MODULI, n_);
    for (int32_t j = lo; j < hi; ++j) {
      int32_t rj = 0;
      mp_mod_int(r, static_cast<int32_t>(moduli_[j]), rj);  // r = P gives 0 too
      res[j] = static_cast<uint32_t>(rj);
    }
  }

  const uint32_t* moduli_;
  int32_t n_;
  std::vector<std::vector<mp_number>> product_;  // level 0: the leaves' products
  std::vector<mp_number> leaf_y_;
};

}  // namespace

void mp_mod_ints(const mp_int& a, const int32_t* m, int32_t count, int32_t* r) {
  if (mp_error) return;
  for (int32_t i = 0; i < count; ++i)
    if (m[i] == 0) throw MPXRange("s_mp_mod_int: b=0");

  // The moduli from 2 up, for the tree; the others one by one.
  std::vector<uint32_t> moduli;
  std::vector<int32_t> index;
  if (a.used >= mp_residue_tree_cutoff) {
    for (int32_t i = 0; i < count; ++i)
      if (m[i] >= 2) {
        moduli.push_back(static_cast<uint32_t>(m[i]));
        index.push_back(i);
      }
  }
  if (static_cast<int32_t>(moduli.size()) < TREE_MIN_MODULI) {
    for (int32_t i = 0; i < count; ++i) mp_mod_int(a, m[i], r[i]);
    return;
  }
  for (int32_t i = 0; i < count; ++i)
    if (m[i] < 2) mp_mod_int(a, m[i], r[i]);

  mp_int magnitude;  // |a|, sharing a's digits
  s_mp_slice(a, 0, a.used - 1, magnitude);
  // Slices of whole leaves, as many as make products of about the slice length.
  int64_t bits = 0;
  for (uint32_t x : moduli) bits += 32 - std::countl_zero(x);
  const int64_t slice_bits =
      std::max(a.used * int64_t{SLICE_LENGTH_PERCENT} / 100, int64_t{MIN_SLICE_DIGITS}) * DIGIT_BIT;
  const size_t slices = static_cast<size_t>(std::max<int64_t>((bits + slice_bits / 2) / slice_bits, 1));
  const size_t leaves = (moduli.size() + LEAF_MODULI - 1) / LEAF_MODULI;
  const size_t slice_moduli = (leaves + slices - 1) / slices * LEAF_MODULI;
  std::vector<uint32_t> res(moduli.size());
  for (size_t start = 0; start < moduli.size(); start += slice_moduli) {
    const size_t n = std::min(slice_moduli, moduli.size() - start);
    SliceTree tree(moduli.data() + start, static_cast<int32_t>(n));
    tree.residues(magnitude, res.data() + start);
  }
  for (size_t j = 0; j < moduli.size(); ++j) {
    const int32_t t = static_cast<int32_t>(res[j]);
    r[index[j]] = (a.sign && t != 0) ? static_cast<int32_t>(moduli[j]) - t : t;
  }
}
