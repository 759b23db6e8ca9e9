/*
 * Wires one session together in dependency order (console, analytics, backend, native services,
 * stage, scene manager, context) and then hosts the app built on that context. The session owns
 * these parts through unique pointers; the raw pointers beside them only observe, and whether one
 * is null tells later calls which mode was started. start() must succeed and build() must follow
 * before state(), widgets() or a run is used, because those reach the app or expect it to exist.
 * The run methods advance the stage and let the backend draw it, or hand the session to a driver
 * or the backend's loop.
 */
#include "platform/host/app_session.hpp"

#include <iostream>

#include "platform/sdl/sdl_window_system.hpp"

namespace platform {

std::unique_ptr<App_Session> App_Session::create(const Session_Options& options, const App_Builder& build,
                                                 std::string* error) {
  std::unique_ptr<App_Session> s = start(options, error);
  if (s) s->build(build);
  return s;
}

std::unique_ptr<App_Session> App_Session::start(const Session_Options& options, std::string* error) {
  std::unique_ptr<App_Session> s(new App_Session());
  s->options_ = options;
  if (options.recording) {
    auto console = std::make_unique<Capturing_Console>(options.console_stream);
    s->capturing_console_ = console.get();
    s->console_ = std::move(console);
  } else {
    s->console_ = std::make_unique<Stream_Console>(options.console_stream ? *options.console_stream : std::cout);
  }
  s->analytics_ = Recording_Analytics(s->console_.get());

  sdl::Backend_Options backend_options;
  backend_options.screen_width = options.screen_width;
  backend_options.screen_height = options.screen_height;
  backend_options.headless = options.headless;
  backend_options.resources_dir = options.resources_dir;
  backend_options.window_title = options.identity.window_title;
  backend_options.console = s->console_.get();
  backend_options.image_decoder = options.image_decoder;
  backend_options.task_runner = options.task_runner;
  s->backend_ = sdl::Sdl_Backend::create(backend_options, error);
  // The unfinished session is destroyed here with no stage, scenes or app, which is why the
  // destructor tests the first two before using them.
  if (!s->backend_) return nullptr;

  // The factory must return an object, since the context below dereferences native_. The options'
  // language, platform name and simulator flag are not applied to it.
  if (options.recording && options.native_services) {
    auto native = options.native_services(*s->console_);
    s->recording_native_ = native.get();
    s->native_ = std::move(native);
  } else if (options.recording) {
    auto native = std::make_unique<Recording_Native_Services>();
    if (options.ui_language) native->set_ui_language(*options.ui_language);
    if (options.platform_name) native->set_platform_name(*options.platform_name);
    native->set_simulator(options.simulator);
    s->recording_native_ = native.get();
    s->native_ = std::move(native);
  } else {
    desktop::Desktop_Services_Options desktop;
    desktop.resources_dir = options.resources_dir;
    desktop.executable_dir = options.executable_dir;
    desktop.web_view_helper = options.identity.web_view_helper;
    desktop.ui_language = options.ui_language;
    desktop.platform_name = options.platform_name;
    desktop.simulator = options.simulator;
    // The geometry callback keeps this raw pointer, so the services have to be destroyed before
    // the backend.
    sdl::Sdl_Backend* backend = s->backend_.get();
    desktop.geometry = [backend] { return backend->geometry(); };
    s->window_system_ = std::make_unique<sdl::Sdl_Window_System>();
    auto native =
        std::make_unique<desktop::Desktop_Native_Services>(*s->console_, *s->window_system_, std::move(desktop));
    s->desktop_native_ = native.get();
    s->native_ = std::move(native);
  }

  s->stage_ = std::make_unique<Stage>(s->backend_->geometry(), s->backend_->metrics());
  s->scenes_ = std::make_unique<Scene_Manager>(*s->stage_);
  s->context_ = std::make_unique<App_Context>(App_Context{*s->stage_, *s->scenes_, *s->console_, s->analytics_,
                                                          *s->native_, options.resources_dir, options.documents_dir});
  return s;
}

void App_Session::build(const App_Builder& build) {
  // A second call changes nothing. An empty builder, or one that returns null, yields a plain
  // Hosted_App, so app_ is never null afterwards.
  if (app_) return;
  if (build) app_ = build(*context_);
  if (!app_) app_ = std::make_unique<Hosted_App>();
  stage_->collect_garbage();
}

App_Session::~App_Session() {
  // Scenes first, while the app's modules they use still exist; then the app, then the tree.
  if (scenes_) scenes_->remove_all();
  if (stage_) stage_->collect_garbage();
  app_.reset();
  if (stage_) stage_->collect_garbage();
  scenes_.reset();
  stage_.reset();
  // The explicit order matters: window_system_ is declared after native_, so default member
  // destruction would free it first, while the desktop services were built on a reference to it.
  // The console is left to member destruction and so outlives everything reset here.
  native_.reset();
  window_system_.reset();
  backend_.reset();
}

nlohmann::json App_Session::state() { return app_->state(); }

std::vector<std::string> App_Session::console_lines() {
  return capturing_console_ ? capturing_console_->lines() : std::vector<std::string>{};
}

std::vector<Native_Request> App_Session::native_requests() {
  return recording_native_ ? recording_native_->requests() : std::vector<Native_Request>{};
}

// On success `error` is left as it was; on failure it holds the backend's reason, or a general
// message naming the path when the backend gave none.
bool App_Session::screenshot(const std::string& path, std::string& error) {
  std::string why;
  if (backend_->write_png(*stage_, path, &why)) return true;
  error = why.empty() ? "could not write " + path : why;
  return false;
}

bool App_Session::exit_requested() {
  if (recording_native_) return recording_native_->exit_requested();
  if (desktop_native_) return desktop_native_->exit_requested();
  return false;
}

bool App_Session::run_headless(double ms, const std::optional<std::string>& screenshot_path, std::string& error) {
  stage_->advance(ms);
  stage_->collect_garbage();
  return !screenshot_path || screenshot(*screenshot_path, error);
}

void App_Session::run_first_frame() {
  stage_->advance(frame_ms);
  backend_->render(*stage_);
}

void App_Session::run_driver(std::istream& in, std::ostream& out) {
  Driver driver(*this);
  driver.run(in, out);
}

void App_Session::run_window() {
  backend_->run(
      *stage_, [this] { return exit_requested(); },
      [this](double now_ms) {
        // A recording session has no desktop services, so nothing is polled there.
        if (desktop_native_) desktop_native_->poll(now_ms);
      });
}

}  // namespace platform
