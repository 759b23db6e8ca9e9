// Text_Metrics in content units, measured through the text rasteriser at the device's pixel
// size: the layout the app computes is the layout the painter draws.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/render/text_rasteriser.hpp"
#include "platform/text_layout.hpp"

namespace platform::render {

class Device_Metrics : public Text_Metrics {
 public:
  // `scale`: device pixels per content unit.
  Device_Metrics(Text_Rasteriser& text, float scale) : text_(text), scale_(scale) {}
  // Widths are kept (a screen measures the same captions again and again); a font that cannot
  // be had measures 0.55 of its size a character and 1.2 of its size a line.
  float text_width(const std::string& font, float size, std::string_view utf8) override;
  float line_height(const std::string& font, float size) override;
  // The pixel size a font size in content units is drawn at (at least 1).
  int pixel_size(float size) const;

 private:
  Text_Rasteriser& text_;
  float scale_;
  std::unordered_map<std::string, float> widths_;
};

}  // namespace platform::render
