#include "platform/sdl/sdl_fonts.hpp"

#include <SDL.h>

#include <cstdio>

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/sdl/sdl_images.hpp"

namespace platform::sdl {

namespace {

// Fonts from this pixel size on are drawn without hinting.
constexpr int unhinted_from_px = 24;

constexpr const char* system_font_original = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* theme_font_original = "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Bold.ttf";

bool file_exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

#ifdef __EMSCRIPTEN__
// The whole file, or nothing when it cannot be read (or is too large to hand to SDL whole).
std::vector<unsigned char> read_whole(const std::string& path) {
  std::vector<unsigned char> bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  unsigned char chunk[16384];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
    bytes.insert(bytes.end(), chunk, chunk + n);
    if (bytes.size() > (std::size_t{1} << 30)) break;
  }
  if (std::ferror(file) != 0 || bytes.size() > (std::size_t{1} << 30)) bytes.clear();
  std::fclose(file);
  return bytes;
}
#endif

}  // namespace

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
  // On the web every size of a file reads the one copy of it in memory: FreeType's many small
  // reads and seeks of a glyph's outline are then no calls to the file system, each of which
  // is a trip out of the module there. The desktop reads the file as FreeType asks (the
  // system's fonts take a megabyte that would stay on the heap).
#ifdef __EMSCRIPTEN__
  auto bytes = file_bytes_.find(file);
  if (bytes == file_bytes_.end()) bytes = file_bytes_.emplace(file, read_whole(file)).first;
  TTF_Font* f = bytes->second.empty()
                    ? TTF_OpenFont(file.c_str(), pixel_size)
                    : TTF_OpenFontRW(SDL_RWFromConstMem(bytes->second.data(), static_cast<int>(bytes->second.size())), 1,
                                     pixel_size);
#else
  TTF_Font* f = TTF_OpenFont(file.c_str(), pixel_size);
#endif
  if (f == nullptr) log_.once("font-open:" + file, "Font cannot be opened: " + file + " (" + TTF_GetError() + ")");
  // Hinting fits outlines to the pixel grid, which only small sizes need; at the sizes of a
  // dense screen it changes nothing one can see and makes a size's glyphs twice as slow to
  // render the first time.
  if (f != nullptr && pixel_size >= unhinted_from_px) TTF_SetFontHinting(f, TTF_HINTING_NONE);
  // The shaper applies a font's kerning and ligatures for the script it is told; left at a
  // font's default script, some fonts (the bold system font) get neither. Every text is Latin.
  if (f != nullptr) TTF_SetFontScriptName(f, "Latn");
  return fonts_[key] = f;
}

std::optional<render::Text_Rasteriser::Font_Metrics> Sdl_Text_Rasteriser::font_metrics(const std::string& font,
                                                                                       int pixel_size, bool open) {
  TTF_Font* f = open ? fonts_.font(font, pixel_size) : fonts_.opened(font, pixel_size);
  if (f == nullptr) return std::nullopt;
  return Font_Metrics{TTF_FontHeight(f), TTF_FontLineSkip(f)};
}

std::optional<int> Sdl_Text_Rasteriser::text_width(const std::string& font, int pixel_size, std::string_view utf8) {
  TTF_Font* f = fonts_.font(font, pixel_size);
  int w = 0, h = 0;
  const std::string text(utf8);
  if (f == nullptr || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return std::nullopt;
  return w;
}

raster::Pixmap Sdl_Text_Rasteriser::render(const std::string& font, int pixel_size, const std::string& utf8) {
  TTF_Font* f = fonts_.font(font, pixel_size);
  if (f == nullptr) return {};
  SDL_Surface* surface = TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255});
  raster::Pixmap pixels = pixmap_from_surface(surface);
  if (surface != nullptr) SDL_FreeSurface(surface);
  return pixels;
}

}  // namespace platform::sdl
