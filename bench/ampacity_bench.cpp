// The app's figures, one line each: start-up against the floor program, idle cost in a real
// window, CPU time per frame of the keypad and list animations against the floor's frame, and
// peak resident memory through a whole calculation.
//
//   ampacity_bench [startup] [idle] [animation] [memory]     (all four when none is named)
//
// Start-up runs the executable as a separate process (wall time and peak RSS from wait4);
// memory and animation run this program again as children that run the app (animation in
// several rounds, each against the floor run just before it); idle runs the app in this
// process on the SDL backend. Idle needs an X display (scripts/bench.sh runs it under xvfb-run)
// and is skipped without one.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Start_Up.hpp"
#include "platform/host/app_session.hpp"
#include "platform/testing/ui_harness.hpp"

extern char** environ;

namespace fs = std::filesystem;

namespace {

double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

std::string make_temp_dir(const std::string& stem) {
  std::string pattern = (fs::temp_directory_path() / (stem + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) return "";
  return pattern;
}

// A settings file of a user who has accepted the terms.
void write_accepted_settings(const std::string& documents) {
  std::ofstream(fs::path(documents) / "User_Settings.json")
      << "{\n\"Language\":1,\n\t\"Measurement\":\"Standard\",\n\t\"TC_Accepted\":true,\n\t"
         "\"Temperature\":\"Fahrenheit\",\n\t\"Toggle_Settings\":true\n}";
}

struct Run_Result {
  bool ok = false;
  double wall_ms = 0;
  double max_rss_mib = 0;
};

// Runs a program to its end with stdin from `input` ("" = /dev/null) and stdout/stderr to
// `output` ("" = /dev/null).
Run_Result run_process(const std::vector<std::string>& args, const std::string& input = "",
                       const std::string& output = "") {
  Run_Result r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.empty() ? "/dev/null" : input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.empty() ? "/dev/null" : output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const auto t0 = std::chrono::steady_clock::now();
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return r;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return r;
  r.wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  r.max_rss_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

// The floor's CPU time for clearing and presenting one frame at WxH: {median, worst}.
bool floor_frame_cost(int width, int height, double& med, double& max) {
  const std::string out = (fs::temp_directory_path() / "ampacity-bench-floor.txt").string();
  const Run_Result r =
      run_process({FLOOR_EXE, "--screen", std::to_string(width) + "x" + std::to_string(height), "--frames", "240"}, "", out);
  std::ifstream in(out);
  std::string word;
  in >> word >> med >> max;
  fs::remove(out);
  return r.ok && word == "frame_cpu_ms";
}

void startup() {
  constexpr int runs = 20;
  const std::string documents = make_temp_dir("ampacity-bench-startup");
  // One start beforehand: it writes the first-use settings (terms not accepted), so every
  // measured start loads them and opens the menu with the terms window, and warms the caches.
  const std::vector<std::string> app = {AMPACITY_EXE, "--exit-after-first-frame", "--screen", "1080x1620",
                                        "--documents", documents};
  const std::vector<std::string> floor = {FLOOR_EXE, "--screen", "1080x1620"};
  if (!run_process(app).ok || !run_process(floor).ok) {
    std::printf("start-up: FAILED (the app or the floor did not run)\n");
    return;
  }
  std::vector<double> app_ms, floor_ms, app_rss, floor_rss;
  for (int i = 0; i < runs; ++i) {
    const Run_Result f = run_process(floor);
    const Run_Result a = run_process(app);
    if (!f.ok || !a.ok) {
      std::printf("start-up: FAILED in run %d\n", i + 1);
      return;
    }
    floor_ms.push_back(f.wall_ms);
    app_ms.push_back(a.wall_ms);
    floor_rss.push_back(f.max_rss_mib);
    app_rss.push_back(a.max_rss_mib);
  }
  fs::remove_all(documents);
  const double ratio = median(app_ms) / median(floor_ms);
  std::printf("start-up floor (bare SDL2, 1080x1620): median %.1f ms of %d runs, peak RSS %.1f MiB\n",
              median(floor_ms), runs, median(floor_rss));
  std::printf("start-up app to the first menu frame with terms (1080x1620): median %.1f ms of %d runs, peak RSS %.1f MiB\n",
              median(app_ms), runs, median(app_rss));
  std::printf("start-up ratio app/floor: %.2f (target <= 4) %s\n", ratio, ratio <= 4 ? "MET" : "MISSED");
}

void idle() {
  if (getenv("DISPLAY") == nullptr) {
    std::printf("idle: skipped (no X display; scripts/bench.sh runs it under xvfb-run)\n");
    return;
  }
  const std::string documents = make_temp_dir("ampacity-bench-idle");
  write_accepted_settings(documents);
  platform::Session_Options o;
  o.screen_width = 1080;
  o.screen_height = 1620;
  o.headless = false;
  o.recording = true;
  o.resources_dir = AMPACITY_BUILD_RESOURCE_DIR;
  o.documents_dir = documents;
  std::ostringstream console;
  o.console_stream = &console;
  std::string error;
  auto session = platform::App_Session::create(o, Build_App, &error);
  if (!session) {
    std::printf("idle: FAILED (%s)\n", error.c_str());
    return;
  }
  auto& backend = session->backend();
  // The start-up fade settles in the first two seconds; then ten seconds are measured.
  std::uint64_t frames0 = 0, frames1 = 0;
  double cpu0 = 0, cpu1 = 0;
  std::thread sampler([&] {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    frames0 = backend.frames_drawn();
    cpu0 = cpu_ms();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    frames1 = backend.frames_drawn();
    cpu1 = cpu_ms();
    backend.request_quit();
  });
  backend.run(session->stage(), [] { return false; });
  sampler.join();
  const double share = (cpu1 - cpu0) / 10000.0 * 100.0;
  const auto frames = frames1 - frames0;
  std::printf("idle on the main menu, 10 s in a window (Xvfb, 1080x1620): %llu frames, %.1f ms CPU = %.3f %% of a core "
              "(target 0 frames, < 0.5 %%) %s\n",
              static_cast<unsigned long long>(frames), cpu1 - cpu0, share, frames == 0 && share < 0.5 ? "MET" : "MISSED");
  session.reset();
  fs::remove_all(documents);
}

// What the frames of an animation redrew: the share of the frame's pixels, and how many
// frames started from the kept image of the still layers.
struct Redrawn {
  double pixels = 0;  // summed over the frames
  int from_still = 0;
  int frames = 0;
};

// CPU time of each frame (advance one frame step, draw) from now until nothing animates.
std::vector<double> frame_costs(platform::Ui_Harness& ui, double at_most_ms, Redrawn* redrawn = nullptr) {
  std::vector<double> costs;
  auto& stage = ui.stage();
  for (double t = 0; t < at_most_ms && stage.animating(); t += platform::frame_ms) {
    const double t0 = cpu_ms();
    stage.advance(platform::frame_ms);
    stage.collect_garbage();
    ui.session().backend().render(stage);
    costs.push_back(cpu_ms() - t0);
    if (redrawn != nullptr) {
      const auto r = ui.session().backend().last_redraw();
      redrawn->pixels += static_cast<double>(r.pixels);
      redrawn->from_still += r.from_still_layer ? 1 : 0;
      ++redrawn->frames;
    }
  }
  return costs;
}

// This program's own path, to run it again as a child.
std::string self_path() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).string();
}

// Runs the app for `ms` in frame steps, drawing every frame as the window's loop draws it, so
// that what the painter keeps from frame to frame is what it would keep in a window.
void settle(platform::Ui_Harness& ui, double ms) {
  for (double t = 0; t < ms; t += platform::frame_ms) {
    ui.advance(platform::frame_ms);
    ui.session().backend().render(ui.stage());
  }
}

// One run of both animations in a fresh process (the app started, the frames that matter
// drawn cold, as a user's first time): prints one line per animation to stdout,
//   <name> <pixels redrawn, summed> <frames from the still layers> <CPU ms of each frame>...
int animation_child() {
  const std::string documents = make_temp_dir("ampacity-bench-animation");
  write_accepted_settings(documents);
  platform::Harness_Options options;
  options.screen_width = 1080;
  options.screen_height = 1920;
  options.documents_dir = documents;
  int status = 0;
  {
    platform::Ui_Harness ui(Build_App, options);
    if (!ui.ok()) {
      std::fprintf(stderr, "animation: %s\n", ui.error().c_str());
      return 1;
    }
    auto print = [](const char* name, const std::vector<double>& costs, const Redrawn& redrawn) {
      std::printf("%s %.0f %d", name, redrawn.pixels, redrawn.from_still);
      for (double c : costs) std::printf(" %.4f", c);
      std::printf("\n");
    };
    settle(ui, 1000);
    // The list slides to the apps list and back.
    if (!ui.tap_text("More Electrical Apps")) status = 1;
    Redrawn slide;
    std::vector<double> costs = frame_costs(ui, 3000, &slide);
    ui.key("back");
    const std::vector<double> back = frame_costs(ui, 3000, &slide);
    costs.insert(costs.end(), back.begin(), back.end());
    print("slide", costs, slide);

    // The keypad rises over the input window of the calculator.
    if (!ui.tap_text("Conductor Ampacity")) status = 1;
    settle(ui, 2000);
    if (!ui.tap_widget("flaIn")) status = 1;
    settle(ui, 1500);
    if (!ui.tap_widget("Input_Widget")) status = 1;
    Redrawn rise;
    const std::vector<double> rising = frame_costs(ui, 3000, &rise);
    print("keypad", rising, rise);
  }
  fs::remove_all(documents);
  return status;
}

// The animation figures. The machines we measure on are shared, and one frame's CPU time can
// double when a neighbour is busy, so each figure comes from several rounds: each round runs
// the floor and then both animations in a fresh process. A frame's cost is its median over the
// rounds, and the worst of those is set against the median of the rounds' floors; the single
// worst frame of any round is printed beside it.
void animation() {
  constexpr int rounds = 7;
  const std::string self = self_path();
  const std::string out = (fs::temp_directory_path() / "ampacity-bench-animation.txt").string();
  struct Series {
    std::vector<std::vector<double>> runs;  // frame costs of each round
    double pixels = 0;
    int from_still = 0, frames = 0;
  };
  std::map<std::string, Series> series;
  std::vector<double> floors, floor_worsts;
  for (int round = 0; round < rounds; ++round) {
    double floor_med = 0, floor_max = 0;
    if (!floor_frame_cost(1080, 1920, floor_med, floor_max)) {
      std::printf("animation: FAILED (the floor did not run)\n");
      return;
    }
    floors.push_back(floor_med);
    floor_worsts.push_back(floor_max);
    const Run_Result r = run_process({self, "animation-child"}, "", out);
    std::ifstream in(out);
    std::string line;
    while (r.ok && std::getline(in, line)) {
      std::istringstream words(line);
      std::string name;
      double pixels = 0;
      int from_still = 0;
      words >> name >> pixels >> from_still;
      std::vector<double> costs;
      for (double c = 0; words >> c;) costs.push_back(c);
      Series& s = series[name];
      s.runs.push_back(std::move(costs));
      s.pixels = pixels;
      s.from_still = from_still;
      s.frames = static_cast<int>(s.runs.back().size());
    }
    fs::remove(out);
    if (!r.ok) {
      std::printf("animation: FAILED (round %d did not run both animations)\n", round + 1);
      return;
    }
  }
  const double floor_med = median(floors);
  std::printf("animation floor, clear and present one frame (1080x1920): median %.3f ms, worst %.3f ms CPU "
              "(medians of %d rounds)\n",
              floor_med, median(floor_worsts), rounds);
  const struct {
    const char* key;
    const char* what;
  } figures[] = {{"slide", "list slide to the apps list and back"}, {"keypad", "keypad rising"}};
  for (const auto& f : figures) {
    const Series& s = series[f.key];
    std::size_t frames = s.runs.empty() ? 0 : s.runs.front().size();
    for (const auto& run : s.runs) frames = std::min(frames, run.size());
    if (frames == 0) {
      std::printf("animation %s: FAILED (nothing animated)\n", f.what);
      continue;
    }
    std::vector<double> per_frame, single_worsts;
    for (std::size_t i = 0; i < frames; ++i) {
      std::vector<double> at;
      for (const auto& run : s.runs) at.push_back(run[i]);
      per_frame.push_back(median(at));
    }
    for (std::size_t k = 0; k < s.runs.size(); ++k) single_worsts.push_back(worst(s.runs[k]) / floors[k]);
    const double ratio = worst(per_frame) / floor_med;
    std::printf("animation %s (1080x1920): %zu frames, median %.3f ms, worst %.3f ms CPU = worst %.2f x floor "
                "(target <= 3) %s; one round's worst frame against its floor %.2f to %.2f x; %.0f %% of the pixels "
                "redrawn per frame, %d of %d frames from the still layers\n",
                f.what, frames, median(per_frame), worst(per_frame), ratio, ratio <= 3 ? "MET" : "MISSED",
                *std::min_element(single_worsts.begin(), single_worsts.end()),
                *std::max_element(single_worsts.begin(), single_worsts.end()),
                100.0 * s.pixels / s.frames / (1080.0 * 1920.0), s.from_still, s.frames);
  }
}

// The calculation of the memory figure, run in a child process of its own (so that its peak
// resident memory is the app's alone): accept the terms, menu to calculator, choose, type,
// submit, results; every step ends with the frame drawn as the window's loop would draw it.
int memory_child() {
  const std::string documents = make_temp_dir("ampacity-bench-memory");
  platform::Harness_Options options;
  options.screen_width = 1080;
  options.screen_height = 1920;
  options.documents_dir = documents;
  int status = 0;
  {
    platform::Ui_Harness ui(Build_App, options);
    if (!ui.ok()) return 1;
    auto step = [&](bool ok, double then_ms) {
      if (!ok) status = 1;
      settle(ui, then_ms);
    };
    settle(ui, 1000);
    step(ui.tap_widget("Button_Accept"), 1000);
    step(ui.tap_text("Conductor Ampacity"), 1500);
    step(ui.tap_widget("Button_Selection_Conductor_Material"), 1000);
    step(ui.tap_text("Copper"), 500);
    step(ui.tap_widget("Button_OK"), 800);
    step(ui.tap_widget("Button_Selection_Temperature"), 1000);
    step(ui.tap_text("167\u00b0 F"), 500);
    step(ui.tap_widget("Button_OK"), 800);
    step(ui.tap_widget("flaIn"), 1000);
    step(ui.tap_widget("Input_Widget"), 1200);
    step(ui.tap_widget("Keypad_Key_1"), 50);
    step(ui.tap_widget("Keypad_Key_0"), 50);
    step(ui.tap_widget("Keypad_Key_0"), 50);
    step(ui.tap_widget("Keypad_Key_Done"), 1200);
    step(ui.tap_widget("Button_OK"), 800);
    step(ui.tap_widget("Button_Submit"), 1500);
    if (ui.widget("Results_Window").is_null()) status = 1;
  }
  fs::remove_all(documents);
  return status;
}

void memory() {
  const std::string self = self_path();
  const Run_Result r = run_process({self, "memory-child"});
  if (!r.ok) {
    std::printf("memory: FAILED (the calculation did not reach the Results window)\n");
    return;
  }
  std::printf("memory, peak RSS through a whole calculation to the Results window (1080x1920, every frame drawn): "
              "%.1f MiB (target <= 60) %s\n",
              r.max_rss_mib, r.max_rss_mib <= 60 ? "MET" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> parts(argv + 1, argv + argc);
  if (parts.size() == 1 && parts[0] == "memory-child") return memory_child();
  if (parts.size() == 1 && parts[0] == "animation-child") return animation_child();
  if (parts.empty()) parts = {"startup", "idle", "animation", "memory"};
  // The parts that measure a child process run first: Linux counts the peak resident memory
  // of the process that spawns a child into the child's peak (the exec keeps the larger of
  // the two), so after the in-process parts have drawn frames here the child's figure would
  // be this program's own.
  const std::vector<std::pair<std::string, std::function<void()>>> benches = {
      {"startup", startup}, {"memory", memory}, {"idle", idle}, {"animation", animation}};
  for (const auto& part : parts) {
    if (std::none_of(benches.begin(), benches.end(), [&](const auto& b) { return b.first == part; })) {
      std::fprintf(stderr, "usage: %s [startup] [idle] [animation] [memory]\n", argv[0]);
      return 2;
    }
  }
  for (const auto& [name, run] : benches) {
    if (std::find(parts.begin(), parts.end(), name) == parts.end()) continue;
    run();
    std::fflush(stdout);
  }
  return 0;
}
