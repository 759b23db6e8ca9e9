// Native services, the console log and the analytics client, each behind a small interface,
// with a recording implementation for tests and the driver.
#pragma once

#include <string>
#include <vector>

#include "platform/geometry.hpp"

namespace platform {

class Console {
 public:
  virtual ~Console() = default;
  virtual void line(const std::string& text) = 0;
};

class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void start(const std::string& application_key) = 0;
  // Logs a named event without waiting for it to be delivered.
  virtual void log_event(const std::string& name) = 0;
};

class Native_Services {
 public:
  virtual ~Native_Services() = default;
  // Shows an HTML file of the resource folder ("Contact_Forms/Contact_Form_English.html") in a
  // web view over `area` (content units). One web view at a time.
  virtual void show_web_view(const std::string& resource_file, Box area) = 0;
  virtual void remove_web_view() = 0;
  virtual void open_url(const std::string& url) = 0;
  // The app-store pop-up for an app; `android_stores` e.g. {"google"}.
  virtual void store_popup(const std::string& ios_app_id, const std::string& android_package,
                           const std::vector<std::string>& android_stores) = 0;
  // Asks the system to end the app: the main loop ends after the current event.
  virtual void request_exit() = 0;
  virtual std::string ui_language() const = 0;    // "es" for Spanish
  virtual std::string platform_name() const = 0;  // "Android", "iPhone OS", "Linux", ...
  virtual bool is_simulator() const = 0;
  virtual void hide_status_bar() = 0;
};

// Records every request, in order; what tests and the driver read back.
struct Native_Request {
  std::string kind;  // "open_url", "store_popup", "web_view_load", "web_view_remove", "exit"
  std::string url;
  std::string ios;
  std::string android;
  std::vector<std::string> stores;
  std::string file;
  Box area;
};

}  // namespace platform
