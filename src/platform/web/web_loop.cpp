#include "platform/web/web_loop.hpp"

#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <cmath>
#include <cstring>

#include "platform/time.hpp"
#include "platform/web/canvas_bytes.hpp"

namespace {

// clang-format off
EM_JS(void, page_request_frame, (), { Module.ampacityPage.requestFrame(); });
EM_JS(void, page_set_timer, (double ms), { Module.ampacityPage.setTimer(ms); });
EM_JS(void, page_clear_timer, (), { Module.ampacityPage.clearTimer(); });
EM_JS(void, page_put_pixels, (const unsigned char* rgba, int x, int y, int w, int h, int layer), {
  Module.ampacityPage.putPixels(rgba, x, y, w, h, layer);
});
EM_JS(void, page_set_shade, (int level, int r, int g, int b, double alpha), {
  Module.ampacityPage.setShade(level, r, g, b, alpha);
});
EM_JS(void, page_clear_level, (int level), { Module.ampacityPage.clearLevel(level); });
// clang-format on

}  // namespace

namespace platform::web {

Web_Loop::Web_Loop(Stage& stage, sdl::Sdl_Backend& backend, bool virtual_clock)
    : stage_(stage), backend_(backend), virtual_clock_(virtual_clock) {
  // The page lays a shading and the items above it over the still screen beneath (a modal
  // window's, the keypad's) itself: the browser composes them, where redrawing and putting
  // every pixel of a fading shading on the canvas each frame would cost the whole frame.
  backend_.compose_layers(true);
  request_frame();  // the first frame
}

// The first call only sets the starting point, so no time passes before it. A long gap is cut:
// from 1000 to 1250 ms the stage advances 100 ms and last_ms_ becomes 1250, so the other 150 ms
// are not made up later.
void Web_Loop::catch_up(double now_ms) {
  if (virtual_clock_) return;
  if (last_ms_ < 0) last_ms_ = now_ms;
  const double elapsed = std::min(now_ms - last_ms_, 100.0);
  last_ms_ = now_ms;
  if (elapsed <= 0) return;
  // Both are read before advance(), which can end the animation or run the due call and so change
  // the answers.
  const bool was_animating = stage_.wants_every_frame();
  const auto due = stage_.clock().next_due_ms();
  stage_.advance(elapsed);
  if (was_animating && !stage_.wants_every_frame()) dirty_ = true;   // the final state, once
  if (due && *due <= stage_.clock().now_ms() + 1e-6) dirty_ = true;  // a delayed call ran
}

void Web_Loop::touch(int phase, float x, float y) {
  if (stopped_) return;
  catch_up(emscripten_get_now());  // input meets the stage as it is now
  const Point p = backend_.geometry().to_content({x, y});
  Touch_Phase touch_phase = Touch_Phase::began;
  switch (phase) {
    case 0:
      if (touching_) return;  // one finger: a second one is not followed
      touching_ = true;
      touch_start_ = p;
      touch_phase = Touch_Phase::began;
      break;
    case 1:
      if (!touching_) return;
      touch_phase = Touch_Phase::moved;
      break;
    case 2:
    case 3:
      if (!touching_) return;
      touching_ = false;
      touch_phase = phase == 2 ? Touch_Phase::ended : Touch_Phase::cancelled;
      break;
    default:
      return;
  }
  stage_.dispatch_touch({touch_phase, p, touch_start_, 0});
  changed();
}

void Web_Loop::key(const std::string& name, bool down) {
  if (stopped_ || name.empty()) return;
  catch_up(emscripten_get_now());
  stage_.dispatch_key({name, down ? Key_Phase::down : Key_Phase::up});
  changed();
}

// On the virtual clock this is what brings new frames after the first, since schedule() returns
// early there.
void Web_Loop::changed() {
  if (stopped_) return;
  dirty_ = true;
  request_frame();
}

void Web_Loop::request_frame() {
  if (stopped_ || frame_requested_) return;
  frame_requested_ = true;
  page_request_frame();
}

void Web_Loop::frame(double now_ms) {
  // Cleared before schedule() runs; otherwise the request for the next frame would be dropped as
  // already made.
  frame_requested_ = false;
  if (stopped_) return;
  catch_up(now_ms);
  last_draw_ms_ = last_present_ms_ = 0;
  if (dirty_ || stage_.wants_every_frame()) {
    const double began = emscripten_get_now();
    backend_.render(stage_);
    ++frames_;
    dirty_ = false;
    const double drawn = emscripten_get_now();
    present();
    last_draw_ms_ = drawn - began;
    last_present_ms_ = emscripten_get_now() - drawn;
  }
  schedule();
}

void Web_Loop::timer(double now_ms) {
  if (stopped_) return;
  catch_up(now_ms);
  if (dirty_) request_frame();
  schedule();
}

void Web_Loop::schedule() {
  if (stopped_) return;
  if (virtual_clock_) return;  // time moves on the driver's advance only
  if (stage_.wants_every_frame()) {
    page_clear_timer();
    request_frame();
    return;
  }
  if (const auto due = stage_.clock().next_due_ms()) {
    // Rounded up so the timer is not set short of the due time: 16.2 ms ahead gives 17. A wait
    // over an hour is cut to one hour, and timer() then works out the rest.
    const double ahead = std::max(0.0, *due - stage_.clock().now_ms());
    page_set_timer(std::min(std::ceil(ahead), 3'600'000.0));
    return;
  }
  page_clear_timer();
}

void Web_Loop::present() {
  // Only what the drawing changed goes to the canvases: the screen's canvas, and over it, when
  // the painter leaves a frame to layers, each level's shading (an element the browser fades)
  // with a canvas of the items above it.
  const auto& layers = backend_.layers();
  bool shown = false;
  const raster::Pixmap& base = backend_.frame();
  for (const raster::Irect& r : backend_.last_damage()) shown = put(base, r, 0) || shown;
  const std::size_t levels = layers.on ? layers.levels.size() : 0;
  for (std::size_t k = 0; k < levels; ++k) {
    const auto& level = layers.levels[k];
    const Color& c = level.shade;
    const Shown_Level want{to_byte(c.r), to_byte(c.g), to_byte(c.b),
                           std::clamp(static_cast<double>(c.a) * level.shade_alpha, 0.0, 1.0)};
    const int layer = static_cast<int>(k) + 1;
    if (k < shown_levels_.size() && level.fresh) page_clear_level(layer);
    if (k >= shown_levels_.size() || level.fresh || !(shown_levels_[k] == want)) {
      page_set_shade(layer, want.r, want.g, want.b, want.alpha);
      shown = true;
    }
    if (k >= shown_levels_.size()) shown_levels_.push_back(want);
    shown_levels_[k] = want;
    for (const raster::Irect& rect : level.over_damaged) shown = put(*level.over, rect, layer) || shown;
  }
  while (shown_levels_.size() > levels) {
    page_clear_level(static_cast<int>(shown_levels_.size()));
    shown_levels_.pop_back();
    shown = true;
  }
  if (shown) ++presented_;
}

bool Web_Loop::put(const raster::Pixmap& pixels, const raster::Irect& r, int layer) {
  // The frame's 0xAARRGGBB words become the canvas's R, G, B, A bytes (canvas_bytes.hpp):
  // opaque on the screen's canvas; on a level's canvas (premultiplied, clear where nothing is
  // drawn) straight colour, which the canvas multiplies by the alpha again: the same
  // premultiplied bytes come back (the straight value is within half a step of c·255/a, so
  // c' = round(s·a/255) is within a/510 < 1/2 of c).
  const raster::Irect whole = raster::intersect(r, pixels.bounds());
  if (whole.w <= 0 || whole.h <= 0) return false;
  // In bands of at most band_bytes: a large rectangle (the whole first frame) is turned and
  // put a band at a time through one small buffer, whose pages are in place after the first
  // band and which stays in the cache while the canvas takes it, where a buffer of the whole
  // rectangle would be 12 MB of fresh pages at 1170 x 2532.
  const std::size_t row_bytes = static_cast<std::size_t>(whole.w) * 4;
  const int band_rows = static_cast<int>(std::max<std::size_t>(1, band_bytes / row_bytes));
  const std::size_t bytes = row_bytes * static_cast<std::size_t>(std::min(whole.h, band_rows));
  if (rgba_size_ < bytes) {
    rgba_.reset(new unsigned char[bytes]);  // not zeroed: every byte is written next
    rgba_size_ = bytes;
  }
  for (int band = whole.y; band < whole.bottom(); band += band_rows) {
    put_band(pixels, {whole.x, band, whole.w, std::min(band_rows, whole.bottom() - band)}, layer);
  }
  return true;
}

void Web_Loop::put_band(const raster::Pixmap& pixels, const raster::Irect& c, int layer) {
  unsigned char* out = rgba_.get();
  const std::size_t row_bytes = static_cast<std::size_t>(c.w) * 4;
  for (int y = c.y; y < c.y + c.h; ++y, out += row_bytes) to_canvas_bytes(pixels.row(y) + c.x, c.w, layer == 0, out);
  page_put_pixels(rgba_.get(), c.x, c.y, c.w, c.h, layer);
}

void Web_Loop::stop() {
  stopped_ = true;
  page_clear_timer();
}

}  // namespace platform::web
