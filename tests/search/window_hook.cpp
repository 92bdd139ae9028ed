// The search's window seam, defined by this test program in place of the search's
// own empty definition: it calls the hook a test has set.
#include "tests/search/window_hook.h"

#include "search/window_seam.h"

namespace {

std::function<void(int64_t)> hook;

}  // namespace

void before_counting_window(int64_t window) {
  if (hook) hook(window);
}

WindowHook::WindowHook(std::function<void(int64_t window)> h) { hook = std::move(h); }
WindowHook::~WindowHook() { hook = nullptr; }
