// The floor of the start-up and frame benchmarks: the least an SDL2 program in the app's
// configuration does to show a frame. SDL's offscreen video driver, the software renderer and
// no framebuffer acceleration (with it SDL loads the whole GL stack for the window surface).
//
//   bench_floor [--screen WxH]              init, window, renderer, clear, present, quit
//   bench_floor [--screen WxH] --frames N   also clears and presents N more frames and prints
//                                           "frame_cpu_ms MEDIAN WORST" (CPU time per frame)
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 1080, height = 1620, frames = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screen") == 0 && i + 1 < argc &&
        std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2 && width > 0 && height > 0) {
      ++i;
    } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc && std::sscanf(argv[i + 1], "%d", &frames) == 1) {
      ++i;
    } else {
      std::fprintf(stderr, "usage: %s [--screen WxH] [--frames N]\n", argv[0]);
      return 2;
    }
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL cannot start: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("floor", 0, 0, width, height, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (renderer == nullptr) {
    std::fprintf(stderr, "no window or renderer: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);

  if (frames > 0) {
    std::vector<double> costs;
    for (int i = 0; i < frames; ++i) {
      const double t0 = cpu_ms();
      const Uint8 shade = static_cast<Uint8>(i % 2 ? 255 : 250);
      SDL_SetRenderDrawColor(renderer, shade, shade, shade, 255);
      SDL_RenderClear(renderer);
      SDL_RenderPresent(renderer);
      costs.push_back(cpu_ms() - t0);
    }
    std::sort(costs.begin(), costs.end());
    std::printf("frame_cpu_ms %.4f %.4f\n", costs[costs.size() / 2], costs.back());
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
