// The desktop services' window system answered by SDL: its windows, its event queue, its
// timer thread and ticks, its locale and platform name.
#pragma once

#include "platform/desktop/window_system.hpp"

namespace platform::sdl {

class Sdl_Window_System : public desktop::Window_System {
 public:
  Sdl_Window_System() = default;
  ~Sdl_Window_System() override;
  Sdl_Window_System(const Sdl_Window_System&) = delete;
  Sdl_Window_System& operator=(const Sdl_Window_System&) = delete;

  Window find_window(std::uint32_t id) override;
  // Escape down and up in SDL's queue, as SDL would deliver them from the window.
  void post_back_key(std::uint32_t window_id) override;
  // An SDL timer that puts an event into the queue, which wakes a loop asleep in SDL_WaitEvent.
  bool start_waking(int interval_ms) override;
  void stop_waking() override;
  std::int64_t now_ms() override;
  std::string preferred_locale() override;
  std::string platform_name() override;

 private:
  int wake_timer_ = 0;  // the SDL timer id; 0 while none runs
};

}  // namespace platform::sdl
