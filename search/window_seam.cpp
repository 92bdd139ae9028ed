// The seam's definition in the shipped programs: nothing happens. Kept alone in its
// file so that a test program's own definition takes its place at link time.
#include "search/window_seam.h"

void before_counting_window(int64_t) {}
