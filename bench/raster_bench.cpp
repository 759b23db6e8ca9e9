// Prints the cost of the software drawing calls on a 1080 × 1920 frame, in nanoseconds per
// pixel drawn (the best of several runs), one line per call.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>

#include "platform/raster.hpp"

#if defined(RASTER_BENCH_PIXMAN)
#include <pixman.h>
#endif

using namespace platform;
using namespace platform::raster;

namespace {

constexpr int frame_w = 1080, frame_h = 1920;

// Runs `work` (which draws `pixels` pixels) several times; the best run's nanoseconds per pixel.
double ns_per_pixel(long long pixels, const std::function<void()>& work, int runs = 15) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto end = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::nano>(end - start).count());
  }
  return best / static_cast<double>(pixels);
}

#if defined(RASTER_BENCH_PIXMAN)
// The same draws through pixman, for comparison: bilinear OVER of premultiplied a8r8g8b8 (the
// raster's own pixel layout), each piece cut out as an image of its own with its edges
// repeated, as draw_image samples it.
struct Pixman_Draw {
  pixman_image_t* frame = nullptr;
  explicit Pixman_Draw(Pixmap& f)
      : frame(pixman_image_create_bits(PIXMAN_a8r8g8b8, f.width(), f.height(), f.data(), static_cast<int>(f.stride() * 4))) {}
  ~Pixman_Draw() { pixman_image_unref(frame); }
  void draw(const Pixmap& src, Irect piece, Irect dst) const {
    auto* bits = const_cast<std::uint32_t*>(src.row(piece.y) + piece.x);
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, piece.w, piece.h, bits, static_cast<int>(src.stride() * 4));
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(static_cast<double>(piece.w) / dst.w),
                                pixman_double_to_fixed(static_cast<double>(piece.h) / dst.h));
    pixman_image_set_transform(image, &t);
    pixman_image_set_filter(image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(image, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_OVER, image, nullptr, frame, 0, 0, 0, 0, dst.x, dst.y, dst.w, dst.h);
    pixman_image_unref(image);
  }
};
#endif

void report(const char* what, double ns) { std::printf("%-58s %6.2f ns/pixel\n", what, ns); }

// The same, with the time of one whole call (or frame) as well.
void report(const char* what, double ns, long long pixels) {
  std::printf("%-58s %6.2f ns/pixel %9.1f us\n", what, ns, ns * static_cast<double>(pixels) / 1000);
}

// Every pixel translucent, of random colours and alphas.
Pixmap noise(int w, int h, unsigned seed) {
  std::mt19937 gen(seed);
  Pixmap p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto v = static_cast<std::uint32_t>(gen());
      p.row(y)[x] = ((1 + (v >> 24) % 254) << 24) | (v & 0xFFFFFFu);
    }
  premultiply(p);
  return p;
}

// Like an icon sheet: discs of `cell`-pixel cells, opaque inside with a smooth shading, an
// anti-aliased rim and clear corners.
Pixmap discs(int w, int h, int cell) {
  Pixmap p(w, h);
  const float r = static_cast<float>(cell) * 0.45f, c = static_cast<float>(cell) / 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float dx = static_cast<float>(x % cell) + 0.5f - c, dy = static_cast<float>(y % cell) + 0.5f - c;
      const float a = std::clamp(r - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
      const auto alpha = static_cast<std::uint32_t>(a * 255 + 0.5f);
      const auto red = static_cast<std::uint32_t>(x * 255 / w), blue = static_cast<std::uint32_t>(y * 255 / h);
      p.row(y)[x] = (alpha << 24) | (red << 16) | (0x80u << 8) | blue;
    }
  premultiply(p);
  return p;
}

// Like a line of rendered text: white strokes with anti-aliased rims (premultiplied white: every
// channel the alpha), clear around them, as the text images are.
Pixmap glyphs(int w, int h) {
  Pixmap p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float dx = static_cast<float>(x % 30) + 0.5f - 15, dy = static_cast<float>(y % 34) + 0.5f - 17;
      const float ring = std::abs(std::sqrt(dx * dx + dy * dy) - 10);
      const float a = std::clamp(3.5f - ring, 0.0f, 1.0f);
      const auto alpha = static_cast<std::uint32_t>(a * 255 + 0.5f);
      p.row(y)[x] = (alpha << 24) | (alpha << 16) | (alpha << 8) | alpha;
    }
  return p;
}

// A nine-slice sheet's middle piece, 40 × 40 at (x, y): with uniform columns each row is one
// colour (a vertical gradient), with uniform rows each column is; `flat` is one colour.
enum class Flat_Art { columns, rows, both };
Pixmap nine_slice(Flat_Art kind) {
  Pixmap p(120, 120);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x) {
      const int t = kind == Flat_Art::columns ? y : kind == Flat_Art::rows ? x : 60;
      const auto level = static_cast<std::uint32_t>(90 + t);
      p.row(y)[x] = 0xFF000000u | (level << 16) | ((255 - level) << 8) | 0x40u;
    }
  return p;
}

// The keypad of the calculator screen: 14 rounded keys (a 4 × 4 grid with a wide zero and a
// tall enter key), each with a 2-unit (6.75 px) outline; at `scale` of its size (the panel's
// rise), every edge then on a fraction of a pixel.
struct Keypad {
  Round_Box keys[14];
  float outline = 0;
  long long pixels = 0;  // the keys' pixel bounds, which an animated frame redraws
};
Keypad keypad(float scale = 1) {
  Keypad k;
  const float unit = 3.375f * scale, x0 = 32.5f + 410.3f * (1 - scale), y0 = 1010.25f + 455.1f * (1 - scale);
  const float w = 240.6f * scale, h = 200.4f * scale, gap = 14.2f * scale, r = 6 * unit;
  k.outline = 2 * unit;
  int n = 0;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      if ((row == 3 && col == 1) || (row == 3 && col == 3)) continue;  // taken by the wide and tall keys
      float kw = w, kh = h;
      if (row == 3 && col == 0) kw = 2 * w + gap;
      if (row == 2 && col == 3) kh = 2 * h + gap;
      const float kx = x0 + static_cast<float>(col) * (w + gap), ky = y0 + static_cast<float>(row) * (h + gap);
      k.keys[n++] = Round_Box{kx, ky, kx + kw, ky + kh, r, r};
    }
  for (const Round_Box& b : k.keys) k.pixels += b.pixel_bounds().area();
  return k;
}

// What a frame of the keypad's rise draws: its captions and every key's fill and outline, at
// its full size and at 0.7 of it.
void keypad_figures(Pixmap& frame) {
  // The twelve captions while the panel grows: 61 x 103 text images at 95 %.
  const Pixmap caption = glyphs(61, 103);
  report("draw_image text 61x103 -> 58x99, 12 captions", ns_per_pixel(12 * 58 * 99, [&] {
           for (int i = 0; i < 12; ++i)
             draw_image(frame, caption, caption.bounds(), {100 + (i % 3) * 345, 1200 + (i / 3) * 162, 58, 99}, {}, frame.bounds());
         }), 12 * 58 * 99);

  const Color key_top{0.95f, 0.95f, 0.97f, 1}, key_bottom{0.80f, 0.82f, 0.86f, 1}, line{0.2f, 0.3f, 0.45f, 1};
  const Keypad pad = keypad();
  report("keypad frame: 14 outlines 6.75 px, opaque", ns_per_pixel(pad.pixels, [&] {
           for (const Round_Box& b : pad.keys) stroke_box(frame, b, pad.outline, pad.outline, line, 1, frame.bounds());
         }), pad.pixels);
  report("keypad frame: 14 outlines 6.75 px, translucent", ns_per_pixel(pad.pixels, [&] {
           for (const Round_Box& b : pad.keys) stroke_box(frame, b, pad.outline, pad.outline, line, 0.6f, frame.bounds());
         }), pad.pixels);
  report("keypad frame: 14 rounded gradient fills", ns_per_pixel(pad.pixels, [&] {
           for (const Round_Box& b : pad.keys) fill_box(frame, b, key_top, key_bottom, 1, frame.bounds());
         }), pad.pixels);
  const auto keys = [&](const Keypad& k) {
    for (const Round_Box& b : k.keys) {
      fill_box(frame, b, key_top, key_bottom, 1, frame.bounds());
      stroke_box(frame, b, k.outline, k.outline, line, 1, frame.bounds());
    }
  };
  report("keypad frame: fills and outlines", ns_per_pixel(pad.pixels, [&] { keys(pad); }), pad.pixels);
  // The same pixels, each key's fill and outline in one call (as the painter draws a key).
  const auto keys_in_one_call = [&](const Keypad& k) {
    for (const Round_Box& b : k.keys) fill_stroke_box(frame, b, key_top, key_bottom, k.outline, k.outline, line, 1, frame.bounds());
  };
  report("keypad frame: fill and outline in one call", ns_per_pixel(pad.pixels, [&] { keys_in_one_call(pad); }), pad.pixels);
  const Keypad risen = keypad(0.7f);
  report("keypad frame at 0.7 of its size: fills and outlines", ns_per_pixel(risen.pixels, [&] { keys(risen); }), risen.pixels);
  report("keypad frame at 0.7 of its size: in one call", ns_per_pixel(risen.pixels, [&] { keys_in_one_call(risen); }),
         risen.pixels);
}

}  // namespace

int main(int argc, char** argv) {
  // --keypad: only the keypad's figures (short enough to run under callgrind).
  const bool keypad_only = argc > 1 && std::strcmp(argv[1], "--keypad") == 0;
  Pixmap frame(frame_w, frame_h, true);
  fill(frame, frame.bounds(), 0xFF204060u);
  const long long frame_pixels = static_cast<long long>(frame_w) * frame_h;
  std::printf("frame %dx%d, vector unit %s\n", frame_w, frame_h, vector_unit());
  if (keypad_only) {
    keypad_figures(frame);
    return 0;
  }

  const Color shade{0, 0, 0, 0.5f};
  report("fill_box translucent, whole frame", ns_per_pixel(frame_pixels, [&] {
           fill_box(frame, Round_Box{0, 0, frame_w, frame_h, 0, 0}, shade, shade, 1, frame.bounds());
         }));
  const Color top{0.9f, 0.8f, 0.1f, 1}, bottom{0.1f, 0.2f, 0.9f, 1};
  report("fill_box opaque gradient, whole frame", ns_per_pixel(frame_pixels, [&] {
           fill_box(frame, Round_Box{0, 0, frame_w, frame_h, 0, 0}, top, bottom, 1, frame.bounds());
         }));

  const Pixmap translucent = noise(frame_w, frame_h, 1);
  report("draw_image 1:1, every pixel translucent", ns_per_pixel(frame_pixels, [&] {
           draw_image(frame, translucent, translucent.bounds(), frame.bounds(), {}, frame.bounds());
         }));
  report("draw_image 1:1, translucent, tinted", ns_per_pixel(frame_pixels, [&] {
           draw_image(frame, translucent, translucent.bounds(), frame.bounds(), {200, 220, 255, 180}, frame.bounds());
         }));
  const Pixmap mixed = discs(frame_w, frame_h, 120);
  report("draw_image 1:1, discs (opaque, rims, clear)", ns_per_pixel(frame_pixels, [&] {
           draw_image(frame, mixed, mixed.bounds(), frame.bounds(), {}, frame.bounds());
         }));

  // A sheet of 160 × 160 pieces drawn at 135 × 135, tiling the frame.
  const Pixmap sheet = discs(4 * 160, 160, 160);
  const int across = frame_w / 135, down = frame_h / 135;
  const long long tiled = static_cast<long long>(across) * down * 135 * 135;
  const auto tile = [&](Tint tint) {
    for (int j = 0; j < down; ++j)
      for (int i = 0; i < across; ++i)
        draw_image(frame, sheet, {((i + j) % 4) * 160, 0, 160, 160}, {i * 135, j * 135, 135, 135}, tint,
                   frame.bounds());
  };
  report("draw_image 160x160 -> 135x135 pieces", ns_per_pixel(tiled, [&] { tile({}); }));
  report("draw_image 160x160 -> 135x135 pieces, tinted", ns_per_pixel(tiled, [&] { tile({255, 128, 64, 200}); }));
  report("draw_image 40x40 -> 135x135 pieces (up)", ns_per_pixel(tiled, [&] {
           for (int j = 0; j < down; ++j)
             for (int i = 0; i < across; ++i)
               draw_image(frame, sheet, {i * 40 % 600, 60, 40, 40}, {i * 135, j * 135, 135, 135}, {}, frame.bounds());
         }));

  // A large translucent piece scaled up over most of the frame.
  const Pixmap big = discs(512, 512, 128);
  const Irect big_to{40, 200, 1000, 1400};
  report("draw_image 512x512 -> 1000x1400 (discs)", ns_per_pixel(1000LL * 1400, [&] {
           draw_image(frame, big, big.bounds(), big_to, {}, frame.bounds());
         }), 1000LL * 1400);
#if defined(RASTER_BENCH_PIXMAN)
  {
    const Pixman_Draw pixman(frame);
    report("  pixman: 160x160 -> 135x135 pieces", ns_per_pixel(tiled, [&] {
             for (int j = 0; j < down; ++j)
               for (int i = 0; i < across; ++i) pixman.draw(sheet, {((i + j) % 4) * 160, 0, 160, 160}, {i * 135, j * 135, 135, 135});
           }));
    const Pixmap caption = glyphs(61, 103);
    report("  pixman: text 61x103 -> 58x99, 12 captions", ns_per_pixel(12 * 58 * 99, [&] {
             for (int i = 0; i < 12; ++i)
               pixman.draw(caption, caption.bounds(), {100 + (i % 3) * 345, 1200 + (i / 3) * 162, 58, 99});
           }), 12 * 58 * 99);
    report("  pixman: 512x512 -> 1000x1400 (discs)", ns_per_pixel(1000LL * 1400, [&] { pixman.draw(big, big.bounds(), big_to); }),
           1000LL * 1400);
  }
#endif

  report("scale() 160x160 -> 135x135", ns_per_pixel(135 * 135 * 40, [&] {
           for (int i = 0; i < 40; ++i) {
             const Pixmap s = scale(sheet, {(i % 4) * 160, 0, 160, 160}, 135, 135);
             if (!s) std::abort();
           }
         }));

  // Stretched nine-slice middle pieces, drawn straight from the sheet and made by scale().
  const long long middle = 1000LL * 1400;
  const struct {
    Flat_Art kind;
    const char* draw;
    const char* made;
  } flats[] = {{Flat_Art::columns, "draw_image middle 40x40 -> 1000x1400, uniform columns", "scale() middle 40x40 -> 1000x1400, uniform columns"},
               {Flat_Art::rows, "draw_image middle 40x40 -> 1000x1400, uniform rows", "scale() middle 40x40 -> 1000x1400, uniform rows"},
               {Flat_Art::both, "draw_image middle 40x40 -> 1000x1400, one colour", "scale() middle 40x40 -> 1000x1400, one colour"}};
  for (const auto& f : flats) {
    const Pixmap art = nine_slice(f.kind);
    report(f.draw, ns_per_pixel(middle, [&] { draw_image(frame, art, {40, 40, 40, 40}, {40, 200, 1000, 1400}, {}, frame.bounds()); }), middle);
    report(f.made, ns_per_pixel(middle, [&] {
             const Pixmap s = scale(art, {40, 40, 40, 40}, 1000, 1400);
             if (!s) std::abort();
           }), middle);
  }
  {
    const Pixmap art = nine_slice(Flat_Art::columns);
    report("draw_image middle, uniform columns, tinted", ns_per_pixel(middle, [&] {
             draw_image(frame, art, {40, 40, 40, 40}, {40, 200, 1000, 1400}, {255, 230, 200, 160}, frame.bounds());
           }), middle);
  }

  keypad_figures(frame);

  // A decoded sprite sheet made premultiplied, as the decoders do once at start-up (a fresh
  // copy of the decoded pixels each run, the copy timed alone beside it).
  {
    const Pixmap decoded = discs(2048, 2048, 128);
    Pixmap work(2048, 2048);
    report("premultiply() 2048x2048 sheet, in place", ns_per_pixel(2048LL * 2048, [&] {
             copy(work, decoded, work.bounds());
             premultiply(work);
           }), 2048LL * 2048);
    report("  copy() alone, 2048x2048", ns_per_pixel(2048LL * 2048, [&] { copy(work, decoded, work.bounds()); }),
           2048LL * 2048);
  }

  Pixmap other(frame_w, frame_h, true);
  report("copy(), whole frame", ns_per_pixel(frame_pixels, [&] { copy(other, frame, frame.bounds()); }));
  report("copy_shaded() dim layer, whole frame", ns_per_pixel(frame_pixels, [&] {
           copy_shaded(other, frame, frame.bounds(), {0, 0, 0, 0.65f}, 0.5f);
         }));
  report("fill(), whole frame", ns_per_pixel(frame_pixels, [&] { fill(frame, frame.bounds(), 0xFF000000u); }));
  return 0;
}
