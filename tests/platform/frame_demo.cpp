// Draws the demo frame and writes it to PNG files, headless or in a real window, and compares
// two PNG files pixel by pixel:
//   frame_demo --headless <resources> <frame.png>
//   frame_demo --window <resources> <frame.png> <window.png>  (another frame shown first)
//   frame_demo --compare <a.png> <b.png>
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "demo_scene.hpp"
#include "platform/sdl/sdl_backend.hpp"

namespace {

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Loads an image as 32-bit ARGB whatever format the file has, so that pixels can be compared as
// whole words. The result is null when either loading or conversion fails; the surface first
// loaded is freed on return.
Surface load_argb(const char* path) {
  Surface loaded(IMG_Load(path), &SDL_FreeSurface);
  if (!loaded) return {nullptr, &SDL_FreeSurface};
  return {SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0), &SDL_FreeSurface};
}

// Returns 0 only when both files load, have equal sizes and match in every pixel; main passes this
// on as the exit code, so 1 covers unreadable files as well as differences.
int compare(const char* a_path, const char* b_path) {
  const Surface a_surface = load_argb(a_path);
  const Surface b_surface = load_argb(b_path);
  if (!a_surface || !b_surface) {
    std::fprintf(stderr, "cannot read %s or %s\n", a_path, b_path);
    return 1;
  }
  const SDL_Surface* a = a_surface.get();
  const SDL_Surface* b = b_surface.get();
  if (a->w != b->w || a->h != b->h) {
    std::fprintf(stderr, "sizes differ: %dx%d and %dx%d\n", a->w, a->h, b->w, b->h);
    return 1;
  }
  long differing = 0;
  for (int y = 0; y < a->h; ++y) {
    // Pitch is a row's length in bytes and may exceed 4 · w through padding, so each row is found
    // by byte offset before the cast to pixels.
    const auto* pa = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(a->pixels) + y * a->pitch);
    const auto* pb = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(b->pixels) + y * b->pitch);
    // Forcing alpha to 255 on both sides leaves only colour to compare: 0x00FF0000 and 0xFFFF0000
    // count as equal.
    for (int x = 0; x < a->w; ++x) differing += (pa[x] | 0xFF000000u) != (pb[x] | 0xFF000000u);
  }
  std::printf("%ld of %d pixels differ\n", differing, a->w * a->h);
  return differing == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--compare") == 0) return compare(argv[2], argv[3]);
  // The argument count is part of the choice of mode, so argv[3], and argv[4] for a window, exist
  // wherever they are used below. A wrong count ends in the usage text and exit code 2.
  const bool headless = argc == 4 && std::strcmp(argv[1], "--headless") == 0;
  const bool window = argc == 5 && std::strcmp(argv[1], "--window") == 0;
  if (!headless && !window) {
    std::fprintf(stderr, "usage: frame_demo --headless|--window <resources> <frame.png> [window.png]\n");
    return 2;
  }
  const std::string resources = argv[2];
  // The images must be on disk before the scene that names them is drawn.
  if (!platform_test::write_fixture_images(resources)) {
    std::fprintf(stderr, "cannot write the image fixtures to %s\n", resources.c_str());
    return 1;
  }
  platform::sdl::Backend_Options options;
  options.headless = headless;
  options.resources_dir = resources;
  std::string error;
  auto backend = platform::sdl::Sdl_Backend::create(options, &error);
  if (!backend) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // Declared after the backend whose geometry and metrics it is given, so the stage is destroyed
  // first.
  platform::Stage stage(backend->geometry(), backend->metrics());
  platform_test::build_demo_scene(stage);
  if (window) {
    // Another frame first: the window then shows the demo's own through the partial update of
    // what it showed before.
    platform::Node* card = nullptr;
    for (const auto& child : stage.root().children()) {
      if (child->name == "card") card = child.get();
    }
    if (card == nullptr) return 1;
    // The position is saved and put back whole, so the second frame has the card at precisely its
    // first place, with no rounding from adding and subtracting 37.
    const platform::Point at = card->position;
    card->position.x += 37;
    auto& patch = stage.root().add<platform::Rect>(50, 50);
    patch.position = {150, 300};
    patch.fill = platform::Fill::solid({1, 0, 0, 1});
    backend->render(stage);
    card->position = at;
    patch.remove_self();
    // Removal only detaches the patch; it is destroyed here, and the reference must not be used
    // afterwards.
    stage.collect_garbage();
  }
  // In headless mode this is the first and only frame; in a window it follows the altered one.
  backend->render(stage);
  if (!backend->write_png(stage, argv[3])) return 1;
  if (window && !backend->write_window_png(argv[4])) return 1;
  return 0;
}
