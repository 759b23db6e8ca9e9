/*
 * Answers the desktop services' questions about windows, time and locale from SDL, and puts events
 * into SDL's queue. Two kinds of events are made here: an Escape key press posted for a window,
 * and the wake event that a repeating timer pushes from its own thread. wake_timer_ is the only
 * state kept between calls; it pairs start_waking with stop_waking, which the destructor also
 * calls.
 */
#include "platform/sdl/sdl_window_system.hpp"

#include <SDL.h>
#include <SDL_syswm.h>

namespace platform::sdl {

namespace {

// The wake timer's event type, registered once.
std::uint32_t wake_event_type() {
  static const std::uint32_t type = SDL_RegisterEvents(1);
  return type;
}

// Runs on SDL's timer thread: an event in the queue wakes a main loop asleep in SDL_WaitEvent.
Uint32 push_wake_event(Uint32 interval, void*) {
  SDL_Event e{};
  e.type = wake_event_type();
  SDL_PushEvent(&e);
  // Returning 0 would end the timer; the same interval keeps it repeating.
  return interval;
}

}  // namespace

Sdl_Window_System::~Sdl_Window_System() { stop_waking(); }

desktop::Window_System::Window Sdl_Window_System::find_window(std::uint32_t id) {
  Window found;
  SDL_Window* window = id != 0 ? SDL_GetWindowFromID(id) : nullptr;
  // An id that names no window gives an empty result; only id 0 falls back to the focused window,
  // keyboard before mouse.
  if (!window && id != 0) return found;
  if (!window) window = SDL_GetKeyboardFocus();
  if (!window) window = SDL_GetMouseFocus();
  if (!window) return found;
  found.id = SDL_GetWindowID(window);
  int x = 0, y = 0, h = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &found.width, &h);
  found.origin = {static_cast<float>(x), static_cast<float>(y)};
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo needs the caller's version filled in first, else it fails.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
#if defined(SDL_VIDEO_DRIVER_X11)
    found.x11_id = static_cast<unsigned long>(info.info.x11.window);
#endif
  }
  return found;
}

void Sdl_Window_System::post_back_key(std::uint32_t window_id) {
  for (const Uint32 type : {Uint32{SDL_KEYDOWN}, Uint32{SDL_KEYUP}}) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = window_id;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    e.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&e);
  }
}

bool Sdl_Window_System::start_waking(int interval_ms) {
  // A second call keeps the running timer and its interval, so at most one reference to the timer
  // subsystem is held.
  if (wake_timer_ != 0) return true;
  if (SDL_InitSubSystem(SDL_INIT_TIMER) != 0) return false;
  wake_event_type();  // registered here, on the main thread
  wake_timer_ = SDL_AddTimer(static_cast<Uint32>(interval_ms), push_wake_event, nullptr);
  if (wake_timer_ == 0) SDL_QuitSubSystem(SDL_INIT_TIMER);
  return wake_timer_ != 0;
}

void Sdl_Window_System::stop_waking() {
  if (wake_timer_ == 0) return;
  SDL_RemoveTimer(wake_timer_);
  SDL_QuitSubSystem(SDL_INIT_TIMER);
  wake_timer_ = 0;
}

std::int64_t Sdl_Window_System::now_ms() { return static_cast<std::int64_t>(SDL_GetTicks64()); }

std::string Sdl_Window_System::preferred_locale() {
  std::string locale;
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    if (locales[0].language) locale = locales[0].language;
    SDL_free(locales);
  }
  return locale;
}

std::string Sdl_Window_System::platform_name() { return SDL_GetPlatform(); }

}  // namespace platform::sdl
