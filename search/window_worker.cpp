#include "search/window_worker.h"

#include <chrono>

#include "mp/mp_base.h"

WindowWorker::WindowWorker(const PrimeTable& table, const mp_int& origin, DivisorRange divisors)
    : sieve_(make_window_sieve(table)), member_test_(table, divisors) {
  mp_copy(origin, origin_);
  hits_.reserve(1024);
}

std::function<void(int64_t window)> window_test_hook;

double WindowWorker::count_window(int64_t window) {
  if (window_test_hook) window_test_hook(window);
  double placing = 0;
  if (window != next_window_) {
    const auto start = std::chrono::steady_clock::now();
    sieve_->place(window);
    placing = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  member_test_.set_window(origin_, window);
  sieve_->count(member_test_.counts_exact());
  counted_window_ = window;
  next_window_ = window + 1;
  hits_.clear();
  sieve_->find_hits(hits_);
  return placing;
}
