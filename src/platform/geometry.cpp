/*
 * Computes how content is scaled and centred on a device screen.
 */
#include "platform/geometry.hpp"

namespace platform {

Content_Geometry Content_Geometry::letterbox(int device_width, int device_height, float content_width,
                                             float content_height) {
  Content_Geometry g;
  g.content_width = content_width;
  g.content_height = content_height;
  // A size of 0 or less becomes 1, which keeps the scale from being zero in the divisions below.
  g.device_width = device_width > 0 ? device_width : 1;
  g.device_height = device_height > 0 ? device_height : 1;
  const float sx = static_cast<float>(g.device_width) / content_width;
  const float sy = static_cast<float>(g.device_height) / content_height;
  // For 320x480 content on 800x960, the ratios are 2.5 and 2, so scale is 2, offset_x 80 and
  // visible starts at x = -40, 400 wide.
  g.scale = std::min(sx, sy);
  g.offset_x = (static_cast<float>(g.device_width) - content_width * g.scale) / 2;
  g.offset_y = (static_cast<float>(g.device_height) - content_height * g.scale) / 2;
  g.visible = {-g.offset_x / g.scale, -g.offset_y / g.scale, static_cast<float>(g.device_width) / g.scale,
               static_cast<float>(g.device_height) / g.scale};
  return g;
}

}  // namespace platform
