// The SDL backend's fonts: font names resolved to files, the fonts opened with SDL_ttf by
// (file, pixel size), and the text rasteriser of the render module over them.
#pragma once

#include <SDL_ttf.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/render/text_rasteriser.hpp"
#include "platform/render/trouble_log.hpp"

namespace platform::sdl {

// Open fonts by (file, pixel size); font names resolved to files of the resource folder with
// Debian's originals as fallback.
class Font_Cache {
 public:
  Font_Cache(std::string resources_dir, render::Trouble_Log& log) : resources_dir_(std::move(resources_dir)), log_(log) {}
  ~Font_Cache();
  Font_Cache(const Font_Cache&) = delete;
  Font_Cache& operator=(const Font_Cache&) = delete;
  // The font file for a font name; "" when none can be found (reported once).
  const std::string& file_for(const std::string& name);
  TTF_Font* font(const std::string& name, int pixel_size);
  // The font if it is open already (nullptr otherwise: it is not opened).
  TTF_Font* opened(const std::string& name, int pixel_size);

 private:
  std::string resources_dir_;
  render::Trouble_Log& log_;
  std::map<std::string, std::string> files_;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
  std::map<std::string, std::vector<unsigned char>> file_bytes_;  // what the open fonts read, per file
};

// Runs of text measured and drawn by SDL_ttf (blended, white).
class Sdl_Text_Rasteriser final : public render::Text_Rasteriser {
 public:
  explicit Sdl_Text_Rasteriser(Font_Cache& fonts) : fonts_(fonts) {}
  std::optional<Font_Metrics> font_metrics(const std::string& font, int pixel_size, bool open) override;
  std::optional<int> text_width(const std::string& font, int pixel_size, std::string_view utf8) override;
  raster::Pixmap render(const std::string& font, int pixel_size, const std::string& utf8) override;

 private:
  Font_Cache& fonts_;
};

}  // namespace platform::sdl
