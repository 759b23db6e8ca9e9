// The SDL2 backend: draws a Stage (rectangles, images, texts) at device pixels, delivers SDL
// input to it as touches and keys, runs the real-time main loop and writes frames to PNG.
// The app-facing API carries no SDL type; only src/platform/sdl includes SDL.
//
// Every frame is drawn in software into an off-screen frame of the device size, so a headless
// run and a window show exactly the same pixels; a window only copies that frame to the
// screen (scaled down when the device is larger than the desktop).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/geometry.hpp"
#include "platform/raster.hpp"
#include "platform/render/painter.hpp"
#include "platform/services.hpp"
#include "platform/stage.hpp"
#include "platform/text_layout.hpp"

namespace platform::render {
class Image_Decoder;
class Task_Runner;
}  // namespace platform::render

namespace platform::sdl {

struct Backend_Options {
  int screen_width = 640;  // the simulated device's screen, in device pixels
  int screen_height = 960;
  bool headless = false;  // SDL's offscreen video driver, no window
  std::string resources_dir;
  std::string window_title;
  platform::Console* console = nullptr;  // where font and image trouble is reported (stderr if null)
  // The render module's image decoder and task runner in place of the backend's own (libpng
  // and SDL; a thread per task, none in a web page), when set. Both outlive the backend.
  render::Image_Decoder* image_decoder = nullptr;
  render::Task_Runner* task_runner = nullptr;
};

class Sdl_Backend {
 public:
  // Starts SDL and SDL_ttf and opens the window (not when headless). Returns
  // nullptr and sets `error` when SDL cannot start.
  static std::unique_ptr<Sdl_Backend> create(const Backend_Options& options, std::string* error);
  ~Sdl_Backend();
  Sdl_Backend(const Sdl_Backend&) = delete;
  Sdl_Backend& operator=(const Sdl_Backend&) = delete;

  const Content_Geometry& geometry() const;
  // Font measurement in content units, as the drawn text will measure.
  Text_Metrics& metrics();
  const std::string& resources_dir() const;
  bool headless() const;

  // Draws the stage into the frame and shows it in the window.
  void render(const Stage& stage);
  // Draws the stage and writes the frame to a PNG file, written whole or not at all, in place
  // of a regular file or of nothing (platform::replace_file); `error`, when given, says why not.
  bool write_png(const Stage& stage, const std::string& path, std::string* error = nullptr);
  // The last drawn frame's pixel, 0xRRGGBBAA; 0 outside the frame.
  std::uint32_t frame_pixel(int x, int y) const;
  // Writes what the window shows, read back from it, to a PNG (false when headless).
  bool write_window_png(const std::string& path);
  // The frame as last drawn (0xAARRGGBB pixels, device size) and the rectangles of it that the
  // last drawing changed: what a screen showing it takes again. With layers composed by the
  // screen (compose_layers(true)), a frame of still layers under a plain shading with items
  // above is the still layers' image here, and layers() gives the shading and the items above
  // (see render::Painter::set_layers); write_png() and frame_pixel() still give the whole frame.
  const raster::Pixmap& frame() const;
  const std::vector<raster::Irect>& last_damage() const;
  void compose_layers(bool on);
  const render::Painter::Layers& layers() const;
  // Frames drawn so far.
  std::uint64_t frames_drawn() const;
  // What the last drawing did: the pixels it cleared or restored and drew again, in how many
  // rectangles, and whether it started from the kept image of still layers beneath.
  struct Redraw {
    long long pixels = 0;
    int rects = 0;
    bool from_still_layer = false;
    int texts_rendered = 0;  // text images made, to draw or ahead of their drawing
  };
  Redraw last_redraw() const;

  // The real-time loop: waits for SDL events, turns them into touches and keys, advances the
  // stage by the elapsed time (at most 100 ms per wake), and draws after anything happened and
  // at 60 fps while a transition or frame listener runs; with only delayed calls pending it
  // sleeps until the first falls due (and draws once after it ran); sleeps in SDL_WaitEvent
  // when idle. Calls `on_wake`
  // after every wake with the tick count; ends when `should_quit` returns true, on a window
  // close or after request_quit().
  void run(Stage& stage, const std::function<bool()>& should_quit,
           const std::function<void(double now_ms)>& on_wake = {});
  // Turns the SDL events already queued into touches and keys; returns how many it handled.
  int pump_events(Stage& stage);
  // Ends run() after the current event; safe from any handler.
  void request_quit();

  struct Impl;

 private:
  explicit Sdl_Backend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The resource folder: <exe dir>/resources, else the installed share folder
// (<exe dir>/../share/<share_folder>, then <install prefix>/share/<share_folder>); "" when
// none exists.
std::string find_resources_dir(const char* argv0, const std::string& share_folder);
// The documents folder of the maker's app, "<data home>/<maker>/<app>", where the data home is
// XDG_DATA_HOME when that is an absolute path, else $HOME/.local/share (an empty or relative
// XDG_DATA_HOME is ignored, as the XDG rules say); without a trailing slash; "" without an
// app name or an absolute home. Not created here: the caller creates it.
// default_documents_dir() reads the two variables from the environment.
std::string documents_dir_for(const char* xdg_data_home, const char* home, const std::string& maker,
                              const std::string& app);
std::string default_documents_dir(const std::string& maker, const std::string& app);

}  // namespace platform::sdl
