// Software drawing into 32-bit pixel buffers: the backend's whole frame is made of these calls.
//
// Pixels are ARGB8888 as a 32-bit value (0xAARRGGBB; on a little-endian machine the bytes in
// memory are B, G, R, A), premultiplied: each colour channel is already times the alpha / 255,
// so none exceeds the alpha and a clear pixel is 0. Images decoded with straight alpha are made
// premultiplied with premultiply() before they are drawn. (An opaque pixel is the same both
// ways, so a frame, which is opaque, is the picture as it shows.)
//
// Every call takes a clip, and a pixel's value never depends on it: drawing a shape or an image
// with a clip gives, inside the clip, exactly the pixels the same call gives without it. The
// painter relies on this to redraw only the parts of a frame that changed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/geometry.hpp"

namespace platform::raster {

// The vector instructions the raster's loops were compiled to: "SSE2" (with an AVX2 loop chosen
// at run time where the processor has it: "SSE2+AVX2"), "NEON", "SIMD128" (WebAssembly), or
// "none" (plain loops, or SIMDe's portable code on another target).
const char* vector_unit();

// A rectangle of whole pixels.
struct Irect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  int right() const { return x + w; }
  int bottom() const { return y + h; }
  long long area() const { return empty() ? 0 : static_cast<long long>(w) * h; }
  bool operator==(const Irect&) const = default;
};
// The common part (empty when they do not meet) and the smallest rectangle holding both
// (an empty one is ignored).
Irect intersect(const Irect& a, const Irect& b);
Irect unite(const Irect& a, const Irect& b);

// An owned pixel buffer, zero (transparent black) when made. Large buffers are mapped straight
// from the system: pages that are never written take no memory, so an image decoded with its
// fully transparent rows and runs left unwritten costs only what it shows.
class Pixmap {
 public:
  Pixmap() = default;
  // An empty pixmap when the size is not positive or too large. A `dense` pixmap (a frame,
  // whose every pixel is written) asks the system for large pages, which fault in far fewer
  // times than small ones.
  Pixmap(int width, int height, bool dense = false);
  // A pixmap whose every pixel its maker writes at once (a scaled piece, a text image): not
  // zeroed, taken from the heap when small (freed ones are reused without faulting pages in
  // again) and with its pages faulted in together when large.
  static Pixmap for_writing(int width, int height) { return Pixmap(width, height, Written_Whole{}); }
  ~Pixmap();
  Pixmap(Pixmap&& other) noexcept;
  Pixmap& operator=(Pixmap&& other) noexcept;
  Pixmap(const Pixmap&) = delete;
  Pixmap& operator=(const Pixmap&) = delete;

  explicit operator bool() const { return pixels_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  std::ptrdiff_t stride() const { return width_; }  // pixels from one row to the next
  std::uint32_t* row(int y) { return pixels_ + static_cast<std::ptrdiff_t>(y) * width_; }
  const std::uint32_t* row(int y) const { return pixels_ + static_cast<std::ptrdiff_t>(y) * width_; }
  std::uint32_t* data() { return pixels_; }
  const std::uint32_t* data() const { return pixels_; }
  std::size_t bytes() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4; }
  Irect bounds() const { return {0, 0, width_, height_}; }

 private:
  struct Written_Whole {};
  Pixmap(int width, int height, Written_Whole);

  void release();
  std::uint32_t* pixels_ = nullptr;
  int width_ = 0, height_ = 0;
  bool mapped_ = false;
};

// A colour multiplier applied to an image's pixels, as the straight colour (r, g, b) at alpha
// `a`: each colour channel times r·a / 255² (the tint premultiplied), the alpha times a / 255,
// each rounded.
struct Tint {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  bool plain() const { return r == 255 && g == 255 && b == 255 && a == 255; }
};

// Straight alpha to premultiplied: n pixels read from `from` and written to `to` (the same
// pixels, or ones that do not overlap), each colour channel times the alpha / 255, rounded.
void premultiply(const std::uint32_t* from, std::uint32_t* to, std::ptrdiff_t n);
// The same over a whole pixmap, in place.
void premultiply(Pixmap& image);

// Sets every pixel of `area` (within the pixmap) to `argb`.
void fill(Pixmap& dst, Irect area, std::uint32_t argb);
// Copies `area` of `src` to the same place in `dst` (pixmaps of one size).
void copy(Pixmap& dst, const Pixmap& src, Irect area);

// Blends the piece `src_rect` of `src` onto the rectangle `dst_rect` of `dst`, tinted, drawing
// only inside `clip` (and the pixmap). When the sizes differ the piece is scaled with bilinear
// filtering of the premultiplied pixels; samples never reach outside `src_rect` (the edge
// pixels of the piece are repeated), so neighbouring pieces of a sprite sheet never bleed in.
// Equal sizes copy pixel for pixel. Blending (source over): out = src + dst·(1 − a) for each
// of the four channels, with src the tinted source and a its alpha, rounded to the nearest
// 8-bit value. A source colour channel above its alpha counts as the alpha.
void draw_image(Pixmap& dst, const Pixmap& src, Irect src_rect, Irect dst_rect, Tint tint, Irect clip);

// The samples draw_image takes when it scales `src_rect` to w × h, as a new w × h pixmap
// (untinted): drawing the result pixel for pixel gives exactly the pixels of drawing the piece
// scaled. An empty pixmap when the piece or size is empty.
Pixmap scale(const Pixmap& src, Irect src_rect, int w, int h);

// Whether every row of the piece is one colour or every row is the same (stretched flat art,
// such as a nine-slice sheet's middle and edge pieces). draw_image scales such a piece at
// about the cost of a 1:1 draw, so making it scaled with scale() first gains nothing.
bool flat_piece(const Pixmap& src, Irect src_rect);

// A rectangle with elliptic corners in device pixels (fractional edges allowed).
struct Round_Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0, rx = 0, ry = 0;
  // How much of pixel (x, y) the shape covers, 0 to 1.
  float coverage(int x, int y) const;
  // Pixels of row y wholly inside the shape: [first, last) (first == last when none).
  void full_span(int y, int& first, int& last) const;
  // The pixels the shape may touch.
  Irect pixel_bounds() const;
  // The largest band of rows whose full spans are all alike, as a rectangle: pixels every one
  // of which the shape covers wholly (empty when there is no such row).
  Irect full_rect() const;
};

// Fills the shape with exact pixel coverage: a vertical gradient from `top` at the shape's top
// edge to `bottom` at its bottom edge (equal colours: a solid fill), faded by `alpha`.
void fill_box(Pixmap& dst, const Round_Box& box, const Color& top, const Color& bottom, float alpha, Irect clip);
// Copies `area` of `src` to the same place in `dst` with `color` faded by `alpha` blended over
// it, in one pass over the memory: the pixels of copy() and then fill_box() of a plain box
// (no corners) of that colour covering the area wholly.
void copy_shaded(Pixmap& dst, const Pixmap& src, Irect area, const Color& color, float alpha);
// Strokes the inside of the shape's edge, `width_x` and `width_y` pixels wide.
void stroke_box(Pixmap& dst, const Round_Box& box, float width_x, float width_y, const Color& color, float alpha,
                Irect clip);
// Fills the shape as fill_box() does and strokes it as stroke_box() does, with one alpha and
// clip, in one pass over each row: exactly the pixels of the two calls one after the other.
// The fill leaves out the pixels the outline stores whatever lies under them, and the two
// share the work out of the shape's curve in each row through the corners.
void fill_stroke_box(Pixmap& dst, const Round_Box& box, const Color& top, const Color& bottom, float width_x,
                     float width_y, const Color& line, float alpha, Irect clip);

}  // namespace platform::raster
