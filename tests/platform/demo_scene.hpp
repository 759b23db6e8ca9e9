// The frame the screenshot tests draw: gradients, outlines, rounded corners, an image with its
// "@2x" variant, a sprite-sheet piece and Spanish text; plus the image fixtures it needs.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/stage.hpp"

namespace platform_test {

// Writes a w × h PNG whose left half is `left` and right half `right` (0xRRGGBB).
inline bool write_two_colour_png(const std::string& path, int w, int h, Uint32 left, Uint32 right) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (s == nullptr) return false;
  SDL_Rect l{0, 0, w / 2, h}, r{w / 2, 0, w - w / 2, h};
  SDL_FillRect(s, &l, 0xFF000000u | left);
  SDL_FillRect(s, &r, 0xFF000000u | right);
  const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

// A folder of the test program's own under the temporary folder, made once and removed when
// the program ends (each test runs as a program of its own, so a folder left behind a run
// would be one more each time).
class Fixture_Folder {
 public:
  explicit Fixture_Folder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~Fixture_Folder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  Fixture_Folder(const Fixture_Folder&) = delete;
  Fixture_Folder& operator=(const Fixture_Folder&) = delete;
  // Empty when the folder could not be made.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Images/Probe.png is red, its @2x variant blue; Images/Sheet.png is red|green, @2x blue|yellow.
inline bool write_fixture_images(const std::string& resources) {
  std::filesystem::create_directories(resources + "/Images");
  return write_two_colour_png(resources + "/Images/Probe.png", 20, 10, 0xFF0000, 0xFF0000) &&
         write_two_colour_png(resources + "/Images/Probe@2x.png", 40, 20, 0x0000FF, 0x0000FF) &&
         write_two_colour_png(resources + "/Images/Sheet.png", 20, 10, 0xFF0000, 0x00FF00) &&
         write_two_colour_png(resources + "/Images/Sheet@2x.png", 40, 20, 0x0000FF, 0xFFFF00);
}

inline void build_demo_scene(platform::Stage& stage) {
  using namespace platform;
  auto& root = stage.root();
  auto& backdrop = root.add<Rect>(stage.visible().w, stage.visible().h);
  backdrop.position = {stage.visible().x, stage.visible().y};
  backdrop.fill = Fill::solid({1, 1, 1, 1});

  auto& card = root.add<Rect>(120, 100);  // red to blue, black outline, round corners
  card.name = "card";
  card.position = {20, 20};
  card.fill = Fill::gradient({1, 0, 0, 1}, {0, 0, 1, 1});
  card.stroke = {0, 0, 0, 1};
  card.stroke_width = 4;
  card.corner_radius = 20;

  auto& pill = root.add<Rect>(120, 30);  // a pill, translucent green over the card's corner
  pill.position = {100, 110};
  pill.fill = Fill::solid({0, 0.6f, 0, 0.5f});
  pill.corner_radius = 15;

  auto& ring = root.add<Rect>(60, 60);  // outline only
  ring.position = {240, 20};
  ring.fill = Fill{};
  ring.stroke = {0.2f, 0.2f, 0.2f, 1};
  ring.stroke_width = 2;
  ring.corner_radius = 30;

  auto& probe = root.add<Image>("Images/Probe.png", 40, 20);
  probe.position = {200, 100};
  auto& piece = root.add<Image>("Images/Sheet.png", 20, 20);
  piece.position = {260, 100};
  piece.source = Box{10, 0, 10, 10};

  auto& spanish = root.add<Text>("Temperatura ambiente: 30 °C|Año, señal, canción", Text_Style{});
  spanish.position = {20, 160};
  spanish.style.size = 18;

  auto& shaded = root.add<Text>("Conductor Ampacity", Text_Style{"DINAlternate-Bold", 28,
                                                                 Fill::gradient({0, 0.4f, 0.8f, 1}, {0, 0, 0.2f, 1}),
                                                                 Align::center});
  shaded.position = {0, 230};
  shaded.width = 320;

  auto& boxed = root.add<Text>("Long lines wrap at word boundaries within the width of their box; "
                               "lines that do not fit its height are not drawn at all.",
                               Text_Style{"", 14, Fill::solid({0.19f, 0.19f, 0.19f, 1}), Align::left});
  boxed.position = {20, 280};
  boxed.width = 200;
  boxed.height = 60;

  auto& cut = root.add<Text>("A caption far too wide for its box", Text_Style{"", 16});
  cut.name = "cut";
  cut.position = {20, 350};
  cut.width = 150;

  Text_Style large;
  large.size = 40;
  const char* glyphs[][2] = {{"degree", "\u00B0"}, {"n", "n"}, {"n_tilde", "\u00F1"}};
  float x = 20;
  for (const auto& g : glyphs) {
    auto& t = root.add<Text>(std::string(g[1]), large);
    t.name = g[0];
    t.position = {x, 390};
    x += 60;
  }
}

}  // namespace platform_test
