#include "platform/time.hpp"

#include <algorithm>

namespace platform {

namespace {
// Frame steps of 1000/60 ms add up with rounding errors; a call due at 50 ms must fire in the
// step that reaches 50 ms even when the sum is 49.999999999.
constexpr double due_tolerance_ms = 1e-6;
}  // namespace

Timer_Id Frame_Clock::after(double delay_ms, std::function<void()> fn, std::weak_ptr<void> owner) {
  const Timer_Id id = next_id_++;
  // A default-constructed weak_ptr shares ownership with nothing: no owner was given.
  const std::weak_ptr<void> none;
  const bool has_owner = owner.owner_before(none) || none.owner_before(owner);
  pending_.push_back({id, now_ + std::max(0.0, delay_ms), std::move(fn), std::move(owner), has_owner});
  return id;
}

void Frame_Clock::cancel(Timer_Id id) {
  std::erase_if(pending_, [id](const Pending& p) { return p.id == id; });
}

bool Frame_Clock::has_pending() const { return !pending_.empty(); }

std::optional<double> Frame_Clock::next_due_ms() const {
  std::optional<double> due;
  for (const Pending& p : pending_) {
    if (!due || p.due < *due) due = p.due;
  }
  return due;
}

void Frame_Clock::step(double ms) {
  now_ += std::max(0.0, ms);
  // Calls made while firing (including new `after` calls with delay 0) wait for the next step.
  const Timer_Id limit = next_id_;
  for (;;) {
    auto best = pending_.end();
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
      if (it->id >= limit || it->due > now_ + due_tolerance_ms) continue;
      if (best == pending_.end() || it->due < best->due || (it->due == best->due && it->id < best->id)) best = it;
    }
    if (best == pending_.end()) break;
    Pending call = std::move(*best);
    pending_.erase(best);
    if (call.has_owner && call.owner.expired()) continue;
    if (call.fn) call.fn();
  }
}

}  // namespace platform
