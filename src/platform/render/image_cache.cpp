#include "platform/render/image_cache.hpp"

#include <filesystem>
#include <system_error>

namespace platform::render {

namespace {

bool file_exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

Image_Cache::~Image_Cache() {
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

Image_Cache::Entry* Image_Cache::start_loading(const std::string& file) {
  // The first frame of a screen needs its sprite sheets and logos at once: each is decoded on
  // the task runner, started where the frame's items first meet it, while this thread goes on
  // laying out and rendering the frame's texts; the frame waits for them before it draws
  // (finish_loading). Only files whose size the decoder reads from the header go this way;
  // anything else is left to find(), which decodes the file at once and reports trouble.
  for (const auto& [path, factor] : variants(file)) {
    if (!file_exists(path)) continue;
    const auto size = decoder_.probe(path);
    if (!size || size->width <= 0 || size->height <= 0) return nullptr;
    auto job = std::make_unique<Loading>();
    job->file = file;
    job->path = path;
    job->width = size->width;
    job->height = size->height;
    Loading* j = job.get();
    job->task = tasks_.run([j, &decoder = decoder_] { j->pixels = decoder.decode(j->path, j->error); });
    loading_.push_back(std::move(job));
    Entry& entry = images_[file];
    entry.factor = factor;
    entry.width = size->width;
    entry.height = size->height;
    entry.id = next_id_++;
    return &entry;
  }
  return nullptr;
}

void Image_Cache::finish_loading() {
  for (auto& job : loading_) {
    job->task->wait();
    Entry& entry = images_[job->file];
    if (!job->pixels) {
      log_.once("image-load:" + job->path, "Image cannot be loaded: " + job->path + " (" + job->error + ")");
    } else if (job->pixels.width() == job->width && job->pixels.height() == job->height) {
      entry.pixels = std::move(job->pixels);
    }
  }
  loading_.clear();
}

Image_Cache::Entry* Image_Cache::find_entry(const std::string& file) {
  if (auto it = images_.find(file); it != images_.end()) return it->second.width > 0 ? &it->second : nullptr;
  if (Entry* loading = start_loading(file)) return loading;
  Entry entry;
  for (const auto& [path, factor] : variants(file)) {
    if (!file_exists(path)) continue;
    std::string error;
    entry.pixels = decoder_.decode(path, error);
    if (!entry.pixels) {
      log_.once("image-load:" + path, "Image cannot be loaded: " + path + " (" + error + ")");
      continue;
    }
    entry.factor = factor;
    entry.width = entry.pixels.width();
    entry.height = entry.pixels.height();
    break;
  }
  if (!entry.pixels) log_.once("image:" + file, "Image not found: " + variants(file).back().first);
  entry.id = next_id_++;
  auto& stored = images_[file] = std::move(entry);
  return stored.pixels ? &stored : nullptr;
}

}  // namespace platform::render
