// Test hooks of the console programs, set from the environment:
// NORVANE_TEST_WORKER_DELAY_US=N makes every worker wait a random 0..N microseconds
// before each window, so that tests see workers finish out of order;
// NORVANE_TEST_CHECKPOINT_PAUSE_MS=N holds every checkpoint write for N milliseconds
// between its temporary file and the rename, so that tests can kill the program
// inside one.
#pragma once

void install_test_hooks();
