// Text metrics for tests: every code point is 10 units wide (× size / 10), lines 20 units apart.
#pragma once

#include <string>
#include <string_view>

#include "platform/text_layout.hpp"

namespace platform_test {

class Fake_Metrics : public platform::Text_Metrics {
 public:
  float text_width(const std::string&, float size, std::string_view utf8) override {
    float n = 0;
    for (unsigned char c : utf8) {
      if ((c & 0xC0) != 0x80) n += 1;
    }
    return n * 10 * size / 10;
  }
  float line_height(const std::string&, float size) override { return 2 * size; }
};

}  // namespace platform_test
