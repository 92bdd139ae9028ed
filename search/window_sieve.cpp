// The choice between the class sieve and the plain pass for a run's workers.
#include "search/window_sieve.h"

#include "search/class_window_sieve.h"
#include "search/plain_window_sieve.h"

std::unique_ptr<WindowSieve> make_window_sieve(const PrimeTable& table, WindowSieveKind kind) {
  if (kind == WindowSieveKind::class_sieve) return std::make_unique<ClassWindowSieve>(table);
  return std::make_unique<PlainWindowSieve>(table);
}
