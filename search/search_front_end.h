// What the quadruplet search needs of the window that shows it. The Qt window,
// the console and the tests' scripted fake each implement it. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>

// Counters of the active (or last) run.
struct SearchProgress {
  int64_t windows = 0;       // sieve windows finished, in ascending order
  int64_t hits = 0;          // positions whose four members each have one table prime
  int64_t fermat_tests = 0;  // Fermat tests made
  int32_t found = 0;         // quadruplets written
  bool table_built = false;  // the prime table is built; windows are being searched
};

class SearchFrontEnd {
 public:
  virtual ~SearchFrontEnd() = default;

  virtual std::string start_text() const = 0;  // the start number field
  virtual void set_start_text(const std::string& text) = 0;
  virtual std::string max_divisor_text() const = 0;  // largest small divisor
  virtual std::string min_divisor_text() const = 0;  // smallest small divisor
  virtual int32_t wanted_count() const = 0;          // quadruplets wanted, 1..100
  virtual void set_button_caption(const std::string& caption) = 0;
  virtual std::string time_caption() const = 0;
  virtual void set_time_caption(const std::string& caption) = 0;
  // Appends one line to the output; a "\r\n" inside the text starts a new line.
  virtual void append_line(const std::string& text) = 0;
  virtual void process_events() = 0;
  virtual void show_error(const std::string& message) = 0;
  virtual int64_t counter_frequency() const = 0;  // ticks per second of counter()
  virtual int64_t counter() const = 0;            // a monotonic high-resolution counter
  virtual std::string decimal_separator() const = 0;
  // The run's counters, after every window finished in order and just before every
  // event pump. The console shows them; the window does not.
  virtual void show_progress(const SearchProgress&) {}
};
