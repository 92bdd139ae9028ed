// The window's search button: `Button1Click` starts a run on the window's thread
// (or, during a run, asks it to stop), with the window's texts, its reading of the
// fields, its time caption and its refresh rule: while a window's hit counter is a
// multiple of 100, every scan step refreshes the time caption and pumps the events;
// in between, events are pumped whenever a tenth of a second has passed. Free of
// Qt, so that the tests drive it through a scripted form.
#pragma once

#include <cstdint>
#include <string>

#include "app/search_form.h"
#include "search/quadruplet_search.h"

class WindowSearch : private SearchEvents {
 public:
  explicit WindowSearch(SearchForm& form) : form_(form) {}

  // The search button: starts a whole run (returning when it ends), or, when a run
  // is active, requests its abort and returns at once.
  void Button1Click();
  // Asks the active run, if any, to stop.
  void stop() { search_.stop(); }
  bool running() const { return search_.running(); }
  // The progress of the active or last run (read between events).
  const SearchProgress& progress() const { return search_.progress(); }
  // Runs end once this many windows are finished (0: no limit). The window sets
  // none; tests bound their runs with it.
  void set_window_limit(int64_t windows) { window_limit_ = windows; }

 private:
  void find(const FoundQuadruplet& quadruplet, const SearchProgress& progress) override;
  void progress(const SearchProgress& progress) override;
  void scanned(const ScanSteps& steps) override;
  void error(const std::string& message) override { error_ = message; }
  void ended(RunEnd how, const SearchProgress& progress) override;

  void become_idle();
  void refresh();
  std::string elapsed_text() const;

  SearchForm& form_;
  QuadrupletSearch search_;
  int64_t window_limit_ = 0;
  // Values of the active run.
  int32_t wanted_ = 0;
  int64_t frequency_ = 1;
  int64_t start_counter_ = 0;
  int64_t last_pump_ = 0;  // counter value of the last event pump
  std::string error_;
};
