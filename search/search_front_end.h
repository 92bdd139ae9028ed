// What the quadruplet search needs of the window that shows it. The Qt window,
// the console and the tests' scripted fake each implement it. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>

#include "search/found_quadruplet.h"

// Counters of the active (or last) run.
struct SearchProgress {
  int64_t windows = 0;        // the first window not finished in order (= windows finished)
  int64_t hits = 0;           // positions whose four members each have one table prime
  int64_t tested = 0;         // hits that reached a Fermat test
  int64_t fermat_tests = 0;   // Fermat tests made
  int64_t fermat_passes = 0;  // of them passed
  int32_t found = 0;          // quadruplets written
  bool table_built = false;   // the prime table is built; windows are being searched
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

  // Writes a quadruplet found: its four entries, one line each, then an empty line
  // when `separated` (more than one quadruplet wanted).
  virtual void write_quadruplet(const FoundQuadruplet& quadruplet, bool separated);
  // The run's counters, just before every event pump. The console shows them.
  virtual void show_progress(const SearchProgress&) {}
  // After every window finished in order: every find of the windows below
  // progress.windows is written, and none of a later window yet.
  virtual void window_finished(const SearchProgress&) {}
};
