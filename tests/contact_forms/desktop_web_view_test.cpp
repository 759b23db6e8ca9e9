// The desktop web view as the main loop sees it, against stand-in helpers: the services wake an
// otherwise idle loop while a helper runs, so the load timeout fires, a helper that ends by
// itself is reaped, and the helper's window follows the app's window.
#include <SDL.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/recording_services.hpp"
#include "platform/desktop/desktop_services.hpp"
#include "platform/sdl/sdl_window_system.hpp"

namespace {

namespace fs = std::filesystem;
using platform::desktop::Desktop_Native_Services;

// Any name will do: the services look for the helper by the name they are given.
constexpr const char* helper_name = "stand-in-webview";

std::vector<std::string> read_lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

double ticks() { return static_cast<double>(SDL_GetTicks64()); }

class Desktop_Web_View_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    char pattern[] = "/tmp/desktop-web-view-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "bin");
    fs::create_directories(dir_ / "empty");
    fs::create_directories(dir_ / "resources" / "Contact_Forms");
    std::ofstream(dir_ / "resources" / "Contact_Forms" / "Page.html") << "<p>form</p>\n";
    // No xdg-open on PATH: a fallback says so on the console and starts no browser.
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    ::setenv("PATH", (dir_ / "empty").c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", saved_path_.c_str(), 1);
    fs::remove_all(dir_);
    SDL_Quit();
  }

  // Writes the stand-in helper next to the "executable"; $DIR in the script is the test's folder.
  void helper(const std::string& body) {
    const fs::path path = dir_ / "bin" / helper_name;
    std::ofstream(path) << "#!/bin/sh\nDIR='" << dir_.string() << "'\necho $$ > \"$DIR/pid\"\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
  }

  platform::desktop::Desktop_Services_Options options() {
    platform::desktop::Desktop_Services_Options o;
    o.resources_dir = (dir_ / "resources").string();
    o.executable_dir = (dir_ / "bin").string();
    o.web_view_helper = helper_name;
    o.geometry = [] { return platform::Content_Geometry::letterbox(640, 960); };
    o.window_origin = [this] { return origin_; };
    return o;
  }

  // Sleeps in SDL's event queue as the idle main loop does, at most `ms`; true when something
  // woke it.
  static bool woken_within(int ms) {
    SDL_Event e;
    return SDL_WaitEventTimeout(&e, ms) != 0;
  }

  // Runs the idle main loop's wakes until `done` holds or 10 s have passed.
  template <class Done>
  static void run_wakes(Desktop_Native_Services& native, Done done) {
    const double give_up = ticks() + 10000;
    while (!done() && ticks() < give_up) {
      if (woken_within(1000)) native.poll(ticks());
    }
  }

  // Waits (at most 10 s) until the stand-in has written its process id.
  void wait_for_pid_file() {
    const double give_up = ticks() + 10000;
    while (helper_pid() <= 0 && ticks() < give_up) SDL_Delay(5);
  }

  pid_t helper_pid() {
    std::ifstream in(dir_ / "pid");
    pid_t pid = 0;
    in >> pid;
    return pid;
  }

  fs::path dir_;
  std::string saved_path_;
  platform::Point origin_{100, 50};
  platform::sdl::Sdl_Window_System windows_;  // SDL's queue, timer and ticks, as the app's loop has them
};

// A web link that leads away from the contact pages reaches the system's browser through the
// app; an address that is not a web address, and an overlong helper line, are refused with a
// console line.
TEST_F(Desktop_Web_View_Test, LinksTheHelperDoesNotFollowGoToTheBrowserAndBadLinesAreRefused) {
  fs::create_directories(dir_ / "xdg");
  const fs::path opener = dir_ / "xdg" / "xdg-open";
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << (dir_ / "opened").string() << "'\n";
  fs::permissions(opener, fs::perms::owner_all);
  ::setenv("PATH", (dir_ / "xdg").c_str(), 1);
  helper("echo loaded; echo 'open https://elsewhere.example/page'; echo 'open file:///etc/passwd'; "
         "/usr/bin/head -c 100000 /dev/zero | /usr/bin/tr '\\0' x; echo; echo done > \"$DIR/said\"; exec /bin/sleep 60");
  platform::Capturing_Console console;
  Desktop_Native_Services native(console, windows_, options());
  native.show_web_view("Contact_Forms/Page.html", {30, 50, 260, 340});
  auto has_line = [&](const std::string& text) {
    for (const std::string& line : console.lines()) {
      if (line == text) return true;
    }
    return false;
  };
  run_wakes(native, [&] { return fs::exists(dir_ / "said") && has_line("Opening https://elsewhere.example/page") &&
                                 read_lines(dir_ / "opened").size() == 1; });
  run_wakes(native, [&] { return has_line("Web view: 1 line(s) of the helper longer than 65536 bytes dropped"); });
  EXPECT_TRUE(has_line("Opening https://elsewhere.example/page"));
  EXPECT_TRUE(has_line("Not opened, not a web address: file:///etc/passwd"));
  EXPECT_TRUE(has_line("Web view: 1 line(s) of the helper longer than 65536 bytes dropped"));
  EXPECT_EQ(read_lines(dir_ / "opened"), std::vector<std::string>{"https://elsewhere.example/page"});
  native.remove_web_view();
}

TEST_F(Desktop_Web_View_Test, AnIdleLoopIsWokenAndAHelperWithoutALoadFallsBackToTheBrowserAfterFiveSeconds) {
  helper("exec /bin/sleep 60");
  platform::Capturing_Console console;
  Desktop_Native_Services native(console, windows_, options());
  ASSERT_FALSE(native.waking());
  native.show_web_view("Contact_Forms/Page.html", {30, 50, 260, 340});
  ASSERT_TRUE(native.waking());
  wait_for_pid_file();
  // Nothing but the services puts events in the queue here: the idle loop wakes for them.
  ASSERT_TRUE(woken_within(5000));
  native.poll(ticks());
  EXPECT_TRUE(native.waking());
  for (const std::string& line : console.lines()) EXPECT_EQ(line.find("no finished load"), std::string::npos);

  native.poll(ticks() + 5000);
  const std::vector<std::string> lines = console.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2],
            "Web view: the web view reported no finished load within 5 s; opening the page in the browser");
  EXPECT_NE(lines.back().find("xdg-open is not installed"), std::string::npos) << lines.back();
  // The helper is ended and reaped, and with nothing left to watch the loop may sleep again.
  const pid_t pid = helper_pid();
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(::kill(pid, 0) < 0 && errno == ESRCH) << "helper " << pid << " still there (or a zombie)";
  EXPECT_FALSE(native.waking());
}

TEST_F(Desktop_Web_View_Test, AHelperThatEndsByItselfIsReapedWithoutAnyInput) {
  // As when the user closes the web view's own window: it says so and ends.
  helper("echo loaded\n/bin/sleep 0.2\necho closed");
  platform::Capturing_Console console;
  Desktop_Native_Services native(console, windows_, options());
  native.show_web_view("Contact_Forms/Page.html", {30, 50, 260, 340});
  run_wakes(native, [&] { return !native.waking(); });
  EXPECT_FALSE(native.waking());
  const pid_t pid = helper_pid();
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(::kill(pid, 0) < 0 && errno == ESRCH) << "helper " << pid << " left as a zombie";
  for (const std::string& line : console.lines()) EXPECT_EQ(line.find("browser"), std::string::npos) << line;
}

TEST_F(Desktop_Web_View_Test, TheHelpersWindowFollowsTheAppsWindowAndEndsWithTheForm) {
  helper(R"(echo loaded
while IFS= read -r line; do
  printf '%s\n' "$line" >> "$DIR/commands"
  [ "$line" = quit ] && exit 0
done)");
  platform::Capturing_Console console;
  Desktop_Native_Services native(console, windows_, options());
  // Content (30, 50) is device (60, 100) at the 2x scale of 640x960.
  native.show_web_view("Contact_Forms/Page.html", {30, 50, 260, 340});
  ASSERT_FALSE(console.lines().empty());
  EXPECT_EQ(console.lines().back(), "Web view: Contact_Forms/Page.html at 160,150 520x680");
  wait_for_pid_file();

  native.poll(ticks());  // the window has not moved: nothing is sent
  origin_ = {300, 20};
  native.poll(ticks());
  native.poll(ticks());  // still there: sent once
  origin_ = {0, 0};
  native.poll(ticks());
  // The stand-in has read both moves before the form closes: on a busy machine it may not yet
  // have said "loaded" when the app closes its end, and its "loaded" then ends it at once.
  const double give_up = ticks() + 10000;
  while (read_lines(dir_ / "commands").size() < 2 && ticks() < give_up) SDL_Delay(5);
  const pid_t pid = helper_pid();
  native.remove_web_view();
  EXPECT_FALSE(native.waking());
  EXPECT_TRUE(::kill(pid, 0) < 0 && errno == ESRCH) << "helper " << pid << " not reaped when the form closed";
  EXPECT_EQ(read_lines(dir_ / "commands"),
            (std::vector<std::string>{"move 360 120 520 680", "move 60 100 520 680", "quit"}));
}

TEST_F(Desktop_Web_View_Test, EscapeInTheHelpersWindowReachesTheMainLoopAsTheBackKey) {
  // The user typing in the form has the keyboard in the helper's window, which says "back".
  helper(R"(echo loaded
echo back
while IFS= read -r line; do
  [ "$line" = quit ] && exit 0
done)");
  platform::Capturing_Console console;
  Desktop_Native_Services native(console, windows_, options());
  native.show_web_view("Contact_Forms/Page.html", {30, 50, 260, 340});
  std::vector<SDL_Event> keys;
  const double give_up = ticks() + 10000;
  while (keys.size() < 2 && ticks() < give_up) {
    SDL_Delay(5);
    native.poll(ticks());
    SDL_Event got[4];
    const int n = SDL_PeepEvents(got, 4, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYUP);
    for (int i = 0; i < n; ++i) keys.push_back(got[i]);
  }
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].type, static_cast<Uint32>(SDL_KEYDOWN));
  EXPECT_EQ(keys[1].type, static_cast<Uint32>(SDL_KEYUP));
  for (const SDL_Event& e : keys) {
    EXPECT_EQ(e.key.keysym.sym, SDLK_ESCAPE);
    EXPECT_EQ(e.key.repeat, 0);
  }
  // Taken once: later wakes put no further key into the queue.
  native.poll(ticks());
  SDL_Event more[4];
  EXPECT_EQ(SDL_PeepEvents(more, 4, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYUP), 0);
  native.remove_web_view();
}

}  // namespace
