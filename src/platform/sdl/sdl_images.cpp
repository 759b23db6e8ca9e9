#include "platform/sdl/sdl_images.hpp"

#include "platform/render/image_limits.hpp"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform::sdl {

using raster::Pixmap;

namespace {

[[noreturn]] void png_quiet_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_quiet_warning(png_structp, png_const_charp) {}

// Runs `body(context)` under libpng's error jump: false when libpng reported an error (the
// body's frames then are left as they are, so it holds nothing that needs destroying). The
// function that calls setjmp holds no objects and catches nothing: with WebAssembly's own
// exceptions, setjmp and a function's exception handling cannot share a function.
bool with_png_errors(png_structp png, void (*body)(void*), void* context) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  body(context);
  return true;
}

// Writes a decoded row into the pixmap, leaving runs of fully transparent black pixels
// unwritten: the pixmap is zero already, and pages never written take no memory (the empty
// slots of a sprite sheet then cost nothing). Blocks of 16 pixels with any pixel set are
// copied whole (the zeros among them are there already), a test the compiler makes a vector
// one.
void store_row(std::uint32_t* to, const std::uint32_t* from, int width) {
  constexpr int block = 16;
  int x = 0;
  for (; x + block <= width; x += block) {
    std::uint32_t any = 0;
    for (int i = 0; i < block; ++i) any |= from[x + i];
    if (any != 0) std::memcpy(to + x, from + x, block * 4);
  }
  for (; x < width; ++x) {
    if (from[x] != 0) to[x] = from[x];
  }
}

// The common case of the app's own art, 8-bit RGBA without colour-space chunks, read row by
// row through libpng's classic interface: the same bytes as the simplified interface gives (no
// gamma work applies), with zlib's Adler-32 check of the inflated data skipped (the chunks'
// CRCs still guard the file; the Adler-32 pass is a tenth of start-up). `rows` is told the
// size first (`start(width, height)`, false to stop there), then takes rows 0 to
// `last_row()` one at a time (`take(y, pixels)`, straight alpha, ARGB8888 in memory on a
// little-endian machine); the rest of the file is not read. False when the file is of
// another kind or cannot be read (the caller then tries the simplified interface).
template <class Rows>
bool read_plain_rgba_png(const std::string& path, Rows& rows) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  struct Reading {
    png_structp png;
    png_infop info;
    std::FILE* file;
    Rows& rows;
    std::vector<std::uint32_t> row;
    bool ok = false;
  } reading{png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_quiet_error, png_quiet_warning), nullptr, file,
            rows, {}};
  png_structp png = reading.png;
  png_infop info = reading.info = png != nullptr ? png_create_info_struct(png) : nullptr;
  const auto read = [](void* context) {
    Reading& r = *static_cast<Reading*>(context);
    png_init_io(r.png, r.file);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(r.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(r.png, r.info);
    const png_uint_32 w = png_get_image_width(r.png, r.info), h = png_get_image_height(r.png, r.info);
    const bool plain = png_get_bit_depth(r.png, r.info) == 8 && png_get_color_type(r.png, r.info) == PNG_COLOR_TYPE_RGBA &&
                       png_get_interlace_type(r.png, r.info) == PNG_INTERLACE_NONE &&
                       png_get_valid(r.png, r.info, PNG_INFO_gAMA | PNG_INFO_sRGB | PNG_INFO_iCCP | PNG_INFO_cHRM | PNG_INFO_sBIT) == 0 &&
                       render::image_size_allowed(w, h);
    if (plain && r.rows.start(static_cast<int>(w), static_cast<int>(h))) {
      png_set_bgr(r.png);  // ARGB8888 in memory on a little-endian machine
      r.row.resize(w);
      const int last = r.rows.last_row();
      for (int y = 0; y <= last; ++y) {
        png_read_row(r.png, reinterpret_cast<png_bytep>(r.row.data()), nullptr);
        r.rows.take(y, r.row.data());
      }
      r.ok = true;
    }
  };
  const bool ok = png != nullptr && info != nullptr && with_png_errors(png, read, &reading) && reading.ok;
  png_destroy_read_struct(png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr, nullptr);
  std::fclose(file);
  return ok;
}

// The whole image, premultiplied; an empty pixmap when it is not plain RGBA art.
Pixmap load_plain_rgba_png(const std::string& path) {
  struct Whole {
    Pixmap result;
    bool start(int w, int h) {
      result = Pixmap(w, h);
      return static_cast<bool>(result);
    }
    int last_row() const { return result.height() - 1; }
    void take(int y, std::uint32_t* pixels) {
      raster::premultiply(pixels, pixels, result.width());
      store_row(result.row(y), pixels, result.width());
    }
  } whole;
  if (!read_plain_rgba_png(path, whole)) return {};
  return std::move(whole.result);
}

// The size a PNG file's header gives, as declared (render::image_size_allowed decides whether
// it is read); false when it is not a PNG.
bool png_size(const std::string& path, std::uint32_t& width, std::uint32_t& height) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  unsigned char head[24];
  const bool read = std::fread(head, 1, sizeof head, file) == sizeof head;
  std::fclose(file);
  static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!read || std::memcmp(head, signature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
  const auto be32 = [&](int at) {
    return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) | (std::uint32_t{head[at + 2]} << 8) |
           std::uint32_t{head[at + 3]};
  };
  width = be32(16);
  height = be32(20);
  return true;
}

// Any other PNG through libpng's simplified interface (colour types, bit depths, gamma).
Pixmap load_png(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return {};
  if (!render::image_size_allowed(png.width, png.height)) {
    png_image_free(&png);
    return {};
  }
  png.format = PNG_FORMAT_BGRA;  // ARGB8888 in memory on a little-endian machine
  Pixmap result(static_cast<int>(png.width), static_cast<int>(png.height));
  if (!result) {
    png_image_free(&png);
    return {};
  }
  if (png_image_finish_read(&png, nullptr, result.data(), static_cast<png_int_32>(result.stride() * 4), nullptr) == 0) {
    png_image_free(&png);
    return {};
  }
  raster::premultiply(result);
  return result;
}

}  // namespace

Pixmap pixmap_from_surface(SDL_Surface* surface) {
  if (surface == nullptr) return {};
  SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? surface
                          : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (argb == nullptr) return {};
  Pixmap result;
  if (SDL_LockSurface(argb) == 0) {
    result = Pixmap::for_writing(argb->w, argb->h);  // every row is written below
    for (int y = 0; result && y < argb->h; ++y) {
      std::memcpy(result.row(y), static_cast<const Uint8*>(argb->pixels) + static_cast<std::ptrdiff_t>(y) * argb->pitch,
                  static_cast<std::size_t>(argb->w) * 4);
    }
    SDL_UnlockSurface(argb);
  }
  if (argb != surface) SDL_FreeSurface(argb);
  return result;
}

bool write_png(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t pitch, std::FILE* file) {
  if (pixels == nullptr || width <= 0 || height <= 0 || file == nullptr) return false;
  struct Writing {
    png_structp png;
    png_infop info;
    const std::uint32_t* pixels;
    int width, height;
    std::ptrdiff_t pitch;
    std::FILE* file;
    std::vector<std::uint8_t> row;
    bool ok = false;
  } writing{png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_quiet_error, png_quiet_warning),
            nullptr, pixels, width, height, pitch, file, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * 4)};
  png_structp png = writing.png;
  png_infop info = writing.info = png != nullptr ? png_create_info_struct(png) : nullptr;
  const auto write = [](void* context) {
    Writing& w = *static_cast<Writing*>(context);
    png_init_io(w.png, w.file);
    png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(w.width), static_cast<png_uint_32>(w.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w.png, w.info);
    for (int y = 0; y < w.height; ++y) {
      const auto* from =
          reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const std::uint8_t*>(w.pixels) + y * w.pitch);
      for (int x = 0; x < w.width; ++x) {
        const std::uint32_t p = from[x];
        std::uint8_t* to = w.row.data() + static_cast<std::size_t>(x) * 4;
        to[0] = static_cast<std::uint8_t>(p >> 16), to[1] = static_cast<std::uint8_t>(p >> 8);
        to[2] = static_cast<std::uint8_t>(p), to[3] = static_cast<std::uint8_t>(p >> 24);
      }
      png_write_row(w.png, w.row.data());
    }
    png_write_end(w.png, nullptr);
    w.ok = std::fflush(w.file) == 0;
  };
  const bool ok = png != nullptr && info != nullptr && with_png_errors(png, write, &writing) && writing.ok;
  png_destroy_write_struct(png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr);
  return ok;
}

std::optional<render::Image_Decoder::Size> Sdl_Image_Decoder::probe(const std::string& path) {
  std::uint32_t width = 0, height = 0;
  if (path.size() <= 4 || path.compare(path.size() - 4, 4, ".png") != 0 || !png_size(path, width, height) ||
      !render::image_size_allowed(width, height)) {
    return std::nullopt;  // decode() then reads it at once, or refuses it and says why
  }
  return Size{static_cast<int>(width), static_cast<int>(height)};
}

std::vector<raster::Pixmap> Sdl_Image_Decoder::decode_parts(const std::string& path,
                                                             const std::vector<raster::Irect>& parts,
                                                             std::string& error) {
  // The app's own art is read row by row, each row premultiplied only where the parts take
  // it and no further down than the last part's bottom (a sprite sheet's lower rows are often
  // not wanted at all); the whole image is never held. As for whole images, transparent runs
  // are left unwritten (a piece's empty corners then take no pages). Any other file the
  // general way.
  struct Cut {
    const std::vector<raster::Irect>& parts;
    std::vector<Pixmap> pieces;
    std::vector<std::uint32_t> span;
    int last = -1;
    bool start(int w, int h) {
      const raster::Irect whole{0, 0, w, h};
      for (const raster::Irect& part : parts) {
        if (part.empty() || raster::intersect(part, whole) != part) return false;
        last = std::max(last, part.bottom() - 1);
        pieces.emplace_back(part.w, part.h);
        if (!pieces.back()) return false;
      }
      return true;
    }
    int last_row() const { return last; }
    void take(int y, const std::uint32_t* pixels) {
      for (std::size_t i = 0; i < parts.size(); ++i) {
        const raster::Irect& part = parts[i];
        if (y < part.y || y >= part.bottom()) continue;
        span.resize(static_cast<std::size_t>(part.w));
        raster::premultiply(pixels + part.x, span.data(), part.w);
        store_row(pieces[i].row(y - part.y), span.data(), part.w);
      }
    }
  } cut{parts, {}, {}, -1};
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) {
    if (std::uint32_t width = 0, height = 0; png_size(path, width, height) && !render::image_size_allowed(width, height)) {
      error = render::image_size_refusal(width, height);
      return {};
    }
    if (read_plain_rgba_png(path, cut) && cut.pieces.size() == parts.size()) return std::move(cut.pieces);
  }
  return Image_Decoder::decode_parts(path, parts, error);
}

raster::Pixmap Sdl_Image_Decoder::decode(const std::string& path, std::string& error) {
  // A PNG declaring more than the largest image is refused before any memory is taken for it,
  // by any of the readers below.
  if (std::uint32_t width = 0, height = 0; png_size(path, width, height) && !render::image_size_allowed(width, height)) {
    error = render::image_size_refusal(width, height);
    return {};
  }
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) {
    if (Pixmap pixels = load_plain_rgba_png(path)) return pixels;
    if (Pixmap pixels = load_png(path)) return pixels;
  }
  // Anything else through SDL's own reader, which knows BMP files.
  SDL_Surface* surface = SDL_LoadBMP(path.c_str());
  if (surface == nullptr) {
    error = std::string("neither a PNG nor a BMP image (") + SDL_GetError() + ")";
    return {};
  }
  Pixmap pixels = pixmap_from_surface(surface);
  SDL_FreeSurface(surface);
  if (!pixels) error = "no memory for its pixels";
  raster::premultiply(pixels);
  return pixels;
}

}  // namespace platform::sdl
