/*
 * Keeps what callers ask for in lists and flags that can be read back later. Native calls become
 * Native_Request entries in which only the fields that belong to their kind are set; the web view
 * and exit calls also set a flag. Analytics reports through the Console interface, so a
 * Capturing_Console handed to it collects those lines too.
 */
#include "platform/recording_services.hpp"

#include <ostream>

namespace platform {

void Stream_Console::line(const std::string& text) { out_ << text << '\n' << std::flush; }

void Capturing_Console::line(const std::string& text) {
  lines_.push_back(text);
  if (echo_) *echo_ << text << '\n' << std::flush;
}

void Recording_Analytics::start(const std::string& application_key) {
  started_ = true;
  key_ = application_key;
  if (console_) console_->line("Analytics: started");
}

void Recording_Analytics::log_event(const std::string& name) {
  // Making room before the push keeps the list within max_events: the 1001st event removes the
  // first and brings dropped() to 1.
  if (events_.size() >= max_events) {
    events_.erase(events_.begin());
    ++dropped_;
  }
  events_.push_back(name);
  if (console_) console_->line("Analytics: event " + name);
}

void Recording_Native_Services::show_web_view(const std::string& resource_file, Box area) {
  Native_Request r;
  r.kind = "web_view_load";
  r.file = resource_file;
  r.area = area;
  requests_.push_back(std::move(r));
  // This flag survives clear(), which empties only the request list.
  web_view_open_ = true;
}

void Recording_Native_Services::remove_web_view() {
  Native_Request r;
  r.kind = "web_view_remove";
  requests_.push_back(std::move(r));
  web_view_open_ = false;
}

void Recording_Native_Services::open_url(const std::string& url) {
  Native_Request r;
  r.kind = "open_url";
  r.url = url;
  requests_.push_back(std::move(r));
}

void Recording_Native_Services::store_popup(const std::string& ios_app_id, const std::string& android_package,
                                            const std::vector<std::string>& android_stores) {
  Native_Request r;
  r.kind = "store_popup";
  r.ios = ios_app_id;
  r.android = android_package;
  r.stores = android_stores;
  requests_.push_back(std::move(r));
}

void Recording_Native_Services::request_exit() {
  Native_Request r;
  r.kind = "exit";
  requests_.push_back(std::move(r));
  exit_requested_ = true;
}

}  // namespace platform
