/*
 * Picks a resolution variant for each image file, has its pixels read on the task runner and keeps
 * or drops them frame by frame. prepare() walks the visible tree and queues through find() what
 * the frame is likely to show; need() queues what it turns out to use and counts those uses.
 * finish_loading() then starts the late requests, waits for the jobs and moves their pixels into
 * the entries, so newly queued pixels are there for pixels_of() only afterwards. A sheet with
 * declared pieces is read in parts that stay, while a file read whole by a job can be dropped and
 * read again.
 */
#include "platform/render/image_cache.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/image_pieces.hpp"
#include "platform/stage.hpp"

namespace platform::render {

using raster::Irect;

namespace {

bool file_exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool holds(const Irect& outer, const Irect& inner) { return raster::intersect(outer, inner) == inner; }

bool any_holds(const std::vector<Irect>& rects, const Irect& r) {
  for (const Irect& each : rects) {
    if (holds(each, r)) return true;
  }
  return false;
}

// Packs the low 16 bits of each field into one key, x lowest: {1, 2, 3, 4} gives
// 0x0004000300020001. Different rectangles have different keys as long as their fields lie within
// 0 to 65535.
std::uint64_t rect_key(const Irect& r) {
  const auto u = [](int v) { return static_cast<std::uint64_t>(static_cast<std::uint16_t>(v)); };
  return u(r.x) | u(r.y) << 16 | u(r.w) << 32 | u(r.h) << 48;
}

}  // namespace

// One part has to hold the whole of `src`; a piece lying across two parts is not found. `local`
// counts from that part's corner, so {110, 60, 8, 8} in a part at (100, 50) becomes {10, 10, 8,
// 8}; it is left untouched when null is returned.
const raster::Pixmap* Image_Cache::Entry::pixels_of(const Irect& src, Irect& local) const {
  for (const Part& part : parts) {
    if (!part.pixels || !holds(part.rect, src)) continue;
    local = {src.x - part.rect.x, src.y - part.rect.y, src.w, src.h};
    return &part.pixels;
  }
  return nullptr;
}

Image_Cache::~Image_Cache() {
  // The tasks write into the jobs and hold the decoder by reference, so none may still be running
  // when the members are destroyed.
  for (auto& job : loading_) job->task->wait();
}

std::vector<std::pair<std::string, float>> Image_Cache::variants(const std::string& file) const {
  const std::string base = resources_dir_.empty() ? file : resources_dir_ + "/" + file;
  const auto dot = base.find_last_of('.');
  const auto slash = base.find_last_of('/');
  const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = has_ext ? base.substr(0, dot) : base;
  const std::string ext = has_ext ? base.substr(dot) : "";
  std::vector<std::pair<std::string, float>> candidates;
  if (scale_ >= 3) candidates.emplace_back(stem + "@4x" + ext, 4.0f);
  if (scale_ >= 1.5f) candidates.emplace_back(stem + "@2x" + ext, 2.0f);
  candidates.emplace_back(base, 1.0f);
  return candidates;
}

Image_Cache::File* Image_Cache::open(const std::string& file) {
  // Files whose size the decoder reads from the header (PNGs) are read on the task runner,
  // where a frame first needs them; anything else is decoded here at once, whole.
  File& f = files_[file];
  f.name = file;
  Entry& entry = f.entry;
  entry.id = next_id_++;
  for (const auto& [path, factor] : variants(file)) {
    if (!file_exists(path)) continue;
    if (const auto size = decoder_.probe(path); size && size->width > 0 && size->height > 0) {
      f.path = path;
      f.readable = true;
      entry.factor = factor;
      entry.width = size->width;
      entry.height = size->height;
      return &f;
    }
    std::string error;
    ++reads_;
    raster::Pixmap pixels = decoder_.decode(path, error);
    if (!pixels) {
      log_.once("image-load:" + path, "Image cannot be loaded: " + path + " (" + error + ")");
      continue;
    }
    entry.factor = factor;
    entry.width = pixels.width();
    entry.height = pixels.height();
    entry.parts.push_back({pixels.bounds(), std::move(pixels)});
    return &f;
  }
  log_.once("image:" + file, "Image not found: " + variants(file).back().first);
  return nullptr;
}

Image_Cache::File* Image_Cache::file_of(const std::string& file) {
  if (last_file_ != nullptr && last_file_->name == file) return last_file_;
  if (auto it = files_.find(file); it != files_.end()) {
    // A name open() failed on stays in the map without a width, so the disk is not searched for it
    // again.
    if (it->second.entry.width <= 0) return nullptr;
    return last_file_ = &it->second;
  }
  return last_file_ = open(file);
}

Irect Image_Cache::source_rect(const Entry& entry, const std::optional<Box>& source) {
  const Irect whole{0, 0, entry.width, entry.height};
  if (!source) return whole;
  // Boxes are scaled to the chosen variant's pixels: at factor 2 an x of 10.3 becomes 20.6 and
  // rounds to 21.
  const Irect src{static_cast<int>(std::lround(source->x * entry.factor)),
                  static_cast<int>(std::lround(source->y * entry.factor)),
                  static_cast<int>(std::lround(source->w * entry.factor)),
                  static_cast<int>(std::lround(source->h * entry.factor))};
  return raster::intersect(src, whole);
}

void Image_Cache::want(File& file, const Irect& src) {
  if (!file.readable || (file.cut && file.kept.count(rect_key(src)) != 0)) return;
  Irect ignored;
  if (file.entry.pixels_of(src, ignored) != nullptr || any_holds(file.reading, src) || any_holds(file.wanted, src)) return;
  // Whether a sheet is read in parts is settled by its first reading: when pieces of it are
  // declared by then, it is never read whole.
  if (file.entry.parts.empty() && file.reading.empty() && file.wanted.empty()) {
    file.cut = declared_ != nullptr && !declared_->of(file.name).empty();
  }
  if (!file.cut) {
    // One rectangle over the whole file stands for any piece, so later requests find themselves
    // already held by it.
    file.wanted = {Irect{0, 0, file.entry.width, file.entry.height}};
    return;
  }
  file.wanted.push_back(src);
  want_declared(file);
}

// Queues the other declared pieces along with the one asked for, so that one job brings them all.
void Image_Cache::want_declared(File& file) {
  if (declared_ == nullptr) return;
  Irect ignored;
  for (const Box& piece : declared_->of(file.name)) {
    const Irect rect = source_rect(file.entry, piece);
    if (rect.empty() || file.entry.pixels_of(rect, ignored) != nullptr || any_holds(file.reading, rect) ||
        any_holds(file.wanted, rect)) {
      continue;
    }
    file.wanted.push_back(rect);
  }
}

void Image_Cache::start_reading() {
  // The largest files first: the frame waits for the last to finish.
  std::vector<std::pair<std::string, File*>> files;
  for (auto& [name, file] : files_) {
    if (!file.wanted.empty()) files.emplace_back(name, &file);
  }
  const auto size = [](const File* f) { return static_cast<long long>(f->entry.width) * f->entry.height; };
  std::stable_sort(files.begin(), files.end(), [&](const auto& a, const auto& b) { return size(a.second) > size(b.second); });
  for (auto& [name, f] : files) {
    File& file = *f;
    auto job = std::make_unique<Loading>();
    job->file = name;
    job->path = file.path;
    job->width = file.entry.width;
    job->height = file.entry.height;
    // Left empty for a whole read: the task and finish_loading() tell the two kinds of job apart
    // by this.
    if (file.cut) job->parts = file.wanted;
    // want() looks in `reading` too, so the same rectangles are not queued twice while the job
    // runs.
    file.reading.insert(file.reading.end(), file.wanted.begin(), file.wanted.end());
    file.wanted.clear();
    // The job lives on the heap, so this pointer holds when its owner moves into loading_ and when
    // that list grows.
    Loading* j = job.get();
    job->task = tasks_.run([j, &decoder = decoder_] {
      if (j->parts.empty()) {
        j->whole = decoder.decode(j->path, j->error);
      } else {
        j->pieces = decoder.decode_parts(j->path, j->parts, j->error);
      }
    });
    ++reads_;
    loading_.push_back(std::move(job));
  }
}

void Image_Cache::prepare(const Group& root) {
  const Stage* stage = root.stage();
  declared_ = stage != nullptr ? &stage->image_pieces() : nullptr;
  // What collect() will meet, found ahead: every image of the visible tree (clips aside).
  const auto visit = [this](const auto& self, const Node& node, float alpha) -> void {
    if (!node.visible) return;
    alpha *= node.alpha;
    if (alpha <= 0.001f) return;
    if (const auto* group = dynamic_cast<const Group*>(&node)) {
      for (const auto& child : group->children()) self(self, *child, alpha);
    } else if (const auto* image = dynamic_cast<const Image*>(&node)) {
      if (image->file.empty()) return;
      Irect src;
      // Called for the request it queues; the entry and rectangle are not used here.
      find(image->file, image->source, src);
    }
  };
  ++frame_;
  visit(visit, root, 1);
  start_reading();
}

const Image_Cache::Entry* Image_Cache::find(const std::string& file, const std::optional<Box>& source, Irect& src) {
  File* f = file_of(file);
  if (f == nullptr) return nullptr;
  src = source_rect(f->entry, source);
  // A whole image is read where a frame first shows it; again only where one needs it.
  if (!src.empty() && (f->cut || !f->read_once)) want(*f, src);
  return &f->entry;
}

void Image_Cache::need(const Entry& entry, const Irect& src) {
  if (File* file = file_of_entry(entry)) {
    // The first need of a new frame drops a count left over from an earlier one.
    if (file->needed != frame_) file->needs = 0;
    file->needed = frame_;
    ++file->needs;
    want(*file, src);
  }
}

// Call once for each need() of the same frame: after three needs the first two calls only count
// down and the third frees the pixels. Pointers from pixels_of() into a freed whole image are then
// dead. Cut sheets and files decoded in open() keep theirs.
void Image_Cache::made_scaled(const Entry& entry) {
  File* file = file_of_entry(entry);
  if (file == nullptr || file->needed != frame_ || file->needs <= 0 || --file->needs > 0) return;
  if (!file->cut && file->readable && file->reading.empty() && file->wanted.empty()) file->entry.parts.clear();
}

Image_Cache::File* Image_Cache::file_of_entry(const Entry& entry) {
  for (auto& [name, file] : files_) {
    if (&file.entry == &entry) return &file;
  }
  return nullptr;
}

void Image_Cache::finish_loading() {
  for (auto& [name, file] : files_) {
    // Pixels go only if a job can bring them back: cut sheets stay, as do files that are not
    // readable through a job and those being read now.
    if (file.needed == frame_ || file.cut || !file.readable || !file.reading.empty()) continue;
    file.entry.parts.clear();  // its pages go back to the system
  }
  start_reading();
  for (auto& job : loading_) {
    job->task->wait();
    File& file = files_[job->file];
    Entry& entry = file.entry;
    file.reading.clear();
    if (job->parts.empty()) {
      // Source rectangles were worked out from the header's size, so pixels of another size would
      // not match them.
      if (job->whole && (job->whole.width() != job->width || job->whole.height() != job->height)) {
        job->whole = {};
        job->error = "its size is not what its header gave";
      }
      if (job->whole) {
        file.read_once = true;
        entry.parts.clear();
        entry.parts.push_back({job->whole.bounds(), std::move(job->whole)});
        continue;
      }
    } else if (job->pieces.size() == job->parts.size()) {
      file.read_once = true;
      for (std::size_t i = 0; i < job->parts.size(); ++i) {
        entry.parts.push_back({job->parts[i], std::move(job->pieces[i])});
        // A piece that came back empty is not marked as kept, and pixels_of() passes over its
        // part.
        if (entry.parts.back().pixels) file.kept.insert(rect_key(job->parts[i]));
      }
      continue;
    }
    // Not read again: it is reported once, and the frames draw nothing of it.
    file.readable = false;
    log_.once("image-load:" + job->path, "Image cannot be loaded: " + job->path + " (" + job->error + ")");
  }
  loading_.clear();
}

}  // namespace platform::render
