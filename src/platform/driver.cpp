/*
 * Lets an outside program operate a running app through lines of JSON. run takes a line from
 * read_command_line, handle_line parses it, and handle picks the branch for its cmd, works on the
 * stage or the adapter and builds the answer that run writes back. Bad input becomes an answer
 * with ok false and does not end the loop. Two things persist between commands: the point where
 * the last touch began, and the flag that stops run after quit or once the app asks to exit.
 */
#include "platform/driver.hpp"

#include <cmath>
#include <istream>
#include <ostream>

namespace platform {

namespace {

using nlohmann::json;

constexpr double max_advance_ms = 3'600'000;  // an hour of frames per command

json fail(const std::string& error) { return {{"ok", false}, {"error", error}}; }

// Reads a finite number field; false when it is absent or not a number.
bool number_field(const json& c, const char* key, double& out) {
  auto it = c.find(key);
  if (it == c.end() || !it->is_number()) return false;
  out = it->get<double>();
  // Parsed text is not the only source: handle also takes JSON values built in C++, which can hold
  // infinity or NaN.
  return std::isfinite(out);
}

bool string_field(const json& c, const char* key, std::string& out) {
  auto it = c.find(key);
  if (it == c.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

bool blank(const std::string& line) {
  return line.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

json native_request_json(const Native_Request& r) {
  // A kind without a branch below is still reported, but with its kind alone.
  json out = {{"kind", r.kind}};
  if (r.kind == "open_url") {
    out["url"] = r.url;
  } else if (r.kind == "store_popup") {
    out["ios"] = r.ios;
    out["android"] = r.android;
    out["stores"] = r.stores;
  } else if (r.kind == "web_view_load") {
    out["file"] = r.file;
    out["area"] = {{"x", r.area.x}, {"y", r.area.y}, {"w", r.area.w}, {"h", r.area.h}};
  }
  return out;
}

bool Driver::touch(Touch_Phase phase, Point p) {
  // Kept for the whole gesture: began at (10, 10) and then moved to (30, 10) still reports (10,
  // 10) as start. Before the first began it is (0, 0).
  if (phase == Touch_Phase::began) touch_start_ = p;
  Touch_Event e;
  e.phase = phase;
  e.position = p;
  e.start = touch_start_;
  e.finger = 0;
  const bool taken = adapter_.stage().dispatch_touch(e);
  adapter_.stage().collect_garbage();
  return taken;
}

bool Driver::tap(Point p) {
  // Both results are stored before they are combined; with a direct || a taken began would skip
  // the ended and leave the touch down.
  const bool began = touch(Touch_Phase::began, p);
  const bool ended = touch(Touch_Phase::ended, p);
  return began || ended;
}

json Driver::widget_json(const Node& node) {
  return dump_tree(node, [this](const Node& n, json& j) { adapter_.annotate(n, j); });
}

json Driver::tree_json() { return widget_json(adapter_.stage().root()); }

json Driver::handle_line(const std::string& line) {
  // run's reader already enforces this limit; the check covers callers that pass a line directly.
  if (line.size() > max_line_bytes) return fail("line too long");
  // With exceptions turned off by the last argument, a syntax error gives a discarded value.
  json command = json::parse(line, nullptr, false);
  if (command.is_discarded()) return fail("malformed JSON");
  return handle(command);
}

json Driver::handle(const json& c) {
  if (!c.is_object()) return fail("a command is a JSON object");
  std::string cmd;
  if (!string_field(c, "cmd", cmd)) return fail("missing \"cmd\"");

  json answer;
  Stage& stage = adapter_.stage();
  if (cmd == "advance") {
    double ms = 0;
    if (!number_field(c, "ms", ms) || ms < 0 || ms > max_advance_ms) {
      return fail("\"ms\" must be a number from 0 to 3600000");
    }
    // A clock at 16.666667 ms is answered as 16.667: times 1000 and rounded it is 16667, then
    // divided by 1000.
    stage.advance(ms);
    stage.collect_garbage();
    // Frame steps of 1000/60 ms add up with rounding noise; microseconds are plenty.
    answer = {{"ok", true}, {"now_ms", std::round(stage.clock().now_ms() * 1000) / 1000}};
  } else if (cmd == "touch") {
    std::string phase_text;
    double x = 0, y = 0;
    if (!string_field(c, "phase", phase_text)) return fail("\"phase\" must be began, moved or ended");
    Touch_Phase phase;
    if (phase_text == "began") {
      phase = Touch_Phase::began;
    } else if (phase_text == "moved") {
      phase = Touch_Phase::moved;
    } else if (phase_text == "ended") {
      phase = Touch_Phase::ended;
    } else {
      return fail("\"phase\" must be began, moved or ended");
    }
    if (!number_field(c, "x", x) || !number_field(c, "y", y)) return fail("\"x\" and \"y\" must be numbers");
    answer = {{"ok", true}, {"taken", touch(phase, {static_cast<float>(x), static_cast<float>(y)})}};
  } else if (cmd == "tap") {
    Point p;
    std::string target;
    // name is preferred to text, and text to x and y. A field of the wrong type counts as absent,
    // so the next one is tried.
    if (string_field(c, "name", target)) {
      const Node* node = adapter_.find_widget(target);
      if (!node) return fail("no widget named \"" + target + "\"");
      const auto part = visible_part(*node, stage.visible());
      if (!part) return fail("widget \"" + target + "\" is not visible");
      // Aims at the middle of the part that shows. If a widget 100 wide at x = 280 is cut off at
      // 320, the part is 40 wide and the tap lands at 300; the widget's own middle, 330, would be
      // off screen.
      p = {part->x + part->w / 2, part->y + part->h / 2};
    } else if (string_field(c, "text", target)) {
      const Text* text = find_topmost_text(stage.root(), target);
      // Text that does not exist and text that is out of view end in the same error.
      const auto part = text ? visible_part(*text, stage.visible()) : std::nullopt;
      if (!part) return fail("no visible text \"" + target + "\"");
      p = {part->x + part->w / 2, part->y + part->h / 2};
    } else {
      double x = 0, y = 0;
      if (!number_field(c, "x", x) || !number_field(c, "y", y)) {
        return fail("tap needs \"x\" and \"y\", \"name\" or \"text\"");
      }
      p = {static_cast<float>(x), static_cast<float>(y)};
    }
    // Only the point is passed on, not the node found above, so the answer repeats x and y to show
    // where the tap went.
    const bool taken = tap(p);
    answer = {{"ok", true}, {"taken", taken}, {"x", p.x}, {"y", p.y}};
  } else if (cmd == "key") {
    std::string name, phase_text = "down";
    if (!string_field(c, "name", name) || name.empty()) return fail("\"name\" must be a key name");
    // The contains test tells a missing phase, which means down, from one of the wrong type, which
    // is refused.
    if (c.contains("phase") && !string_field(c, "phase", phase_text)) return fail("\"phase\" must be down or up");
    if (phase_text != "down" && phase_text != "up") return fail("\"phase\" must be down or up");
    Key_Event e;
    e.name = name;
    e.phase = phase_text == "down" ? Key_Phase::down : Key_Phase::up;
    const bool handled = stage.dispatch_key(e);
    stage.collect_garbage();
    answer = {{"ok", true}, {"handled", handled}};
  } else if (cmd == "tree") {
    answer = {{"ok", true}, {"tree", tree_json()}};
  } else if (cmd == "widget") {
    std::string name;
    if (!string_field(c, "name", name)) return fail("\"name\" must be a widget name");
    const Node* node = adapter_.find_widget(name);
    if (!node) return fail("no widget named \"" + name + "\"");
    answer = {{"ok", true}, {"widget", widget_json(*node)}};
  } else if (cmd == "state") {
    json state = adapter_.state();
    // value() throws on anything but an object, so another kind of state is replaced by an empty
    // one. A missing language is then answered as null.
    if (!state.is_object()) state = json::object();
    answer = {{"ok", true},
              {"flags", state.value("flags", json::object())},
              {"scenes", json::array()},
              {"settings", state.value("settings", json::object())},
              {"language", state.value("language", json())}};
    // Without a scene manager the answer keeps its empty scenes list and has no current_scene.
    if (Scene_Manager* scenes = adapter_.scenes()) {
      answer["scenes"] = scenes->scene_names();
      answer["current_scene"] = scenes->current();
    }
  } else if (cmd == "console") {
    answer = {{"ok", true}, {"lines", adapter_.console_lines()}};
  } else if (cmd == "analytics") {
    answer = {{"ok", true}, {"key", adapter_.analytics_key()}, {"events", adapter_.analytics_events()}};
  } else if (cmd == "native") {
    json requests = json::array();
    for (const auto& r : adapter_.native_requests()) requests.push_back(native_request_json(r));
    answer = {{"ok", true}, {"requests", std::move(requests)}};
  } else if (cmd == "screenshot") {
    std::string path, error;
    if (!string_field(c, "path", path) || path.empty()) return fail("\"path\" must be a file name");
    if (!adapter_.screenshot(path, error)) return fail(error.empty() ? "screenshot failed" : error);
    answer = {{"ok", true}, {"path", path}};
  } else if (cmd == "quit") {
    // Returns at once, so a quit answer never carries exited.
    finished_ = true;
    return {{"ok", true}};
  } else {
    return fail("unknown command \"" + cmd + "\"");
  }
  // Asked after the command has run, because an advance, a touch or a key may be what made the app
  // want to end. Commands refused above return before this point.
  if (adapter_.exit_requested()) {
    answer["exited"] = true;
    finished_ = true;
  }
  return answer;
}

Line_Status read_command_line(std::istream& in, std::string& line) {
  line.clear();
  std::streambuf* buffer = in.rdbuf();
  if (buffer == nullptr || !in.good()) return Line_Status::end;
  bool too_long = false;
  for (;;) {
    // The int result keeps the end of input apart from a 0xFF byte, which a char could confuse
    // with it.
    const int c = buffer->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      // Reading the buffer directly does not update the stream's state. Setting the bit here makes
      // the next call return end, so "a\nb" gives a, then b, then end.
      in.setstate(std::ios::eofbit);
      if (too_long) return Line_Status::too_long;
      return line.empty() ? Line_Status::end : Line_Status::line;
    }
    if (c == '\n') return too_long ? Line_Status::too_long : Line_Status::line;
    if (too_long) continue;  // the rest of an overlong line is skipped, not kept
    // Tested before the byte is added: a line of exactly 1048576 bytes passes if a newline or the
    // end follows, and one more byte makes it too long.
    if (line.size() == max_line_bytes) {
      too_long = true;
      line.clear();
      line.shrink_to_fit();
      continue;
    }
    line.push_back(static_cast<char>(c));
  }
}

void Driver::run(std::istream& in, std::ostream& out) {
  std::string line;
  Line_Status status;
  // finished_ is tested first, so no further input is read, or waited for, after quit.
  while (!finished_ && (status = read_command_line(in, line)) != Line_Status::end) {
    if (status == Line_Status::line && blank(line)) continue;
    json answer;
    try {
      answer = status == Line_Status::too_long ? fail("line too long") : handle_line(line);
    } catch (const std::exception& e) {
      // A fault inside the app while serving a command; the driver keeps going.
      answer = fail(std::string("internal error: ") + e.what());
    }
    // Stays on one line, with invalid UTF-8 replaced, since dump would otherwise throw here
    // outside the try. The flush matters to a caller that waits for this answer before sending
    // more.
    out << answer.dump(-1, ' ', false, json::error_handler_t::replace) << '\n' << std::flush;
  }
}

}  // namespace platform
