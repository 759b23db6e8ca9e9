// The image decoder: how the render module gets an image file as pixels.
//
// A backend implements it with its own codecs (libpng on the desktop and the web). The module
// finds the files (the "@2x" and "@4x" variants of the resource folder), keeps the decoded
// images and reports what cannot be read; the decoder only turns one file into pixels (all
// of it, or the rectangles of it asked for).
//
// decode() and decode_parts() are called from the task runner's threads, several files at
// once: they must keep no state between calls that is not guarded (or none at all).
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <vector>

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

  // The pixels of the rectangles `parts` of the file, each within the size probe() gives, as
  // decode() gives them: one pixmap of each rectangle's size, in the order of `parts`. A
  // decoder that reads the file row by row reads no further than the last part's bottom and
  // never holds the whole image; this one decodes it whole and copies the parts out. Empty
  // (with `error` saying why) when the file cannot be read or a part lies outside it.
  virtual std::vector<raster::Pixmap> decode_parts(const std::string& path, const std::vector<raster::Irect>& parts,
                                                   std::string& error) {
    const raster::Pixmap whole = decode(path, error);
    if (!whole) return {};
    std::vector<raster::Pixmap> out;
    for (const raster::Irect& part : parts) {
      if (part.empty() || raster::intersect(part, whole.bounds()) != part) {
        error = "a part lies outside the image";
        return {};
      }
      raster::Pixmap pixels = raster::Pixmap::for_writing(part.w, part.h);
      if (!pixels) {
        error = "no memory for its pixels";
        return {};
      }
      for (int y = 0; y < part.h; ++y) {
        std::memcpy(pixels.row(y), whole.row(part.y + y) + part.x, static_cast<std::size_t>(part.w) * 4);
      }
      out.push_back(std::move(pixels));
    }
    return out;
  }
};

}  // namespace platform::render
