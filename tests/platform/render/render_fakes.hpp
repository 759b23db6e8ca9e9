// Stand-ins for what a backend hands the render module: a text rasteriser whose glyphs are a
// pattern of the run's bytes, an image decoder that makes patterned images by file name, and a
// task runner that does the work only when it is waited for. None of them starts SDL.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/render/image_decoder.hpp"
#include "platform/render/task_runner.hpp"
#include "platform/render/text_rasteriser.hpp"

namespace render_test {

using platform::raster::Pixmap;

// Fonts of any name are "opened" when first measured or drawn; a run is half its pixel size
// wide per code point and its pixel size tall, its glyphs a pattern of its bytes in the alpha
// channel. Every image it makes is counted.
class Fake_Text final : public platform::render::Text_Rasteriser {
 public:
  std::optional<Font_Metrics> font_metrics(const std::string& font, int pixel_size, bool open) override {
    const std::string key = font + "/" + std::to_string(pixel_size);
    if (!open && opened_.count(key) == 0) return std::nullopt;
    opened_.insert(key);
    return Font_Metrics{pixel_size, pixel_size + pixel_size / 4};
  }
  std::optional<int> text_width(const std::string& font, int pixel_size, std::string_view utf8) override {
    opened_.insert(font + "/" + std::to_string(pixel_size));
    int n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n * pixel_size / 2;
  }
  Pixmap render(const std::string& font, int pixel_size, const std::string& utf8) override {
    ++renders;
    rendered.push_back(utf8);
    const int w = *text_width(font, pixel_size, utf8), h = pixel_size;
    Pixmap image = Pixmap::for_writing(w, h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const auto c = static_cast<unsigned char>(utf8[static_cast<std::size_t>(x * 2 / pixel_size) % utf8.size()]);
        const std::uint32_t a = (c * 37u + static_cast<unsigned>(x) * 11u + static_cast<unsigned>(y) * 5u) & 0xFFu;
        image.row(y)[x] = (a << 24) | 0x00FFFFFFu;
      }
    }
    return image;
  }

  int renders = 0;
  std::vector<std::string> rendered;

 private:
  std::set<std::string> opened_;
};

// Images by path: each registered one has a size and a colour seed; its pixels are a pattern
// with translucent parts. A file must also exist for the painter to look at it (add() writes
// an empty one). decode() and decode_parts() may be called from any thread.
class Fake_Images final : public platform::render::Image_Decoder {
 public:
  explicit Fake_Images(std::string resources) : resources_(std::move(resources)) {}

  // `file` relative to the resource folder ("Images/Logo@2x.png"); probe() tells its size
  // when `sized`.
  void add(const std::string& file, int width, int height, std::uint32_t seed, bool decodable = true, bool sized = true) {
    const std::filesystem::path path = std::filesystem::path(resources_) / file;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path).put('\n');
    std::lock_guard lock(mutex_);
    known_[path.string()] = {width, height, seed, decodable, sized};
  }

  std::optional<Size> probe(const std::string& path) override {
    std::lock_guard lock(mutex_);
    const auto it = known_.find(path);
    if (it == known_.end() || !it->second.sized) return std::nullopt;
    return Size{it->second.width, it->second.height};
  }

  Pixmap decode(const std::string& path, std::string& error) override {
    Known k;
    if (!look_up(path, {{0, 0, -1, -1}}, decodes_, k, error)) return {};
    return pattern(k, {0, 0, k.width, k.height});
  }

  // The parts made straight from the pattern, as a decoder reading rows would: no whole image.
  std::vector<Pixmap> decode_parts(const std::string& path, const std::vector<platform::raster::Irect>& parts,
                                   std::string& error) override {
    Known k;
    if (!look_up(path, parts, part_reads_, k, error)) return {};
    std::vector<Pixmap> out;
    for (const auto& part : parts) {
      if (platform::raster::intersect(part, {0, 0, k.width, k.height}) != part) {
        error = "a part lies outside the image";
        return {};
      }
      out.push_back(pattern(k, part));
    }
    return out;
  }

  // Whole decodings of `file` (relative to the resource folder).
  int decodes(const std::string& file) {
    std::lock_guard lock(mutex_);
    return decodes_[(std::filesystem::path(resources_) / file).string()];
  }
  // Readings of parts of `file`, and every part read, in order.
  int part_reads(const std::string& file) {
    std::lock_guard lock(mutex_);
    return part_reads_[(std::filesystem::path(resources_) / file).string()];
  }
  std::vector<platform::raster::Irect> parts_read(const std::string& file) {
    std::lock_guard lock(mutex_);
    return parts_read_[(std::filesystem::path(resources_) / file).string()];
  }
  // The bytes of every pixmap made of `file`, wholes and parts.
  std::size_t bytes_made(const std::string& file) {
    std::lock_guard lock(mutex_);
    return bytes_made_[(std::filesystem::path(resources_) / file).string()];
  }

 private:
  struct Known {
    int width = 0, height = 0;
    std::uint32_t seed = 0;
    bool decodable = true;
    bool sized = true;
  };
  std::string resources_;
  std::mutex mutex_;
  std::map<std::string, Known> known_;
  std::map<std::string, int> decodes_;
  std::map<std::string, int> part_reads_;
  std::map<std::string, std::vector<platform::raster::Irect>> parts_read_;
  std::map<std::string, std::size_t> bytes_made_;

  // Counts a reading of `path` in `count` and the bytes of `parts` (a negative size: the whole
  // image), and finds what it is; false (with `error`) when it is not a decodable image.
  bool look_up(const std::string& path, const std::vector<platform::raster::Irect>& parts, std::map<std::string, int>& count,
               Known& k, std::string& error) {
    std::lock_guard lock(mutex_);
    ++count[path];
    const auto it = known_.find(path);
    if (it == known_.end() || !it->second.decodable) {
      error = "not an image";
      return false;
    }
    k = it->second;
    for (const auto& part : parts) {
      if (part.w < 0) {
        bytes_made_[path] += static_cast<std::size_t>(k.width) * static_cast<std::size_t>(k.height) * 4;
        continue;
      }
      parts_read_[path].push_back(part);
      bytes_made_[path] += static_cast<std::size_t>(part.area()) * 4;
    }
    return true;
  }

  // The rectangle `area` of a registered image: a pattern of its seed with translucent parts,
  // premultiplied as decoders hand images to the render module.
  static Pixmap pattern(const Known& k, const platform::raster::Irect& area) {
    Pixmap image(area.w, area.h);
    for (int j = 0; j < area.h; ++j) {
      for (int i = 0; i < area.w; ++i) {
        const int x = area.x + i, y = area.y + j;
        const std::uint32_t a = (x + y) % 3 == 0 ? 0x80u : 0xFFu;
        image.row(j)[i] = (a << 24) | ((k.seed * 0x9E3779B1u + static_cast<unsigned>(x) * 29u + static_cast<unsigned>(y) * 7u) &
                                       0x00FFFFFFu);
      }
    }
    platform::raster::premultiply(image);
    return image;
  }
};

// Does nothing until a task is waited for, or until run_pending() (as an idle-time runner may):
// what the painter uses before it waits is still empty.
class Waited_Task_Runner final : public platform::render::Task_Runner {
 public:
  std::unique_ptr<Task> run(std::function<void()> work) override {
    ++started;
    auto shared = std::make_shared<Work>(std::move(work), pending);
    queue_.push_back(shared);
    return std::make_unique<Waited>(std::move(shared));
  }
  // Runs the work not run yet, as a backend does when it has the time.
  void run_pending() {
    auto queue = std::move(queue_);
    queue_.clear();
    for (const auto& work : queue) work->run();
  }
  int started = 0;
  int pending = 0;  // started and not run yet

 private:
  struct Work {
    Work(std::function<void()> w, int& pending) : work(std::move(w)), pending(pending) { ++pending; }
    void run() {
      if (!work) return;
      auto w = std::move(work);
      work = nullptr;
      --pending;
      w();
    }
    std::function<void()> work;
    int& pending;
  };
  struct Waited final : Task {
    explicit Waited(std::shared_ptr<Work> w) : work(std::move(w)) {}
    ~Waited() override { work->run(); }
    void wait() override { work->run(); }
    std::shared_ptr<Work> work;
  };
  std::vector<std::shared_ptr<Work>> queue_;
};

}  // namespace render_test
