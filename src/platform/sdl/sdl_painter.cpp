#include "platform/sdl/sdl_painter.hpp"

#include <SDL_image.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace platform::sdl {

namespace {

// The pixels the scaled pieces may hold at once: they trade memory for drawing time, and the
// frame, the decoded sheets and the fonts already take most of the memory the app may use.
constexpr std::size_t scaled_byte_budget = 8u << 20;

constexpr const char* system_font_original = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* theme_font_original = "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Bold.ttf";

bool file_exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

Uint8 to_byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }


Color lerp(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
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

// A rectangle with elliptic corners in device pixels: the shapes the painter fills with exact
// pixel coverage (anti-aliased edges, sub-pixel positions).
struct Round_Box {
  float x0, y0, x1, y1, rx, ry;

  static float overlap(float a0, float a1, float b0, float b1) {
    return std::clamp(std::min(a1, b1) - std::max(a0, b0), 0.0f, 1.0f);
  }
  // How much of pixel (x, y) the shape covers, 0 to 1.
  float coverage(int x, int y) const {
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float box = overlap(fx, fx + 1, x0, x1) * overlap(fy, fy + 1, y0, y1);
    if (box <= 0 || rx <= 0 || ry <= 0) return box;
    const float cx = fx + 0.5f, cy = fy + 0.5f;
    float dx = 0, dy = 0;
    if (cx < x0 + rx) dx = cx - (x0 + rx);
    else if (cx > x1 - rx) dx = cx - (x1 - rx);
    if (cy < y0 + ry) dy = cy - (y0 + ry);
    else if (cy > y1 - ry) dy = cy - (y1 - ry);
    if (dx == 0 || dy == 0) return box;
    // Distance to the corner's ellipse, to first order.
    const float u = dx / rx, v = dy / ry;
    const float f = u * u + v * v - 1;
    const float gx = 2 * dx / (rx * rx), gy = 2 * dy / (ry * ry);
    const float g = std::sqrt(gx * gx + gy * gy);
    const float d = g > 0 ? f / g : 0;
    return std::min(box, std::clamp(0.5f - d, 0.0f, 1.0f));
  }
  // Pixels of row y wholly inside the shape: [first, last).
  void full_span(int y, int& first, int& last) const {
    const float fy = static_cast<float>(y);
    first = 0, last = 0;
    if (fy < y0 || fy + 1 > y1 || x1 - x0 < 1) return;
    float inset = 0;
    if (rx > 0 && ry > 0) {
      // The corner's narrowest point over the row's height.
      float dy = 0;
      if (fy < y0 + ry) dy = (y0 + ry) - fy;
      else if (fy + 1 > y1 - ry) dy = (fy + 1) - (y1 - ry);
      dy = std::min(dy, ry);
      inset = rx - rx * std::sqrt(std::max(0.0f, 1 - (dy / ry) * (dy / ry)));
    }
    first = static_cast<int>(std::ceil(x0 + inset));
    last = static_cast<int>(std::floor(x1 - inset));
    if (last < first) last = first;
  }
};

// Blends a colour of coverage `a` (0 to 1, alpha included) over one ARGB8888 pixel.
inline void blend(Uint32& dst, float r, float g, float b, float a) {
  if (a <= 0) return;
  if (a >= 1) {
    dst = 0xFF000000u | (Uint32(to_byte(r)) << 16) | (Uint32(to_byte(g)) << 8) | Uint32(to_byte(b));
    return;
  }
  const float k = 1 - a;
  const float dr = static_cast<float>((dst >> 16) & 0xFF), dg = static_cast<float>((dst >> 8) & 0xFF);
  const float db = static_cast<float>(dst & 0xFF), da = static_cast<float>(dst >> 24);
  // Rounds half up; the sum lies in 0 to 255 once the source is clamped.
  const auto mix = [](float src, float d, float a_, float k_) {
    return static_cast<Uint32>(std::clamp(src, 0.0f, 1.0f) * 255.0f * a_ + d * k_ + 0.5f);
  };
  dst = (mix(1, da, a, k) << 24) | (mix(r, dr, a, k) << 16) | (mix(g, dg, a, k) << 8) | mix(b, db, a, k);
}

// The same blend at one coverage over a run of pixels (translucent fills such as the modal
// shading cover the whole frame, so this loop is the cost of such a frame).
inline void blend_span(Uint32* p, Uint32* end, float r, float g, float b, float a) {
  if (a <= 0 || p >= end) return;
  const float k = 1 - a;
  const float sa = 255.0f * a + 0.5f;
  const float sr = std::clamp(r, 0.0f, 1.0f) * 255.0f * a + 0.5f;
  const float sg = std::clamp(g, 0.0f, 1.0f) * 255.0f * a + 0.5f;
  const float sb = std::clamp(b, 0.0f, 1.0f) * 255.0f * a + 0.5f;
  for (; p < end; ++p) {
    const Uint32 d = *p;
    const Uint32 oa = static_cast<Uint32>(sa + static_cast<float>(d >> 24) * k);
    const Uint32 or_ = static_cast<Uint32>(sr + static_cast<float>((d >> 16) & 0xFF) * k);
    const Uint32 og = static_cast<Uint32>(sg + static_cast<float>((d >> 8) & 0xFF) * k);
    const Uint32 ob = static_cast<Uint32>(sb + static_cast<float>(d & 0xFF) * k);
    *p = (oa << 24) | (or_ << 16) | (og << 8) | ob;
  }
}

[[noreturn]] void png_quiet_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_quiet_warning(png_structp, png_const_charp) {}

// The common case of the app's own art, 8-bit RGBA without colour-space chunks, read row by
// row into the texture through libpng's classic interface: the same bytes as the simplified
// interface gives (no gamma work applies), with zlib's Adler-32 check of the inflated data
// skipped (the chunks' CRCs still guard the file; the Adler-32 pass is a tenth of start-up).
// nullptr when the file is of another kind or cannot be read (the caller then tries the
// simplified interface).
SDL_Texture* load_plain_rgba_png(SDL_Renderer* renderer, const std::string& path, int& width, int& height) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return nullptr;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_quiet_error, png_quiet_warning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  SDL_Texture* volatile texture = nullptr;
  volatile bool locked = false;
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
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, static_cast<int>(w),
                                    static_cast<int>(h));
        void* pixels = nullptr;
        int pitch = 0;
        if (texture != nullptr && SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
          locked = true;
          for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, static_cast<png_bytep>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch, nullptr);
          width = static_cast<int>(w);
          height = static_cast<int>(h);
          ok = true;
        }
      }
    }
  }
  if (texture != nullptr && locked) SDL_UnlockTexture(texture);
  if (!ok && texture != nullptr) {
    SDL_DestroyTexture(texture);
    texture = nullptr;
  }
  png_destroy_read_struct(png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr, nullptr);
  std::fclose(file);
  return texture;
}

// Decodes a PNG file straight into a new texture of the frame's pixel format, with no
// surface in between: a large sprite sheet then costs its pixels once, not twice, at load.
// nullptr when libpng cannot read it (the caller then tries SDL_image).
SDL_Texture* load_png_texture(SDL_Renderer* renderer, const std::string& path, int& width, int& height) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return nullptr;
  png.format = PNG_FORMAT_BGRA;  // ARGB8888 in memory on a little-endian machine
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           static_cast<int>(png.width), static_cast<int>(png.height));
  void* pixels = nullptr;
  int pitch = 0;
  if (texture == nullptr || SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    png_image_free(&png);
    return nullptr;
  }
  const bool ok = png_image_finish_read(&png, nullptr, pixels, pitch, nullptr) != 0;
  SDL_UnlockTexture(texture);
  if (!ok) {
    SDL_DestroyTexture(texture);
    png_image_free(&png);
    return nullptr;
  }
  width = static_cast<int>(png.width);
  height = static_cast<int>(png.height);
  return texture;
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

TTF_Font* Font_Cache::font(const std::string& name, int pixel_size) {
  const std::string& file = file_for(name);
  if (file.empty()) return nullptr;
  const auto key = std::make_pair(file, pixel_size);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(file.c_str(), pixel_size);
  if (f == nullptr) log_.once("font-open:" + file, "Font cannot be opened: " + file + " (" + TTF_GetError() + ")");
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

Painter::Painter(SDL_Surface* surface, SDL_Renderer* renderer, const Content_Geometry& geometry, std::string resources_dir,
                 Font_Cache& fonts, Sdl_Metrics& metrics, Trouble_Log& log)
    : surface_(surface),
      renderer_(renderer),
      geometry_(geometry),
      resources_dir_(std::move(resources_dir)),
      fonts_(fonts),
      metrics_(metrics),
      log_(log) {}

Painter::~Painter() {
  for (auto& [key, entry] : scaled_) {
    if (entry.texture != nullptr) SDL_DestroyTexture(entry.texture);
  }
  for (auto& [file, entry] : images_) {
    if (entry.texture != nullptr) SDL_DestroyTexture(entry.texture);
  }
  for (auto& [key, entry] : texts_) {
    if (entry.texture != nullptr) SDL_DestroyTexture(entry.texture);
  }
}

void Painter::draw(const Group& root) {
  ++frame_;
  SDL_RenderSetClipRect(renderer_, nullptr);
  clip_ = nullptr;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  const Xform device{geometry_.scale, geometry_.scale, geometry_.offset_x, geometry_.offset_y};
  draw_node(root, device, 1, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_RenderFlush(renderer_);
  trim_text_cache();
  trim_scaled_cache();
}

void Painter::draw_node(const Node& node, const Xform& parent, float parent_alpha, const SDL_Rect* clip) {
  if (!node.visible) return;
  const float alpha = parent_alpha * node.alpha;
  if (alpha <= 0.001f) return;
  const Xform x = compose(parent, node);
  if (const auto* group = dynamic_cast<const Group*>(&node)) {
    SDL_Rect inner;
    const SDL_Rect* child_clip = clip;
    if (group->clip) {
      const SDL_FPoint a = x.apply({group->clip->x, group->clip->y});
      const SDL_FPoint b = x.apply({group->clip->right(), group->clip->bottom()});
      const int x0 = static_cast<int>(std::lround(std::min(a.x, b.x)));
      const int y0 = static_cast<int>(std::lround(std::min(a.y, b.y)));
      const int x1 = static_cast<int>(std::lround(std::max(a.x, b.x)));
      const int y1 = static_cast<int>(std::lround(std::max(a.y, b.y)));
      inner = {x0, y0, x1 - x0, y1 - y0};
      if (clip != nullptr && !SDL_IntersectRect(clip, &inner, &inner)) return;
      if (inner.w <= 0 || inner.h <= 0) return;
      SDL_RenderSetClipRect(renderer_, &inner);
      child_clip = &inner;
      clip_ = child_clip;
    }
    for (const auto& child : group->children()) draw_node(*child, x, alpha, child_clip);
    if (group->clip) {
      SDL_RenderSetClipRect(renderer_, clip);
      clip_ = clip;
    }
  } else if (const auto* rect = dynamic_cast<const Rect*>(&node)) {
    draw_rect(*rect, x, alpha);
  } else if (const auto* image = dynamic_cast<const Image*>(&node)) {
    draw_image(*image, x, alpha);
  } else if (const auto* text = dynamic_cast<const Text*>(&node)) {
    draw_text(*text, x, alpha);
  }
}

void Painter::draw_rect(const Rect& rect, const Xform& x, float alpha) {
  if (rect.width <= 0 || rect.height <= 0) return;
  const bool fill = rect.fill.kind != Fill::Kind::none;
  const bool stroke = rect.stroke_width > 0 && rect.stroke.a > 0;
  if (!fill && !stroke) return;
  const SDL_FPoint a = x.apply({0, 0});
  const SDL_FPoint b = x.apply({rect.width, rect.height});
  const float ax = std::abs(x.sx), ay = std::abs(x.sy);
  const float radius = std::clamp(rect.corner_radius, 0.0f, std::min(rect.width, rect.height) / 2);
  const Round_Box outer{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y),
                        radius * ax, radius * ay};

  // The pixels to touch: the shape's box within the clip and the frame.
  SDL_Rect area{static_cast<int>(std::floor(outer.x0)), static_cast<int>(std::floor(outer.y0)), 0, 0};
  area.w = static_cast<int>(std::ceil(outer.x1)) - area.x;
  area.h = static_cast<int>(std::ceil(outer.y1)) - area.y;
  SDL_Rect bounds = clip_ != nullptr ? *clip_ : SDL_Rect{0, 0, surface_->w, surface_->h};
  SDL_Rect frame_box{0, 0, surface_->w, surface_->h};
  if (!SDL_IntersectRect(&bounds, &frame_box, &bounds) || !SDL_IntersectRect(&area, &bounds, &area)) return;

  SDL_RenderFlush(renderer_);  // what the renderer queued lies beneath this shape
  const int px0 = area.x, px1 = area.x + area.w;
  auto row_of = [&](int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch);
  };

  if (fill) {
    const float height = std::max(outer.y1 - outer.y0, 1e-3f);
    for (int y = area.y; y < area.y + area.h; ++y) {
      const float t = std::clamp((static_cast<float>(y) + 0.5f - outer.y0) / height, 0.0f, 1.0f);
      const Color c = rect.fill.kind == Fill::Kind::solid ? rect.fill.top : lerp(rect.fill.top, rect.fill.bottom, t);
      const float ca = c.a * alpha;
      if (ca <= 0) continue;
      Uint32* row = row_of(y);
      int first = 0, last = 0;
      outer.full_span(y, first, last);
      first = std::clamp(first, px0, px1);
      last = std::clamp(last, first, px1);
      for (int px = px0; px < first; ++px) blend(row[px], c.r, c.g, c.b, ca * outer.coverage(px, y));
      if (ca >= 1) {
        Uint32 solid = 0;
        blend(solid, c.r, c.g, c.b, 1);
        std::fill(row + first, row + last, solid);
      } else {
        blend_span(row + first, row + last, c.r, c.g, c.b, ca);
      }
      for (int px = last; px < px1; ++px) blend(row[px], c.r, c.g, c.b, ca * outer.coverage(px, y));
    }
  }

  if (stroke) {
    // The outline lies inside the edge: the shape minus the shape inset by the stroke width.
    const float swx = rect.stroke_width * ax, swy = rect.stroke_width * ay;
    const Round_Box inner{outer.x0 + swx, outer.y0 + swy, outer.x1 - swx, outer.y1 - swy,
                          std::max(outer.rx - swx, 0.0f), std::max(outer.ry - swy, 0.0f)};
    const bool has_inner = inner.x1 > inner.x0 && inner.y1 > inner.y0;
    const Color& c = rect.stroke;
    const float ca = c.a * alpha;
    for (int y = area.y; y < area.y + area.h; ++y) {
      Uint32* row = row_of(y);
      int first = 0, last = 0;
      if (has_inner) inner.full_span(y, first, last);
      first = std::clamp(first, px0, px1);
      last = std::clamp(last, first, px1);
      for (int px = px0; px < px1; ++px) {
        if (px == first && last > first) {
          px = last - 1;  // wholly inside the inner shape: no outline there
          continue;
        }
        const float cov = outer.coverage(px, y) - (has_inner ? inner.coverage(px, y) : 0.0f);
        if (cov > 0) blend(row[px], c.r, c.g, c.b, ca * std::min(cov, 1.0f));
      }
    }
  }
}

const Painter::Image_Entry* Painter::image(const std::string& file) {
  if (auto it = images_.find(file); it != images_.end()) return it->second.texture ? &it->second : nullptr;
  Image_Entry entry;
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
  for (const auto& [path, factor] : candidates) {
    if (!file_exists(path)) continue;
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) {
      entry.texture = load_plain_rgba_png(renderer_, path, entry.width, entry.height);
      if (entry.texture == nullptr) entry.texture = load_png_texture(renderer_, path, entry.width, entry.height);
      if (entry.texture != nullptr) {
        entry.factor = factor;
        SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
        break;
      }
    }
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (surface == nullptr) {
      log_.once("image-load:" + path, "Image cannot be loaded: " + path + " (" + IMG_GetError() + ")");
      continue;
    }
    entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    entry.width = surface->w;
    entry.height = surface->h;
    entry.factor = factor;
    SDL_FreeSurface(surface);
    if (entry.texture != nullptr) {
      SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
      break;
    }
  }
  if (entry.texture == nullptr) log_.once("image:" + file, "Image not found: " + base);
  auto& stored = images_[file] = entry;
  return stored.texture ? &stored : nullptr;
}

void Painter::draw_image(const Image& img, const Xform& x, float alpha) {
  if (img.width <= 0 || img.height <= 0 || img.file.empty()) return;
  const Image_Entry* entry = image(img.file);
  if (entry == nullptr) return;
  SDL_Rect src{0, 0, entry->width, entry->height};
  if (img.source) {
    src = {static_cast<int>(std::lround(img.source->x * entry->factor)),
           static_cast<int>(std::lround(img.source->y * entry->factor)),
           static_cast<int>(std::lround(img.source->w * entry->factor)),
           static_cast<int>(std::lround(img.source->h * entry->factor))};
  }
  const SDL_FPoint a = x.apply({0, 0});
  const SDL_FPoint b = x.apply({img.width, img.height});
  // Edges snap to whole device pixels, so pieces of a sprite sheet laid side by side at
  // fractional scales meet without gaps or overlaps.
  const float x0 = std::round(std::min(a.x, b.x));
  const float y0 = std::round(std::min(a.y, b.y));
  const float x1 = std::round(std::max(a.x, b.x));
  const float y1 = std::round(std::max(a.y, b.y));
  if (x1 <= x0 || y1 <= y0) return;
  const SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
  SDL_Texture* texture = entry->texture;
  const SDL_Rect* source = &src;
  const SDL_Rect d{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
  const bool scaled = d.w != src.w || d.h != src.h;
  const bool source_inside = src.x >= 0 && src.y >= 0 && src.w > 0 && src.h > 0 && src.x + src.w <= entry->width &&
                             src.y + src.h <= entry->height;
  if (scaled && source_inside) {
    // SDL's software renderer scales a blended piece into a scratch image and blends that 1:1
    // onto the frame; the same scratch image made once and kept gives the same pixels. Not so
    // when a clip cuts the piece inside the frame: SDL then scales only the visible part, from
    // shifted source positions, so such a piece is still scaled as it is drawn.
    const bool inside_frame = d.x >= 0 && d.y >= 0 && d.x + d.w <= surface_->w && d.y + d.h <= surface_->h;
    const bool cut = inside_frame && clip_ != nullptr &&
                     (d.x < clip_->x || d.y < clip_->y || d.x + d.w > clip_->x + clip_->w || d.y + d.h > clip_->y + clip_->h);
    if (!cut) {
      if (SDL_Texture* piece = scaled_piece(*entry, src, d.w, d.h)) {
        texture = piece;
        source = nullptr;
      }
    }
  }
  SDL_SetTextureColorMod(texture, to_byte(img.tint.r), to_byte(img.tint.g), to_byte(img.tint.b));
  SDL_SetTextureAlphaMod(texture, to_byte(img.tint.a * alpha));
  SDL_RenderCopyF(renderer_, texture, source, &dst);
}

SDL_Texture* Painter::scaled_piece(const Image_Entry& entry, const SDL_Rect& src, int w, int h) {
  const auto key = std::make_tuple(entry.texture, src.x, src.y, src.w, src.h, w, h);
  auto found = scaled_.find(key);
  if (found != scaled_.end() && (found->second.tried || found->second.used == frame_)) {
    found->second.used = frame_;
    return found->second.texture;
  }
  if (found == scaled_.end()) {
    // A piece drawn once (a first frame, a still screen) is only noted: it is made when a
    // later frame draws it again.
    scaled_[key].used = frame_;
    return nullptr;
  }
  Scaled_Entry made;
  made.used = frame_;
  made.tried = true;
  const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  if (scaled_bytes_ + bytes > scaled_byte_budget) return nullptr;  // not kept: scaled as it is drawn
  void* from_pixels = nullptr;
  int from_pitch = 0;
  // Only streaming textures (the PNGs decoded through libpng) can be read back.
  if (SDL_LockTexture(entry.texture, nullptr, &from_pixels, &from_pitch) == 0) {
    SDL_Texture* piece = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    void* to_pixels = nullptr;
    int to_pitch = 0;
    if (piece != nullptr && SDL_LockTexture(piece, nullptr, &to_pixels, &to_pitch) == 0) {
      SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(from_pixels, entry.width, entry.height, 32, from_pitch,
                                                             SDL_PIXELFORMAT_ARGB8888);
      SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(to_pixels, w, h, 32, to_pitch, SDL_PIXELFORMAT_ARGB8888);
      SDL_Rect from_rect = src;
      const bool ok = from != nullptr && to != nullptr && SDL_SoftStretchLinear(from, &from_rect, to, nullptr) == 0;
      if (from != nullptr) SDL_FreeSurface(from);
      if (to != nullptr) SDL_FreeSurface(to);
      SDL_UnlockTexture(piece);
      if (ok) {
        SDL_SetTextureBlendMode(piece, SDL_BLENDMODE_BLEND);
        made.texture = piece;
        made.bytes = bytes;
        scaled_bytes_ += bytes;
      } else {
        SDL_DestroyTexture(piece);
      }
    } else if (piece != nullptr) {
      SDL_DestroyTexture(piece);
    }
    SDL_UnlockTexture(entry.texture);
  }
  // A piece that could not be made stays nullptr: it is then scaled each time it is drawn.
  scaled_[key] = made;
  return made.texture;
}

void Painter::trim_scaled_cache() {
  // Pieces not drawn in this frame or the one before go: an animation keeps its pieces, a
  // screen left behind gives its memory back.
  for (auto it = scaled_.begin(); it != scaled_.end();) {
    if (it->second.used + 1 < frame_) {
      if (it->second.texture != nullptr) SDL_DestroyTexture(it->second.texture);
      scaled_bytes_ -= it->second.bytes;
      it = scaled_.erase(it);
    } else {
      ++it;
    }
  }
}

const Painter::Text_Entry* Painter::text_texture(const std::string& font, int pixel_size, const std::string& text,
                                                 const Fill& color) {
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
  if (auto it = texts_.find(key); it != texts_.end()) {
    it->second.used = frame_;
    return it->second.texture ? &it->second : nullptr;
  }
  Text_Entry entry;
  entry.used = frame_;
  if (TTF_Font* f = fonts_.font(font, pixel_size)) {
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    SDL_Surface* surface = rendered ? SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (rendered) SDL_FreeSurface(rendered);
    if (surface != nullptr) {
      if (gradient && SDL_LockSurface(surface) == 0) {
        // Tint the white glyphs row by row from the top colour to the bottom colour.
        for (int row = 0; row < surface->h; ++row) {
          const float t = surface->h > 1 ? static_cast<float>(row) / static_cast<float>(surface->h - 1) : 0;
          const Color c = lerp(color.top, color.bottom, t);
          auto* px = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + row * surface->pitch);
          for (int col = 0; col < surface->w; ++col) {
            const Uint32 v = px[col];
            const float a = static_cast<float>((v >> 24) & 0xFF) / 255.0f;
            const float r = static_cast<float>((v >> 16) & 0xFF) / 255.0f;
            const float g = static_cast<float>((v >> 8) & 0xFF) / 255.0f;
            const float bl = static_cast<float>(v & 0xFF) / 255.0f;
            px[col] = (Uint32(to_byte(a * c.a)) << 24) | (Uint32(to_byte(r * c.r)) << 16) |
                      (Uint32(to_byte(g * c.g)) << 8) | Uint32(to_byte(bl * c.b));
          }
        }
        SDL_UnlockSurface(surface);
      }
      entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
      entry.width = surface->w;
      entry.height = surface->h;
      SDL_FreeSurface(surface);
      if (entry.texture != nullptr) {
        SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
      }
    }
  }
  auto& stored = texts_[key] = entry;
  return stored.texture ? &stored : nullptr;
}

void Painter::draw_text(const Text& text, const Xform& x, float alpha) {
  if (text.text.empty()) return;
  const int px = metrics_.pixel_size(text.style.size);
  const float kx = x.sx / geometry_.scale, ky = x.sy / geometry_.scale;
  const bool unscaled = std::abs(kx - 1) < 1e-4f && std::abs(ky - 1) < 1e-4f;
  for (const auto& line : layout_text(metrics_, text)) {
    if (line.text.empty()) continue;
    const Text_Entry* entry = text_texture(text.style.font, px, line.text, text.style.color);
    if (entry == nullptr) continue;
    SDL_FPoint p = x.apply({line.x, line.y});
    if (unscaled) p = {std::round(p.x), std::round(p.y)};  // whole pixels keep glyphs crisp
    const SDL_FRect dst{p.x, p.y, static_cast<float>(entry->width) * kx, static_cast<float>(entry->height) * ky};
    if (text.style.color.kind == Fill::Kind::gradient) {
      SDL_SetTextureColorMod(entry->texture, 255, 255, 255);
      SDL_SetTextureAlphaMod(entry->texture, to_byte(alpha));
    } else {
      const Color& c = text.style.color.top;
      SDL_SetTextureColorMod(entry->texture, to_byte(c.r), to_byte(c.g), to_byte(c.b));
      SDL_SetTextureAlphaMod(entry->texture, to_byte(c.a * alpha));
    }
    SDL_RenderCopyF(renderer_, entry->texture, nullptr, &dst);
  }
}

void Painter::trim_text_cache() {
  // Only the texts of this frame and the one before are kept: an animation keeps its texts,
  // a screen left behind gives its text images back (a return to it draws them again).
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (it->second.used + 1 < frame_) {
      if (it->second.texture != nullptr) SDL_DestroyTexture(it->second.texture);
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace platform::sdl
