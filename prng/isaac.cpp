#include "mp/mp_types.h"
