// Conductor Ampacity in a web page: the page's script (web/page.js) sizes the canvas and
// starts this module, whose main starts the session's backend (the frame, the fonts) while the
// page reads the documents folder from IndexedDB; once it is read the page calls
// ampacity_build, which builds the app on the session and hands the loop to the browser. The
// functions below are what the page calls in with.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <set>
#include <string>

#include "Start_Up.hpp"
#include "platform/display.hpp"
#include "platform/driver.hpp"
#include "platform/host/app_session.hpp"
#include "platform/stage.hpp"
#include "platform/web/web_images.hpp"
#include "platform/web/web_loop.hpp"
#include "platform/web/web_services.hpp"
#include "platform/web/web_tasks.hpp"

namespace {

// clang-format off
EM_JS(int, page_device_width, (), { return Module.ampacityPage.deviceWidth(); });
EM_JS(int, page_device_height, (), { return Module.ampacityPage.deviceHeight(); });
EM_JS(int, page_virtual_clock, (), { return Module.ampacityPage.virtualClock() ? 1 : 0; });
EM_JS(void, page_backend_ready, (), { Module.ampacityPage.backendReady(); });
EM_JS(void, page_started, (), { Module.ampacityPage.started(); });
EM_JS(void, page_failed, (const char* reason), { Module.ampacityPage.failed(UTF8ToString(reason)); });
EM_JS(void, page_documents_written, (), { Module.ampacityPage.documentsWritten(); });
EM_JS(void, page_request_idle, (), { Module.ampacityPage.requestIdle(); });
// clang-format on

// Where the page keeps what it bundles and what it persists.
constexpr const char* resources_dir = "/resources";
constexpr const char* documents_dir = "/documents";

struct Page {
  // The render module's decoder and task runner: made before the session, which uses them,
  // and gone after it.
  platform::web::Page_Image_Decoder images;
  platform::web::Idle_Task_Runner tasks{page_request_idle};
  std::unique_ptr<platform::App_Session> session;
  std::unique_ptr<platform::web::Web_Loop> loop;
  std::unique_ptr<platform::Driver> driver;
  std::string answer;  // the last driver answer, read by the page before its next call
};

// The running app; it lives as long as the page (main returns, the runtime stays).
Page* page = nullptr;
// Between main and ampacity_build: the session with its backend, no app yet.
Page* starting = nullptr;

// After anything that may have saved the settings, the page copies the documents folder to
// IndexedDB (only what changed, in one transaction).
void after_input() { page_documents_written(); }

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void ampacity_touch(int phase, float x, float y) {
  if (!page) return;
  page->loop->touch(phase, x, y);
  if (phase >= 2) after_input();
}

EMSCRIPTEN_KEEPALIVE void ampacity_key(const char* name, int down) {
  if (!page || name == nullptr) return;
  page->loop->key(name, down != 0);
  if (!down) after_input();
}

EMSCRIPTEN_KEEPALIVE void ampacity_frame(double now_ms) {
  if (page) page->loop->frame(now_ms);
}

EMSCRIPTEN_KEEPALIVE void ampacity_timer(double now_ms) {
  if (page) page->loop->timer(now_ms);
}

// One driver command line in, its JSON answer out (valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* ampacity_drive(const char* line) {
  if (!page) return "{\"ok\":false,\"error\":\"the app has not started\"}";
  const std::string text = line ? line : "";
  nlohmann::json answer;
  const nlohmann::json command = nlohmann::json::parse(text, nullptr, false);
  if (!page->loop->virtual_clock() && command.is_object() && command.value("cmd", nlohmann::json()) == "advance") {
    // Time runs by itself here; only a page opened with ?drive is on the driver's clock.
    answer = {{"ok", false}, {"error", "advance needs the virtual clock: open the page with ?drive"}};
  } else {
    answer = page->driver->handle_line(text);
  }
  page->loop->changed();
  after_input();
  if (page->driver->finished() && !page->session->exit_requested()) {
    // "quit": the page's session ends as on an exit request.
    page->session->native().request_exit();
  }
  page->answer = answer.dump();
  return page->answer.c_str();
}

// Frames drawn and frames that changed the canvas, for the page's figures.
EMSCRIPTEN_KEEPALIVE double ampacity_frames() { return page ? static_cast<double>(page->loop->frames()) : 0; }
EMSCRIPTEN_KEEPALIVE double ampacity_presented() { return page ? static_cast<double>(page->loop->presented()) : 0; }

// The last frame's drawing and presenting times (ms).
EMSCRIPTEN_KEEPALIVE double ampacity_last_draw_ms() { return page ? page->loop->last_draw_ms() : 0; }
EMSCRIPTEN_KEEPALIVE double ampacity_last_present_ms() { return page ? page->loop->last_present_ms() : 0; }

// How content units map to the canvas's device pixels, as JSON (valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* ampacity_geometry() {
  if (!page) return "{}";
  const platform::Content_Geometry& g = page->session->backend().geometry();
  page->answer = nlohmann::json{{"scale", g.scale},
                                {"offset_x", g.offset_x},
                                {"offset_y", g.offset_y},
                                {"device_width", g.device_width},
                                {"device_height", g.device_height}}
                     .dump();
  return page->answer.c_str();
}

// The page is idle: the render module's work put off until then (one piece a call).
EMSCRIPTEN_KEEPALIVE void ampacity_idle() {
  if (page) page->tasks.run_one();
}

// The page's pixels of an image file against libpng's, as the raster draws them, as JSON
// (valid until the next call): {"width","height","differing","worst","worst_opaque"}, or
// {"error"} when the page holds none or libpng cannot read it. The page then holds them no
// longer.
EMSCRIPTEN_KEEPALIVE const char* ampacity_compare_decoded(const char* path) {
  if (!page || path == nullptr) return "{\"error\":\"the app has not started\"}";
  std::string error;
  const platform::raster::Pixmap browser = platform::web::Page_Image_Decoder::take_from_page(path);
  const platform::raster::Pixmap libpng = page->images.decode_with_libpng(path, error);
  nlohmann::json answer;
  if (!browser) {
    answer = {{"error", "the page holds no pixels of it"}};
  } else if (!libpng) {
    answer = {{"error", "libpng: " + error}};
  } else if (browser.width() != libpng.width() || browser.height() != libpng.height()) {
    answer = {{"error", "sizes differ"}};
  } else {
    long long differing = 0;
    int worst = 0, worst_opaque = 0;
    for (int y = 0; y < libpng.height(); ++y) {
      const std::uint32_t* a = browser.row(y);
      const std::uint32_t* b = libpng.row(y);
      for (int x = 0; x < libpng.width(); ++x) {
        if (a[x] == b[x]) continue;
        ++differing;
        for (int shift = 0; shift < 32; shift += 8) {
          const int d = std::abs(static_cast<int>((a[x] >> shift) & 0xFFu) - static_cast<int>((b[x] >> shift) & 0xFFu));
          worst = std::max(worst, d);
          if ((b[x] >> 24) == 0xFFu) worst_opaque = std::max(worst_opaque, d);
        }
      }
    }
    answer = {{"width", libpng.width()}, {"height", libpng.height()}, {"differing", differing},
              {"worst", worst}, {"worst_opaque", worst_opaque}};
  }
  page->answer = answer.dump();
  return page->answer.c_str();
}

// How the images drawn so far were decoded: {"browser","libpng"} (valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* ampacity_decoded() {
  if (!page) return "{}";
  page->answer = nlohmann::json{{"browser", page->images.from_page()}, {"libpng", page->images.decoded_here()}}.dump();
  return page->answer.c_str();
}

// The image files the stage's tree holds (names in the resource folder, shown or not) as a
// JSON array (valid until the next call): what the first frame waits for of the page's
// decoding.
EMSCRIPTEN_KEEPALIVE const char* ampacity_images_shown() {
  if (!page) return "[]";
  std::set<std::string> files;
  const auto visit = [&files](const auto& self, const platform::Node& node) -> void {
    if (const auto* group = dynamic_cast<const platform::Group*>(&node)) {
      for (const auto& child : group->children()) self(self, *child);
    } else if (const auto* image = dynamic_cast<const platform::Image*>(&node)) {
      if (!image->file.empty()) files.insert(image->file);
    }
  };
  visit(visit, page->session->stage().root());
  page->answer = nlohmann::json(files).dump();
  return page->answer.c_str();
}

// The documents folder is read: the app is built on the started session (once), and the
// page is told it has started.
EMSCRIPTEN_KEEPALIVE void ampacity_build() {
  if (page || !starting) return;
  Page* made = starting;
  starting = nullptr;
  made->session->build(Build_App);
  page = made;
  page->driver = std::make_unique<platform::Driver>(*page->session);
  page->loop = std::make_unique<platform::web::Web_Loop>(page->session->stage(), page->session->backend(),
                                                         page_virtual_clock() != 0);
  page_started();
}

// The exit request was carried out by the page: nothing more is drawn.
EMSCRIPTEN_KEEPALIVE void ampacity_stop() {
  if (page) page->loop->stop();
}

}  // extern "C"

int main() {
  const bool virtual_clock = page_virtual_clock() != 0;
  const platform::web::Page_Device device = platform::web::page_device();

  platform::Session_Options options;
  options.screen_width = page_device_width();
  options.screen_height = page_device_height();
  options.headless = true;  // the backend draws; the page shows the frame
  options.recording = true;
  options.resources_dir = resources_dir;
  options.documents_dir = documents_dir;
  options.simulator = false;
  options.console_stream = &std::cout;  // the browser's console
  options.ui_language = device.ui_language;
  options.platform_name = device.platform_name;
  const platform::Content_Geometry geometry =
      platform::Content_Geometry::letterbox(options.screen_width, options.screen_height);
  options.native_services = [geometry, virtual_clock, device](platform::Console& console) {
    auto native = std::make_unique<platform::web::Web_Native_Services>(console, geometry, !virtual_clock);
    native->set_ui_language(device.ui_language);
    native->set_platform_name(device.platform_name);
    native->set_simulator(false);
    return native;
  };

  auto made = std::make_unique<Page>();
  options.image_decoder = &made->images;
  options.task_runner = &made->tasks;
  std::string error;
  // Nothing of the documents folder is read here: the page may still be reading it.
  auto session = platform::App_Session::start(options, &error);
  if (!session) {
    page_failed(("cannot start: " + error).c_str());
    return 1;
  }
  made->session = std::move(session);
  starting = made.release();
  page_backend_ready();
  return 0;
}
