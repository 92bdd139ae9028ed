// A search run from a request, its events recorded: the lines a front end writes
// for its finds (each member's entry, and an empty line after each quadruplet when
// more than one is wanted), its errors, how it ended and its progress then.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "search/quadruplet_search.h"
#include "texts/output_lines.h"

struct RecordedRun : SearchEvents {
  QuadrupletSearch search;
  std::vector<std::string> lines;
  std::vector<std::string> errors;
  std::vector<int64_t> windows_finished;  // progress.windows at each window finished
  RunEnd how = RunEnd::error;
  SearchProgress last;      // the progress at the end
  int32_t wanted = 1;
  // Called at every progress event (the tests stop the run from here).
  std::function<void(const SearchProgress&)> on_progress;

  void run(const RunRequest& request) {
    wanted = request.wanted;
    search.run(request, *this);
  }

  void find(const FoundQuadruplet& quadruplet, const SearchProgress&) override {
    for (const FoundMember& member : quadruplet.members) lines.push_back(entry_text(member));
    if (wanted > 1) lines.push_back("");
  }
  void window_finished(const SearchProgress& progress) override { windows_finished.push_back(progress.windows); }
  void progress(const SearchProgress& progress) override {
    if (on_progress) on_progress(progress);
  }
  void error(const std::string& message) override { errors.push_back(message); }
  void ended(RunEnd end, const SearchProgress& progress) override {
    how = end;
    last = progress;
  }
};
