// The frame clock and delayed calls. Nothing in the engine or the app reads the wall clock:
// the real main loop advances this clock from the backend's ticks, tests and the driver by hand.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

inline constexpr double frame_ms = 1000.0 / 60.0;

using Timer_Id = std::uint64_t;

class Frame_Clock {
 public:
  double now_ms() const { return now_; }

  // Calls `fn` once, `delay_ms` after now, during the frame step that reaches that time.
  // When `owner` is given and has expired by then, the call is dropped.
  Timer_Id after(double delay_ms, std::function<void()> fn, std::weak_ptr<void> owner = {});
  void cancel(Timer_Id id);
  bool has_pending() const;
  // The due time of the earliest pending call (orphaned ones included), or nothing when none
  // is pending; the real-time loop sleeps until then instead of drawing frames.
  std::optional<double> next_due_ms() const;

  // Moves time forward by `ms` (one frame step) and fires the calls that fall due, in order
  // of their due time, then of their creation.
  void step(double ms);

 private:
  struct Pending {
    Timer_Id id;
    double due;
    std::function<void()> fn;
    std::weak_ptr<void> owner;
    bool has_owner;
  };
  double now_ = 0;
  Timer_Id next_id_ = 1;
  std::vector<Pending> pending_;
};

}  // namespace platform
