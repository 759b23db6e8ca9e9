// Transitions of a node's x, y, x_scale, y_scale and alpha over a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/display.hpp"
#include "platform/easing.hpp"
#include "platform/weak_ref.hpp"

namespace platform {

using Transition_Id = std::uint64_t;

struct Tween {
  std::optional<float> x, y, x_scale, y_scale, alpha;  // target values; unset fields stay
  double time_ms = 500;
  double delay_ms = 0;
  easing::Function easing = easing::linear;
  std::function<void()> on_complete;  // runs once, after the last step has been applied
};

// Runs transitions on the frame clock's steps. A transition holds its target's life token:
// once the target is removed it is dropped without touching it or calling on_complete.
class Transitions {
 public:
  Transition_Id to(Node& target, Tween tween);
  void cancel(Transition_Id id);
  void cancel_all(const Node& target);
  bool active() const { return !running_.empty(); }

  // Advances every transition to time `now_ms`.
  void step(double now_ms);

 private:
  struct Running;
  std::vector<std::shared_ptr<Running>> running_;
  Transition_Id next_id_ = 1;
  double now_ = 0;
};

}  // namespace platform
