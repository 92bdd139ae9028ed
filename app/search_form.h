// What the window's search run needs of the form that shows it: its fields, the
// button and time captions, the output memo, the event pump, the error box and a
// high-resolution counter. The Qt window implements it; so does the tests'
// scripted form. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>

class SearchForm {
 public:
  virtual ~SearchForm() = default;

  virtual std::string start_text() const = 0;  // Edit1
  virtual void set_start_text(const std::string& text) = 0;
  virtual std::string max_divisor_text() const = 0;  // Edit2
  virtual std::string min_divisor_text() const = 0;  // Edit3
  virtual int32_t wanted_count() const = 0;          // SpinEdit1, 1..100
  virtual void set_button_caption(const std::string& caption) = 0;
  virtual std::string time_caption() const = 0;  // Label3
  virtual void set_time_caption(const std::string& caption) = 0;
  // Appends one line to the memo; a "\r\n" inside the text starts a new line.
  virtual void append_line(const std::string& text) = 0;
  virtual void process_events() = 0;
  virtual void show_error(const std::string& message) = 0;
  virtual int64_t counter_frequency() const = 0;  // ticks per second of counter()
  virtual int64_t counter() const = 0;            // a monotonic high-resolution counter
  virtual std::string decimal_separator() const = 0;
};
