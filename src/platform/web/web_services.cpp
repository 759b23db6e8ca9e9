/*
 * Hands the app's native requests to the page's script. Each request is first recorded by the base
 * class, and goes no further when perform_ is false. Web view files, addresses and store ids are
 * then checked, and a request left with nothing usable is reported on the console instead of
 * reaching the page. The free functions build the store addresses, with an empty string for an
 * unusable id, and read the browser's language and system.
 */
#include "platform/web/web_services.hpp"

#include <emscripten.h>

#include <cctype>
#include <cstdlib>

#include "platform/desktop/desktop_services.hpp"

namespace {

// The page's side of each service lives in the page's script (web/page.js), as
// Module.ampacityPage; these only hand the request over.

// clang-format off
EM_JS(char*, page_language, (), {
  return Module.ampacityPage.newString(Module.ampacityPage.language());
});
EM_JS(char*, page_system, (), {
  return Module.ampacityPage.newString(Module.ampacityPage.systemName());
});
EM_JS(void, page_show_web_view, (const char* file, double x, double y, double w, double h), {
  Module.ampacityPage.showWebView(UTF8ToString(file), x, y, w, h);
});
EM_JS(void, page_remove_web_view, (), { Module.ampacityPage.removeWebView(); });
EM_JS(void, page_open_url, (const char* url), { Module.ampacityPage.openUrl(UTF8ToString(url)); });
EM_JS(void, page_store_choice, (const char* ios_url, const char* android_url), {
  Module.ampacityPage.storeChoice(UTF8ToString(ios_url), UTF8ToString(android_url));
});
EM_JS(void, page_exit, (), { Module.ampacityPage.exitApp(); });
// clang-format on

std::string take(char* text) {
  // Takes over the buffer: the text is copied first and then freed, so a pointer may be passed
  // only once. Null gives an empty string.
  std::string out = text ? text : "";
  std::free(text);
  return out;
}

// Accepts 1 to 20 digits and nothing else.
bool is_app_store_id(const std::string& id) {
  if (id.empty() || id.size() > 20) return false;
  for (char c : id) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

namespace platform::web {

Page_Device page_device() {
  // The language part of the browser's first language ("es" of "es-MX"), as the desktop
  // takes it of the system's locale.
  std::string language = desktop::language_of_locale(take(page_language()));
  if (language.empty()) language = "en";
  return {language, take(page_system())};
}

std::string play_store_url(const std::string& android_package) {
  if (!desktop::is_android_package(android_package)) return "";
  return "https://play.google.com/store/apps/details?id=" + android_package;
}

std::string app_store_url(const std::string& ios_app_id) {
  // Ids come as digits, with or without the "id" the store's addresses put before them.
  const std::string digits = ios_app_id.rfind("id", 0) == 0 ? ios_app_id.substr(2) : ios_app_id;
  if (!is_app_store_id(digits)) return "";
  return "https://apps.apple.com/app/id" + digits;
}

// The geometry is copied but the console only referenced, so the console has to outlive this
// object.
Web_Native_Services::Web_Native_Services(Console& console, const Content_Geometry& geometry, bool perform)
    : console_(console), geometry_(geometry), perform_(perform) {}

void Web_Native_Services::show_web_view(const std::string& resource_file, Box area) {
  Recording_Native_Services::show_web_view(resource_file, area);
  if (!perform_) return;
  // Only files of the resource folder: no way out of it, no addresses.
  if (resource_file.empty() || resource_file.front() == '/' || resource_file.find("..") != std::string::npos ||
      resource_file.find(':') != std::string::npos) {
    console_.line("Web view not shown, not a resource file: " + resource_file);
    return;
  }
  // The corner is a position and goes through to_device(); width and height are lengths and take
  // the scale alone, so at scale 2 a width of 300 becomes 600.
  const Point top_left = geometry_.to_device({area.x, area.y});
  page_show_web_view(resource_file.c_str(), top_left.x, top_left.y, area.w * geometry_.scale, area.h * geometry_.scale);
}

void Web_Native_Services::remove_web_view() {
  Recording_Native_Services::remove_web_view();
  if (perform_) page_remove_web_view();
}

void Web_Native_Services::open_url(const std::string& url) {
  Recording_Native_Services::open_url(url);
  if (!perform_) return;
  if (!desktop::is_web_address(url)) {
    console_.line("Not opened, not a web address: " + url);
    return;
  }
  page_open_url(url.c_str());
}

void Web_Native_Services::store_popup(const std::string& ios_app_id, const std::string& android_package,
                                      const std::vector<std::string>& android_stores) {
  Recording_Native_Services::store_popup(ios_app_id, android_package, android_stores);
  if (!perform_) return;
  const std::string ios = app_store_url(ios_app_id);
  const std::string android = play_store_url(android_package);
  const std::string system = platform_name();
  // The device's own store opens directly if it has an address. On Android with only an iOS id,
  // the first two tests fail and the choice is shown with an empty Android address. android_stores
  // is recorded above but plays no part here.
  if (system == "Android" && !android.empty()) {
    page_open_url(android.c_str());
  } else if (system == "iPhone OS" && !ios.empty()) {
    page_open_url(ios.c_str());
  } else if (!ios.empty() || !android.empty()) {
    page_store_choice(ios.c_str(), android.c_str());
  } else {
    console_.line("Store page not opened, no store id: " + ios_app_id + " " + android_package);
  }
}

void Web_Native_Services::request_exit() {
  Recording_Native_Services::request_exit();
  if (perform_) page_exit();
}

}  // namespace platform::web
