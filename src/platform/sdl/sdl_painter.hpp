// Inside the SDL backend: fonts, text and image textures, and the drawing of the display tree.
// Texts and images go through the software renderer; rectangles are filled straight into the
// frame with exact pixel coverage, which gives anti-aliased, sub-pixel-placed edges (SDL's
// software triangles snap their corners to whole pixels, so a fading fringe on them would bleed
// half a pixel and lose the shapes' fractional positions).
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/display.hpp"
#include "platform/services.hpp"
#include "platform/text_layout.hpp"

namespace platform::sdl {

// Reports trouble once per subject, to the console or stderr.
class Trouble_Log {
 public:
  explicit Trouble_Log(Console* console) : console_(console) {}
  void once(const std::string& subject, const std::string& line);

 private:
  Console* console_;
  std::set<std::string> reported_;
};

// Open fonts by (file, pixel size); font names resolved to files of the resource folder with
// Debian's originals as fallback.
class Font_Cache {
 public:
  Font_Cache(std::string resources_dir, Trouble_Log& log) : resources_dir_(std::move(resources_dir)), log_(log) {}
  ~Font_Cache();
  // The font file for a font name; "" when none can be found (reported once).
  const std::string& file_for(const std::string& name);
  TTF_Font* font(const std::string& name, int pixel_size);

 private:
  std::string resources_dir_;
  Trouble_Log& log_;
  std::map<std::string, std::string> files_;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
};

// Text_Metrics in content units, measured with the fonts at the device pixel size.
class Sdl_Metrics : public Text_Metrics {
 public:
  Sdl_Metrics(Font_Cache& fonts, float scale) : fonts_(fonts), scale_(scale) {}
  float text_width(const std::string& font, float size, std::string_view utf8) override;
  float line_height(const std::string& font, float size) override;
  int pixel_size(float size) const;

 private:
  Font_Cache& fonts_;
  float scale_;
  std::unordered_map<std::string, float> widths_;
};

class Painter {
 public:
  Painter(SDL_Surface* surface, SDL_Renderer* renderer, const Content_Geometry& geometry, std::string resources_dir, Font_Cache& fonts,
          Sdl_Metrics& metrics, Trouble_Log& log);
  ~Painter();
  // Clears the frame to black and draws the tree.
  void draw(const Group& root);

  struct Xform {
    float sx, sy, tx, ty;
    SDL_FPoint apply(Point p) const { return {tx + p.x * sx, ty + p.y * sy}; }
  };

 private:
  struct Image_Entry {
    SDL_Texture* texture = nullptr;
    float factor = 1;  // variant pixels per plain-file pixel
    int width = 0, height = 0;
  };
  struct Text_Entry {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    std::uint64_t used = 0;
  };

  void draw_node(const Node& node, const Xform& parent, float parent_alpha, const SDL_Rect* clip);
  void draw_rect(const Rect& rect, const Xform& x, float alpha);
  void draw_image(const Image& image, const Xform& x, float alpha);
  void draw_text(const Text& text, const Xform& x, float alpha);
  const Image_Entry* image(const std::string& file);
  const Text_Entry* text_texture(const std::string& font, int pixel_size, const std::string& text, const Fill& color);
  void trim_text_cache();
  // The piece `src` of an image scaled to w x h device pixels, made once and kept while it is
  // drawn frame after frame; nullptr when the image's pixels cannot be read.
  SDL_Texture* scaled_piece(const Image_Entry& entry, const SDL_Rect& src, int w, int h);
  void trim_scaled_cache();

  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
  const SDL_Rect* clip_ = nullptr;  // the clip in force while drawing, device pixels
  Content_Geometry geometry_;
  std::string resources_dir_;
  Font_Cache& fonts_;
  Sdl_Metrics& metrics_;
  Trouble_Log& log_;
  std::map<std::string, Image_Entry> images_;
  std::unordered_map<std::string, Text_Entry> texts_;
  struct Scaled_Entry {
    SDL_Texture* texture = nullptr;
    std::uint64_t used = 0;
    std::size_t bytes = 0;
    bool tried = false;  // made, or found impossible to make
  };
  std::size_t scaled_bytes_ = 0;  // pixels held by scaled_
  // (source texture, source rect, destination size) -> the piece scaled once.
  std::map<std::tuple<SDL_Texture*, int, int, int, int, int, int>, Scaled_Entry> scaled_;
  std::uint64_t frame_ = 0;
};

}  // namespace platform::sdl
