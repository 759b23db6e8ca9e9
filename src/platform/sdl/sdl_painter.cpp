#include "platform/sdl/sdl_painter.hpp"

#include <SDL_image.h>
#include <png.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

namespace platform::sdl {

using raster::Irect;
using raster::Pixmap;

namespace {

// The pixels the scaled pieces may hold at once: they trade memory for drawing time, and the
// frame, the decoded sheets and the fonts already take most of the memory the app may use.
constexpr std::size_t scaled_byte_budget = 8u << 20;
// More damaged rectangles than this are merged; damage over this share of the frame is drawn
// as one rectangle.
constexpr std::size_t max_damage_rects = 8;
constexpr double whole_frame_share = 0.6;
// Items laid over a still screen that cover at least this share of the frame make the frame
// beneath them worth keeping.
constexpr double still_layer_share = 0.25;
// Drawing the layers beneath changing ones into an image of their own costs a frame's worth of
// drawing: worth it only when nearly the whole frame changes every frame.
constexpr double rebuilt_still_layer_share = 0.9;
// Text lines this share of the frame's height outside their clip are near it: rendered ahead,
// at most so many a frame, and kept for so many frames (a second of animation) or while they
// stay near.
constexpr float nearby_share = 0.25f;
constexpr std::size_t nearby_texts_per_frame = 2;
constexpr std::size_t most_nearby_texts = 64;
constexpr std::uint64_t nearby_kept_frames = 60;
// Texts rendered ahead and not drawn yet hold at most about this much (a fast scroll through a
// long text must not keep a second of its lines).
constexpr std::size_t ahead_byte_budget = 4u << 20;

// Fonts from this pixel size on are drawn without hinting.
constexpr int unhinted_from_px = 24;

constexpr const char* system_font_original = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* theme_font_original = "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Bold.ttf";

bool file_exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}


std::size_t code_points(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) {
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

Painter::Xform compose(const Painter::Xform& parent, const Node& n) {
  return {parent.sx * n.x_scale, parent.sy * n.y_scale,
          parent.tx + parent.sx * (n.position.x - n.anchor.x * n.x_scale),
          parent.ty + parent.sy * (n.position.y - n.anchor.y * n.y_scale)};
}

// A running 64-bit hash of everything that decides an item's pixels.
struct Hasher {
  std::uint64_t h = 0x9E3779B97F4A7C15ull;
  void mix(std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
  }
  void mix(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);  // std::bit_cast, which not every standard library has
    mix(static_cast<std::uint64_t>(bits));
  }
  void mix(int v) { mix(static_cast<std::uint64_t>(static_cast<std::uint32_t>(v))); }
  void mix(const Irect& r) {
    mix(r.x), mix(r.y), mix(r.w), mix(r.h);
  }
  void mix(const Color& c) { mix(c.r), mix(c.g), mix(c.b), mix(c.a); }
  void mix(const raster::Tint& t) {
    mix(static_cast<std::uint64_t>(t.r) | (static_cast<std::uint64_t>(t.g) << 8) |
        (static_cast<std::uint64_t>(t.b) << 16) | (static_cast<std::uint64_t>(t.a) << 24));
  }
};

std::uint64_t hash_text(std::string_view s) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

long long area_of(const std::vector<Irect>& rects) {
  long long a = 0;
  for (const auto& r : rects) a += r.area();
  return a;
}

// Merges damaged rectangles: overlapping ones always, then the pair that wastes least while
// there are too many.
std::vector<Irect> merge_damage(std::vector<Irect> rects, const Irect& frame) {
  std::vector<Irect> out;
  for (const auto& r : rects) {
    const Irect c = raster::intersect(r, frame);
    if (!c.empty()) out.push_back(c);
  }
  if (out.size() > 64) {
    Irect all;
    for (const auto& r : out) all = raster::unite(all, r);
    return {all};
  }
  while (out.size() > 1) {
    // The first overlapping pair, or else the pair whose union wastes least.
    std::size_t bi = 0, bj = 0;
    long long best = -1;
    bool overlap = false;
    for (std::size_t i = 0; i < out.size() && !overlap; ++i) {
      for (std::size_t j = i + 1; j < out.size() && !overlap; ++j) {
        overlap = !raster::intersect(out[i], out[j]).empty();
        const long long waste = raster::unite(out[i], out[j]).area() - out[i].area() - out[j].area();
        if (overlap || best < 0 || waste < best) bi = i, bj = j, best = waste;
      }
    }
    if (!overlap && out.size() <= max_damage_rects) break;
    out[bi] = raster::unite(out[bi], out[bj]);
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(bj));
  }
  if (static_cast<double>(area_of(out)) >= whole_frame_share * static_cast<double>(frame.area())) return {frame};
  return out;
}

[[noreturn]] void png_quiet_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_quiet_warning(png_structp, png_const_charp) {}

// Writes a decoded row into the pixmap, leaving runs of fully transparent black pixels
// unwritten: the pixmap is zero already, and pages never written take no memory (the empty
// slots of a sprite sheet then cost nothing).
void store_row(std::uint32_t* to, const std::uint32_t* from, int width) {
  int x = 0;
  while (x < width) {
    while (x < width && from[x] == 0) ++x;
    const int start = x;
    while (x < width && from[x] != 0) ++x;
    if (x > start) std::memcpy(to + start, from + start, static_cast<std::size_t>(x - start) * 4);
  }
}

// The common case of the app's own art, 8-bit RGBA without colour-space chunks, read row by
// row through libpng's classic interface: the same bytes as the simplified interface gives (no
// gamma work applies), with zlib's Adler-32 check of the inflated data skipped (the chunks'
// CRCs still guard the file; the Adler-32 pass is a tenth of start-up). An empty pixmap when
// the file is of another kind or cannot be read (the caller then tries the simplified
// interface).
Pixmap load_plain_rgba_png(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return {};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_quiet_error, png_quiet_warning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  Pixmap result;
  std::vector<std::uint32_t> row;
  volatile bool ok = false;
  if (png != nullptr && info != nullptr) {
    if (setjmp(png_jmpbuf(png)) == 0) {
      png_init_io(png, file);
#ifdef PNG_IGNORE_ADLER32
      png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
      png_read_info(png, info);
      const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
      const bool plain = png_get_bit_depth(png, info) == 8 && png_get_color_type(png, info) == PNG_COLOR_TYPE_RGBA &&
                         png_get_interlace_type(png, info) == PNG_INTERLACE_NONE &&
                         png_get_valid(png, info, PNG_INFO_gAMA | PNG_INFO_sRGB | PNG_INFO_iCCP | PNG_INFO_cHRM | PNG_INFO_sBIT) == 0 &&
                         w > 0 && h > 0 && w <= 16384 && h <= 16384;
      if (plain) {
        png_set_bgr(png);  // ARGB8888 in memory on a little-endian machine
        result = Pixmap(static_cast<int>(w), static_cast<int>(h));
        row.resize(w);
        if (result) {
          for (png_uint_32 y = 0; y < h; ++y) {
            png_read_row(png, reinterpret_cast<png_bytep>(row.data()), nullptr);
            store_row(result.row(static_cast<int>(y)), row.data(), static_cast<int>(w));
          }
          ok = true;
        }
      }
    }
  }
  png_destroy_read_struct(png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr, nullptr);
  std::fclose(file);
  if (!ok) return {};
  return result;
}

// The size a PNG file's header gives; false when it is not a PNG.
bool png_size(const std::string& path, int& width, int& height) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  unsigned char head[24];
  const bool read = std::fread(head, 1, sizeof head, file) == sizeof head;
  std::fclose(file);
  static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!read || std::memcmp(head, signature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
  const auto be32 = [&](int at) {
    return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) | (std::uint32_t{head[at + 2]} << 8) |
           std::uint32_t{head[at + 3]};
  };
  const std::uint32_t w = be32(16), h = be32(20);
  if (w == 0 || h == 0 || w > 16384 || h > 16384) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// Any other PNG through libpng's simplified interface (colour types, bit depths, gamma).
Pixmap load_png(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return {};
  png.format = PNG_FORMAT_BGRA;  // ARGB8888 in memory on a little-endian machine
  Pixmap result(static_cast<int>(png.width), static_cast<int>(png.height));
  if (!result) {
    png_image_free(&png);
    return {};
  }
  if (png_image_finish_read(&png, nullptr, result.data(), static_cast<png_int_32>(result.stride() * 4), nullptr) == 0) {
    png_image_free(&png);
    return {};
  }
  return result;
}

// An SDL surface's pixels as a pixmap.
Pixmap from_surface(SDL_Surface* surface) {
  if (surface == nullptr) return {};
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  if (argb == nullptr) return {};
  Pixmap result;
  if (SDL_LockSurface(argb) == 0) {
    result = Pixmap::for_writing(argb->w, argb->h);  // every row is written below
    for (int y = 0; result && y < argb->h; ++y) {
      std::memcpy(result.row(y), static_cast<const Uint8*>(argb->pixels) + static_cast<std::ptrdiff_t>(y) * argb->pitch,
                  static_cast<std::size_t>(argb->w) * 4);
    }
    SDL_UnlockSurface(argb);
  }
  SDL_FreeSurface(argb);
  return result;
}

bool same_drawing(const auto& a, const auto& b) {
  return a.node == b.node && a.line == b.line && a.kind == b.kind && a.hash == b.hash;
}

}  // namespace

void Trouble_Log::once(const std::string& subject, const std::string& line) {
  if (!reported_.insert(subject).second) return;
  if (console_ != nullptr) console_->line(line);
  else std::fprintf(stderr, "%s\n", line.c_str());
}

// ---- fonts ----------------------------------------------------------------------------------

Font_Cache::~Font_Cache() {
  for (auto& [key, font] : fonts_) {
    if (font != nullptr) TTF_CloseFont(font);
  }
}

const std::string& Font_Cache::file_for(const std::string& name) {
  if (auto it = files_.find(name); it != files_.end()) return it->second;
  const std::string fonts_dir = resources_dir_.empty() ? std::string("Fonts/") : resources_dir_ + "/Fonts/";
  std::vector<std::string> candidates;
  const bool system = name.empty() || name == "System-Bold";
  if (system) {
    candidates = {fonts_dir + "System-Bold.ttf", system_font_original};
  } else {
    candidates = {fonts_dir + name + ".ttf", fonts_dir + name + ".otf", fonts_dir + name};
    if (name == "DINAlternate-Bold") candidates.emplace_back(theme_font_original);
  }
  std::string found;
  for (const auto& c : candidates) {
    if (file_exists(c)) {
      found = c;
      break;
    }
  }
  // A resource folder with fonts that lacks this one is a damaged installation: say so.
  std::error_code ec;
  if (!found.empty() && found.rfind(fonts_dir, 0) != 0 && std::filesystem::is_directory(fonts_dir, ec)) {
    log_.once("font-original:" + name, "Font file missing: " + candidates.front() + "; using " + found);
  }
  if (found.empty()) {
    if (system) {
      log_.once("font:", "Font not found: the bold system font (" + fonts_dir + "System-Bold.ttf); texts in it are not drawn");
    } else {
      log_.once("font:" + name, "Font not found: \"" + name + "\"; using the bold system font");
      found = file_for("");
    }
  }
  return files_[name] = found;
}

TTF_Font* Font_Cache::opened(const std::string& name, int pixel_size) {
  const std::string& file = file_for(name);
  const auto it = fonts_.find(std::make_pair(file, pixel_size));
  return it != fonts_.end() ? it->second : nullptr;
}

TTF_Font* Font_Cache::font(const std::string& name, int pixel_size) {
  const std::string& file = file_for(name);
  if (file.empty()) return nullptr;
  const auto key = std::make_pair(file, pixel_size);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(file.c_str(), pixel_size);
  if (f == nullptr) log_.once("font-open:" + file, "Font cannot be opened: " + file + " (" + TTF_GetError() + ")");
  // Hinting fits outlines to the pixel grid, which only small sizes need; at the sizes of a
  // dense screen it changes nothing one can see and makes a size's glyphs twice as slow to
  // render the first time.
  if (f != nullptr && pixel_size >= unhinted_from_px) TTF_SetFontHinting(f, TTF_HINTING_NONE);
  return fonts_[key] = f;
}

int Sdl_Metrics::pixel_size(float size) const {
  return std::max(1, static_cast<int>(std::lround(size * scale_)));
}

float Sdl_Metrics::text_width(const std::string& font, float size, std::string_view utf8) {
  if (utf8.empty()) return 0;
  const int px = pixel_size(size);
  std::string key = font;
  key += '\x1f';
  key += std::to_string(px);
  key += '\x1f';
  key += utf8;
  if (auto it = widths_.find(key); it != widths_.end()) return it->second;
  float w = 0;
  TTF_Font* f = fonts_.font(font, px);
  int pw = 0, ph = 0;
  const std::string text(utf8);
  if (f != nullptr && TTF_SizeUTF8(f, text.c_str(), &pw, &ph) == 0) {
    w = static_cast<float>(pw) / scale_;
  } else {
    w = static_cast<float>(code_points(utf8)) * size * 0.55f;
  }
  if (widths_.size() > 50000) widths_.clear();
  widths_.emplace(std::move(key), w);
  return w;
}

float Sdl_Metrics::line_height(const std::string& font, float size) {
  TTF_Font* f = fonts_.font(font, pixel_size(size));
  if (f == nullptr) return size * 1.2f;
  return static_cast<float>(TTF_FontLineSkip(f)) / scale_;
}


// ---- painter --------------------------------------------------------------------------------

Painter::Painter(raster::Pixmap& frame, const Content_Geometry& geometry, std::string resources_dir, Font_Cache& fonts,
                 Sdl_Metrics& metrics, Trouble_Log& log)
    : frame_(frame),
      geometry_(geometry),
      resources_dir_(std::move(resources_dir)),
      fonts_(fonts),
      metrics_(metrics),
      log_(log) {
  const char* check = std::getenv("AMPACITY_CHECK_REDRAWS");
  check_redraws_ = check != nullptr && *check != '\0' && std::strcmp(check, "0") != 0;
  // The frame's pages are brought in beside the start-up (the first frame then writes into
  // memory in place), and the still layers' image is made once, beside the first frames, with
  // its pages in place: the first window or keypad laid over a screen then only copies the
  // frame into it.
  try {
    frame_toucher_ = std::thread([pixels = reinterpret_cast<volatile unsigned char*>(frame_.data()), bytes = frame_.bytes()] {
      for (std::size_t at = 0; at < bytes; at += 4096) pixels[at] = 0;  // the frame is still all zero
    });
  } catch (const std::system_error&) {
    // its pages come in as the first frame is drawn
  }
  try {
    still_maker_ = std::thread([this, w = frame_.width(), h = frame_.height()] {
      Pixmap image(w, h);
      if (image) std::memset(image.data(), 0, image.bytes());
      still_ = std::move(image);
    });
  } catch (const std::system_error&) {
    // made when first needed
  }
}

Painter::~Painter() {
  if (frame_toucher_.joinable()) frame_toucher_.join();
  if (still_maker_.joinable()) still_maker_.join();
  for (auto& job : loading_) {
    if (job->thread.joinable()) job->thread.join();
  }
}

void Painter::draw(const Group& root) {
  ++frame_number_;
  stats_ = {};
  items_.clear();
  const Irect whole = frame_.bounds();
  const Xform device{geometry_.scale, geometry_.scale, geometry_.offset_x, geometry_.offset_y};
  collect(root, device, 1, whole);
  finish_loading();
  if (frame_toucher_.joinable()) frame_toucher_.join();

  std::size_t prefix = 0;
  while (prefix < items_.size() && prefix < last_items_.size() && same_drawing(items_[prefix], last_items_[prefix])) ++prefix;
  std::vector<Irect> rects;
  if (!frame_valid_) {
    rects = {whole};
  } else if (prefix == items_.size() && prefix == last_items_.size()) {
    rects = {};  // nothing changed
  } else {
    rects = damage();
  }

  // The still layers beneath: kept while the items they hold stay as they are. The image's
  // memory, once made, is kept for the next layers (its pages are then in place).
  if (still_valid_ && prefix < still_count_) still_valid_ = false;
  bool frame_is_still = false;  // the frame is the still layers' image as it stands
  if (frame_valid_ && prefix > 0 && !rects.empty()) {
    const double share = 1.0 / static_cast<double>(whole.area());
    if (prefix == last_items_.size() && items_.size() > prefix && (!still_valid_ || still_count_ < prefix)) {
      // Items laid over the frame as it stands: the frame is the image of what lies beneath
      // (deeper than the layers kept so far, if any).
      Irect added;
      for (std::size_t i = prefix; i < items_.size(); ++i) added = raster::unite(added, items_[i].bounds);
      if (static_cast<double>(added.area()) * share >= still_layer_share && make_still_image()) {
        still_valid_ = true;
        still_count_ = prefix;
        still_area_ = whole;
        if (rects.size() == 1 && rects.front() == whole && shades_whole(items_[prefix], whole)) {
          // The whole frame is shaded next: the frame itself becomes the still layers' image
          // and the other buffer the frame, made from it in the shading's one pass.
          std::swap(frame_, still_);
        } else {
          raster::copy(still_, frame_, whole);
          frame_is_still = true;
        }
      }
    } else if (!still_valid_ && prefix == last_prefix_ &&
               static_cast<double>(area_of(rects)) * share >= rebuilt_still_layer_share && make_still_image()) {
      // The same items have stayed still beneath changing ones for two frames running: draw
      // them once, where the damage is, and start from that image from now on.
      Irect area;
      for (const auto& r : rects) area = raster::unite(area, r);
      raster::fill(still_, area, 0xFF000000u);
      draw_items(still_, 0, prefix, area);
      still_valid_ = true;
      still_count_ = prefix;
      still_area_ = area;
    }
  }
  last_prefix_ = prefix;

  std::vector<Irect> base;
  for (const auto& r : rects) {
    const bool from_still = still_valid_ && raster::intersect(r, still_area_) == r;
    std::size_t start = from_still ? still_count_ : 0;
    const Item* shade = nullptr;
    if (from_still && start < items_.size() && shades_whole(items_[start], r)) {
      // The layer right above is a plain shading over all of it (a modal window's, the
      // keypad's dim layer): restored and shaded in one pass.
      shade = &items_[start];
      ++start;
    }
    // What is drawn beneath the items, where no opaque item hides it.
    find_occluders(start, items_.size(), r);
    visible_parts(r, start, base);
    for (const auto& part : base) {
      if (shade != nullptr) raster::copy_shaded(frame_, still_, part, shade->fill_top, shade->alpha);
      else if (!from_still) raster::fill(frame_, part, 0xFF000000u);
      else if (!frame_is_still) raster::copy(frame_, still_, part);
    }
    draw_items(frame_, start, items_.size(), r);
    stats_.redrawn_pixels += r.area();
    stats_.used_still_layer = stats_.used_still_layer || from_still;
  }
  stats_.damage_rects = static_cast<int>(rects.size());
  damaged_.swap(rects);
  if (still_valid_ && items_.size() <= still_count_) still_valid_ = false;  // what lay over them is gone
  frame_valid_ = true;
  if (check_redraws_) check_redraw();

  last_items_.swap(items_);
  render_nearby_texts();
  trim_text_cache();
  trim_scaled_cache();
}

std::vector<Irect> Painter::damage() const {
  struct Key {
    const Node* node;
    int line;
    Item::Kind kind;
    bool operator==(const Key&) const = default;
  };
  struct Key_Hash {
    std::size_t operator()(const Key& k) const {
      return std::hash<const void*>()(k.node) ^ (static_cast<std::size_t>(k.line) * 0x9E3779B97F4A7C15ull) ^
             static_cast<std::size_t>(k.kind);
    }
  };
  std::unordered_map<Key, std::size_t, Key_Hash> old_index;
  old_index.reserve(last_items_.size() * 2);
  for (std::size_t i = 0; i < last_items_.size(); ++i) {
    const auto& it = last_items_[i];
    old_index.emplace(Key{it.node, it.line, it.kind}, i);
  }
  std::vector<bool> matched(last_items_.size(), false);
  std::vector<Irect> out;
  std::size_t latest_old = 0;
  bool any = false;
  for (const auto& item : items_) {
    const auto found = old_index.find(Key{item.node, item.line, item.kind});
    if (found == old_index.end() || matched[found->second]) {
      out.push_back(item.bounds);
      continue;
    }
    const std::size_t old = found->second;
    matched[old] = true;
    if (last_items_[old].hash != item.hash) {
      out.push_back(last_items_[old].bounds);
      out.push_back(item.bounds);
    } else if (any && old < latest_old) {
      // Drawn in another order than before: where it overlaps what it passed, the result
      // changes.
      out.push_back(item.bounds);
    }
    latest_old = std::max(latest_old, old);
    any = true;
  }
  for (std::size_t i = 0; i < last_items_.size(); ++i) {
    if (!matched[i]) out.push_back(last_items_[i].bounds);
  }
  return merge_damage(std::move(out), frame_.bounds());
}

void Painter::draw_items(raster::Pixmap& target, std::size_t from, std::size_t to, const Irect& area, bool hide) {
  if (hide) find_occluders(from, to, area);
  else occluders_.clear();
  for (std::size_t i = from; i < to; ++i) {
    const Item& item = items_[i];
    const Irect clip = raster::intersect(item.bounds, area);
    if (clip.empty()) continue;
    if (occluders_.empty() || occluders_.back().item <= i) {
      draw_item(target, item, clip);
      continue;
    }
    visible_parts(clip, i + 1, parts_);
    for (const auto& part : parts_) draw_item(target, item, part);
  }
}

void Painter::find_occluders(std::size_t from, std::size_t to, const Irect& area) {
  occluders_.clear();
  for (std::size_t i = from; i < to; ++i) {
    const Irect r = raster::intersect(items_[i].opaque, area);
    if (!r.empty()) occluders_.push_back({i, r});
  }
}

void Painter::visible_parts(const Irect& area, std::size_t from, std::vector<Irect>& parts) {
  // Past this many pieces the rest is drawn over (drawing more than the visible parts is
  // still exact, only slower; the pieces must never overlap).
  constexpr std::size_t most_parts = 48;
  parts.assign(1, area);
  auto& cut = cut_;
  for (const auto& o : occluders_) {
    if (o.item < from) continue;
    cut.clear();
    for (const auto& p : parts) {
      const Irect i = raster::intersect(p, o.rect);
      if (i.empty()) {
        cut.push_back(p);
        continue;
      }
      if (i.y > p.y) cut.push_back({p.x, p.y, p.w, i.y - p.y});
      if (i.bottom() < p.bottom()) cut.push_back({p.x, i.bottom(), p.w, p.bottom() - i.bottom()});
      if (i.x > p.x) cut.push_back({p.x, i.y, i.x - p.x, i.h});
      if (i.right() < p.right()) cut.push_back({i.right(), i.y, p.right() - i.right(), i.h});
    }
    parts.swap(cut);
    if (parts.empty() || parts.size() > most_parts) break;
  }
}

void Painter::draw_item(raster::Pixmap& target, const Item& item, const Irect& clip) {
  switch (item.kind) {
    case Item::Kind::rect:
      if (item.has_fill) raster::fill_box(target, item.box, item.fill_top, item.fill_bottom, item.alpha, clip);
      if (item.has_stroke) raster::stroke_box(target, item.box, item.stroke_x, item.stroke_y, item.stroke, item.alpha, clip);
      break;
    case Item::Kind::image: {
      const bool scaled = item.dst.w != item.src.w || item.dst.h != item.src.h;
      if (scaled) {
        if (const Pixmap* piece = scaled_piece(*item.image, item.src, item.dst.w, item.dst.h)) {
          raster::draw_image(target, *piece, piece->bounds(), item.dst, item.tint, clip);
          break;
        }
      }
      raster::draw_image(target, item.image->pixels, item.src, item.dst, item.tint, clip);
      break;
    }
    case Item::Kind::text:
      raster::draw_image(target, *item.pixels, item.src, item.dst, item.tint, clip);
      break;
  }
}

bool Painter::shades_whole(const Item& item, const Irect& area) {
  const raster::Round_Box& b = item.box;
  return item.kind == Item::Kind::rect && item.has_fill && !item.has_stroke && b.rx <= 0 && b.ry <= 0 &&
         item.fill_top.r == item.fill_bottom.r && item.fill_top.g == item.fill_bottom.g &&
         item.fill_top.b == item.fill_bottom.b && item.fill_top.a == item.fill_bottom.a &&
         b.x0 <= static_cast<float>(area.x) && b.y0 <= static_cast<float>(area.y) &&
         b.x1 >= static_cast<float>(area.right()) && b.y1 >= static_cast<float>(area.bottom()) &&
         raster::intersect(item.clip, area) == area;
}

bool Painter::make_still_image() {
  if (still_maker_.joinable()) still_maker_.join();
  if (still_.width() != frame_.width() || still_.height() != frame_.height()) still_ = Pixmap(frame_.width(), frame_.height());
  return static_cast<bool>(still_);
}

void Painter::check_redraw() {
  if (check_.width() != frame_.width() || check_.height() != frame_.height()) check_ = Pixmap(frame_.width(), frame_.height());
  Pixmap& whole = check_;
  if (!whole) return;
  raster::fill(whole, whole.bounds(), 0xFF000000u);
  draw_items(whole, 0, items_.size(), whole.bounds(), false);  // every item wholly, hidden or not
  for (int y = 0; y < whole.height(); ++y) {
    if (std::memcmp(whole.row(y), frame_.row(y), static_cast<std::size_t>(whole.width()) * 4) == 0) continue;
    int x = 0;
    while (whole.row(y)[x] == frame_.row(y)[x]) ++x;
    std::fprintf(stderr, "painter: the redrawn frame differs from a whole one at %d,%d: %08X instead of %08X (frame %llu)\n", x,
                 y, frame_.row(y)[x], whole.row(y)[x], static_cast<unsigned long long>(frame_number_));
    for (std::size_t i = 0; i < items_.size(); ++i) {
      const Item& it = items_[i];
      if (x >= it.bounds.x && x < it.bounds.right() && y >= it.bounds.y && y < it.bounds.bottom()) {
        std::fprintf(stderr, "  item %zu: kind %d node %s bounds %d,%d %dx%d\n", i, static_cast<int>(it.kind),
                     it.node != nullptr ? it.node->name.c_str() : "", it.bounds.x, it.bounds.y, it.bounds.w, it.bounds.h);
      }
    }
    std::abort();
  }
}

void Painter::add(Item item) {
  Hasher h;
  h.mix(static_cast<int>(item.kind));
  h.mix(item.clip);
  h.mix(item.bounds);
  h.mix(item.hash);
  item.hash = h.h;
  items_.push_back(std::move(item));
}

void Painter::collect(const Node& node, const Xform& parent, float parent_alpha, const Irect& clip) {
  if (!node.visible) return;
  const float alpha = parent_alpha * node.alpha;
  if (alpha <= 0.001f) return;
  const Xform x = compose(parent, node);
  if (const auto* group = dynamic_cast<const Group*>(&node)) {
    Irect child_clip = clip;
    if (group->clip) {
      const Point a = x.apply({group->clip->x, group->clip->y});
      const Point b = x.apply({group->clip->right(), group->clip->bottom()});
      const int x0 = static_cast<int>(std::lround(std::min(a.x, b.x)));
      const int y0 = static_cast<int>(std::lround(std::min(a.y, b.y)));
      const int x1 = static_cast<int>(std::lround(std::max(a.x, b.x)));
      const int y1 = static_cast<int>(std::lround(std::max(a.y, b.y)));
      child_clip = raster::intersect(clip, Irect{x0, y0, x1 - x0, y1 - y0});
      if (child_clip.empty()) return;
    }
    for (const auto& child : group->children()) collect(*child, x, alpha, child_clip);
  } else if (const auto* rect = dynamic_cast<const Rect*>(&node)) {
    collect_rect(*rect, x, alpha, clip);
  } else if (const auto* image = dynamic_cast<const Image*>(&node)) {
    collect_image(*image, x, alpha, clip);
  } else if (const auto* text = dynamic_cast<const Text*>(&node)) {
    collect_text(*text, x, alpha, clip);
  }
}

void Painter::collect_rect(const Rect& rect, const Xform& x, float alpha, const Irect& clip) {
  if (rect.width <= 0 || rect.height <= 0) return;
  Item item;
  item.kind = Item::Kind::rect;
  item.node = &rect;
  item.has_fill = rect.fill.kind != Fill::Kind::none &&
                  (rect.fill.top.a > 0 || (rect.fill.kind == Fill::Kind::gradient && rect.fill.bottom.a > 0));
  item.has_stroke = rect.stroke_width > 0 && rect.stroke.a > 0;
  if (!item.has_fill && !item.has_stroke) return;
  const Point a = x.apply({0, 0});
  const Point b = x.apply({rect.width, rect.height});
  const float ax = std::abs(x.sx), ay = std::abs(x.sy);
  const float radius = std::clamp(rect.corner_radius, 0.0f, std::min(rect.width, rect.height) / 2);
  item.box = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y), radius * ax, radius * ay};
  item.bounds = raster::intersect(item.box.pixel_bounds(), clip);
  if (item.bounds.empty()) return;
  item.clip = clip;
  item.alpha = alpha;
  item.fill_top = rect.fill.top;
  item.fill_bottom = rect.fill.kind == Fill::Kind::gradient ? rect.fill.bottom : rect.fill.top;
  item.stroke = rect.stroke;
  item.stroke_x = rect.stroke_width * ax;
  item.stroke_y = rect.stroke_width * ay;
  if (item.has_fill && item.fill_top.a >= 1 && item.fill_bottom.a >= 1 && alpha >= 1) {
    item.opaque = raster::intersect(item.box.full_rect(), clip);
  }
  Hasher h;
  h.mix(item.box.x0), h.mix(item.box.y0), h.mix(item.box.x1), h.mix(item.box.y1), h.mix(item.box.rx), h.mix(item.box.ry);
  h.mix(alpha);
  h.mix(static_cast<int>(item.has_fill) | (static_cast<int>(item.has_stroke) << 1));
  if (item.has_fill) h.mix(item.fill_top), h.mix(item.fill_bottom);
  if (item.has_stroke) h.mix(item.stroke), h.mix(item.stroke_x), h.mix(item.stroke_y);
  item.hash = h.h;
  add(std::move(item));
}

void Painter::collect_image(const Image& img, const Xform& x, float alpha, const Irect& clip) {
  if (img.width <= 0 || img.height <= 0 || img.file.empty()) return;
  const Image_Entry* entry = image(img.file);
  if (entry == nullptr) return;
  const Irect whole_image{0, 0, entry->width, entry->height};
  Irect src = whole_image;
  if (img.source) {
    src = {static_cast<int>(std::lround(img.source->x * entry->factor)),
           static_cast<int>(std::lround(img.source->y * entry->factor)),
           static_cast<int>(std::lround(img.source->w * entry->factor)),
           static_cast<int>(std::lround(img.source->h * entry->factor))};
    src = raster::intersect(src, whole_image);
    if (src.empty()) return;
  }
  const Point a = x.apply({0, 0});
  const Point b = x.apply({img.width, img.height});
  // Edges snap to whole device pixels, so pieces of a sprite sheet laid side by side at
  // fractional scales meet without gaps or overlaps.
  const int x0 = static_cast<int>(std::round(std::min(a.x, b.x)));
  const int y0 = static_cast<int>(std::round(std::min(a.y, b.y)));
  const int x1 = static_cast<int>(std::round(std::max(a.x, b.x)));
  const int y1 = static_cast<int>(std::round(std::max(a.y, b.y)));
  Item item;
  item.kind = Item::Kind::image;
  item.node = &img;
  item.dst = {x0, y0, x1 - x0, y1 - y0};
  if (item.dst.empty()) return;
  item.tint = {to_byte(img.tint.r), to_byte(img.tint.g), to_byte(img.tint.b), to_byte(img.tint.a * alpha)};
  if (item.tint.a == 0) return;
  item.bounds = raster::intersect(item.dst, clip);
  if (item.bounds.empty()) return;
  item.clip = clip;
  item.image = entry;
  item.src = src;
  if (item.dst.w != src.w || item.dst.h != src.h) note_scaled_piece(*entry, src, item.dst.w, item.dst.h);
  Hasher h;
  h.mix(entry->id);
  h.mix(src);
  h.mix(item.dst);
  h.mix(item.tint);
  item.hash = h.h;
  add(std::move(item));
}

void Painter::collect_text(const Text& text, const Xform& x, float alpha, const Irect& clip) {
  if (text.text.empty()) return;
  const int px = metrics_.pixel_size(text.style.size);
  const float kx = x.sx / geometry_.scale, ky = x.sy / geometry_.scale;
  const bool unscaled = std::abs(kx - 1) < 1e-4f && std::abs(ky - 1) < 1e-4f;
  raster::Tint tint;
  if (text.style.color.kind == Fill::Kind::gradient) {
    tint = {255, 255, 255, to_byte(alpha)};
  } else {
    const Color& c = text.style.color.top;
    tint = {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a * alpha)};
  }
  if (tint.a == 0) return;
  {
    // A text wholly above or below the clip (keys still below the screen) is not even laid
    // out now: its lines lie between its top and its last line's top plus the font's height
    // (at most four times its size), the line height is at most that too.
    const float size_bound = 4.0f * text.style.size;
    const bool box = text.width > 0 && text.height > 0;
    const float lh = text.line_height > 0 ? text.line_height : size_bound;
    const float lines = static_cast<float>(std::count(text.text.begin(), text.text.end(), '|') + 1);
    const float bottom = (box ? std::max(text.height, 0.0f) : std::max(text.padding_top, 0.0f) + lh * lines) + size_bound;
    const float ya = x.apply({0, std::min(text.padding_top, 0.0f)}).y, yb = x.apply({0, bottom}).y;
    const float m = static_cast<float>(px) * std::max(std::abs(kx), std::abs(ky)) + 2;
    const float y0 = std::min(ya, yb) - m, y1 = std::max(ya, yb) + m;
    if (y1 <= static_cast<float>(clip.y) || y0 >= static_cast<float>(clip.bottom())) {
      const float near = static_cast<float>(frame_.height()) * nearby_share;
      if (y1 > static_cast<float>(clip.y) - near && y0 < static_cast<float>(clip.bottom()) + near &&
          nearby_.size() < most_nearby_texts) {
        nearby_.push_back({&text, {}, 0, {}, {}});
      }
      return;
    }
  }
  int line_index = 0;
  for (const auto& line : layout_text(metrics_, text)) {
    ++line_index;
    if (line.text.empty()) continue;
    Point p = x.apply({line.x, line.y});
    {
      // A line wholly outside the clip (the hidden lines of a long scrolled text, keys still
      // below the screen) is not rendered now; the box allows a font size of overhang all
      // round, and a font not opened yet is not opened for this (its height is bounded by four
      // times its size).
      const TTF_Font* f = fonts_.opened(text.style.font, px);
      const float height = f != nullptr ? static_cast<float>(TTF_FontHeight(f)) : 4.0f * static_cast<float>(px);
      const float w = line.width * x.sx, h = height * ky;
      const float m = static_cast<float>(px) * std::max(std::abs(kx), std::abs(ky)) + 2;
      const float lx0 = std::min(p.x, p.x + w) - m, lx1 = std::max(p.x, p.x + w) + m;
      const float ly0 = std::min(p.y, p.y + h) - m, ly1 = std::max(p.y, p.y + h) + m;
      if (lx1 <= static_cast<float>(clip.x) || lx0 >= static_cast<float>(clip.right()) ||
          ly1 <= static_cast<float>(clip.y) || ly0 >= static_cast<float>(clip.bottom())) {
        // Lines near the clip are rendered ahead, a few a frame, so that the frame that brings
        // them in (a panel sliding up, a scroll) does not render them all at once.
        const float near = static_cast<float>(frame_.height()) * nearby_share;
        if (lx1 > static_cast<float>(clip.x) - near && lx0 < static_cast<float>(clip.right()) + near &&
            ly1 > static_cast<float>(clip.y) - near && ly0 < static_cast<float>(clip.bottom()) + near) {
          note_nearby_text(text.style.font, px, line.text, text.style.color);
        }
        continue;
      }
    }
    const Text_Entry* entry = text_entry(text.style.font, px, line.text, text.style.color);
    if (entry == nullptr) continue;
    Item item;
    item.kind = Item::Kind::text;
    item.node = &text;
    item.line = line_index;
    if (unscaled) {
      // Whole pixels keep glyphs crisp.
      item.dst = {static_cast<int>(std::round(p.x)), static_cast<int>(std::round(p.y)), entry->pixels.width(),
                  entry->pixels.height()};
    } else {
      const float w = static_cast<float>(entry->pixels.width()) * kx, h = static_cast<float>(entry->pixels.height()) * ky;
      const int x0 = static_cast<int>(std::round(std::min(p.x, p.x + w))), x1 = static_cast<int>(std::round(std::max(p.x, p.x + w)));
      const int y0 = static_cast<int>(std::round(std::min(p.y, p.y + h))), y1 = static_cast<int>(std::round(std::max(p.y, p.y + h)));
      item.dst = {x0, y0, x1 - x0, y1 - y0};
    }
    if (item.dst.empty()) continue;
    item.bounds = raster::intersect(item.dst, clip);
    if (item.bounds.empty()) continue;
    item.clip = clip;
    item.pixels = &entry->pixels;
    item.src = entry->pixels.bounds();
    item.tint = tint;
    Hasher h;
    h.mix(entry->key_hash);
    h.mix(item.src);
    h.mix(item.dst);
    h.mix(item.tint);
    item.hash = h.h;
    add(std::move(item));
  }
}

std::vector<std::pair<std::string, float>> Painter::variants(const std::string& file) const {
  const std::string base = resources_dir_.empty() ? file : resources_dir_ + "/" + file;
  const auto dot = base.find_last_of('.');
  const auto slash = base.find_last_of('/');
  const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = has_ext ? base.substr(0, dot) : base;
  const std::string ext = has_ext ? base.substr(dot) : "";
  std::vector<std::pair<std::string, float>> candidates;
  if (geometry_.scale >= 3) candidates.emplace_back(stem + "@4x" + ext, 4.0f);
  if (geometry_.scale >= 1.5f) candidates.emplace_back(stem + "@2x" + ext, 2.0f);
  candidates.emplace_back(base, 1.0f);
  return candidates;
}

Painter::Image_Entry* Painter::start_loading(const std::string& file) {
  // The first frame of a screen needs its sprite sheets and logos at once: each is read on a
  // thread of its own, started where the frame's items first meet it, while this thread goes
  // on laying out and rendering the frame's texts; the frame waits for them before it draws
  // (finish_loading). Only plain PNGs whose size the header gives go this way; anything else
  // is left to image(), which reads the file at once and reports trouble.
  for (const auto& [path, factor] : variants(file)) {
    if (!file_exists(path)) continue;
    int width = 0, height = 0;
    if (path.size() <= 4 || path.compare(path.size() - 4, 4, ".png") != 0 || !png_size(path, width, height)) return nullptr;
    auto job = std::make_unique<Loading>();
    job->file = file;
    job->path = path;
    job->width = width;
    job->height = height;
    try {
      Loading* j = job.get();
      job->thread = std::thread([j] { j->pixels = load_plain_rgba_png(j->path); });
    } catch (const std::system_error&) {
      job->pixels = load_plain_rgba_png(path);  // no thread to be had: read it here
    }
    loading_.push_back(std::move(job));
    Image_Entry& entry = images_[file];
    entry.factor = factor;
    entry.width = width;
    entry.height = height;
    entry.id = next_image_id_++;
    return &entry;
  }
  return nullptr;
}

void Painter::finish_loading() {
  for (auto& job : loading_) {
    if (job->thread.joinable()) job->thread.join();
    Image_Entry& entry = images_[job->file];
    if (job->pixels && job->pixels.width() == job->width && job->pixels.height() == job->height) {
      entry.pixels = std::move(job->pixels);
      continue;
    }
    // Not a plain PNG after all: the general readers, at the size the header gave.
    Pixmap pixels = load_png(job->path);
    if (!pixels) {
      if (SDL_Surface* surface = IMG_Load(job->path.c_str())) {
        pixels = from_surface(surface);
        SDL_FreeSurface(surface);
      } else {
        log_.once("image-load:" + job->path, "Image cannot be loaded: " + job->path + " (" + IMG_GetError() + ")");
      }
    }
    if (pixels && pixels.width() == job->width && pixels.height() == job->height) entry.pixels = std::move(pixels);
  }
  loading_.clear();
}

Painter::Image_Entry* Painter::image(const std::string& file) {
  if (auto it = images_.find(file); it != images_.end()) return it->second.width > 0 ? &it->second : nullptr;
  if (Image_Entry* loading = start_loading(file)) return loading;
  Image_Entry entry;
  for (const auto& [path, factor] : variants(file)) {
    if (!file_exists(path)) continue;
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) {
      entry.pixels = load_plain_rgba_png(path);
      if (!entry.pixels) entry.pixels = load_png(path);
    }
    if (!entry.pixels) {
      SDL_Surface* surface = IMG_Load(path.c_str());
      if (surface == nullptr) {
        log_.once("image-load:" + path, "Image cannot be loaded: " + path + " (" + IMG_GetError() + ")");
        continue;
      }
      entry.pixels = from_surface(surface);
      SDL_FreeSurface(surface);
    }
    if (entry.pixels) {
      entry.factor = factor;
      entry.width = entry.pixels.width();
      entry.height = entry.pixels.height();
      break;
    }
  }
  if (!entry.pixels) log_.once("image:" + file, "Image not found: " + variants(file).back().first);
  entry.id = next_image_id_++;
  auto& stored = images_[file] = std::move(entry);
  return stored.pixels ? &stored : nullptr;
}

void Painter::note_scaled_piece(const Image_Entry& entry, const Irect& src, int w, int h) {
  auto& piece = scaled_[std::make_tuple(entry.id, src.x, src.y, src.w, src.h, w, h)];
  if (piece.seen == 0) piece.first_seen = frame_number_;
  piece.seen = frame_number_;
}

const raster::Pixmap* Painter::scaled_piece(const Image_Entry& entry, const Irect& src, int w, int h) {
  const auto found = scaled_.find(std::make_tuple(entry.id, src.x, src.y, src.w, src.h, w, h));
  if (found == scaled_.end()) return nullptr;
  Scaled_Entry& piece = found->second;
  // A piece in its first frame on screen (a first frame, a screen that has just come) is
  // drawn scaled, only where it is drawn; one drawn again later is made whole and kept.
  if (piece.pixels || piece.tried || piece.first_seen == frame_number_) return piece.pixels ? &piece.pixels : nullptr;
  piece.tried = true;
  if (raster::flat_piece(entry.pixels, src)) return nullptr;  // drawn scaled as fast as a kept one
  const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  if (scaled_bytes_ + bytes > scaled_byte_budget) return nullptr;  // not kept: scaled as it is drawn
  piece.pixels = raster::scale(entry.pixels, src, w, h);
  if (!piece.pixels) return nullptr;
  scaled_bytes_ += piece.pixels.bytes();
  return &piece.pixels;
}

void Painter::trim_scaled_cache() {
  // Pieces that left the screen go: a screen left behind gives its memory back.
  for (auto it = scaled_.begin(); it != scaled_.end();) {
    if (it->second.seen != frame_number_) {
      scaled_bytes_ -= it->second.pixels.bytes();
      it = scaled_.erase(it);
    } else {
      ++it;
    }
  }
}

void Painter::note_nearby_text(const std::string& font, int pixel_size, const std::string& text, const Fill& color) {
  if (auto it = texts_.find(text_key(font, pixel_size, text, color)); it != texts_.end()) {
    it->second.used = std::max(it->second.used, frame_number_);  // kept while it stays near
    return;
  }
  if (nearby_.size() < most_nearby_texts) nearby_.push_back({nullptr, font, pixel_size, text, color});
}

void Painter::render_nearby_texts() {
  // Texts rendered ahead share the frame's allowance with those it rendered to be drawn, and
  // are kept for a while without being noted again.
  const auto rendered = static_cast<std::size_t>(stats_.texts_rendered);
  std::size_t allowed = nearby_texts_per_frame - std::min(nearby_texts_per_frame, rendered);
  const auto ahead = [&](const std::string& font, int pixel_size, const std::string& text, const Fill& color) {
    if (auto it = texts_.find(text_key(font, pixel_size, text, color)); it != texts_.end()) {
      it->second.used = std::max(it->second.used, frame_number_);
    } else if (allowed > 0 && ahead_bytes_ < ahead_byte_budget) {
      if (Text_Entry* entry = text_entry(font, pixel_size, text, color)) {
        entry->used = frame_number_ + nearby_kept_frames;
        entry->ahead = true;
        ahead_bytes_ += entry->pixels.bytes();
      }
      --allowed;
    } else {
      allowed = 0;
    }
  };
  for (const auto& t : nearby_) {
    if (allowed == 0) break;
    if (t.node == nullptr) {
      ahead(t.font, t.pixel_size, t.text, t.color);
      continue;
    }
    // A whole text near the clip, laid out only now (measuring a font's first text is much of
    // what rendering costs).
    const int px = metrics_.pixel_size(t.node->style.size);
    for (const auto& line : layout_text(metrics_, *t.node)) {
      if (!line.text.empty()) ahead(t.node->style.font, px, line.text, t.node->style.color);
    }
  }
  nearby_.clear();
}

std::string Painter::text_key(const std::string& font, int pixel_size, const std::string& text, const Fill& color) {
  const bool gradient = color.kind == Fill::Kind::gradient;
  std::string key = font;
  key += '\x1f';
  key += std::to_string(pixel_size);
  if (gradient) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "\x1f%.3f,%.3f,%.3f,%.3f/%.3f,%.3f,%.3f,%.3f", color.top.r, color.top.g,
                  color.top.b, color.top.a, color.bottom.r, color.bottom.g, color.bottom.b, color.bottom.a);
    key += buf;
  }
  key += '\x1f';
  key += text;
  return key;
}

Painter::Text_Entry* Painter::text_entry(const std::string& font, int pixel_size, const std::string& text,
                                         const Fill& color) {
  const bool gradient = color.kind == Fill::Kind::gradient;
  std::string key = text_key(font, pixel_size, text, color);
  if (auto it = texts_.find(key); it != texts_.end()) {
    Text_Entry& found = it->second;
    found.used = std::max(found.used, frame_number_);
    if (found.ahead) {  // drawn now
      found.ahead = false;
      ahead_bytes_ -= found.pixels.bytes();
    }
    return found.pixels ? &found : nullptr;
  }
  Text_Entry entry;
  entry.used = frame_number_;
  entry.key_hash = hash_text(key);
  ++stats_.texts_rendered;
  if (TTF_Font* f = fonts_.font(font, pixel_size)) {
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    SDL_Surface* surface = rendered;
    if (rendered != nullptr && rendered->format->format != SDL_PIXELFORMAT_ARGB8888) {
      surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(rendered);
    }
    if (surface != nullptr) {
      if (SDL_LockSurface(surface) == 0) {
        entry.pixels = Pixmap::for_writing(surface->w, surface->h);  // every row is written below
        for (int row = 0; entry.pixels && row < surface->h; ++row) {
          const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + row * surface->pitch);
          std::uint32_t* to = entry.pixels.row(row);
          if (!gradient) {
            std::memcpy(to, from, static_cast<std::size_t>(surface->w) * 4);
            continue;
          }
          // Tint the white glyphs row by row from the top colour to the bottom colour: each
          // channel times the row's colour, rounded (x·c/255 as (x·c + 128)·257 >> 16).
          const float t = surface->h > 1 ? static_cast<float>(row) / static_cast<float>(surface->h - 1) : 0;
          const Color c = lerp(color.top, color.bottom, t);
          const Uint32 ca = to_byte(c.a), cr = to_byte(c.r), cg = to_byte(c.g), cb = to_byte(c.b);
          const auto times = [](Uint32 x, Uint32 k) { return ((x * k + 128) * 257) >> 16; };
          for (int col = 0; col < surface->w; ++col) {
            const Uint32 v = from[col];
            to[col] = (times(v >> 24, ca) << 24) | (times((v >> 16) & 0xFF, cr) << 16) | (times((v >> 8) & 0xFF, cg) << 8) |
                      times(v & 0xFF, cb);
          }
        }
        SDL_UnlockSurface(surface);
      }
      SDL_FreeSurface(surface);
    }
  }
  auto& stored = texts_[key] = std::move(entry);
  return stored.pixels ? &stored : nullptr;
}

void Painter::trim_text_cache() {
  // Only the texts of this frame and the one before are kept (and those rendered ahead, for
  // their while): an animation keeps its texts, a screen left behind gives its text images
  // back (a return to it draws them again).
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (it->second.used + 1 < frame_number_) {
      if (it->second.ahead) ahead_bytes_ -= it->second.pixels.bytes();
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace platform::sdl
