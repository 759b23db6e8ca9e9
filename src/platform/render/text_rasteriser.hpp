// The text rasteriser: how the render module gets a run of text as pixels.
//
// A backend implements it with its own fonts (SDL_ttf on the desktop); the module asks it for
// three things and nothing else:
//   - a font's metrics at a pixel size (its height and its line skip),
//   - the advance width of a run of text,
//   - the run drawn as an image.
// Font names are the display tree's ("" and "System-Bold" are the device's bold system font);
// which file or face serves a name, and what happens when none does, is the backend's affair
// (it reports trouble itself). A run is one line of UTF-8 text, without line markup.
//
// The render module calls it from the thread that draws only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/raster.hpp"

namespace platform::render {

class Text_Rasteriser {
 public:
  struct Font_Metrics {
    int height = 0;     // ascent + descent, in pixels: the height of a rendered run
    int line_skip = 0;  // pixels from one line's top to the next one's
  };

  virtual ~Text_Rasteriser() = default;

  // The metrics of `font` at `pixel_size`; nullopt when the font cannot be had. With `open`
  // false a font not in use yet is not opened for this (nullopt then too): the painter asks
  // so for texts it may not draw at all.
  virtual std::optional<Font_Metrics> font_metrics(const std::string& font, int pixel_size, bool open = true) = 0;

  // The advance width of the run in pixels; nullopt when the font cannot be had or the run
  // cannot be measured.
  virtual std::optional<int> text_width(const std::string& font, int pixel_size, std::string_view utf8) = 0;

  // The run drawn in white with its coverage in the alpha channel (ARGB8888, 0x00FFFFFF where
  // nothing is drawn): an image as wide as the run advances and the font's height tall, the
  // top of the image at the font's ascent. An empty pixmap when nothing can be drawn.
  virtual raster::Pixmap render(const std::string& font, int pixel_size, const std::string& utf8) = 0;
};

}  // namespace platform::render
