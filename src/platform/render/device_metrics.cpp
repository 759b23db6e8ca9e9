/*
 * Measures text in whole device pixels and divides by the scale to return content units, falling
 * back to estimates from the unrounded size.
 */
#include "platform/render/device_metrics.hpp"

#include <algorithm>
#include <cmath>

namespace platform::render {

namespace {

std::size_t code_points(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) {
    // Continuation bytes (10xxxxxx) are skipped, so a three-byte UTF-8 character counts once.
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

}  // namespace

int Device_Metrics::pixel_size(float size) const {
  return std::max(1, static_cast<int>(std::lround(size * scale_)));
}

float Device_Metrics::text_width(const std::string& font, float size, std::string_view utf8) {
  if (utf8.empty()) return 0;
  const int px = pixel_size(size);
  std::string key = font;
  // The separator keeps size 1 with text "2x" apart from size 12 with "x".
  key += '\x1f';
  key += std::to_string(px);
  key += '\x1f';
  key += utf8;
  if (auto it = widths_.find(key); it != widths_.end()) return it->second;
  float w = 0;
  if (const auto pixels = text_.text_width(font, px, utf8)) {
    w = static_cast<float>(*pixels) / scale_;
  } else {
    w = static_cast<float>(code_points(utf8)) * size * 0.55f;
  }
  // Emptied before the insert, so the newest width, estimated or measured, stays cached.
  if (widths_.size() > 50000) widths_.clear();
  widths_.emplace(std::move(key), w);
  return w;
}

float Device_Metrics::line_height(const std::string& font, float size) {
  const auto m = text_.font_metrics(font, pixel_size(size));
  if (!m) return size * 1.2f;
  return static_cast<float>(m->line_skip) / scale_;
}

}  // namespace platform::render
