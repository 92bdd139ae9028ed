// SIGINT, SIGTERM and SIGHUP stop a console run: the first asks the active search
// to stop at its next check (its checkpoint and end lines are still written), a
// second one ends the program at once with status 128 + its number.
#pragma once

class QuadrupletSearch;

void install_stop_signals();
// The first stop signal received, 0 while none has come.
int stop_signal();
// The search the first signal stops; nullptr while none is active.
void set_stop_target(QuadrupletSearch* search);
