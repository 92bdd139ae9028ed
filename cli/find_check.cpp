// The Baillie-PSW check of a find's four cofactors.
#include "cli/find_check.h"

#include "mp/mp_number.h"
#include "numth/bpsw.h"

std::array<bool, 4> bpsw_passes(const FoundQuadruplet& quadruplet) {
  std::array<bool, 4> passes{};
  for (size_t i = 0; i < passes.size(); ++i) {
    const mp_number cofactor(quadruplet.members[i].cofactor.c_str());
    passes[i] = mp_is_bpsw_prp(cofactor);
  }
  return passes;
}
