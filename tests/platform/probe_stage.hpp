// A stage with fake metrics for tests of the display tree, and a rectangle that counts its
// deletion (to show that a node is deleted exactly once, and when).
#pragma once

#include <gtest/gtest.h>

#include "fake_metrics.hpp"
#include "platform/display.hpp"
#include "platform/stage.hpp"

namespace platform_test {

class Probe : public platform::Rect {
 public:
  Probe(int& deaths, float w = 10, float h = 10) : Rect(w, h), deaths_(deaths) {}
  ~Probe() override { ++deaths_; }

 private:
  int& deaths_;
};

struct Probe_Stage_Test : testing::Test {
  Fake_Metrics metrics;
  platform::Stage stage{platform::Content_Geometry::letterbox(640, 960), metrics};
  int deaths = 0;  // of the probes
};

inline platform::Touch_Event touch(platform::Touch_Phase phase, float x, float y) {
  return {phase, {x, y}, {x, y}, 0};
}

}  // namespace platform_test
