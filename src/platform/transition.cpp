#include "platform/transition.hpp"

#include <algorithm>

namespace platform {

struct Transitions::Running {
  Transition_Id id = 0;
  Weak_Ref<Node> target;
  Tween tween;
  double start_ms = 0;  // when the values begin to move (after the delay)
  bool started = false;
  struct Channel {
    float* field;
    float from;
    float to;
  };
  std::vector<Channel> channels;
  bool done = false;  // finished or cancelled; skipped by the step that is running

  bool target_alive() const { return target.get() != nullptr; }

  // Captures the start values when the transition begins to move.
  void begin() {
    started = true;
    auto add = [this](float& field, const std::optional<float>& to) {
      if (to) channels.push_back({&field, field, *to});
    };
    add(target->position.x, tween.x);
    add(target->position.y, tween.y);
    add(target->x_scale, tween.x_scale);
    add(target->y_scale, tween.y_scale);
    add(target->alpha, tween.alpha);
  }

  void apply(double progress) {
    const double eased = (tween.easing ? tween.easing : easing::linear)(progress);
    for (const Channel& c : channels) {
      *c.field = progress >= 1 ? c.to : static_cast<float>(c.from + (c.to - c.from) * eased);
    }
  }
};

Transition_Id Transitions::to(Node& target, Tween tween) {
  auto running = std::make_shared<Running>();
  running->id = next_id_++;
  running->target = target;
  running->start_ms = now_ + std::max(0.0, tween.delay_ms);
  running->tween = std::move(tween);
  if (running->tween.delay_ms <= 0) running->begin();
  running_.push_back(std::move(running));
  return running_.back()->id;
}

void Transitions::cancel(Transition_Id id) {
  for (auto& r : running_) {
    if (r->id == id) r->done = true;
  }
  std::erase_if(running_, [id](const std::shared_ptr<Running>& r) { return r->id == id; });
}

void Transitions::cancel_all(const Node& target) {
  for (auto& r : running_) {
    if (r->target.get() == &target) r->done = true;
  }
  std::erase_if(running_, [](const std::shared_ptr<Running>& r) { return r->done; });
}

void Transitions::step(double now_ms) {
  now_ = now_ms;
  // Transitions started or cancelled from a completion callback must not disturb this pass.
  const auto snapshot = running_;
  std::vector<std::shared_ptr<Running>> finished;
  for (const auto& r : snapshot) {
    if (r->done) continue;
    if (!r->target_alive()) {
      r->done = true;
      continue;
    }
    if (now_ms < r->start_ms) continue;
    if (!r->started) r->begin();
    const double elapsed = now_ms - r->start_ms;
    // Frame steps of 1000/60 ms carry rounding errors; a step within a microsecond of the end
    // is the end.
    const double progress =
        elapsed >= r->tween.time_ms - 1e-6 ? 1.0 : std::min(1.0, elapsed / r->tween.time_ms);
    r->apply(progress);
    if (progress >= 1) {
      r->done = true;
      finished.push_back(r);
    }
  }
  std::erase_if(running_, [](const std::shared_ptr<Running>& r) { return r->done; });
  for (const auto& r : finished) {
    if (r->tween.on_complete) r->tween.on_complete();
  }
}

}  // namespace platform
