// The search's window seam as the search tests drive it: this test program defines
// before_counting_window itself, calling the hook set here (when set).
#pragma once

#include <cstdint>
#include <functional>

// Sets the hook for the lifetime of the object; set it only while no run is active.
struct WindowHook {
  explicit WindowHook(std::function<void(int64_t window)> hook);
  ~WindowHook();
};
