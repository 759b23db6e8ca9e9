/*
 * Drives the whole app with a seeded stream of random events and checks, after each event and
 * again after a random time step, that flags, windows, console and settings file agree. Each check
 * rebuilds a scan of the display tree, and the next event picks its target from it, so a check has
 * to come before the first event. At times a queue of planned taps replaces the random choice. The
 * first broken rule ends the run with the seed and event number for a replay; an app that asks to
 * end is replaced by a fresh one.
 */
#include "Monkey.hpp"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Start_Up.hpp"
#include "platform/testing/ui_harness.hpp"

namespace {

using nlohmann::json;

// The dialog windows of Functions: each sets Common_Window_Active while it exists.
const std::vector<std::string> Dialog_Windows = {
    "Help_Window",         "Results_Window", "Terms_And_Conditions_Window", "List_Window",
    "Input_Window",        "Contact_Window", "Regional_Settings_Window"};
// These stay out of Dialog_Windows because Common_Window_Active does not cover them: check()
// compares the alert, exit dialog and keypad with flags of their own, and allows the contact form
// only while Contact_Window exists.
constexpr const char* Contact_Form = "Contact_Form_Window";
constexpr const char* Exit_Dialog = "Exit_Confirmation_Dialog";
constexpr const char* Alert = "Calculator_Alert";
constexpr const char* Keypad = "Keypad_Overlay";
constexpr const char* Menu_List = "Main_Menu_List_Widget";

// What one look at the display tree finds.
struct Scan {
  std::map<std::string, int> named;          // every node name and how often it occurs
  std::map<std::string, int> widget_names;   // nodes the toolkit annotated (widgets)
  std::vector<std::string> tappable_widgets; // visible widgets and keypad keys
  // Filled together with tappable_widgets, so that index i means the same widget in both;
  // find_reachable() relies on it.
  std::vector<platform::Point> centres;      // the centre of each, in content units
  std::vector<std::string> reachable;        // those a tap at the centre reaches
  std::vector<std::string> texts;            // visible, non-empty texts
  std::string menu_list_name;                // the list the main menu shows
  std::vector<std::string> dialog_rows;      // the captions of the list window's rows
  bool on_calculator = false;                // the calculator screen with nothing over it
  bool any_modal = false;
};

// Judges a node by its own entry alone. A missing visible, alpha or bounds counts as shown; alpha
// of 0.01 or less counts as hidden, and so do bounds without width or height.
bool shown(const json& node) {
  if (!node.value("visible", true)) return false;
  if (node.value("alpha", 1.0) <= 0.01) return false;
  const auto& b = node.find("bounds");
  return b == node.end() || (b->value("w", 0.0) > 0 && b->value("h", 0.0) > 0);
}

// Adds one node to the scan, then its children by recursion. Names are counted whether shown or
// not, as the window checks ask what exists; only tap targets and texts must be visible.
void scan_node(const json& node, Scan& out) {
  const std::string name = node.value("name", "");
  if (!name.empty()) ++out.named[name];
  // Names with _Body or _Caption are left out, so Keypad_Key_7 is listed but Keypad_Key_7_Body is
  // not.
  const bool key = name.rfind("Keypad_Key_", 0) == 0 && name.find("_Body") == std::string::npos &&
                   name.find("_Caption") == std::string::npos;
  if ((node.contains("kind") || key) && !name.empty() && shown(node)) {
    const json b = node.value("bounds", json::object());
    out.tappable_widgets.push_back(name);
    out.centres.push_back({static_cast<float>(b.value("x", 0.0) + b.value("w", 0.0) / 2),
                           static_cast<float>(b.value("y", 0.0) + b.value("h", 0.0) / 2)});
  }
  if (node.contains("kind") && !name.empty()) {
    ++out.widget_names[name];
    if (name == Menu_List && node.contains("list")) {
      const json& list = node["list"];
      out.menu_list_name = list.is_object() && list.contains("Name") && list["Name"].is_string()
                               ? list["Name"].get<std::string>()
                               : "";
    }
  }
  if (name == "List_Widget" && node.contains("list") && node["list"].is_object() && node["list"].contains("rows") &&
      node["list"]["rows"].is_array()) {
    for (const auto& row : node["list"]["rows"]) {
      if (row.is_object() && row.contains("caption") && row["caption"].is_string()) {
        out.dialog_rows.push_back(row["caption"].get<std::string>());
      }
    }
  }
  if (node.value("type", "") == "text" && shown(node)) {
    const std::string text = node.value("text", "");
    if (!text.empty()) out.texts.push_back(text);
  }
  if (const auto it = node.find("children"); it != node.end()) {
    for (const auto& child : *it) scan_node(child, out);
  }
}

// Each key is tested before it is read, since operator[] on a const json needs the key to exist.
// Text that failed to parse is no object and gives false at once.
bool is_settings_record(const json& r) {
  return r.is_object() && r.contains("TC_Accepted") && r["TC_Accepted"].is_boolean() && r.contains("Toggle_Settings") &&
         r["Toggle_Settings"] == true && r.contains("Measurement") && r["Measurement"].is_string() &&
         r.contains("Language") && r["Language"].is_number_integer() && r.contains("Temperature") &&
         r["Temperature"].is_string();
}

class Monkey {
 public:
  explicit Monkey(const Monkey_Options& options) : options_(options), random_(options.Seed) {}

  Monkey_Result run() {
    start_app();
    if (!ui_ || !ui_->ok()) return fail("the app did not start: " + ui_->error());
    advance(300);
    if (!check("after the start")) return result_;
    for (long event = 1; event <= options_.Events; ++event) {
      event_ = event;
      const std::string what = act();
      remember(what);
      draw();
      if (ui_->session().exit_requested()) {
        // An exit uses up its event without a time step; restart() has already given the fresh app
        // 300 ms.
        restart();
        if (!check("after a fresh start")) return result_;
        result_.Events_Run = event;
        continue;
      }
      if (!check("after " + what)) return result_;
      const double step = time_step();
      advance(step);
      if (!check("after a time step of " + std::to_string(step) + " ms following " + what)) return result_;
      result_.Events_Run = event;
    }
    return result_;
  }

 private:
  // Moves the clock; with Draw_Frames, frame by frame, drawing each (a long wait draws its
  // first 45 frames, then the rest of it in one go).
  void advance(double ms) {
    if (!options_.Draw_Frames) {
      ui_->advance(ms);
      return;
    }
    constexpr double frame = 1000.0 / 60;
    for (int i = 0; ms > 0 && i < 45; ++i) {
      // The last frame takes only what is left: 40 ms becomes 16.7, 16.7 and 6.7. A wait of 2000
      // ms draws 45 frames, which is 750 ms, then moves the other 1250 ms at once.
      const double step = std::min(ms, frame);
      ui_->advance(step);
      ms -= step;
      draw();
    }
    if (ms > 0) {
      ui_->advance(ms);
      draw();
    }
  }
  void draw() {
    if (options_.Draw_Frames) ui_->session().backend().render(ui_->stage());
  }

  platform::Harness_Options harness_options() const {
    platform::Harness_Options o;
    o.screen_width = options_.Width;
    o.screen_height = options_.Height;
    o.documents_dir = options_.Documents;
    return o;
  }

  void start_app() {
    // The old app must be gone before the new one is built, as both use the same documents folder;
    // the assignment alone would build the new one first.
    ui_.reset();
    ui_ = std::make_unique<platform::Ui_Harness>(Build_App, harness_options());
    // The fresh app has its own console and windows, so the read position, the keypad note and a
    // half-done plan of the old one mean nothing any more.
    console_checked_ = 0;
    keypad_closing_ = false;
    plan_.clear();
  }

  void restart() {
    ++result_.Restarts;
    remember("(the app asked to end: a fresh app starts)");
    start_app();
    advance(300);
  }

  double uniform() { return std::uniform_real_distribution<double>(0, 1)(random_); }
  // An index from 0 to n - 1. n must not be 0, where n - 1 would wrap round to the largest value;
  // callers test for empty lists first.
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

  platform::Point random_point() {
    const auto& v = ui_->stage().visible();
    return {static_cast<float>(v.x + uniform() * v.w), static_cast<float>(v.y + uniform() * v.h)};
  }

  double time_step() {
    static constexpr double steps[] = {0, 1, 5, 1000.0 / 60, 33, 50, 100, 200, 250, 400, 500, 700, 1000, 2000};
    return steps[pick(std::size(steps))];
  }

  // A whole calculation as a run of events (each still followed by a time step and the
  // checks): the choices and the typed current are random, so it ends in the Results window
  // or in one of the alerts. Taps the monkey makes at random rarely get that far.
  void plan_calculation() {
    auto tap = [this](std::string name) {
      // name is captured by value because the step runs after this function has returned. The 300
      // ms come before the tap, giving a window opened by the previous step time to appear; an
      // empty string reports a miss.
      plan_.push_back([this, name] {
        advance(300);
        return ui_->tap_widget(name) ? "planned tap " + name : std::string();
      });
    };
    auto choose_row = [this] {
      plan_.push_back([this]() -> std::string {
        advance(300);
        // The rows are read when the step runs, from the latest check: while the plan is being
        // made, the list window is not open yet.
        if (scan_.dialog_rows.empty()) return "";
        const std::string row = scan_.dialog_rows[pick(scan_.dialog_rows.size())];
        return ui_->tap_text(row) ? "planned tap on the row \"" + row + "\"" : std::string();
      });
    };
    tap("Button_Selection_Conductor_Material");
    choose_row();
    tap("Button_OK");
    tap("Button_Selection_Temperature");
    choose_row();
    tap("Button_OK");
    tap("flaIn");
    tap("Input_Widget");
    static const char* const keys[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "Point", "Minus", "Delete"};
    const int typed = 1 + static_cast<int>(pick(4));
    // Four times out of five the draw is among the first 10 entries, the digits, otherwise among
    // all 13. With 1 to 4 keys typed, a plan has 12 to 15 steps.
    for (int i = 0; i < typed; ++i) tap(std::string("Keypad_Key_") + keys[pick(uniform() < 0.8 ? 10 : std::size(keys))]);
    tap("Keypad_Key_Done");
    tap("Button_OK");
    tap("Button_Submit");
  }

  // Performs one random event (or the next step of a planned calculation) and says what it was.
  std::string act() {
    if (!plan_.empty()) {
      auto step = std::move(plan_.front());
      plan_.pop_front();
      const std::string done = step();
      if (!done.empty()) return done;
      plan_.clear();  // the screen is not where the plan expected: back to random events
      return "planned step missed; plan dropped";
    }
    if (scan_.on_calculator && !scan_.any_modal && uniform() < 0.08) {
      plan_calculation();
      return "a calculation planned";
    }
    // One draw picks the kind of event: below 0.40 a widget, then up to 0.62 a text, 0.74 a bare
    // point, 0.82 a drag, 0.95 a key, and above that a wait. Without widgets or texts the draw
    // falls to the next kind that can be done, so 0.3 on an empty scan taps a point.
    const double r = uniform();
    std::ostringstream what;
    if (r < 0.40 && !scan_.tappable_widgets.empty()) {
      // Mostly what a tap can reach (not under a modal layer), sometimes anything shown.
      const auto& from = !scan_.reachable.empty() && uniform() < 0.9 ? scan_.reachable : scan_.tappable_widgets;
      const std::string name = from[pick(from.size())];
      const bool ok = ui_->tap_widget(name);
      what << "tap widget " << name << (ok ? "" : " (missed)");
    } else if (r < 0.62 && !scan_.texts.empty()) {
      const std::string text = scan_.texts[pick(scan_.texts.size())];
      const bool ok = ui_->tap_text(text);
      what << "tap text \"" << text << "\"" << (ok ? "" : " (missed)");
    } else if (r < 0.74) {
      const auto p = random_point();
      ui_->tap(p.x, p.y);
      what << "tap at " << p.x << "," << p.y;
    } else if (r < 0.82) {
      auto p = random_point();
      what << "drag from " << p.x << "," << p.y;
      ui_->touch(platform::Touch_Phase::began, p.x, p.y);
      const int moves = 1 + static_cast<int>(pick(6));
      for (int i = 0; i < moves; ++i) {
        const auto q = random_point();
        // Goes 30 % of the way across but 60 % of the way up or down to a fresh point, so drags
        // lean to the vertical: from (100, 100) towards (200, 200) the finger moves to (130, 160).
        p = {p.x + (q.x - p.x) * 0.3f, p.y + (q.y - p.y) * 0.6f};
        advance(static_cast<double>(pick(3)) * 1000.0 / 60);
        ui_->touch(platform::Touch_Phase::moved, p.x, p.y);
      }
      ui_->touch(platform::Touch_Phase::ended, p.x, p.y);
      what << " to " << p.x << "," << p.y << " in " << moves << " moves";
    } else if (r < 0.95) {
      const double k = uniform();
      const std::string key = k < 0.75 ? "back" : k < 0.9 ? "b" : k < 0.95 ? "x" : "back";
      const auto phase = k >= 0.95 ? platform::Key_Phase::up : platform::Key_Phase::down;
      // Has to be read before the key is sent, for handling the key can clear the flag.
      const bool keypad_open = flag("Keyboard_Window_Active");
      const bool handled = ui_->key(key, phase);
      // The back key commits the keypad and clears its flag at once; the keypad's overlay
      // fades out afterwards.
      if (handled && keypad_open && !flag("Keyboard_Window_Active")) keypad_closing_ = true;
      what << "key " << key << (phase == platform::Key_Phase::up ? " up" : " down") << (handled ? " (handled)" : "");
    } else {
      const double ms = 100 + uniform() * 2900;
      advance(ms);
      what << "wait " << ms << " ms";
    }
    return what.str();
  }

  // The widgets whose centre lies on the screen and hits the widget itself.
  void find_reachable() {
    const auto& v = ui_->stage().visible();
    for (std::size_t i = 0; i < scan_.tappable_widgets.size(); ++i) {
      const platform::Point c = scan_.centres[i];
      if (c.x < v.x || c.y < v.y || c.x > v.x + v.w || c.y > v.y + v.h) continue;
      const platform::Node* widget = ui_->session().find_widget(scan_.tappable_widgets[i]);
      // The node hit may be a part inside the widget, so the walk goes up through the parents. If
      // an unrelated node lies on top, it never meets the widget, which is then left out.
      for (const platform::Node* n = ui_->stage().hit(c); n != nullptr && widget != nullptr; n = n->parent()) {
        if (n == widget) {
          scan_.reachable.push_back(scan_.tappable_widgets[i]);
          break;
        }
      }
    }
  }

  bool flag(const std::string& name) {
    const json state = ui_->state();
    return state.contains("flags") && state["flags"].value(name, false);
  }

  int count(const std::string& name) const {
    const auto it = scan_.named.find(name);
    return it == scan_.named.end() ? 0 : it->second;
  }

  // Compares the app's flags with what the tree really holds and stops at the first mismatch. The
  // scan is replaced before anything is tested, and reached names are noted only when every rule
  // held.
  bool check(const std::string& when) {
    scan_ = Scan{};
    scan_node(ui_->tree(), scan_);
    find_reachable();
    const json state = ui_->state();
    const json flags = state.value("flags", json::object());
    auto flag_of = [&](const char* name) { return flags.value(name, false); };

    for (const auto& [name, n] : scan_.widget_names) {
      if (n > 1) return fail_check(when, "the widget name " + name + " occurs " + std::to_string(n) + " times");
    }
    const auto& lines = ui_->console().lines();
    // Goes on where the last check stopped, so each console line is searched once per app.
    for (; console_checked_ < lines.size(); ++console_checked_) {
      if (lines[console_checked_].find("is already in use") != std::string::npos) {
        return fail_check(when, "a widget name clash: " + lines[console_checked_]);
      }
    }

    int dialogs = 0;
    std::string open;
    for (const auto& w : Dialog_Windows) {
      const int n = count(w);
      dialogs += n;
      if (n > 0) open += w + " ";
    }
    const bool window_open = dialogs > 0;
    // Must come before the alert and the exit dialog are added to the count: Common_Window_Active
    // stands for the windows in Dialog_Windows only.
    if (flag_of("Common_Window_Active") != window_open) {
      return fail_check(when, std::string("Common_Window_Active is ") + (window_open ? "false" : "true") +
                                  " while " + (window_open ? "open: " + open : "no dialog window is open"));
    }
    if (count(Contact_Form) > 0 && count("Contact_Window") == 0) {
      return fail_check(when, "the contact form is open without the contact window");
    }
    const bool alert = count(Alert) > 0, exit_dialog = count(Exit_Dialog) > 0, keypad = count(Keypad) > 0;
    dialogs += count(Alert) + count(Exit_Dialog);
    if (alert) open += std::string(Alert) + " ";
    if (exit_dialog) open += std::string(Exit_Dialog) + " ";
    // By now all kinds are counted together, so a help window with an alert makes 2 and fails,
    // even when every flag is right.
    if (dialogs > 1) return fail_check(when, std::to_string(dialogs) + " dialogs are open: " + open);
    if (flag_of("Alert_Window_Active") != alert) {
      return fail_check(when, std::string("Alert_Window_Active is ") + (alert ? "false while an alert is open"
                                                                               : "true while no alert is open"));
    }
    if (flag_of("Exit_Window_Active") != exit_dialog) {
      return fail_check(when, std::string("Exit_Window_Active is ") +
                                  (exit_dialog ? "false while the exit dialog is open" : "true without the exit dialog"));
    }
    // The note that the keypad is fading holds only until its overlay is gone; for the next
    // keypad, a cleared flag is an error again.
    if (!keypad) keypad_closing_ = false;
    if (count(Keypad) > 1) return fail_check(when, "two keypads are open");
    const bool keypad_flag = flag_of("Keyboard_Window_Active");
    if (keypad_flag && !keypad) return fail_check(when, "Keyboard_Window_Active is true without the keypad");
    if (!keypad_flag && keypad && !keypad_closing_) {
      return fail_check(when, "Keyboard_Window_Active is false while the keypad is open");
    }

    std::ifstream file(std::filesystem::path(options_.Documents) / "User_Settings.json");
    std::stringstream text;
    text << file.rdbuf();
    // With exceptions off, broken text gives a discarded value instead of throwing; that, and the
    // empty text of a missing file, fail the record test below.
    const json record = json::parse(text.str(), nullptr, false);
    if (!is_settings_record(record)) {
      return fail_check(when, "User_Settings.json does not load as a settings record: " + text.str());
    }

    scan_.on_calculator = state.value("current_scene", "") == "Scripts.Conductor_Ampacity" &&
                          count("Scripts.Main_Menu") == 0;
    scan_.any_modal = dialogs > 0 || keypad;
    note_reached(state);
    return true;
  }

  void note_reached(const json& state) {
    auto& reached = result_.Reached;
    const std::string scene = state.value("current_scene", "");
    if (!scene.empty()) reached.insert(scene);
    for (const auto& w : Dialog_Windows) {
      if (count(w) > 0) reached.insert(w);
    }
    for (const char* n : {Contact_Form, Exit_Dialog, Alert, Keypad}) {
      if (count(n) > 0) reached.insert(n);
    }
    if (scan_.menu_list_name == "More_Applications") reached.insert("More_Applications");
  }

  void remember(const std::string& what) {
    std::string line = "#";
    line += std::to_string(event_);
    line += ' ';
    line += what;
    recent_.push_back(std::move(line));
    if (recent_.size() > 25) recent_.pop_front();
  }

  // event_ serves as the number of events for the replay, since the failure came at that event.
  // Label has to match the name of the parameterised case for the filter to find it.
  Monkey_Result& fail(const std::string& why) {
    result_.Ok = false;
    std::ostringstream out;
    out << "monkey failure at event " << event_ << " of seed " << options_.Seed << " on " << options_.Width << "x"
        << options_.Height << ": " << why << "\n  replay: AMPACITY_MONKEY_SEED=" << options_.Seed
        << " AMPACITY_MONKEY_EVENTS=" << event_ << " reliability_monkey --gtest_filter='Screens/Monkey_Run.*/"
        << options_.Label << "'";
    result_.Failure = out.str();
    result_.Recent.assign(recent_.begin(), recent_.end());
    return result_;
  }

  bool fail_check(const std::string& when, const std::string& why) {
    fail(why + " (" + when + ")");
    return false;
  }

  Monkey_Options options_;
  // A seed repeats its events only while the draws keep their order and number; an added or moved
  // draw changes what an old seed replays.
  std::mt19937_64 random_;
  std::unique_ptr<platform::Ui_Harness> ui_;
  Scan scan_;
  Monkey_Result result_;
  std::deque<std::string> recent_;
  std::deque<std::function<std::string()>> plan_;
  std::size_t console_checked_ = 0;
  bool keypad_closing_ = false;
  long event_ = 0;
};

}  // namespace

Monkey_Result Run_Monkey(const Monkey_Options& options) { return Monkey(options).run(); }

// Each of these is a name note_reached() can insert, so the two have to be changed together. The
// list is built on the first call, and the reference stays valid until the program ends.
const std::vector<std::string>& Monkey_Targets() {
  static const std::vector<std::string> targets = [] {
    std::vector<std::string> t = {"Scripts.Main_Menu", "Scripts.Conductor_Ampacity", Contact_Form, Exit_Dialog, Alert,
                                  Keypad, "More_Applications"};
    t.insert(t.end(), Dialog_Windows.begin(), Dialog_Windows.end());
    return t;
  }();
  return targets;
}
