// The automation driver: one JSON command per line in, exactly one JSON answer per line out.
// The protocol is described in docs/driver.md.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene_manager.hpp"
#include "platform/services.hpp"
#include "platform/stage.hpp"
#include "platform/tree_dump.hpp"

namespace platform {

// What the driver drives: implemented by the running app (or the demo).
class Driver_Adapter {
 public:
  virtual ~Driver_Adapter() = default;
  virtual Stage& stage() = 0;
  // nullptr when the app has no scene manager.
  virtual Scene_Manager* scenes() = 0;
  // {"flags":{...},"settings":{...},"language":N}; missing members are answered as empty.
  virtual nlohmann::json state() { return nlohmann::json::object(); }
  // The root node of the widget of that name, or nullptr.
  virtual const Node* find_widget(const std::string& name) { return find_named(stage().root(), name); }
  // Lets widgets add their kind, properties and list rows to tree dumps.
  virtual void annotate(const Node&, nlohmann::json&) {}
  virtual std::vector<std::string> console_lines() = 0;
  virtual std::string analytics_key() = 0;
  virtual std::vector<std::string> analytics_events() = 0;
  virtual std::vector<Native_Request> native_requests() = 0;
  // Writes the current frame as PNG; false with a reason on failure.
  virtual bool screenshot(const std::string& path, std::string& error) = 0;
  virtual bool exit_requested() = 0;
};

// The longest command line the driver reads (1 MiB, its newline not counted).
inline constexpr std::size_t max_line_bytes = 1 << 20;

enum class Line_Status { line, too_long, end };

// Reads the next line of `in` without its newline. A line longer than max_line_bytes is not
// kept: reading stops holding it at the limit and skips to the next newline, and too_long is
// answered. `end` when the input has ended with nothing left to read.
Line_Status read_command_line(std::istream& in, std::string& line);

class Driver {
 public:
  explicit Driver(Driver_Adapter& adapter) : adapter_(adapter) {}

  // Runs one command line and returns its answer (never throws). Sets finished() after quit
  // or after a command that made the app ask to end; the answer then carries "exited":true.
  nlohmann::json handle_line(const std::string& line);
  nlohmann::json handle(const nlohmann::json& command);
  bool finished() const { return finished_; }

  // Reads lines until the end of input, quit or exit; answers each non-blank line with one line.
  void run(std::istream& in, std::ostream& out);

  // Touches as the driver and the UI harness deliver them (content units).
  bool touch(Touch_Phase phase, Point p);
  bool tap(Point p);

  nlohmann::json widget_json(const Node& node);
  nlohmann::json tree_json();

 private:
  Driver_Adapter& adapter_;
  bool finished_ = false;
  Point touch_start_;
};

// Requests as the driver's "native" answer shows them.
nlohmann::json native_request_json(const Native_Request& request);

}  // namespace platform
