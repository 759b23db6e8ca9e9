#include "platform/web/web_loop.hpp"

#include <emscripten.h>

#include <algorithm>
#include <memory>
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

void Web_Loop::catch_up(double now_ms) {
  if (virtual_clock_) return;
  if (last_ms_ < 0) last_ms_ = now_ms;
  const double elapsed = std::min(now_ms - last_ms_, 100.0);
  last_ms_ = now_ms;
  if (elapsed <= 0) return;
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
  // The frame's 0xAARRGGBB words (B, G, R, A in memory) become the canvas's R, G, B, A bytes:
  // opaque on the screen's canvas; on a level's canvas (premultiplied, clear where nothing is
  // drawn) each colour times 255 / alpha, rounded, which the canvas takes as straight colour
  // and multiplies by the alpha again: the same premultiplied bytes come back (the straight
  // value is within half a step of c·255/a, so c' = round(s·a/255) is within a/510 < 1/2 of c).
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
  const bool opaque_layer = layer == 0;
  const auto one = [opaque_layer](std::uint32_t v, unsigned char* to) {
    const std::uint32_t a = opaque_layer ? 255 : v >> 24;
    const auto straight = [a](std::uint32_t ch) {
      if (a == 255) return static_cast<unsigned char>(ch);
      if (a == 0) return static_cast<unsigned char>(0);
      return static_cast<unsigned char>(std::min<std::uint32_t>(255, (ch * 255 + a / 2) / a));
    };
    to[0] = straight((v >> 16) & 0xFF);
    to[1] = straight((v >> 8) & 0xFF);
    to[2] = straight(v & 0xFF);
    to[3] = static_cast<unsigned char>(a);
  };
  for (int y = c.y; y < c.y + c.h; ++y) {
    const std::uint32_t* row = pixels.row(y) + c.x;
    int x = 0;
#ifdef __wasm_simd128__
    // Four pixels a vector, the first and third byte of each swapped: on the screen's canvas
    // with alpha set; on a level's as they are where all four are opaque or clear, else each
    // channel as a float times 255 / alpha (alpha's own lane times 1; a clear pixel's 0 · ∞
    // saturates to 0), rounded. Sixteen at a time where all are opaque (most of a panel).
    const v128_t alpha = wasm_i32x4_splat(static_cast<std::int32_t>(0xFF000000u));
    const auto swap = [](v128_t v) { return wasm_i8x16_shuffle(v, v, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15); };
    const auto opaque = [alpha](v128_t v) { return !wasm_v128_any_true(wasm_v128_andnot(alpha, v)); };
    const auto straight4 = [&](v128_t v) {
      if (opaque(v) || !wasm_v128_any_true(v)) return swap(v);
      // Each colour channel 0 or equal to its alpha (white or black faded, such as a fading
      // field or text, and clear pixels): straight 255 or 0, alpha as it is.
      const v128_t a = wasm_i8x16_shuffle(v, v, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
      const v128_t full = wasm_i8x16_eq(v, a), none = wasm_i8x16_eq(v, wasm_i32x4_splat(0));
      if (wasm_i8x16_all_true(wasm_v128_or(full, none))) return swap(wasm_v128_bitselect(v, wasm_v128_andnot(full, none), alpha));
      const v128_t half = wasm_f32x4_splat(0.5f), one_f = wasm_f32x4_splat(1.0f);
      const v128_t alpha_lane = wasm_i32x4_make(0, 0, 0, -1);
      const v128_t k = wasm_f32x4_div(wasm_f32x4_splat(255.0f), wasm_f32x4_convert_i32x4(wasm_u32x4_shr(v, 24)));
      const v128_t swapped = swap(v);
      const v128_t lo = wasm_u16x8_extend_low_u8x16(swapped), hi = wasm_u16x8_extend_high_u8x16(swapped);
      const v128_t px[4] = {wasm_u32x4_extend_low_u16x8(lo), wasm_u32x4_extend_high_u16x8(lo), wasm_u32x4_extend_low_u16x8(hi),
                            wasm_u32x4_extend_high_u16x8(hi)};
      const v128_t ks[4] = {wasm_i32x4_shuffle(k, k, 0, 0, 0, 0), wasm_i32x4_shuffle(k, k, 1, 1, 1, 1),
                            wasm_i32x4_shuffle(k, k, 2, 2, 2, 2), wasm_i32x4_shuffle(k, k, 3, 3, 3, 3)};
      v128_t t[4];
      for (int i = 0; i < 4; ++i) {
        const v128_t f = wasm_v128_bitselect(one_f, ks[i], alpha_lane);
        t[i] = wasm_i32x4_trunc_sat_f32x4(wasm_f32x4_add(wasm_f32x4_mul(wasm_f32x4_convert_i32x4(px[i]), f), half));
      }
      return wasm_u8x16_narrow_i16x8(wasm_i16x8_narrow_i32x4(t[0], t[1]), wasm_i16x8_narrow_i32x4(t[2], t[3]));
    };
    if (opaque_layer) {
      for (; x + 4 <= c.w; x += 4, out += 16) wasm_v128_store(out, wasm_v128_or(swap(wasm_v128_load(row + x)), alpha));
    } else {
      for (; x + 16 <= c.w; x += 16, out += 64) {
        const v128_t v0 = wasm_v128_load(row + x), v1 = wasm_v128_load(row + x + 4);
        const v128_t v2 = wasm_v128_load(row + x + 8), v3 = wasm_v128_load(row + x + 12);
        if (opaque(wasm_v128_and(wasm_v128_and(v0, v1), wasm_v128_and(v2, v3)))) {
          wasm_v128_store(out, swap(v0));
          wasm_v128_store(out + 16, swap(v1));
          wasm_v128_store(out + 32, swap(v2));
          wasm_v128_store(out + 48, swap(v3));
        } else {
          wasm_v128_store(out, straight4(v0));
          wasm_v128_store(out + 16, straight4(v1));
          wasm_v128_store(out + 32, straight4(v2));
          wasm_v128_store(out + 48, straight4(v3));
        }
      }
      for (; x + 4 <= c.w; x += 4, out += 16) wasm_v128_store(out, straight4(wasm_v128_load(row + x)));
    }
#endif
    for (; x < c.w; ++x, out += 4) one(row[x], out);
  }
  page_put_pixels(rgba_.get(), c.x, c.y, c.w, c.h, layer);
}

void Web_Loop::stop() {
  stopped_ = true;
  page_clear_timer();
}

}  // namespace platform::web
