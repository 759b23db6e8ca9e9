// The images of the resource folder as pixels: each file looked for in the variant the
// screen's density calls for ("@4x", "@2x", then the plain file), decoded through the
// Image_Decoder and kept. A sprite sheet whose pieces the stage declares (Image_Pieces) is
// never kept whole: only its declared pieces and the parts of it that frames show are read
// out of the file and kept, each as a pixmap of its own; any other image is kept whole.
//
// The files a frame shows are read side by side on the task runner, started by prepare()
// before the frame's texts are laid out and rendered; finish_loading() waits for them before
// the frame is drawn. A whole image that a frame does not draw from its own pixels (the
// logo of a screen left behind, or one drawn from a scaled copy the painter keeps) is let go
// of, and read again when a frame needs it again; sprite sheets' parts are kept. What cannot
// be found or read is reported once to the trouble log.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/display.hpp"
#include "platform/raster.hpp"
#include "platform/render/image_decoder.hpp"
#include "platform/render/task_runner.hpp"
#include "platform/render/trouble_log.hpp"

namespace platform {
class Image_Pieces;
}

namespace platform::render {

class Image_Cache {
 public:
  // Kept pixels of an image: the rectangle `rect` of it (in pixels of the file read).
  struct Part {
    raster::Irect rect;
    raster::Pixmap pixels;
  };
  struct Entry {
    float factor = 1;  // variant pixels per plain-file pixel
    int width = 0, height = 0;
    std::uint64_t id = 0;  // unique for the cache's life (kept pieces of it are keyed by it)
    std::vector<Part> parts;  // the whole image, or the parts of a sprite sheet kept; none while being read

    // The kept pixmap that holds the rectangle `src` of the image, with `local` set to where
    // `src` lies in it; null when that rectangle is not kept (not read yet, or unreadable).
    const raster::Pixmap* pixels_of(const raster::Irect& src, raster::Irect& local) const;
  };

  // `scale`: device pixels per content unit.
  Image_Cache(std::string resources_dir, float scale, Image_Decoder& decoder, Task_Runner& tasks, Trouble_Log& log)
      : resources_dir_(std::move(resources_dir)), scale_(scale), decoder_(decoder), tasks_(tasks), log_(log) {}
  ~Image_Cache();
  Image_Cache(const Image_Cache&) = delete;
  Image_Cache& operator=(const Image_Cache&) = delete;

  // Before a frame's items are collected: takes the pieces declared on the root's stage and
  // starts reading what the tree's visible images need and was never read, each file once.
  void prepare(const Group& root);
  // The image of `file` (relative to the resource folder) with `src` set to the rectangle
  // `source` (plain-file pixels, none for all of it) in pixels of the file read, cut to the
  // image (empty when nothing of it is left). Its size is known at once, the pixels of a
  // sprite sheet's `src` once finish_loading() has returned. Null when the image cannot be had.
  const Entry* find(const std::string& file, const std::optional<Box>& source, raster::Irect& src);
  // Notes that this frame draws `src` from the image's own pixels: a whole image that no
  // frame needs so is let go of at the frame's finish_loading(), one let go of is read again.
  void need(const Entry& entry, const raster::Irect& src);
  // Notes that one of the frame's needs of the image was met by a scaled piece the painter
  // has just made of it: once no need of the frame is left, a whole image is let go of at once
  // (its pixels and the scaled piece then never outlast the frame together).
  void made_scaled(const Entry& entry);
  // Starts what find() and need() asked for, lets go of the whole images that this frame did
  // not need, and waits for every image being read.
  void finish_loading();

  // How many times an image file was decoded (whole or in parts), for tests.
  int reads() const { return reads_; }

 private:
  // One decoding on the task runner: the whole image, or only the rectangles `parts`.
  struct Loading {
    std::string file, path;
    int width = 0, height = 0;
    std::vector<raster::Irect> parts;  // none: the whole image
    raster::Pixmap whole;
    std::vector<raster::Pixmap> pieces;
    std::string error;
    std::unique_ptr<Task_Runner::Task> task;
  };
  struct File {
    Entry entry;
    std::string name;  // as Image::file names it
    std::string path;  // the variant found
    bool readable = false;  // its size is known from the header and reading it has not failed
    bool cut = false;       // a declared sprite sheet: only the parts wanted are read
    std::unordered_set<std::uint64_t> kept;  // a sheet's kept parts, by rect_key(), for the frames' many lookups
    std::vector<raster::Irect> reading;  // parts being read (or the whole image)
    std::vector<raster::Irect> wanted;   // parts to read that are neither kept nor being read
    bool read_once = false;              // its pixels were read (and may have been let go of)
    std::uint64_t needed = 0;            // the last frame that drew from its own pixels
    int needs = 0;                       // that frame's needs not met by a scaled piece yet
  };

  File* file_of(const std::string& file);
  File* file_of_entry(const Entry& entry);
  // The files to try for an image, densest variant first, with their pixels per plain pixel.
  std::vector<std::pair<std::string, float>> variants(const std::string& file) const;
  // Finds the variant of `file` and its size; decodes at once a file whose header tells no
  // size. Null when it cannot be had.
  File* open(const std::string& file);
  // `source` in pixels of the entry's file, cut to the image.
  static raster::Irect source_rect(const Entry& entry, const std::optional<Box>& source);
  // Notes that `src` of the file is to be drawn: wanted when it is neither kept nor being read.
  void want(File& file, const raster::Irect& src);
  // Takes the pieces declared for the file that are not kept, when it is read in parts.
  void want_declared(File& file);
  // Starts reading the wanted parts of every file.
  void start_reading();

  std::string resources_dir_;
  float scale_;
  Image_Decoder& decoder_;
  Task_Runner& tasks_;
  Trouble_Log& log_;
  std::map<std::string, File> files_;
  File* last_file_ = nullptr;  // of the last file_of(): images of one sheet come in runs
  const Image_Pieces* declared_ = nullptr;  // the stage's, from prepare()
  std::uint64_t next_id_ = 1;
  std::uint64_t frame_ = 0;  // prepare() calls
  int reads_ = 0;
  std::vector<std::unique_ptr<Loading>> loading_;
};

}  // namespace platform::render
