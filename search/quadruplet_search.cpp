#include "search/quadruplet_search.h"
