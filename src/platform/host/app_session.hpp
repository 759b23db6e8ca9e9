// One running app over the SDL backend: the backend, the stage, the scene manager, the
// services and the app built on them, and the runs of the executable's modes: a window,
// headless (with a screenshot, or the first frame alone), or under the driver. UI tests run it
// in-process through Ui_Harness.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/app_identity.hpp"
#include "platform/driver.hpp"
#include "platform/recording_services.hpp"
#include "platform/scene_manager.hpp"
#include "platform/desktop/desktop_services.hpp"
#include "platform/desktop/window_system.hpp"
#include "platform/sdl/sdl_backend.hpp"
#include "platform/stage.hpp"

namespace platform {

// What the app is given when it is built; it lives as long as the app. The scene manager's layer is already on the root;
// a backdrop meant to lie beneath every scene is added to the root and then
// `scenes.layer().to_front()` is called.
struct App_Context {
  Stage& stage;
  Scene_Manager& scenes;
  Console& console;
  Analytics& analytics;
  Native_Services& native;
  std::string resources_dir;
  std::string documents_dir;
};

// The built app, as the session, the driver and the tests see it. It owns the app's modules;
// the session destroys every scene before it destroys the app.
class Hosted_App {
 public:
  virtual ~Hosted_App() = default;
  // {"flags":{...},"settings":{...},"language":N}
  virtual nlohmann::json state() { return nlohmann::json::object(); }
  // The app's widgets (its widget toolkit), through which the driver finds widgets by name
  // and dumps describe them; nullptr when the app has none.
  virtual Widget_Directory* widgets() { return nullptr; }
};

using App_Builder = std::function<std::unique_ptr<Hosted_App>(App_Context&)>;

struct Session_Options {
  // The window's title and the web view helper's name are taken from it.
  App_Identity identity;
  int screen_width = 640;  // device pixels
  int screen_height = 960;
  bool headless = true;
  // Recording services (driver, tests): nothing leaves the process, every request is kept.
  // Otherwise the desktop's: xdg-open, the web view helper, SDL's locale.
  bool recording = true;
  std::string resources_dir;
  std::string documents_dir;
  std::string executable_dir;  // desktop: where the web view helper lies
  std::optional<std::string> ui_language;    // recording default "en"; desktop default SDL's
  std::optional<std::string> platform_name;  // recording default "Linux"; desktop default SDL's
  bool simulator = true;
  // Native services of another host (the web page's) in place of the recording ones; they
  // record every request as those do. Used only with `recording`.
  std::function<std::unique_ptr<Recording_Native_Services>(Console&)> native_services;
  // Recording: console lines are kept and also written here when set. Desktop: written here
  // (stdout when null).
  std::ostream* console_stream = nullptr;
  // The render module's image decoder and task runner in place of the backend's own, when
  // set (the web page's); both outlive the session.
  render::Image_Decoder* image_decoder = nullptr;
  render::Task_Runner* task_runner = nullptr;
};

class App_Session : public Driver_Adapter {
 public:
  // Starts the backend and builds the app; nullptr with `error` set when the backend cannot
  // start.
  static std::unique_ptr<App_Session> create(const Session_Options& options, const App_Builder& build,
                                             std::string* error);
  // The same in two steps, for a host that reads the documents folder meanwhile (the web
  // page's, from IndexedDB): start() starts the backend and the services, reading nothing of
  // the documents folder; build() then builds the app (once; the session is of no use before
  // it).
  static std::unique_ptr<App_Session> start(const Session_Options& options, std::string* error);
  void build(const App_Builder& build);
  ~App_Session() override;
  App_Session(const App_Session&) = delete;
  App_Session& operator=(const App_Session&) = delete;

  // Driver_Adapter
  Stage& stage() override { return *stage_; }
  Scene_Manager* scenes() override { return scenes_.get(); }
  nlohmann::json state() override;
  Widget_Directory* widgets() override { return app_->widgets(); }
  std::vector<std::string> console_lines() override;
  std::string analytics_key() override { return analytics_.key(); }
  std::vector<std::string> analytics_events() override { return analytics_.events(); }
  std::vector<Native_Request> native_requests() override;
  bool screenshot(const std::string& path, std::string& error) override;
  bool exit_requested() override;

  Scene_Manager& scene_manager() { return *scenes_; }
  sdl::Sdl_Backend& backend() { return *backend_; }
  Console& console() { return *console_; }
  Recording_Analytics& analytics() { return analytics_; }
  Native_Services& native() { return *native_; }
  // Only in a recording session (nullptr otherwise).
  Recording_Native_Services* recorded_native() { return recording_native_; }
  Capturing_Console* captured_console() { return capturing_console_; }
  Hosted_App* app() { return app_.get(); }

  // The real-time loop of a window; returns once the app asked to end or the window closed.
  void run_window();
  // Headless: runs `ms` of frames and, when `screenshot` names a file, writes the frame to it
  // as PNG; false with `error` set when it cannot be written.
  bool run_headless(double ms, const std::optional<std::string>& screenshot, std::string& error);
  // Headless: one frame step of the start, that frame drawn as the window would show it.
  void run_first_frame();
  // Under the driver: one JSON command a line from `in`, one answer a line to `out`, until
  // `in` ends or the driver is told to quit.
  void run_driver(std::istream& in, std::ostream& out);

 private:
  App_Session() = default;
  Session_Options options_;
  std::unique_ptr<sdl::Sdl_Backend> backend_;
  std::unique_ptr<Console> console_;
  Capturing_Console* capturing_console_ = nullptr;
  Recording_Analytics analytics_;
  std::unique_ptr<Native_Services> native_;
  Recording_Native_Services* recording_native_ = nullptr;
  std::unique_ptr<desktop::Window_System> window_system_;  // the desktop services' (they go first)
  desktop::Desktop_Native_Services* desktop_native_ = nullptr;
  std::unique_ptr<Stage> stage_;
  std::unique_ptr<Scene_Manager> scenes_;
  std::unique_ptr<App_Context> context_;  // lives as long as the app, which may keep references to it
  std::unique_ptr<Hosted_App> app_;
};

}  // namespace platform
