// norvane-cli: the quadruplet search on the console. Standard output receives the
// lines the window's output memo would receive (or JSON lines); progress, notes and
// errors go to standard error.
#include "cli/console.h"

int main(int argc, char** argv) { return run_console_program("norvane-cli", argc, argv); }
