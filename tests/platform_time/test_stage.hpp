// A stage with fixed text metrics for engine tests that need no backend.
#pragma once

#include <string>
#include <string_view>

#include "platform/stage.hpp"

namespace platform_time_test {

class Fixed_Metrics : public platform::Text_Metrics {
 public:
  float text_width(const std::string&, float size, std::string_view utf8) override {
    return static_cast<float>(utf8.size()) * size / 2;
  }
  float line_height(const std::string&, float size) override { return size * 1.25f; }
};

}  // namespace platform_time_test
