#include "platform/render/text_cache.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

namespace platform::render {

namespace {

// Texts rendered ahead and not drawn yet hold at most about this much (a fast scroll through a
// long text must not keep a second of its lines).
constexpr std::size_t ahead_byte_budget = 4u << 20;

std::uint64_t hash_text(std::string_view s) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Tints white glyphs row by row from the top colour to the bottom colour: each channel times
// the row's colour, rounded (x·c/255 as (x·c + 128)·257 >> 16).
void tint_gradient(raster::Pixmap& image, const Color& top, const Color& bottom) {
  const int h = image.height();
  const auto times = [](std::uint32_t x, std::uint32_t k) { return ((x * k + 128) * 257) >> 16; };
  for (int row = 0; row < h; ++row) {
    const float t = h > 1 ? static_cast<float>(row) / static_cast<float>(h - 1) : 0;
    const Color c = lerp(top, bottom, t);
    const std::uint32_t ca = to_byte(c.a), cr = to_byte(c.r), cg = to_byte(c.g), cb = to_byte(c.b);
    std::uint32_t* px = image.row(row);
    for (int col = 0; col < image.width(); ++col) {
      const std::uint32_t v = px[col];
      px[col] = (times(v >> 24, ca) << 24) | (times((v >> 16) & 0xFF, cr) << 16) | (times((v >> 8) & 0xFF, cg) << 8) |
                times(v & 0xFF, cb);
    }
  }
}

}  // namespace

std::string Text_Cache::key(const std::string& font, int pixel_size, const std::string& text, const Fill& color) {
  std::string key = font;
  key += '\x1f';
  key += std::to_string(pixel_size);
  if (color.kind == Fill::Kind::gradient) {
    // The colours' own bits, a fixed length after a marker: looked up every frame for every
    // gradient text, so no number formatting (slow in the web build's C library).
    const float channels[] = {color.top.r,    color.top.g,    color.top.b,    color.top.a,
                              color.bottom.r, color.bottom.g, color.bottom.b, color.bottom.a};
    key += "\x1fg";
    key.append(reinterpret_cast<const char*>(channels), sizeof channels);
  }
  key += '\x1f';
  key += text;
  return key;
}

Text_Cache::Entry& Text_Cache::render(std::string key, const std::string& font, int pixel_size, const std::string& text,
                                      const Fill& color, std::uint64_t frame) {
  Entry entry;
  entry.used = frame;
  entry.key_hash = hash_text(key);
  ++renders_;
  entry.pixels = text_.render(font, pixel_size, text);
  if (color.kind == Fill::Kind::gradient && entry.pixels) tint_gradient(entry.pixels, color.top, color.bottom);
  raster::premultiply(entry.pixels);  // the rasteriser's white glyphs, straight alpha, as the raster draws them
  return texts_[std::move(key)] = std::move(entry);
}

const Text_Cache::Entry* Text_Cache::use(const std::string& font, int pixel_size, const std::string& text,
                                         const Fill& color, std::uint64_t frame) {
  std::string k = key(font, pixel_size, text, color);
  if (auto it = texts_.find(k); it != texts_.end()) {
    Entry& found = it->second;
    found.used = std::max(found.used, frame);
    if (found.ahead) {  // drawn now
      found.ahead = false;
      ahead_bytes_ -= found.pixels.bytes();
    }
    return found.pixels ? &found : nullptr;
  }
  const Entry& made = render(std::move(k), font, pixel_size, text, color, frame);
  return made.pixels ? &made : nullptr;
}

bool Text_Cache::keep(const std::string& font, int pixel_size, const std::string& text, const Fill& color,
                      std::uint64_t frame) {
  const auto it = texts_.find(key(font, pixel_size, text, color));
  if (it == texts_.end()) return false;
  it->second.used = std::max(it->second.used, frame);
  return true;
}

bool Text_Cache::render_ahead(const std::string& font, int pixel_size, const std::string& text, const Fill& color,
                              std::uint64_t frame, std::uint64_t until) {
  if (ahead_bytes_ >= ahead_byte_budget) return false;
  Entry& entry = render(key(font, pixel_size, text, color), font, pixel_size, text, color, frame);
  if (entry.pixels) {
    entry.used = until;
    entry.ahead = true;
    ahead_bytes_ += entry.pixels.bytes();
  }
  return true;
}

void Text_Cache::trim(std::uint64_t frame) {
  // Only the texts of this frame and the one before are kept (and those rendered ahead, for
  // their while); a return to a screen left behind renders them again.
  for (auto it = texts_.begin(); it != texts_.end();) {
    if (it->second.used + 1 < frame) {
      if (it->second.ahead) ahead_bytes_ -= it->second.pixels.bytes();
      it = texts_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace platform::render
