/*
 * Drives the stage from a browser page's callbacks. Touch, key, frame and timer calls first bring
 * the stage's clock up to date through catch_up(). Input then goes to the stage and marks it
 * dirty; a frame draws only if the stage is dirty or animating, and copies the damaged rectangles
 * to the canvas. After a frame or a timer, schedule() picks what to ask the page for next. Once
 * stopped_ is set, nothing more is dispatched, drawn or requested.
 */
#include "platform/web/web_loop.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

#include "platform/time.hpp"

namespace {

// clang-format off
EM_JS(void, page_request_frame, (), { Module.ampacityPage.requestFrame(); });
EM_JS(void, page_set_timer, (double ms), { Module.ampacityPage.setTimer(ms); });
EM_JS(void, page_clear_timer, (), { Module.ampacityPage.clearTimer(); });
EM_JS(void, page_put_pixels, (const unsigned char* rgba, int x, int y, int w, int h), {
  Module.ampacityPage.putPixels(rgba, x, y, w, h);
});
// clang-format on

}  // namespace

namespace platform::web {

Web_Loop::Web_Loop(Stage& stage, sdl::Sdl_Backend& backend, bool virtual_clock)
    : stage_(stage), backend_(backend), virtual_clock_(virtual_clock) {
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
  // Only what the drawing changed goes to the canvas, each rectangle turned from the frame's
  // 0xAARRGGBB words (B, G, R, A in memory) into the canvas's R, G, B, A bytes, opaque.
  const raster::Pixmap& frame = backend_.frame();
  const auto& damage = backend_.last_damage();
  if (damage.empty()) return;
  ++presented_;
  for (const raster::Irect& r : damage) {
    // Clipped so that the row pointer and width stay inside the frame.
    const raster::Irect c = raster::intersect(r, frame.bounds());
    if (c.w <= 0 || c.h <= 0) continue;
    rgba_.resize(static_cast<std::size_t>(c.w) * static_cast<std::size_t>(c.h) * 4);
    unsigned char* out = rgba_.data();
    for (int y = c.y; y < c.y + c.h; ++y) {
      const std::uint32_t* row = frame.row(y) + c.x;
      int x = 0;
#ifdef __wasm_simd128__
      // Four pixels a step: swap the first and third byte of each, alpha set.
      const v128_t opaque = wasm_i32x4_splat(static_cast<std::int32_t>(0xFF000000u));
      // A width of 10 takes two steps here and leaves x at 8; the loop below does the last two
      // pixels, or all of them without SIMD.
      for (; x + 4 <= c.w; x += 4) {
        const v128_t v = wasm_v128_load(row + x);
        const v128_t swapped = wasm_i8x16_shuffle(v, v, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
        wasm_v128_store(out, wasm_v128_or(swapped, opaque));
        out += 16;
      }
#endif
      for (; x < c.w; ++x) {
        const std::uint32_t v = row[x];
        out[0] = static_cast<unsigned char>(v >> 16);
        out[1] = static_cast<unsigned char>(v >> 8);
        out[2] = static_cast<unsigned char>(v);
        out[3] = 255;
        out += 4;
      }
    }
    // rgba_ is reused for the next rectangle, so the page has to take the pixels during this call.
    page_put_pixels(rgba_.data(), c.x, c.y, c.w, c.h);
  }
}

void Web_Loop::stop() {
  stopped_ = true;
  page_clear_timer();
}

}  // namespace platform::web
