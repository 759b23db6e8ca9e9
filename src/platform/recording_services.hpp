// Service implementations that record what the app asked for: for tests and the driver, and
// the console implementations shared by every build.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/services.hpp"

namespace platform {

// Writes each line, followed by a newline, to a stream (stdout on the desktop).
class Stream_Console : public Console {
 public:
  explicit Stream_Console(std::ostream& out) : out_(out) {}
  void line(const std::string& text) override;

 private:
  std::ostream& out_;
};

// Keeps every line; also writes it to `echo` when one is given.
class Capturing_Console : public Console {
 public:
  explicit Capturing_Console(std::ostream* echo = nullptr) : echo_(echo) {}
  void line(const std::string& text) override;
  const std::vector<std::string>& lines() const { return lines_; }
  void clear() { lines_.clear(); }

 private:
  std::ostream* echo_;
  std::vector<std::string> lines_;
};

// Keeps the key it was started with and every event; also writes "Analytics: started" and
// "Analytics: event <name>" lines to `console` when one is given (the desktop's analytics).
class Recording_Analytics : public Analytics {
 public:
  explicit Recording_Analytics(Console* console = nullptr) : console_(console) {}
  void start(const std::string& application_key) override;
  void log_event(const std::string& name) override;

  bool started() const { return started_; }
  const std::string& key() const { return key_; }
  // The latest events, oldest first: at most max_events, so that a long run's memory stays
  // bounded; dropped() counts the older ones let go.
  const std::vector<std::string>& events() const { return events_; }
  std::size_t dropped() const { return dropped_; }
  static constexpr std::size_t max_events = 1000;

 private:
  Console* console_;
  bool started_ = false;
  std::string key_;
  std::vector<std::string> events_;
  std::size_t dropped_ = 0;
};

// Records every request in order and performs none. The answers about the device are
// settable; by default a Linux desktop simulator in English.
class Recording_Native_Services : public Native_Services {
 public:
  void show_web_view(const std::string& resource_file, Box area) override;
  void remove_web_view() override;
  void open_url(const std::string& url) override;
  void store_popup(const std::string& ios_app_id, const std::string& android_package,
                   const std::vector<std::string>& android_stores) override;
  void request_exit() override;
  std::string ui_language() const override { return ui_language_; }
  std::string platform_name() const override { return platform_name_; }
  bool is_simulator() const override { return simulator_; }
  void hide_status_bar() override { status_bar_hidden_ = true; }

  void set_ui_language(std::string text) { ui_language_ = std::move(text); }
  void set_platform_name(std::string text) { platform_name_ = std::move(text); }
  void set_simulator(bool on) { simulator_ = on; }

  const std::vector<Native_Request>& requests() const { return requests_; }
  bool exit_requested() const { return exit_requested_; }
  bool web_view_open() const { return web_view_open_; }
  bool status_bar_hidden() const { return status_bar_hidden_; }
  void clear() { requests_.clear(); }

 private:
  std::vector<Native_Request> requests_;
  std::string ui_language_ = "en";
  std::string platform_name_ = "Linux";
  bool simulator_ = true;
  bool exit_requested_ = false;
  bool web_view_open_ = false;
  bool status_bar_hidden_ = false;
};

}  // namespace platform
