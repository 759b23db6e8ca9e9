#include "platform/geometry.hpp"

#include <gtest/gtest.h>

using platform::Content_Geometry;

struct Letterbox_Case {
  const char* name;
  int w, h;
  float scale, origin_x, origin_y, visible_w, visible_h;
};

class Letterbox : public testing::TestWithParam<Letterbox_Case> {};

TEST_P(Letterbox, ScalesUniformlyAndCentresWithEqualStrips) {
  const auto& c = GetParam();
  const auto g = Content_Geometry::letterbox(c.w, c.h);
  EXPECT_NEAR(g.scale, c.scale, 1e-4);
  EXPECT_NEAR(g.visible.x, c.origin_x, 1e-3);
  EXPECT_NEAR(g.visible.y, c.origin_y, 1e-3);
  EXPECT_NEAR(g.visible.w, c.visible_w, 1e-3);
  EXPECT_NEAR(g.visible.h, c.visible_h, 1e-3);
  EXPECT_LE(g.visible.x, 0);
  EXPECT_LE(g.visible.y, 0);
  // The content area fills one dimension exactly; the strips on the other are equal.
  const auto top_left = g.to_device({0, 0});
  const auto bottom_right = g.to_device({320, 480});
  EXPECT_NEAR(top_left.x, c.w - bottom_right.x, 1e-3);
  EXPECT_NEAR(top_left.y, c.h - bottom_right.y, 1e-3);
  EXPECT_TRUE(top_left.x < 1e-3 || top_left.y < 1e-3);
  // The visible area covers the whole screen.
  const auto screen_tl = g.to_device({g.visible.x, g.visible.y});
  const auto screen_br = g.to_device({g.visible.right(), g.visible.bottom()});
  EXPECT_NEAR(screen_tl.x, 0, 1e-3);
  EXPECT_NEAR(screen_tl.y, 0, 1e-3);
  EXPECT_NEAR(screen_br.x, c.w, 1e-2);
  EXPECT_NEAR(screen_br.y, c.h, 1e-2);
  const auto back = g.to_content(g.to_device({123.5f, 77.25f}));
  EXPECT_NEAR(back.x, 123.5f, 1e-3);
  EXPECT_NEAR(back.y, 77.25f, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, Letterbox,
    testing::Values(
        // 2:3, no strips.
        Letterbox_Case{"two_by_three", 640, 960, 2, 0, 0, 320, 480},
        // 9:16, strips above and below: 1920 px are 568.9 units, 44.4 above and below.
        Letterbox_Case{"nine_by_sixteen", 1080, 1920, 3.375f, 0, -44.4444f, 320, 568.8889f},
        // 3:4, strips left and right: 1536 px are 360 units, 20 each side.
        Letterbox_Case{"three_by_four", 1536, 2048, 4.26667f, -20, 0, 360, 480},
        // Exactly the content size.
        Letterbox_Case{"unit", 320, 480, 1, 0, 0, 320, 480}),
    [](const auto& info) { return std::string(info.param.name); });
