// Touches as a finger makes them, straight into a stage: each touch carries the point where
// it began, a tap is a press and a release at one point, a drag moves in small steps.
#pragma once

#include "platform/stage.hpp"

namespace test_support {

class Finger {
 public:
  explicit Finger(platform::Stage& stage, int id = 0) : Stage_(stage), Id_(id) {}

  // One touch event of this finger at `at` (content units); true when something took it.
  bool touch(platform::Touch_Phase phase, platform::Point at) {
    if (phase == platform::Touch_Phase::began) Start_ = at;
    return Stage_.dispatch_touch({phase, at, Start_, Id_});
  }
  bool press(platform::Point at) { return touch(platform::Touch_Phase::began, at); }
  bool move(platform::Point at) { return touch(platform::Touch_Phase::moved, at); }
  bool release(platform::Point at) { return touch(platform::Touch_Phase::ended, at); }
  bool cancel(platform::Point at) { return touch(platform::Touch_Phase::cancelled, at); }

  // A press and a release at one point; true when the press was taken.
  bool tap(platform::Point at) {
    const bool taken = press(at);
    release(at);
    return taken;
  }

  // A press at `from`, `steps` even moves to `to` and the release there.
  void drag(platform::Point from, platform::Point to, int steps = 20) {
    press(from);
    for (int i = 1; i <= steps; ++i) {
      const float f = static_cast<float>(i) / static_cast<float>(steps);
      move({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    }
    release(to);
  }

 private:
  platform::Stage& Stage_;
  int Id_;
  platform::Point Start_;
};

}  // namespace test_support
