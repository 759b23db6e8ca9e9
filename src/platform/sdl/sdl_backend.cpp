#include "platform/sdl/sdl_backend.hpp"

#include "platform/file_replace.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/raster.hpp"
#include "platform/render/painter.hpp"
#include "platform/sdl/sdl_fonts.hpp"
#include "platform/sdl/sdl_images.hpp"
#include "platform/sdl/thread_task_runner.hpp"

#ifndef AMPACITY_INSTALL_DATADIR
#define AMPACITY_INSTALL_DATADIR "/usr/local/share"
#endif

namespace platform::sdl {

namespace {

// The app's name for an SDL key: "back" for Escape and the AC Back key, letters and digits by
// themselves, anything else by SDL's name in lower case ("return", "backspace").
std::string key_name(SDL_Keycode key) {
  if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) return "back";
  if (key >= SDLK_a && key <= SDLK_z) return std::string(1, static_cast<char>('a' + (key - SDLK_a)));
  if (key >= SDLK_0 && key <= SDLK_9) return std::string(1, static_cast<char>('0' + (key - SDLK_0)));
  std::string name = SDL_GetKeyName(key);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

struct Sdl_Backend::Impl {
  Backend_Options options;
  Content_Geometry geometry;
  render::Trouble_Log log{nullptr};
  std::unique_ptr<Font_Cache> fonts;
  std::unique_ptr<Sdl_Text_Rasteriser> text;
  std::unique_ptr<render::Device_Metrics> metrics;
  Sdl_Image_Decoder own_decoder;
#ifdef __EMSCRIPTEN__
  render::Inline_Task_Runner own_tasks;  // a web page's module has no threads
#else
  Thread_Task_Runner own_tasks;
#endif
  std::unique_ptr<render::Painter> painter;

  raster::Pixmap frame_pixels;     // the device-size frame every drawing goes to
  SDL_Surface* frame = nullptr;    // the same pixels, for writing PNGs and showing them

  // The frame as a surface. The painter may trade the frame's buffer for another of the same
  // size (see Painter's still layers), so the surface is pointed at the current one first.
  SDL_Surface* frame_surface() {
    if (painter) painter->picture();  // drawn whole when the last frame was left to layers
    frame->pixels = frame_pixels.data();
    return frame;
  }
  SDL_Window* window = nullptr;
  SDL_Renderer* window_renderer = nullptr;
  SDL_Texture* window_texture = nullptr;
  std::vector<raster::Irect> unshown;  // what was drawn and is not in the window's texture yet
  int window_w = 0, window_h = 0;
  std::uint64_t frames = 0;
  bool quit = false;
  bool dirty = true;

  // Touch state: the mouse is finger 0; SDL fingers get numbers from 1.
  bool mouse_down = false;
  std::map<int, Point> touch_start;
  std::map<SDL_FingerID, int> fingers;
  int next_finger = 1;

  ~Impl() {
    painter.reset();
    fonts.reset();  // closes fonts before TTF_Quit
    if (window_texture) SDL_DestroyTexture(window_texture);
    if (window_renderer) SDL_DestroyRenderer(window_renderer);
    if (window) SDL_DestroyWindow(window);
    if (frame) SDL_FreeSurface(frame);
    TTF_Quit();
    SDL_Quit();
  }

  Point window_to_content(float wx, float wy) const {
    const float fx = static_cast<float>(geometry.device_width) / static_cast<float>(std::max(window_w, 1));
    const float fy = static_cast<float>(geometry.device_height) / static_cast<float>(std::max(window_h, 1));
    return geometry.to_content({wx * fx, wy * fy});
  }

  void touch(Stage& stage, Touch_Phase phase, int finger, Point p) {
    if (phase == Touch_Phase::began) touch_start[finger] = p;
    const Point start = touch_start.count(finger) ? touch_start[finger] : p;
    stage.dispatch_touch({phase, p, start, finger});
    if (phase == Touch_Phase::ended || phase == Touch_Phase::cancelled) touch_start.erase(finger);
  }

  // Handles one SDL event; returns whether it can change what is shown.
  bool handle(Stage& stage, const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        quit = true;
        return false;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
        mouse_down = true;
        touch(stage, Touch_Phase::began, 0, window_to_content(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        return true;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !mouse_down) return false;
        touch(stage, Touch_Phase::moved, 0, window_to_content(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        return true;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouse_down) return false;
        mouse_down = false;
        touch(stage, Touch_Phase::ended, 0, window_to_content(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        return true;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        const Point p = geometry.to_content({e.tfinger.x * static_cast<float>(geometry.device_width),
                                             e.tfinger.y * static_cast<float>(geometry.device_height)});
        if (e.type == SDL_FINGERDOWN) {
          fingers[e.tfinger.fingerId] = next_finger++;
          touch(stage, Touch_Phase::began, fingers[e.tfinger.fingerId], p);
          return true;
        }
        auto it = fingers.find(e.tfinger.fingerId);
        if (it == fingers.end()) return false;
        const int finger = it->second;
        if (e.type == SDL_FINGERUP) fingers.erase(it);
        touch(stage, e.type == SDL_FINGERUP ? Touch_Phase::ended : Touch_Phase::moved, finger, p);
        return true;
      }
      case SDL_KEYDOWN:
        if (e.key.repeat != 0) return false;
        stage.dispatch_key({key_name(e.key.keysym.sym), Key_Phase::down});
        return true;
      case SDL_KEYUP:
        stage.dispatch_key({key_name(e.key.keysym.sym), Key_Phase::up});
        return true;
      case SDL_WINDOWEVENT:
        return true;  // exposed, restored, resized: draw again
      default:
        return false;
    }
  }

  void draw(const Stage& stage) {
    painter->draw(stage.root());
    ++frames;
    if (window_texture == nullptr) return;
    const auto& damaged = painter->damaged();
    unshown.insert(unshown.end(), damaged.begin(), damaged.end());
    if (unshown.size() > 16) unshown = {frame_pixels.bounds()};  // frames drawn and not shown
  }

  // Brings the window's texture up to the frame and renders it. The texture keeps the frame
  // shown last, so only the rectangles drawn since then are copied into it.
  void render_window() {
    SDL_Surface* shown = frame_surface();
    for (const raster::Irect& r : unshown) {
      const SDL_Rect rect{r.x, r.y, r.w, r.h};
      const auto* from = static_cast<const Uint8*>(shown->pixels) + static_cast<std::ptrdiff_t>(r.y) * shown->pitch +
                         static_cast<std::ptrdiff_t>(r.x) * 4;
      SDL_UpdateTexture(window_texture, &rect, from, shown->pitch);
    }
    unshown.clear();
    SDL_SetRenderDrawColor(window_renderer, 0, 0, 0, 255);
    SDL_RenderClear(window_renderer);
    SDL_RenderCopy(window_renderer, window_texture, nullptr, nullptr);
  }

  void present() {
    if (window_renderer == nullptr) return;
    render_window();
    SDL_RenderPresent(window_renderer);
  }
};

std::unique_ptr<Sdl_Backend> Sdl_Backend::create(const Backend_Options& options, std::string* error) {
  auto fail = [&](const std::string& what) -> std::unique_ptr<Sdl_Backend> {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
#ifdef __GLIBC__
  // Buffers of 1 MiB and more come from and go back to the system at once (glibc otherwise
  // raises its mmap threshold past them after the first free and keeps their pages in the
  // heap); smaller ones, such as text images, reuse the heap's pages instead of faulting in
  // fresh ones each time.
  mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
  // Both modes draw the frame in software; a window only shows it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
#ifdef __EMSCRIPTEN__
  // In a web page SDL only draws: the page shows the frame and brings the input.
  if (!options.headless) {
    if (error) *error = "a web page has no window of SDL's";
    return nullptr;
  }
  if (SDL_Init(0) != 0) return fail("SDL cannot start");
#else
  SDL_SetHint(SDL_HINT_VIDEODRIVER, options.headless ? "offscreen" : "");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("SDL cannot start");
  if (!options.headless && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
    // With no display SDL settles on a driver that shows nothing, and a window nobody can
    // see would run until killed.
    const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "offscreen" || driver == "dummy") {
      SDL_Quit();
      if (error) {
        *error = "no display for a window (neither DISPLAY nor WAYLAND_DISPLAY is set); run headless with "
                 "--screenshot FILE or --drive, or in a virtual display with xvfb-run -a";
      }
      return nullptr;
    }
  }
#endif

  auto impl = std::make_unique<Impl>();  // from here on its destructor shuts SDL down
  if (TTF_Init() != 0) return fail("SDL_ttf cannot start");
  impl->options = options;
  impl->log = render::Trouble_Log(options.console);
  impl->geometry = Content_Geometry::letterbox(options.screen_width, options.screen_height);
  const int dw = impl->geometry.device_width, dh = impl->geometry.device_height;

  impl->frame_pixels = raster::Pixmap(dw, dh, true);
  if (!impl->frame_pixels) return fail("The frame cannot be made");
  impl->frame = SDL_CreateRGBSurfaceWithFormatFrom(impl->frame_pixels.data(), dw, dh, 32,
                                                   static_cast<int>(impl->frame_pixels.stride() * 4), SDL_PIXELFORMAT_ARGB8888);
  if (impl->frame == nullptr) return fail("The frame cannot be made");

  if (!options.headless) {
    // The window shows the whole device screen, scaled down when the desktop is smaller.
    int ww = dw, wh = dh;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
      const float f = std::min({1.0f, static_cast<float>(usable.w) / static_cast<float>(dw),
                                static_cast<float>(usable.h) / static_cast<float>(dh)});
      ww = std::max(1, static_cast<int>(static_cast<float>(dw) * f));
      wh = std::max(1, static_cast<int>(static_cast<float>(dh) * f));
    }
    impl->window = SDL_CreateWindow(options.window_title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww,
                                    wh, SDL_WINDOW_SHOWN);
    if (impl->window == nullptr) return fail("The window cannot open");
    impl->window_renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
    if (impl->window_renderer == nullptr) return fail("The window's renderer cannot start");
    impl->window_texture =
        SDL_CreateTexture(impl->window_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, dw, dh);
    if (impl->window_texture == nullptr) return fail("The window's texture cannot be made");
    SDL_SetTextureScaleMode(impl->window_texture, SDL_ScaleModeLinear);
    SDL_GetWindowSize(impl->window, &impl->window_w, &impl->window_h);
  } else {
    impl->window_w = dw;
    impl->window_h = dh;
  }

  impl->fonts = std::make_unique<Font_Cache>(options.resources_dir, impl->log);
  impl->text = std::make_unique<Sdl_Text_Rasteriser>(*impl->fonts);
  impl->metrics = std::make_unique<render::Device_Metrics>(*impl->text, impl->geometry.scale);
  render::Image_Decoder& decoder = options.image_decoder ? *options.image_decoder : impl->own_decoder;
  render::Task_Runner& tasks = options.task_runner ? *options.task_runner : impl->own_tasks;
  impl->painter = std::make_unique<render::Painter>(impl->frame_pixels, impl->geometry, options.resources_dir, *impl->text,
                                                    *impl->metrics, decoder, tasks, impl->log);
  return std::unique_ptr<Sdl_Backend>(new Sdl_Backend(std::move(impl)));
}

Sdl_Backend::Sdl_Backend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Sdl_Backend::~Sdl_Backend() = default;

const Content_Geometry& Sdl_Backend::geometry() const { return impl_->geometry; }
Text_Metrics& Sdl_Backend::metrics() { return *impl_->metrics; }
const std::string& Sdl_Backend::resources_dir() const { return impl_->options.resources_dir; }
bool Sdl_Backend::headless() const { return impl_->window == nullptr; }
std::uint64_t Sdl_Backend::frames_drawn() const { return impl_->frames; }
const raster::Pixmap& Sdl_Backend::frame() const { return impl_->painter->base(); }
void Sdl_Backend::compose_layers(bool on) { impl_->painter->set_layers(on); }
const render::Painter::Layers& Sdl_Backend::layers() const { return impl_->painter->layers(); }
const std::vector<raster::Irect>& Sdl_Backend::last_damage() const { return impl_->painter->damaged(); }

Sdl_Backend::Redraw Sdl_Backend::last_redraw() const {
  const auto& s = impl_->painter->stats();
  return {s.redrawn_pixels, s.damage_rects, s.used_still_layer, s.texts_rendered};
}

void Sdl_Backend::render(const Stage& stage) {
  impl_->draw(stage);
  impl_->present();
}

namespace {

// Writes a surface as PNG in place of `path` (platform::replace_file: only a regular file or
// nothing is replaced, no partial file is ever left).
bool save_png(SDL_Surface* surface, const std::string& path, std::string* error) {
  std::string why;
  const bool saved = platform::replace_file(
      path,
      [surface](std::FILE* file) {
        return surface->format->format == SDL_PIXELFORMAT_ARGB8888 &&
               write_png(static_cast<const std::uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch, file);
      },
      why);
  if (!saved && error != nullptr) *error = why;
  return saved;
}

}  // namespace

bool Sdl_Backend::write_png(const Stage& stage, const std::string& path, std::string* error) {
  impl_->draw(stage);
  return save_png(impl_->frame_surface(), path, error);
}

std::uint32_t Sdl_Backend::frame_pixel(int x, int y) const {
  SDL_Surface* s = impl_->frame_surface();
  if (x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
  const Uint32 v = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
  return ((v & 0x00FFFFFFu) << 8) | (v >> 24);  // ARGB to RGBA
}

bool Sdl_Backend::write_window_png(const std::string& path) {
  if (impl_->window_renderer == nullptr) return false;
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, impl_->window_w, impl_->window_h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (shot == nullptr) return false;
  // Show the frame again and read it back before presenting.
  impl_->render_window();
  bool ok = SDL_RenderReadPixels(impl_->window_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0;
  SDL_RenderPresent(impl_->window_renderer);
  ok = ok && save_png(shot, path, nullptr);
  SDL_FreeSurface(shot);
  return ok;
}

int Sdl_Backend::pump_events(Stage& stage) {
  int handled = 0;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (impl_->handle(stage, e)) impl_->dirty = true;
    ++handled;
  }
  return handled;
}

void Sdl_Backend::request_quit() {
  impl_->quit = true;
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);  // wakes a loop asleep in SDL_WaitEvent
}

void Sdl_Backend::run(Stage& stage, const std::function<bool()>& should_quit,
                      const std::function<void(double now_ms)>& on_wake) {
  Impl& s = *impl_;
  s.quit = false;
  s.dirty = true;
  Uint64 last = SDL_GetTicks64();
  Uint64 next_frame = last;
  while (!s.quit && !(should_quit && should_quit())) {
    const Uint64 now = SDL_GetTicks64();
    if (s.dirty || (stage.wants_every_frame() && now >= next_frame)) {
      render(stage);
      s.dirty = false;
      next_frame = std::max(now, next_frame) + static_cast<Uint64>(frame_ms);
      if (next_frame < now) next_frame = now + static_cast<Uint64>(frame_ms);
    }
    // Animating: wake for the next frame. Only delayed calls pending: sleep until the first
    // falls due. Otherwise sleep until something happens.
    int wait = -1;
    if (stage.wants_every_frame()) {
      const Uint64 t = SDL_GetTicks64();
      wait = next_frame > t ? static_cast<int>(next_frame - t) : 0;
    } else if (const auto due = stage.clock().next_due_ms()) {
      const double ahead = *due - stage.clock().now_ms();
      wait = ahead <= 0 ? 0 : static_cast<int>(std::min(std::ceil(ahead), 3'600'000.0));
    }
    SDL_Event e;
    const bool got = wait < 0 ? SDL_WaitEvent(&e) != 0 : SDL_WaitEventTimeout(&e, wait) != 0;
    // Time first, so that input meets the stage as it is now.
    const Uint64 woke = SDL_GetTicks64();
    const double elapsed = std::min<double>(static_cast<double>(woke - last), 100.0);
    last = woke;
    if (elapsed > 0) {
      const bool was_animating = stage.wants_every_frame();
      const auto due = stage.clock().next_due_ms();
      stage.advance(elapsed);
      if (was_animating) s.dirty = s.dirty || !stage.wants_every_frame();  // draw the final state once
      if (due && *due <= stage.clock().now_ms() + 1e-6) s.dirty = true;     // a delayed call ran
    }
    if (got) {
      if (s.handle(stage, e)) s.dirty = true;
      pump_events(stage);
    }
    if (on_wake) on_wake(static_cast<double>(woke));
  }
}

std::string find_resources_dir(const char* argv0, const std::string& share_folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path exe_dir;
  if (char* base = SDL_GetBasePath()) {
    exe_dir = base;
    SDL_free(base);
  } else if (argv0 != nullptr) {
    exe_dir = fs::absolute(fs::path(argv0), ec).parent_path();
  }
  std::vector<fs::path> candidates;
  if (!exe_dir.empty()) candidates.push_back(exe_dir / "resources");
  // A folder name of its own only: never the share folder itself or a way out of it.
  const fs::path share(share_folder);
  if (!share_folder.empty() && share.filename() == share && share != "." && share != "..") {
    if (!exe_dir.empty()) candidates.push_back(exe_dir / ".." / "share" / share);
    candidates.push_back(fs::path(AMPACITY_INSTALL_DATADIR) / share);
  }
  for (const auto& c : candidates) {
    if (fs::is_directory(c, ec)) return fs::weakly_canonical(c, ec).string();
  }
  return "";
}

std::string documents_dir_for(const char* xdg_data_home, const char* home, const std::string& maker,
                              const std::string& app) {
  if (app.empty()) return "";
  // As the XDG base directory rules say: XDG_DATA_HOME only when it is an absolute path, else
  // ~/.local/share; no folder at all without an absolute home.
  std::string base;
  if (xdg_data_home != nullptr && xdg_data_home[0] == '/') {
    base = xdg_data_home;
  } else if (home != nullptr && home[0] == '/') {
    base = std::string(home);
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    base += base == "/" ? ".local/share" : "/.local/share";
  } else {
    return "";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + (base == "/" ? "" : "/") + maker + "/" + app;
}

std::string default_documents_dir(const std::string& maker, const std::string& app) {
  return documents_dir_for(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), maker, app);
}

}  // namespace platform::sdl
