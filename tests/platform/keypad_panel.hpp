// A keypad-like overlay for the redraw tests: a dim layer over the whole visible area and a
// panel of twelve opaque keys with outlines and gradient captions (one key translucent at its
// foot, one with round corners) that grows up from below as the keypad does.
#pragma once

#include <algorithm>
#include <string>

#include "platform/display.hpp"

namespace platform_test {

struct Keypad_Panel {
  platform::Group& overlay;
  platform::Group& panel;

  static Keypad_Panel add_to(platform::Group& root, const platform::Box& visible) {
    using namespace platform;
    auto& overlay = root.add<Group>();
    auto& dim = overlay.add<Rect>(visible.w, visible.h);
    dim.position = {visible.x, visible.y};
    dim.fill = Fill::solid({0, 0, 0, 0.65f});
    auto& panel = root.add<Group>();
    auto& area = panel.add<Rect>(320, 192);
    area.position = {0, 288};
    area.fill = Fill::gradient({1, 1, 1, 1}, {0.78f, 0.78f, 0.78f, 1});
    area.stroke = {0, 0, 0, 1};
    area.stroke_width = 2;
    for (int key = 0; key < 12; ++key) {
      auto& body = panel.add<Rect>(320.0f / 3, 48);
      body.position = {static_cast<float>(key % 3) * 320.0f / 3, 288 + static_cast<float>(key / 3) * 48};
      body.fill = key == 4 ? Fill::gradient({1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f})  // translucent at its foot
                           : Fill::gradient({1, 1, 1, 1}, {0.78f, 0.78f, 0.78f, 1});
      body.corner_radius = key == 7 ? 6 : 0;
      body.stroke = {0, 0, 0, 1};
      body.stroke_width = 2;
      auto& caption = panel.add<Text>(std::to_string(key), Text_Style{"", 26, Fill::gradient({0.47f, 0.47f, 0.47f, 1}, {0, 0, 0, 1}),
                                                                       Align::center});
      caption.width = 320.0f / 3;
      caption.position = {body.position.x, body.position.y + 8};
    }
    return {overlay, panel};
  }

  // A fraction `t` of the way in: the dim layer fading in, the panel grown from a tenth of its
  // size and risen from `from_y` (full size and in place from t = 2/3); `faded` fades the whole
  // panel, so that nothing in it is opaque.
  void pose(float t, float from_y, bool faded) {
    const float grown = std::min(1.0f, t * 1.5f);
    overlay.alpha = 0.01f + 0.99f * t;
    panel.x_scale = panel.y_scale = 0.1f + 0.9f * grown;
    panel.position.y = from_y * (1 - grown) + 0.37f;
    panel.alpha = faded ? 0.6f : 1.0f;
  }
};

}  // namespace platform_test
