// The images of the runs of text the frames draw, rendered through the Text_Rasteriser (a
// gradient text's white glyphs tinted here, row by row) and kept while frames use them: an
// animation keeps its texts, a screen left behind gives its text images back. Runs near the
// screen may be rendered ahead of their drawing, within a budget of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/display.hpp"
#include "platform/raster.hpp"
#include "platform/render/text_rasteriser.hpp"

namespace platform::render {

class Text_Cache {
 public:
  struct Entry {
    raster::Pixmap pixels;
    std::uint64_t used = 0;      // the last frame that uses it
    std::uint64_t key_hash = 0;  // of the font, size, colours and run
    bool ahead = false;          // rendered ahead and not drawn yet
  };

  explicit Text_Cache(Text_Rasteriser& text) : text_(text) {}

  // The run's image, used by frame `frame`: rendered now unless it is kept. Null when nothing
  // can be drawn.
  const Entry* use(const std::string& font, int pixel_size, const std::string& text, const Fill& color,
                   std::uint64_t frame);
  // Keeps the run's image, when there is one, for frame `frame`; false when there is none.
  bool keep(const std::string& font, int pixel_size, const std::string& text, const Fill& color, std::uint64_t frame);
  // Renders a run not kept yet ahead of its drawing and keeps it until frame `until`, unless the texts
  // rendered ahead and not drawn yet hold about 4 MiB already (false then, and nothing is
  // rendered).
  bool render_ahead(const std::string& font, int pixel_size, const std::string& text, const Fill& color,
                    std::uint64_t frame, std::uint64_t until);
  // Lets go of the images that neither frame `frame` nor the one before used.
  void trim(std::uint64_t frame);
  // Images rendered so far.
  long long renders() const { return renders_; }

 private:
  static std::string key(const std::string& font, int pixel_size, const std::string& text, const Fill& color);
  Entry& render(std::string key, const std::string& font, int pixel_size, const std::string& text, const Fill& color,
                std::uint64_t frame);

  Text_Rasteriser& text_;
  std::unordered_map<std::string, Entry> texts_;
  std::size_t ahead_bytes_ = 0;  // held by texts rendered ahead and not drawn yet
  long long renders_ = 0;
};

}  // namespace platform::render
