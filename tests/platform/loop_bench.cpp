// Prints what the real-time loop costs: frames and CPU time over an idle second and over a
// one-second animation, and the time to draw the demo frame at each device preset.
#include <SDL.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "demo_scene.hpp"
#include "platform/device_presets.hpp"
#include "platform/sdl/sdl_backend.hpp"

namespace {

// Adds the user and system time of the whole process, all threads included, so a single value
// means little and callers subtract two readings. 1 s and 250000 µs give 1000 + 250 = 1250 ms.
double cpu_ms() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

}  // namespace

int main() {
  const std::string resources = (std::filesystem::temp_directory_path() / "platform_loop_bench").string();
  // Written once, ahead of the loop, because every backend below is given this directory as its
  // resources.
  platform_test::write_fixture_images(resources);
  for (const auto& preset : platform::device_presets) {
    platform::sdl::Backend_Options o;
    o.headless = true;
    o.resources_dir = resources;
    o.screen_width = preset.width;
    o.screen_height = preset.height;
    std::string error;
    auto backend = platform::sdl::Sdl_Backend::create(o, &error);
    if (!backend) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    platform::Stage stage(backend->geometry(), backend->metrics());
    platform_test::build_demo_scene(stage);
    backend->render(stage);  // fills the caches
    const auto t0 = std::chrono::steady_clock::now();
    // The mean of 30 draws evens out the jitter of single frames; the divisor below must match
    // this count.
    for (int i = 0; i < 30; ++i) backend->render(stage);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / 30;
    std::printf("%-5s %4dx%-4d  demo frame: %.2f ms\n", preset.name, preset.width, preset.height, ms);

    // The two loop measurements run for the 640-wide preset alone; the others report just their
    // frame time.
    if (preset.width != 640) continue;
    // Idle: nothing moves for one second.
    std::thread waker([] {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      SDL_Event e{};
      e.type = SDL_QUIT;
      SDL_PushEvent(&e);
    });
    auto frames = backend->frames_drawn();
    double cpu = cpu_ms();
    // This predicate never asks to stop, so the run ends through the quit event that the waker
    // pushes after its sleep.
    backend->run(stage, [] { return false; });
    // Must come before the thread object goes out of scope: destroying a joinable std::thread
    // terminates the program.
    waker.join();
    std::printf("idle second:      %llu frames, %.1f ms CPU\n",
                static_cast<unsigned long long>(backend->frames_drawn() - frames), cpu_ms() - cpu);
    // Animation: one node moves for one second.
    auto& card = *stage.root().children()[1];
    platform::Tween tween;
    tween.x = 200.0f;
    tween.time_ms = 1000;
    stage.transitions().to(card, tween);
    // Fresh baselines, so that the idle second's frames and CPU time stay out of the animation's
    // figures.
    frames = backend->frames_drawn();
    cpu = cpu_ms();
    const auto a0 = std::chrono::steady_clock::now();
    // No waker is needed here, as the predicate turns true once the stage has nothing left to
    // animate.
    backend->run(stage, [&] { return !stage.animating(); });
    const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a0).count();
    std::printf("animated second:  %llu frames in %.0f ms, %.1f ms CPU\n",
                static_cast<unsigned long long>(backend->frames_drawn() - frames), wall, cpu_ms() - cpu);
  }
  return 0;
}
