// A seam for tests: write_checkpoint calls it with the temporary file's path once that
// is written and synced, just before it replaces the checkpoint. The console's own
// definition (checkpoint_seam.cpp) does nothing; the test variants of the programs
// link one that pauses there, so that tests can kill a program inside a write.
#pragma once

#include <string>

void before_checkpoint_replaced(const std::string& temporary);
