// The seams' definitions in the shipped programs: nothing happens. Kept alone in
// their file so that a test program's own definitions take their place at link time.
#include "cli/console_seams.h"

void before_checkpoint_replaced(const std::string&) {}
void after_find_written(int32_t) {}
