#include "platform/web/web_images.hpp"

#include <emscripten.h>

#include <cstdint>

#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

#include "platform/render/image_limits.hpp"

namespace {

// clang-format off
// The size of the page's pixels of `path` in size[0], size[1] and their order in size[2]
// (Pixel_Order bits); 0 when it holds none.
EM_JS(int, page_decoded_size, (const char* path, int* size), {
  const image = Module.ampacityPage.decodedImage(UTF8ToString(path));
  if (!image) return 0;
  HEAP32[size >> 2] = image.width;
  HEAP32[(size >> 2) + 1] = image.height;
  HEAP32[(size >> 2) + 2] = (image.order.startsWith("bgr") ? 1 : 0) | (image.order.endsWith("x") ? 2 : 0);
  return 1;
});
// Copies them (width * height * 4 bytes) to `to` and lets them go; 0 when it cannot.
EM_JS(int, page_take_decoded, (const char* path, unsigned char* to, int bytes), {
  return Module.ampacityPage.takeDecodedImage(UTF8ToString(path), to, bytes) ? 1 : 0;
});
// Copies the rectangle (x, y, w, h) of them to `to`, w * 4 bytes a row, and keeps them; 0
// when it cannot.
EM_JS(int, page_copy_decoded_rect, (const char* path, int x, int y, int w, int h, unsigned char* to), {
  return Module.ampacityPage.copyDecodedRect(UTF8ToString(path), x, y, w, h, to) ? 1 : 0;
});
// Lets them go.
EM_JS(void, page_drop_decoded, (const char* path), { Module.ampacityPage.dropDecodedImage(UTF8ToString(path)); });
// clang-format on

enum Pixel_Order { bgr_first = 1, opaque = 2 };

// Straight R, G, B, A (or B, G, R, A) bytes to the raster's premultiplied 0xAARRGGBB words
// (B, G, R, A in memory), in place, a row at a time.
void to_raster_order(std::uint32_t* row, int width, int order) {
  const bool swap = (order & bgr_first) == 0;
  const std::uint32_t alpha = (order & opaque) != 0 ? 0xFF000000u : 0;
  int x = 0;
#ifdef __wasm_simd128__
  const v128_t set_alpha = wasm_i32x4_splat(static_cast<std::int32_t>(alpha));
  for (; x + 4 <= width; x += 4) {
    v128_t v = wasm_v128_load(row + x);
    if (swap) v = wasm_i8x16_shuffle(v, v, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    wasm_v128_store(row + x, wasm_v128_or(v, set_alpha));
  }
#endif
  for (; x < width; ++x) {
    const std::uint32_t v = row[x];  // the first byte in memory is the low one
    row[x] = (swap ? (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu) : v) | alpha;
  }
  if (alpha == 0) platform::raster::premultiply(row, row, width);
}

}  // namespace

namespace platform::web {

raster::Pixmap Page_Image_Decoder::take_from_page(const std::string& path) {
  int size[3] = {0, 0, 0};
  if (page_decoded_size(path.c_str(), size) == 0) return {};
  if (!render::image_size_allowed(static_cast<std::uint64_t>(size[0] > 0 ? size[0] : 0),
                                  static_cast<std::uint64_t>(size[1] > 0 ? size[1] : 0))) {
    return {};
  }
  raster::Pixmap pixels = raster::Pixmap::for_writing(size[0], size[1]);
  if (!pixels) return {};
  if (page_take_decoded(path.c_str(), reinterpret_cast<unsigned char*>(pixels.data()),
                        static_cast<int>(pixels.bytes())) == 0) {
    return {};
  }
  for (int y = 0; y < pixels.height(); ++y) to_raster_order(pixels.row(y), pixels.width(), size[2]);
  return pixels;
}

std::vector<raster::Pixmap> Page_Image_Decoder::decode_parts(const std::string& path,
                                                              const std::vector<raster::Irect>& parts,
                                                              std::string& error) {
  // Only the parts' rectangles come into the module's memory: a sprite sheet's pieces are a
  // part of the sheet, which is never held whole here.
  const auto declared = libpng_.probe(path);
  int size[3] = {0, 0, 0};
  if (declared && page_decoded_size(path.c_str(), size) != 0) {
    std::vector<raster::Pixmap> pieces;
    const raster::Irect whole{0, 0, declared->width, declared->height};
    if (size[0] == declared->width && size[1] == declared->height) {
      for (const raster::Irect& part : parts) {
        if (part.empty() || raster::intersect(part, whole) != part) break;
        raster::Pixmap piece = raster::Pixmap::for_writing(part.w, part.h);
        if (!piece || page_copy_decoded_rect(path.c_str(), part.x, part.y, part.w, part.h,
                                             reinterpret_cast<unsigned char*>(piece.data())) == 0) {
          break;
        }
        for (int y = 0; y < piece.height(); ++y) to_raster_order(piece.row(y), piece.width(), size[2]);
        pieces.push_back(std::move(piece));
      }
    }
    page_drop_decoded(path.c_str());
    if (pieces.size() == parts.size()) {
      ++from_page_;
      return pieces;
    }
  }
  ++decoded_here_;
  return libpng_.decode_parts(path, parts, error);
}

raster::Pixmap Page_Image_Decoder::decode(const std::string& path, std::string& error) {
  // The page's pixels only when they are those of the file as its header declares it.
  const auto declared = libpng_.probe(path);
  if (declared) {
    raster::Pixmap pixels = take_from_page(path);
    if (pixels && pixels.width() == declared->width && pixels.height() == declared->height) {
      ++from_page_;
      return pixels;
    }
  }
  ++decoded_here_;
  return libpng_.decode(path, error);
}

}  // namespace platform::web
