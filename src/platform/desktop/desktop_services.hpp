// The desktop's native services: the browser through xdg-open, the store's web page, the web
// view helper (a page in a window of its own over the app's, or the browser when the helper is
// missing or fails), and the device answers of the window system.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/geometry.hpp"
#include "platform/services.hpp"
#include "platform/desktop/web_view_process.hpp"
#include "platform/desktop/window_system.hpp"

namespace platform::desktop {

struct Desktop_Services_Options {
  std::string resources_dir;
  std::string executable_dir;   // where the web view helper is looked for
  std::string web_view_helper;  // the helper program's file name
  std::optional<std::string> ui_language;    // instead of the window system's preferred locale
  std::optional<std::string> platform_name;  // instead of the window system's name
  bool simulator = true;
  // Screen pixels of the window's top-left device pixel, and the geometry, for web views.
  std::function<Point()> window_origin;
  std::function<Content_Geometry()> geometry;
};

class Desktop_Native_Services : public Native_Services {
 public:
  // `windows` outlives the services.
  Desktop_Native_Services(Console& console, Window_System& windows, Desktop_Services_Options options);
  ~Desktop_Native_Services() override;

  void show_web_view(const std::string& resource_file, Box area) override;
  void remove_web_view() override;
  // Opens http and https addresses with xdg-open (no shell; the address is one argument).
  void open_url(const std::string& url) override;
  // Opens the store's web page of the Android package.
  void store_popup(const std::string& ios_app_id, const std::string& android_package,
                   const std::vector<std::string>& android_stores) override;
  void request_exit() override { exit_requested_ = true; }
  std::string ui_language() const override;
  std::string platform_name() const override;
  bool is_simulator() const override { return options_.simulator; }
  void hide_status_bar() override {}

  bool exit_requested() const { return exit_requested_; }
  // Reads the web view helper's news (a load, a failure, its end, the load timeout, Escape
  // pressed in its window, which goes into the main loop's queue as the back key), moves its
  // window after the app's window when that has moved, and reaps finished children; called by
  // the main loop on each wake with its time. While a helper or a browser child runs, the
  // window system wakes the main loop every wake_interval_ms, so that all of this happens
  // while the app is otherwise idle.
  void poll(double now_ms);
  // Whether the main loop is being woken for a running helper or browser child.
  bool waking() const { return waking_; }
  static constexpr int wake_interval_ms = 100;

 private:
  struct Web_View;
  void spawn_browser(const std::string& target);
  void reap_children();
  void web_view_fallback(const std::string& page, const std::string& why);
  // Where the web view's content box lies on the screen, after the app's window as it is now;
  // nothing when the window is not known.
  std::optional<Screen_Rect> screen_rect(const Web_View& view) const;
  // Starts the wake timer while something is to be watched and stops it when nothing is.
  void update_wake_timer();

  Console& console_;
  Window_System& windows_;
  Desktop_Services_Options options_;
  bool exit_requested_ = false;
  std::vector<pid_t> children_;
  std::unique_ptr<Web_View> web_view_;
  bool waking_ = false;
};

// True for an http or https address without spaces or control characters.
bool is_web_address(const std::string& url);
// True for an Android package name such as "com.maker.app".
bool is_android_package(const std::string& name);
// The language part of a locale ("es" of "es_MX"), lower case; "" when it has none.
std::string language_of_locale(const std::string& locale);

}  // namespace platform::desktop
