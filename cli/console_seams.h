// Seams for tests in the console's run. The console's own definitions
// (console_seams.cpp) do nothing; the test variants of the programs link ones that
// act on the environment of the test (tests/support/program_seams.cpp):
//   before_checkpoint_replaced: write_checkpoint calls it with the temporary file's
//     path once that is written and synced, just before it replaces the checkpoint
//     (tests kill the program inside a write there);
//   after_find_written: called once the found-th quadruplet of the run (those of
//     the sessions before a resume included) is written (tests stop the run right
//     after a given find there).
#pragma once

#include <cstdint>
#include <string>

void before_checkpoint_replaced(const std::string& temporary);
void after_find_written(int32_t found);
