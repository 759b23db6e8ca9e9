// Prints the cost of the software drawing calls on a 1080 × 1920 frame, in nanoseconds per
// pixel drawn (the best of several runs), one line per call.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

#include "platform/raster.hpp"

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

void report(const char* what, double ns) { std::printf("%-52s %6.2f ns/pixel\n", what, ns); }

// Every pixel translucent, of random colours and alphas.
Pixmap noise(int w, int h, unsigned seed) {
  std::mt19937 gen(seed);
  Pixmap p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto v = static_cast<std::uint32_t>(gen());
      p.row(y)[x] = ((1 + (v >> 24) % 254) << 24) | (v & 0xFFFFFFu);
    }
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
  return p;
}

}  // namespace

int main() {
  Pixmap frame(frame_w, frame_h, true);
  fill(frame, frame.bounds(), 0xFF204060u);
  const long long frame_pixels = static_cast<long long>(frame_w) * frame_h;
  std::printf("frame %dx%d\n", frame_w, frame_h);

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

  report("scale() 160x160 -> 135x135", ns_per_pixel(135 * 135 * 40, [&] {
           for (int i = 0; i < 40; ++i) {
             const Pixmap s = scale(sheet, {(i % 4) * 160, 0, 160, 160}, 135, 135);
             if (!s) std::abort();
           }
         }));

  Pixmap other(frame_w, frame_h, true);
  report("copy(), whole frame", ns_per_pixel(frame_pixels, [&] { copy(other, frame, frame.bounds()); }));
  report("fill(), whole frame", ns_per_pixel(frame_pixels, [&] { fill(frame, frame.bounds(), 0xFF000000u); }));
  return 0;
}
