// A form for the window's search run that the tests fill in and read back: fixed
// field texts, a clock that only moves when told, and a record of everything the
// run did to it; and the window's search button wired to it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/search_form.h"
#include "app/window_search.h"

class ScriptedForm : public SearchForm {
 public:
  // Fields, as the user left them.
  std::string start = std::string(99, '1') + "0";
  std::string max_divisor = "10000";
  std::string min_divisor = "3";
  int32_t wanted = 1;
  std::string separator = ".";
  mutable int64_t now = 0;  // the clock, in milliseconds
  int64_t tick = 0;         // milliseconds the clock moves on at every reading
  // Called at each event pump.
  std::function<void()> on_process_events;

  // What the run did.
  std::vector<std::string> lines;
  std::vector<std::string> errors;
  std::vector<std::string> button_captions;
  std::vector<std::string> start_texts_set;
  std::string time_label;
  int process_events_calls = 0;

  std::string start_text() const override { return start; }
  void set_start_text(const std::string& text) override {
    start = text;
    start_texts_set.push_back(text);
  }
  std::string max_divisor_text() const override { return max_divisor; }
  std::string min_divisor_text() const override { return min_divisor; }
  int32_t wanted_count() const override { return wanted; }
  void set_button_caption(const std::string& caption) override { button_captions.push_back(caption); }
  std::string time_caption() const override { return time_label; }
  void set_time_caption(const std::string& caption) override { time_label = caption; }
  void append_line(const std::string& text) override { lines.push_back(text); }
  void process_events() override {
    ++process_events_calls;
    if (on_process_events) on_process_events();
  }
  void show_error(const std::string& message) override { errors.push_back(message); }
  int64_t counter_frequency() const override { return 1000; }
  int64_t counter() const override { return now += tick; }
  std::string decimal_separator() const override { return separator; }
};

// The window's search button on a scripted form.
struct ScriptedWindow {
  ScriptedForm form;
  WindowSearch search{form};
};
