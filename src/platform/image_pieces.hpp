// The pieces of image files that an app's widgets can draw, declared before they are drawn:
// for a sprite sheet, the pieces that its widget kinds cut from it. A renderer that reads
// these keeps only those parts of a sheet (and whatever else of it a frame shows) instead of
// the whole decoded file, and reads them all in the sheet's first reading; a piece never
// declared is still drawn, read from the file when a frame first shows it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/geometry.hpp"

namespace platform {

class Image_Pieces {
 public:
  // Declares pieces of `file` (relative to the resource folder, as Image::file names it), each
  // in pixels of the plain file, as Image::source gives them. A piece declared before counts once.
  void declare(const std::string& file, const std::vector<Box>& pieces) {
    std::vector<Box>& known = pieces_[file];
    for (const Box& piece : pieces) {
      bool seen = false;
      for (const Box& k : known) seen = seen || (k.x == piece.x && k.y == piece.y && k.w == piece.w && k.h == piece.h);
      if (seen) continue;
      known.push_back(piece);
      ++version_;
    }
  }
  // The pieces declared for `file`; none when none were.
  const std::vector<Box>& of(const std::string& file) const {
    static const std::vector<Box> none;
    const auto it = pieces_.find(file);
    return it == pieces_.end() ? none : it->second;
  }
  // How many pieces were declared: a reader that last saw this count has seen them all.
  std::uint64_t version() const { return version_; }

 private:
  std::map<std::string, std::vector<Box>> pieces_;
  std::uint64_t version_ = 0;
};

}  // namespace platform
