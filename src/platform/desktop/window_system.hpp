// What the desktop's native services need of the window system that the app's window lives
// in: where that window is, the main loop's queue and clock, and the system's locale and name.
// The SDL backend answers it (platform/sdl/sdl_window_system.hpp); the services themselves
// make no call of a windowing library.
#pragma once

#include <cstdint>
#include <string>

#include "platform/geometry.hpp"

namespace platform::desktop {

class Window_System {
 public:
  struct Window {
    Point origin;              // screen pixels of the window's top-left corner
    int width = 0;             // width in screen pixels; 0 when there is no window
    unsigned long x11_id = 0;  // the X11 window, 0 when not on X11
    std::uint32_t id = 0;      // the window's id; 0 when there is no window
  };

  virtual ~Window_System() = default;
  // The window of `id` when it is given and still there (no window when it is gone); with
  // `id` 0 the one with the keyboard or the mouse (the user has just tapped in it).
  virtual Window find_window(std::uint32_t id) = 0;
  // Queues a press and release of the back key for the window of `window_id`, to be handled
  // by the main loop like a key of that window.
  virtual void post_back_key(std::uint32_t window_id) = 0;
  // Wakes the main loop every `interval_ms` until stop_waking(); false when it cannot.
  virtual bool start_waking(int interval_ms) = 0;
  virtual void stop_waking() = 0;
  // The main loop's clock, in milliseconds.
  virtual std::int64_t now_ms() = 0;
  // The first of the user's preferred locales ("es_MX"), "" when none is known.
  virtual std::string preferred_locale() = 0;
  // The operating system's name ("Linux").
  virtual std::string platform_name() = 0;
};

}  // namespace platform::desktop
