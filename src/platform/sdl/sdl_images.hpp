// The SDL backend's image decoder: PNGs through libpng (the app's own 8-bit RGBA art row by
// row, leaving fully transparent runs unwritten, or keeping only the parts asked for; any
// other PNG through libpng's simplified interface), BMP files through SDL; and the PNG writer
// of the backend's screenshots.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/image_decoder.hpp"

namespace platform::sdl {

// An SDL surface's pixels as a pixmap (converted to ARGB8888 first when they are not); an empty
// pixmap when there is no surface or no memory. The surface stays the caller's.
raster::Pixmap pixmap_from_surface(SDL_Surface* surface);

// Writes `width` x `height` ARGB8888 pixels (`pitch` bytes from one row to the next) to
// `file` as an 8-bit RGBA PNG; false when it cannot be written.
bool write_png(const std::uint32_t* pixels, int width, int height, std::ptrdiff_t pitch, std::FILE* file);

class Sdl_Image_Decoder final : public render::Image_Decoder {
 public:
  // PNG files only: their header gives the size.
  std::optional<Size> probe(const std::string& path) override;
  raster::Pixmap decode(const std::string& path, std::string& error) override;
  std::vector<raster::Pixmap> decode_parts(const std::string& path, const std::vector<raster::Irect>& parts,
                                           std::string& error) override;
};

}  // namespace platform::sdl
