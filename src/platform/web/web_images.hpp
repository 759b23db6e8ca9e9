// The render module's image decoder in a web page: the browser's own decoder, off the main
// thread. The page decodes the images of the screen's density in a worker as soon as the
// module's files have arrived (beside the module's compilation and the app's start-up), and
// holds their pixels, straight RGBA, until the app asks for them; what the page does not
// hold (not decoded, or the browser cannot) is decoded here with libpng, as on the desktop.
//
// Where the browser has an image decoder (WebCodecs), its pixels are the file's own values,
// the same as libpng's to the bit. Elsewhere they pass through a canvas, which keeps them
// premultiplied: a partly transparent pixel may then differ from libpng's by one step in a
// premultiplied channel (opaque and fully transparent pixels are exact); in Chromium the
// app's images come out exact both ways (tests/web checks both against libpng).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/render/image_decoder.hpp"
#include "platform/sdl/sdl_images.hpp"

namespace platform::web {

class Page_Image_Decoder final : public render::Image_Decoder {
 public:
  std::optional<Size> probe(const std::string& path) override { return libpng_.probe(path); }
  raster::Pixmap decode(const std::string& path, std::string& error) override;
  // The rectangles of the page's pixels (only those: never the whole image), else libpng's.
  std::vector<raster::Pixmap> decode_parts(const std::string& path, const std::vector<raster::Irect>& parts,
                                           std::string& error) override;

  // The page's pixels of `path` as the raster draws them, or an empty pixmap when the page
  // holds none (taken: the page then holds them no longer).
  static raster::Pixmap take_from_page(const std::string& path);
  // The same file decoded with libpng.
  raster::Pixmap decode_with_libpng(const std::string& path, std::string& error) { return libpng_.decode(path, error); }
  // Images this decoder took from the page, and decoded itself.
  int from_page() const { return from_page_; }
  int decoded_here() const { return decoded_here_; }

 private:
  sdl::Sdl_Image_Decoder libpng_;
  int from_page_ = 0;
  int decoded_here_ = 0;
};

}  // namespace platform::web
