/*
 * Serves the app's requests to the desktop: a resource page shown by a helper process placed over
 * the app's window, links and store pages opened in the browser, and the language and platform
 * names. Showing a page starts the helper; poll then handles its failure, key presses and links,
 * and moves it along with the app's window. Started browsers are remembered until they have ended.
 * The wake timer runs while a helper or such a child is being watched, so code that changes either
 * calls update_wake_timer afterwards.
 */
#include "platform/desktop/desktop_services.hpp"

#include <sys/wait.h>

#include <cctype>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <filesystem>

#include "platform/desktop/web_view_process.hpp"

namespace platform::desktop {

struct Desktop_Native_Services::Web_View {
  std::string page;  // full path of the page
  Box area;          // where it lies, in content units
  std::uint32_t window_id = 0;  // the app's window it was placed over; 0 when not known
  Screen_Rect rect;             // where the helper was last told to be
  Web_View_Process process;
  bool reported = false;  // its failure has been handled
};

namespace {

// Compares whole pixels, so a shift of one pixel already counts as a move.
bool same_rect(const Screen_Rect& a, const Screen_Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

bool is_web_address(const std::string& url) {
  const bool scheme = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
  if (!scheme) return false;
  const std::size_t host = url.find("://") + 3;
  if (host >= url.size()) return false;
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

// Wants at least two parts separated by dots, each starting with a letter and going on with
// letters, digits or underscores. "app", "a..b", "a.1b" and "a.b." are refused.
bool is_android_package(const std::string& name) {
  if (name.empty() || name.size() > 255) return false;
  bool segment_start = true;
  int dots = 0;
  for (char c : name) {
    if (c == '.') {
      if (segment_start) return false;
      segment_start = true;
      ++dots;
      continue;
    }
    const bool letter = std::isalpha(static_cast<unsigned char>(c)) != 0;
    const bool digit_or_underscore = std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '_';
    if (segment_start ? !letter : !(letter || digit_or_underscore)) return false;
    segment_start = false;
  }
  // A segment still waiting for its first character means that the name ended in a dot.
  return !segment_start && dots >= 1;
}

// Takes the leading letters in lower case: "pt_BR.UTF-8" gives "pt". A text that starts with
// anything else gives an empty result, which ui_language replaces.
std::string language_of_locale(const std::string& locale) {
  std::string language;
  for (char c : locale) {
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    language += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return language;
}

Desktop_Native_Services::Desktop_Native_Services(Console& console, Window_System& windows,
                                                 Desktop_Services_Options options)
    : console_(console), windows_(windows), options_(std::move(options)) {}

Desktop_Native_Services::~Desktop_Native_Services() {
  remove_web_view();
  reap_children();
  // remove_web_view leaves the timer running while a browser child is unfinished, so it is stopped
  // here whatever children remain. Those are not waited for.
  if (waking_) windows_.stop_waking();
  waking_ = false;
}

// Starts or stops the timer only when the need for it changes, so repeated calls do no harm. If
// starting it answers false, waking_ stays false and the next call tries again.
void Desktop_Native_Services::update_wake_timer() {
  const bool watching = (web_view_ && web_view_->process.running()) || !children_.empty();
  if (watching && !waking_) {
    waking_ = windows_.start_waking(wake_interval_ms);
  } else if (!watching && waking_) {
    windows_.stop_waking();
    waking_ = false;
  }
}

// Converts the view's area from content units to desktop pixels. With a device 1080 wide shown in
// a window 540 wide, shown is 0.5; at a scale of 3, a width of 100 units becomes 150 pixels.
// Without a geometry callback the area is taken as pixels already. Nothing is returned when a
// known window no longer exists.
std::optional<Screen_Rect> Desktop_Native_Services::screen_rect(const Web_View& view) const {
  const Window_System::Window window = windows_.find_window(view.window_id);
  if (view.window_id != 0 && window.id == 0) return std::nullopt;  // the window is gone
  Box screen = view.area;
  if (options_.geometry) {
    const Content_Geometry g = options_.geometry();
    // The window shows the device frame, scaled down when the desktop is smaller.
    const float shown = window.width > 0 && g.device_width > 0 ? static_cast<float>(window.width) / g.device_width : 1;
    const Point origin = options_.window_origin ? options_.window_origin() : window.origin;
    const Point a = g.to_device({view.area.x, view.area.y});
    const float pixels_per_unit = g.scale * shown;
    screen = {origin.x + a.x * shown, origin.y + a.y * shown, view.area.w * pixels_per_unit,
              view.area.h * pixels_per_unit};
  }
  return Screen_Rect{static_cast<int>(std::lround(screen.x)), static_cast<int>(std::lround(screen.y)),
                     static_cast<int>(std::lround(screen.w)), static_cast<int>(std::lround(screen.h))};
}

void Desktop_Native_Services::show_web_view(const std::string& resource_file, Box area) {
  remove_web_view();
  namespace fs = std::filesystem;
  const fs::path relative(resource_file);
  // Judged on the path's parts alone: an absolute path or any ".." is refused, even "a/../b",
  // which would end up inside the folder.
  bool inside = !resource_file.empty() && relative.is_relative();
  for (const auto& part : relative) {
    if (part == "..") inside = false;
  }
  const fs::path path = fs::path(options_.resources_dir) / relative;
  std::error_code ec;
  if (!inside || !fs::is_regular_file(path, ec)) {
    console_.line("Web view: no resource file " + resource_file);
    return;
  }
  const Window_System::Window window = windows_.find_window(0);
  float pixels_per_unit = 1;
  if (options_.geometry) {
    const Content_Geometry g = options_.geometry();
    const float shown = window.width > 0 && g.device_width > 0 ? static_cast<float>(window.width) / g.device_width : 1;
    // The helper's zoom uses the same factor as its rectangle, so that the page's content scales
    // with the area it fills.
    pixels_per_unit = g.scale * shown;
  }
  const std::string page = fs::absolute(path, ec).string();
  const auto helper = find_web_view_helper(options_.executable_dir, options_.web_view_helper);
  if (!helper) {
    // web_view_ is still empty here, so poll has no failed view to report a second time.
    web_view_fallback(page, "no web view helper next to the app");
    return;
  }
  web_view_ = std::make_unique<Web_View>();
  web_view_->page = page;
  web_view_->area = area;
  web_view_->window_id = window.id;
  const Screen_Rect rect = screen_rect(*web_view_).value_or(Screen_Rect{});
  web_view_->rect = rect;
  Web_View_Process::Options process_options;
  process_options.zoom = pixels_per_unit;
  process_options.above_window = window.x11_id;
  // The load timeout runs from now on the main loop's clock (which poll() gets): the last wake
  // may lie long before this tap.
  const std::int64_t started_ms = windows_.now_ms();
  if (!web_view_->process.start(*helper, page, rect, started_ms, process_options)) {
    // The reason is copied out first, because the reset destroys the process that holds it.
    const std::string why = web_view_->process.failure();
    web_view_.reset();
    web_view_fallback(page, why);
    return;
  }
  update_wake_timer();
  console_.line("Web view: " + resource_file + " at " + std::to_string(rect.x) + "," + std::to_string(rect.y) + " " +
                std::to_string(rect.width) + "x" + std::to_string(rect.height));
}

void Desktop_Native_Services::web_view_fallback(const std::string& page, const std::string& why) {
  console_.line("Web view: " + why + "; opening the page in the browser");
  // Goes straight to spawn_browser, since the page is a file path and open_url would refuse it.
  spawn_browser(page);
}

void Desktop_Native_Services::remove_web_view() {
  if (web_view_) web_view_->process.close();
  web_view_.reset();
  // Comes last because it looks at web_view_: with the view gone, only unfinished browser children
  // keep the timer running.
  update_wake_timer();
}

void Desktop_Native_Services::poll(double now_ms) {
  if (web_view_ && !web_view_->reported &&
      web_view_->process.poll(static_cast<std::int64_t>(now_ms)) == Web_View_State::Failed) {
    // The failed view stays in place until it is removed or replaced, so this flag keeps later
    // polls from opening the browser again.
    web_view_->reported = true;
    web_view_fallback(web_view_->page, web_view_->process.failure());
  }
  if (web_view_) {
    // Escape pressed in the helper's window reaches the app as the back key, through the main
    // loop's queue like a key of the app's own window, so the main loop handles and draws it.
    for (int presses = web_view_->process.take_back_presses(); presses > 0; --presses) {
      windows_.post_back_key(web_view_->window_id);
    }
    // A link that leads away from the contact pages: the helper does not follow it, the
    // system's browser shows it (open_url refuses anything but a web address).
    for (const std::string& url : web_view_->process.take_open_requests()) open_url(url);
    if (const int dropped = web_view_->process.take_dropped_lines(); dropped > 0) {
      console_.line("Web view: " + std::to_string(dropped) + " line(s) of the helper longer than " +
                    std::to_string(Web_View_Process::Longest_Line_Bytes) + " bytes dropped");
    }
  }
  if (web_view_ && web_view_->process.running()) {
    // The helper's window follows the app's window when that has moved or changed its size.
    if (const auto rect = screen_rect(*web_view_); rect && !same_rect(*rect, web_view_->rect)) {
      web_view_->rect = *rect;
      web_view_->process.move(*rect);
    }
  }
  reap_children();
  update_wake_timer();
}

void Desktop_Native_Services::open_url(const std::string& url) {
  if (!is_web_address(url)) {
    console_.line("Not opened, not a web address: " + url);
    return;
  }
  spawn_browser(url);
}

void Desktop_Native_Services::store_popup(const std::string& ios_app_id, const std::string& android_package,
                                          const std::vector<std::string>& android_stores) {
  (void)ios_app_id;
  (void)android_stores;
  // The name goes into the query of the address below without escaping, which the allowed letters,
  // digits, underscores and dots do not need.
  if (!is_android_package(android_package)) {
    console_.line("Store page not opened, not a package name: " + android_package);
    return;
  }
  spawn_browser("https://play.google.com/store/apps/details?id=" + android_package);
}

void Desktop_Native_Services::spawn_browser(const std::string& target) {
  reap_children();
  std::string why;
  const auto pid = open_with_xdg_open(target, &why);
  if (!pid) {
    console_.line("Could not open " + target + ": " + why);
    return;
  }
  // The child's id is kept so that reap_children can collect its exit status; an ended child would
  // otherwise remain as a zombie.
  children_.push_back(*pid);
  console_.line("Opening " + target);
  update_wake_timer();
}

void Desktop_Native_Services::reap_children() {
  // WNOHANG keeps the main loop from blocking on an open browser: waitpid answers 0 for a child
  // still running, and its id stays listed. ECHILD means there is no such child left to wait for;
  // keeping that id would hold the wake timer on for good.
  std::erase_if(children_, [](pid_t pid) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

std::string Desktop_Native_Services::ui_language() const {
  // An override is returned as it stands, without being cut down to the letters or replaced when
  // empty.
  if (options_.ui_language) return *options_.ui_language;
  const std::string language = language_of_locale(windows_.preferred_locale());
  return language.empty() ? "en" : language;
}

// Build_App chooses the analytics key by this text, so an override of "Android" selects the
// Android key.
std::string Desktop_Native_Services::platform_name() const {
  if (options_.platform_name) return *options_.platform_name;
  return windows_.platform_name();
}

}  // namespace platform::desktop
