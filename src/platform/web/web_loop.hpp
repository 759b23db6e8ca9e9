// The app's loop in a web page. The browser owns the loop: the page's script calls in with
// input (one finger's touches in canvas device pixels, keys), with the animation frames it
// was asked for and with the timer it was asked to set. Frames are asked for only while
// something changes: after input, while a transition or a frame listener runs, and once
// when a delayed call falls due; an idle app asks for nothing.
//
// On the virtual clock (the page opened for automation) time moves only on the driver's
// "advance"; frames then only show the stage as it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/sdl_backend.hpp"
#include "platform/stage.hpp"

namespace platform::web {

class Web_Loop {
 public:
  Web_Loop(Stage& stage, sdl::Sdl_Backend& backend, bool virtual_clock);

  // Input from the page. `phase` 0 began, 1 moved, 2 ended, 3 cancelled; x and y in the
  // canvas's device pixels.
  void touch(int phase, float x, float y);
  void key(const std::string& name, bool down);
  // The animation frame the page was asked for (`now_ms` the page's clock).
  void frame(double now_ms);
  // The timer the page was asked to set.
  void timer(double now_ms);
  // Something changed the stage from outside the loop (a driver command): show it.
  void changed();
  // Ends the loop: nothing more is drawn or asked for.
  void stop();

  bool virtual_clock() const { return virtual_clock_; }
  // Frames drawn, and frames whose drawing changed pixels on the canvas.
  std::uint64_t frames() const { return frames_; }
  std::uint64_t presented() const { return presented_; }
  // What the last frame spent drawing the stage into the frame and putting it on the canvas.
  double last_draw_ms() const { return last_draw_ms_; }
  double last_present_ms() const { return last_present_ms_; }

 private:
  // Brings the stage's clock up to the page's time (at most 100 ms a step, as the desktop).
  void catch_up(double now_ms);
  // Asks the page for what comes next: a frame, a timer or nothing.
  void schedule();
  void request_frame();
  void present();
  // Puts the rectangle of `pixels` on the screen's canvas (layer 0, opaque) or on a level's
  // canvas (layer k for the k-th level, premultiplied); false when nothing of it lies in them.
  bool put(const raster::Pixmap& pixels, const raster::Irect& r, int layer);
  // One band of it, inside `pixels`, at most band_bytes in the canvas's order.
  void put_band(const raster::Pixmap& pixels, const raster::Irect& band, int layer);
  static constexpr std::size_t band_bytes = 512u << 10;

  Stage& stage_;
  sdl::Sdl_Backend& backend_;
  bool virtual_clock_;
  bool stopped_ = false;
  bool dirty_ = true;
  bool frame_requested_ = false;
  double last_ms_ = -1;
  std::uint64_t frames_ = 0;
  std::uint64_t presented_ = 0;
  double last_draw_ms_ = 0;
  double last_present_ms_ = 0;
  std::unique_ptr<unsigned char[]> rgba_;  // one band of a damaged rectangle in the canvas's byte order
  std::size_t rgba_size_ = 0;
  // The page's levels over its canvas (see Painter::set_layers): each one's shading as shown.
  struct Shown_Level {
    int r = 0, g = 0, b = 0;
    double alpha = 0;
    bool operator==(const Shown_Level&) const = default;
  };
  std::vector<Shown_Level> shown_levels_;
  // Touch state: the one finger the app follows, as the desktop's mouse.
  bool touching_ = false;
  Point touch_start_;
};

}  // namespace platform::web
