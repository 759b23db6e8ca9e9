// The image decoder: how the render module gets an image file as pixels.
//
// A backend implements it with its own codecs (libpng, SDL_image on the desktop). The module
// finds the files (the "@2x" and "@4x" variants of the resource folder), keeps the decoded
// images and reports what cannot be read; the decoder only turns one file into a pixmap.
//
// decode() is called from the task runner's threads, several files at once: it must keep no
// state between calls that is not guarded (or none at all).
#pragma once

#include <optional>
#include <string>

#include "platform/raster.hpp"

namespace platform::render {

class Image_Decoder {
 public:
  struct Size {
    int width = 0, height = 0;
  };

  virtual ~Image_Decoder() = default;

  // The size the file's header gives, read without decoding, when the file is of a kind that
  // decode() reads well beside the drawing thread (a PNG); nullopt otherwise, and such a file
  // is decoded at once, where the frame first needs it.
  virtual std::optional<Size> probe(const std::string& path) = 0;

  // The file's pixels, ARGB8888 premultiplied as the raster draws them (raster::premultiply,
  // best row by row as they are decoded). An empty pixmap when it cannot be read, with
  // `error` saying why.
  virtual raster::Pixmap decode(const std::string& path, std::string& error) = 0;
};

}  // namespace platform::render
