#include "mp/mp_base.h"
