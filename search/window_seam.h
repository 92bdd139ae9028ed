// A seam for tests: every worker calls it before it counts a window. The search's
// own definition (window_seam.cpp) does nothing; a test program that defines the
// function itself is linked with its own instead (tests slow workers down with it,
// or make one fail), so the shipped programs carry no test behaviour.
#pragma once

#include <cstdint>

void before_counting_window(int64_t window);
