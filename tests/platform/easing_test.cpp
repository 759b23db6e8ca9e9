/*
 * Checks the easing functions as plain functions of progress, through a table of known values,
 * inputs outside 0 to 1, and a sweep over the in-out curve.
 */
#include "platform/easing.hpp"

#include <gtest/gtest.h>

namespace {

using platform::easing::Function;

struct Easing_Case {
  const char* name;
  Function fn;
  double t;
  double expected;
};

TEST(Easing, ValuesAtExactTimes) {
  // At 0.5, in_expo gives 2^-5 = 0.03125 and out_expo mirrors it with 1 - 0.03125 = 0.96875. The
  // ends need exact values: the bare power 2^(10·(t-1)) would leave about 0.00098 at 0, far
  // outside the tolerance.
  const Easing_Case cases[] = {
      {"linear", platform::easing::linear, 0, 0},
      {"linear", platform::easing::linear, 0.25, 0.25},
      {"linear", platform::easing::linear, 1, 1},
      {"in_out_expo", platform::easing::in_out_expo, 0, 0},
      {"in_out_expo", platform::easing::in_out_expo, 0.25, 0.015625},  // 2^(5-10) / 2
      {"in_out_expo", platform::easing::in_out_expo, 0.5, 0.5},
      {"in_out_expo", platform::easing::in_out_expo, 0.75, 0.984375},
      {"in_out_expo", platform::easing::in_out_expo, 1, 1},
      {"in_expo", platform::easing::in_expo, 0, 0},
      {"in_expo", platform::easing::in_expo, 0.5, 0.03125},
      {"in_expo", platform::easing::in_expo, 1, 1},
      {"out_expo", platform::easing::out_expo, 0, 0},
      {"out_expo", platform::easing::out_expo, 0.5, 0.96875},
      {"out_expo", platform::easing::out_expo, 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(c.fn(c.t), c.expected, 1e-12) << c.name << "(" << c.t << ")";
  }
}

TEST(Easing, ProgressOutsideZeroToOneIsClamped) {
  for (Function fn : {platform::easing::linear, platform::easing::in_out_expo, platform::easing::in_expo,
                      platform::easing::out_expo}) {
    EXPECT_EQ(fn(-0.5), 0);
    EXPECT_EQ(fn(1.5), 1);
  }
}

TEST(Easing, InOutExpoIsSymmetricAndRising) {
  double previous = 0;
  for (int i = 0; i <= 100; ++i) {
    const double t = i / 100.0;
    const double v = platform::easing::in_out_expo(t);
    // Mirrored times add up to 1, as 0.015625 at 0.25 and 0.984375 at 0.75 do.
    EXPECT_NEAR(v + platform::easing::in_out_expo(1 - t), 1, 1e-12) << t;
    EXPECT_GE(v, previous) << t;
    previous = v;
  }
}

}  // namespace
