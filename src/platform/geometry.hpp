// Basic value types of the display engine and the letterbox geometry of the content area.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
};

// A colour channel (0 to 1, clamped) as a byte, rounded half away from zero (std::lround's
// value, without its call into the maths library: the raster makes a colour of each row of a
// gradient). The fraction x − floor(x) of a float below 256 is exact. Not a number: 0.
inline std::uint8_t to_byte(float v) {
  const float x = std::clamp(v, 0.0f, 1.0f) * 255.0f;
  if (!(x > 0)) return 0;
  const auto whole = static_cast<std::uint32_t>(x);
  return static_cast<std::uint8_t>(whole + (x - static_cast<float>(whole) >= 0.5f ? 1u : 0u));
}

// The colour a fraction t of the way from a to b.
inline Color lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

struct Point {
  float x = 0, y = 0;
};

// An axis-aligned rectangle; x and y are its top-left corner.
struct Box {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(Point p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  float right() const { return x + w; }
  float bottom() const { return y + h; }
};

// How the logical content area is fitted to the device screen: scaled uniformly as large as
// fits, centred both ways. The visible area is the whole screen in content units; its origin
// has x and y of 0 or less.
struct Content_Geometry {
  float content_width = 320;
  float content_height = 480;
  int device_width = 320;
  int device_height = 480;
  float scale = 1;     // device pixels per content unit
  float offset_x = 0;  // device pixels from the screen's left edge to content x = 0
  float offset_y = 0;  // device pixels from the screen's top edge to content y = 0
  Box visible;         // the whole screen, in content units

  static Content_Geometry letterbox(int device_width, int device_height, float content_width = 320,
                                    float content_height = 480);

  // Content units to device pixels and back.
  Point to_device(Point content) const { return {offset_x + content.x * scale, offset_y + content.y * scale}; }
  Point to_content(Point device) const { return {(device.x - offset_x) / scale, (device.y - offset_y) / scale}; }
};

}  // namespace platform
