// The images of the resource folder as pixels: each file looked for in the variant the
// screen's density calls for ("@4x", "@2x", then the plain file), decoded once through the
// Image_Decoder and kept. The files a frame first meets are decoded side by side on the task
// runner while the frame goes on; finish_loading() waits for them before the frame is drawn.
// What cannot be found or read is reported once to the trouble log.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/raster.hpp"
#include "platform/render/image_decoder.hpp"
#include "platform/render/task_runner.hpp"
#include "platform/render/trouble_log.hpp"

namespace platform::render {

class Image_Cache {
 public:
  struct Entry {
    raster::Pixmap pixels;  // empty while it is decoded, or when it could not be
    float factor = 1;       // variant pixels per plain-file pixel
    int width = 0, height = 0;
    std::uint64_t id = 0;  // unique for the cache's life (kept pieces of it are keyed by it)
  };

  // `scale`: device pixels per content unit.
  Image_Cache(std::string resources_dir, float scale, Image_Decoder& decoder, Task_Runner& tasks, Trouble_Log& log)
      : resources_dir_(std::move(resources_dir)), scale_(scale), decoder_(decoder), tasks_(tasks), log_(log) {}
  ~Image_Cache();
  Image_Cache(const Image_Cache&) = delete;
  Image_Cache& operator=(const Image_Cache&) = delete;

  // The image of `file` (relative to the resource folder); its size is known at once, its
  // pixels once finish_loading() has returned. Null when it cannot be had.
  const Entry* find(const std::string& file) { return find_entry(file); }
  // Waits for the images being decoded.
  void finish_loading();

 private:
  // An image decoded by the task runner.
  struct Loading {
    std::string file, path;
    int width = 0, height = 0;
    raster::Pixmap pixels;
    std::string error;
    std::unique_ptr<Task_Runner::Task> task;
  };

  Entry* find_entry(const std::string& file);
  // The files to try for an image, densest variant first, with their pixels per plain pixel.
  std::vector<std::pair<std::string, float>> variants(const std::string& file) const;
  // Starts decoding an image on the task runner. Null when the decoder cannot tell the file's
  // size from its header.
  Entry* start_loading(const std::string& file);

  std::string resources_dir_;
  float scale_;
  Image_Decoder& decoder_;
  Task_Runner& tasks_;
  Trouble_Log& log_;
  std::map<std::string, Entry> images_;
  std::uint64_t next_id_ = 1;
  std::vector<std::unique_ptr<Loading>> loading_;
};

}  // namespace platform::render
