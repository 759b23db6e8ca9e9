// Line markup, word wrapping, height cut and ellipsis, over any font metrics.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/display.hpp"

namespace platform {

// Font measurement, provided by the backend (SDL_ttf) or by a fake in tests.
class Text_Metrics {
 public:
  virtual ~Text_Metrics() = default;
  // Width in content units of one line of UTF-8 text.
  virtual float text_width(const std::string& font, float size, std::string_view utf8) = 0;
  // The font's line height (ascent + descent + gap) in content units.
  virtual float line_height(const std::string& font, float size) = 0;
};

struct Laid_Out_Line {
  std::string text;
  float x = 0;  // left edge in the text node's local units
  float y = 0;  // top edge
  float width = 0;
};

// Splits `text` at "|" (each "|" starts a new line, "||" leaves an empty one).
std::vector<std::string> split_markup_lines(std::string_view text);

// Lays out a Text node's content as it will be drawn.
std::vector<Laid_Out_Line> layout_text(Text_Metrics& metrics, const Text& text);

// `text` cut at a character boundary so that it and "..." fit `width`; unchanged when it fits.
std::string ellipsize(Text_Metrics& metrics, const std::string& font, float size, const std::string& text,
                      float width);

}  // namespace platform
