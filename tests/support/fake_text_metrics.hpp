// Text metrics for tests that load no font: every code point is `advance` × size units wide
// and lines are `line` × size apart, whatever the font. A test picks the proportions it
// reasons in; the default is roughly the shape of the app's font.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text_layout.hpp"

namespace test_support {

class Fake_Text_Metrics : public platform::Text_Metrics {
 public:
  explicit Fake_Text_Metrics(float advance = 0.6f, float line = 1.25f) : Advance_(advance), Line_(line) {}

  float text_width(const std::string&, float size, std::string_view utf8) override {
    return static_cast<float>(Code_Points(utf8)) * size * Advance_;
  }
  float line_height(const std::string&, float size) override { return size * Line_; }

  // The number of code points of a UTF-8 text (its bytes that do not continue a sequence).
  static std::size_t Code_Points(std::string_view utf8) {
    std::size_t count = 0;
    for (unsigned char c : utf8) {
      if ((c & 0xC0) != 0x80) ++count;
    }
    return count;
  }

 private:
  float Advance_;
  float Line_;
};

}  // namespace test_support
