#include "prng/mp_prng.h"

isaac_ctx prng_ctx;

void prng_startup() {}
