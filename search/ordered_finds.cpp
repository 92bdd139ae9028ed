#include "search/ordered_finds.h"

#include <utility>

void OrderedFinds::add_find(FoundQuadruplet quadruplet) {
  const int64_t window = quadruplet.window;
  slots_[window].finds.push_back(std::move(quadruplet));
}

void OrderedFinds::finish_window(int64_t window) { slots_[window].finished = true; }

bool OrderedFinds::next(Event& event) {
  const auto slot = slots_.find(next_window_);
  if (slot == slots_.end()) return false;
  if (!slot->second.finds.empty()) {
    event.kind = Event::Kind::find;
    event.window = next_window_;
    event.quadruplet = std::move(slot->second.finds.front());
    slot->second.finds.pop_front();
    return true;
  }
  if (!slot->second.finished) return false;
  event.kind = Event::Kind::window_finished;
  event.window = next_window_++;
  slots_.erase(slot);
  return true;
}
