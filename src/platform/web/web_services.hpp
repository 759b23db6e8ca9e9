// The native services of the app in a web page. Every request is kept as the recording
// services keep it (the driver's "native" answer shows them) and then carried out by the
// page: a URL in a new tab, the store page of the device's system (a choice of both stores
// elsewhere), the web view as an iframe over its area, the exit request as the end of the
// page's session.
#pragma once

#include <string>
#include <vector>

#include "platform/geometry.hpp"
#include "platform/recording_services.hpp"
#include "platform/services.hpp"

namespace platform::web {

struct Page_Device {
  std::string ui_language;    // of the browser's first language ("es" of "es-MX")
  std::string platform_name;  // "Android", "iPhone OS" or "Web"
};

// The device as the page's browser reports it: navigator.languages and the user agent.
Page_Device page_device();

class Web_Native_Services : public Recording_Native_Services {
 public:
  // `geometry` maps the web view's area from content units to the canvas's device pixels;
  // `perform` false keeps the requests only (the page opened for automation).
  Web_Native_Services(Console& console, const Content_Geometry& geometry, bool perform);

  void show_web_view(const std::string& resource_file, Box area) override;
  void remove_web_view() override;
  void open_url(const std::string& url) override;
  void store_popup(const std::string& ios_app_id, const std::string& android_package,
                   const std::vector<std::string>& android_stores) override;
  void request_exit() override;

 private:
  Console& console_;
  Content_Geometry geometry_;
  bool perform_;
};

// The store pages of an app: Google Play's for an Android package, the App Store's for an
// iOS app id; "" when the name or id is not one.
std::string play_store_url(const std::string& android_package);
std::string app_store_url(const std::string& ios_app_id);

}  // namespace platform::web
