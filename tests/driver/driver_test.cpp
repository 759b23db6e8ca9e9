// The driver's protocol on the demo app, in-process: every command, malformed lines, the end.
#include "platform/driver.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <filesystem>
#include <functional>
#include <iterator>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "Demo_App.hpp"
#include "platform/testing/ui_harness.hpp"

namespace {

using nlohmann::json;

// The largest single allocation made through operator new while `Probe_Armed` is set: shows
// how much of an input line the driver holds at once.
std::atomic<bool> Probe_Armed{false};
std::atomic<std::size_t> Largest_Allocation{0};

}  // namespace

// The replacements below pair operator new with malloc and every delete with free; GCC's
// check sees only the inlined delete and the library's new.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

// Replaces the global operator new for the whole test program, so allocations made inside the
// driver are seen too. Nothing in here may allocate through new, or the function would call itself
// without end; atomics and malloc keep to that.
void* operator new(std::size_t size) {
  if (Probe_Armed.load(std::memory_order_relaxed)) {
    std::size_t seen = Largest_Allocation.load(std::memory_order_relaxed);
    // Raises the maximum without a lock. A failed exchange loads the current value into seen, so
    // the loop ends when this size is stored or when another thread has stored one at least as
    // large.
    while (size > seen && !Largest_Allocation.compare_exchange_weak(seen, size)) {
    }
  }
  // malloc(0) may return null, which would look like a failure here, so a size of 0 asks for one
  // byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Forwarding keeps array allocations within the probe's sight.
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
// The sized forms drop the size, because free needs only the pointer.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// An input of `before` bytes of 'x' on one line, then the lines of `after`, made up as it is
// read (the test itself never holds the long line).
class Long_Line_Input : public std::streambuf {
 public:
  // The text in after should begin with a newline; without it, its first line would be joined to
  // the x's.
  Long_Line_Input(std::size_t before, std::string after) : left_(before), after_(std::move(after)) {}

 protected:
  // The stream calls this when its buffer is used up. It hands out the x's chunk by chunk, then
  // the text of after once, then end of file. The first character is returned but not consumed, as
  // underflow requires.
  int_type underflow() override {
    if (left_ > 0) {
      // The last chunk may be short: 65537 bytes give one full chunk and then a single byte.
      const std::size_t n = std::min(left_, sizeof chunk_);
      std::memset(chunk_, 'x', n);
      left_ -= n;
      setg(chunk_, chunk_, chunk_ + n);
      return traits_type::to_int_type(chunk_[0]);
    }
    if (!after_done_) {
      // Set before the text is handed out, so the next call goes on to end of file. An empty text
      // gets there at once.
      after_done_ = true;
      setg(after_.data(), after_.data(), after_.data() + after_.size());
      if (!after_.empty()) return traits_type::to_int_type(after_[0]);
    }
    return traits_type::eof();
  }

 private:
  std::size_t left_;
  std::string after_;
  bool after_done_ = false;
  char chunk_[65536];
};


// Gives each test a fresh demo app in a Ui_Harness and one driver on its session. Commands go in
// as JSON lines through send, while the harness gives direct access to the same app to check the
// answers against. The order of the members matters: driver_ is declared after ui, so it is
// destroyed first, while the session it was built on still exists.
class Driver_Test : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so the tests can rely on an app
  // that was built.
  void SetUp() override { ASSERT_TRUE(ui.ok()) << ui.error(); }

  // Checks the shape that answers share, including an error string when ok is false, and hands the
  // answer back. The tests then look only at what is special to their command.
  json send(const std::string& line) {
    json answer = driver().handle_line(line);
    // Every answer is one JSON object with "ok".
    EXPECT_TRUE(answer.is_object()) << line;
    EXPECT_TRUE(answer.contains("ok")) << line;
    if (answer.value("ok", false) == false) {
      EXPECT_TRUE(answer["error"].is_string()) << line;
    }
    return answer;
  }
  platform::Driver& driver() {
    // Built on first use and then kept, so what the driver remembers, such as being finished,
    // carries over from one send to the next.
    if (!driver_) driver_ = std::make_unique<platform::Driver>(ui.session());
    return *driver_;
  }
  // Lists two names while one scene slides in and the other is still present.
  std::vector<std::string> scenes() { return send(R"({"cmd":"state"})")["scenes"].get<std::vector<std::string>>(); }

  platform::Ui_Harness ui{Build_Demo_App};
  std::unique_ptr<platform::Driver> driver_;
};

TEST_F(Driver_Test, AdvanceMovesTheClockAndTheStartFade) {
  // The clock starts at 0, so now_ms equals the time advanced. 125 of the fade's 250 ms give an
  // alpha of 0.5.
  EXPECT_EQ(send(R"({"cmd":"advance","ms":125})")["now_ms"], 125);
  const json view = ui.widget("Demo.First");
  EXPECT_NEAR(view["alpha"].get<double>(), 0.5, 1e-3);
  send(R"({"cmd":"advance","ms":125})");
  // Compared exactly: the fade ends on its final value, not merely near it.
  EXPECT_EQ(ui.widget("Demo.First")["alpha"], 1);
}

TEST_F(Driver_Test, TreeAndWidgetShowNodesWithAnnotations) {
  // Plays the start fade to its end, so the tree is read at rest. Many tests below begin the same
  // way.
  send(R"({"cmd":"advance","ms":250})");
  const json tree = send(R"({"cmd":"tree"})")["tree"];
  EXPECT_EQ(tree["type"], "group");
  EXPECT_EQ(tree["bounds"]["w"], 320);
  const std::string dump = tree.dump();
  // Searching the dumped JSON finds the label wherever it sits in the tree.
  EXPECT_NE(dump.find("\"text\":\"Demo scene\""), std::string::npos);

  const json answer = send(R"({"cmd":"widget","name":"Demo_Button"})");
  ASSERT_TRUE(answer["ok"]) << answer;
  const json& w = answer["widget"];
  EXPECT_EQ(w["kind"], "button");
  EXPECT_EQ(w["props"]["caption"], "Next scene");
  EXPECT_EQ(w["bounds"], (json{{"x", 60}, {"y", 230}, {"w", 200}, {"h", 44}}));
  EXPECT_EQ(w["visible"], true);

  EXPECT_FALSE(send(R"({"cmd":"widget","name":"No_Such_Widget"})")["ok"]);
}

TEST_F(Driver_Test, TapByNameChangesSceneWithBothPresentDuringTheSlide) {
  send(R"({"cmd":"advance","ms":250})");
  const json tap = send(R"({"cmd":"tap","name":"Demo_Button"})");
  ASSERT_TRUE(tap["ok"]) << tap;
  EXPECT_EQ(tap["taken"], true);
  // A tap by name goes to the middle of the widget: 60 + 200 / 2 = 160, and 230 + 44 / 2 = 252.
  EXPECT_EQ(tap["x"], 160);
  EXPECT_EQ(tap["y"], 252);
  // The tap itself starts the change, so both scenes are present before the clock moves.
  EXPECT_EQ(scenes(), (std::vector<std::string>{"Demo.First", "Demo.Second"}));
  send(R"({"cmd":"advance","ms":200})");
  EXPECT_EQ(scenes(), (std::vector<std::string>{"Demo.First", "Demo.Second"}));
  // Halfway through the 400 ms slide the new scene still has half of the 320 wide stage to go.
  EXPECT_NEAR(ui.widget("Demo.Second")["bounds"]["x"].get<double>(), 160, 1e-3);
  send(R"({"cmd":"advance","ms":200})");
  EXPECT_EQ(scenes(), (std::vector<std::string>{"Demo.Second"}));

  // The first line was written before the tap. The tap then adds its own line, followed by the one
  // for its analytics event.
  EXPECT_EQ(send(R"({"cmd":"console"})")["lines"], json::array({"Analytics: started", "Demo button tapped",
                                                                   "Analytics: event Demo Button Tapped"}));
  const json analytics = send(R"({"cmd":"analytics"})");
  EXPECT_EQ(analytics["key"], "DEMOKEY0000000000000");
  EXPECT_EQ(analytics["events"], json::array({"Demo Button Tapped"}));
}

TEST_F(Driver_Test, TappedButtonFadesAndComesBack) {
  send(R"({"cmd":"advance","ms":250})");
  ASSERT_TRUE(send(R"({"cmd":"tap","text":"Web site"})")["ok"]);
  send(R"({"cmd":"advance","ms":150})");
  // The fade is at 0.3 after 150 ms, and another 150 ms bring it back to exactly 1.
  EXPECT_NEAR(ui.widget("Demo_Link")["alpha"].get<double>(), 0.3, 1e-3);
  send(R"({"cmd":"advance","ms":150})");
  EXPECT_EQ(ui.widget("Demo_Link")["alpha"], 1);
}

TEST_F(Driver_Test, TouchesAndKeysReportWhetherTheyWereTaken) {
  send(R"({"cmd":"advance","ms":250})");
  // Nothing takes a touch at this point near the bottom left corner, which the answer reports
  // through taken.
  EXPECT_EQ(send(R"({"cmd":"touch","phase":"began","x":5,"y":470})")["taken"], false);
  // These three phases make up one touch and have to come in this order. The moved and ended ones
  // are taken as well.
  EXPECT_EQ(send(R"({"cmd":"touch","phase":"began","x":100,"y":300})")["taken"], true);
  EXPECT_EQ(send(R"({"cmd":"touch","phase":"moved","x":110,"y":305})")["taken"], true);
  EXPECT_EQ(send(R"({"cmd":"touch","phase":"ended","x":110,"y":305})")["taken"], true);
  EXPECT_EQ(send(R"({"cmd":"tap","x":5,"y":470})")["taken"], false);

  // There is no earlier scene to return to, so the key is reported as not handled.
  EXPECT_EQ(send(R"({"cmd":"key","name":"back","phase":"down"})")["handled"], false);  // first scene
  send(R"({"cmd":"tap","text":"Next scene"})");
  send(R"({"cmd":"advance","ms":400})");
  EXPECT_EQ(send(R"({"cmd":"key","name":"back","phase":"down"})")["handled"], true);
  // Going back happens on the down phase, and the up that follows it isn't handled.
  EXPECT_EQ(send(R"({"cmd":"key","name":"back","phase":"up"})")["handled"], false);
  send(R"({"cmd":"advance","ms":400})");
  EXPECT_EQ(send(R"({"cmd":"state"})")["current_scene"], "Demo.First");
}

TEST_F(Driver_Test, NativeRequestsAreRecordedInOrder) {
  send(R"({"cmd":"advance","ms":250})");
  send(R"({"cmd":"tap","name":"Demo_Link"})");
  send(R"({"cmd":"tap","name":"Demo_Store"})");
  const json requests = send(R"({"cmd":"native"})")["requests"];
  // Comparing the whole array checks the order and every member, and also that nothing else was
  // requested.
  EXPECT_EQ(requests, json::parse(R"([
    {"kind":"open_url","url":"https://www.torvane.example"},
    {"kind":"store_popup","ios":"1480213371","android":"com.torvane.conductorampacity","stores":["google"]}])"));
}

TEST_F(Driver_Test, StateAnswersEveryMember) {
  const json state = send(R"({"cmd":"state"})");
  EXPECT_TRUE(state["ok"]);
  EXPECT_TRUE(state["flags"].is_object());
  EXPECT_TRUE(state["settings"].is_object());
  EXPECT_TRUE(state.contains("language"));
  // No time has been advanced yet, so the first scene is present from the very start.
  EXPECT_EQ(state["scenes"], json::array({"Demo.First"}));
}

TEST_F(Driver_Test, ScreenshotWritesAPngOrSaysWhyNot) {
  send(R"({"cmd":"advance","ms":250})");
  const auto path = std::filesystem::path(ui.documents_dir()) / "frame.png";
  // The command is built as JSON and dumped, so characters in the path that need escaping are
  // escaped.
  const json shot = send(json{{"cmd", "screenshot"}, {"path", path.string()}}.dump());
  ASSERT_TRUE(shot["ok"]) << shot;
  std::ifstream in(path, std::ios::binary);
  char signature[8] = {};
  in.read(signature, 8);
  // A PNG file begins with one byte that isn't a letter, followed by "PNG", hence the offset of 1.
  // The zeroed buffer makes a missing or short file compare unequal.
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
  EXPECT_FALSE(send(R"({"cmd":"screenshot","path":"/nonexistent-folder/x/frame.png"})")["ok"]);
  EXPECT_FALSE(send(R"({"cmd":"screenshot"})")["ok"]);
}

// Screenshots wrote "<path>.part" (following a symbolic link of that name), renamed it over
// whatever was at the path, left it behind when the rename failed, cut a path at a NUL and
// answered ok for a FIFO. Now: only a regular file or nothing is replaced, no temporary file
// stays, ok only when the new file is in place.
TEST_F(Driver_Test, ScreenshotReplacesOnlyARegularFileAndLeavesNothingBehind) {
  namespace fs = std::filesystem;
  send(R"({"cmd":"advance","ms":250})");
  const fs::path folder = fs::path(ui.documents_dir()) / "shots";
  // The symbolic links below point to this file. It lies outside the folder that entries lists,
  // and its text changes if a screenshot is written through a link.
  const fs::path outside = fs::path(ui.documents_dir()) / "outside.txt";
  auto entries = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // directory_iterator gives no particular order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    return names;
  };
  auto read = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  auto is_png = [&](const fs::path& path) { return read(path).substr(1, 3) == "PNG"; };
  struct Case {
    const char* Name;
    std::function<void(const fs::path&)> Prepare;  // given the target path
    bool Ok;
    // Looks at the path after the command: a PNG on success, otherwise the same kind of entry that
    // Prepare put there.
    std::function<bool(const fs::path&)> Target_As_Expected;
    std::vector<std::string> Entries;  // in the folder afterwards
  };
  // The refused cases use symlink_status because it looks at the entry itself; status would follow
  // the link and report the text file behind it. In the last case the link only sits beside the
  // target, so the screenshot succeeds and the link has to stay.
  const std::vector<Case> cases = {
      {"nothing there", [](const fs::path&) {}, true, is_png, {"shot.png"}},
      {"a regular file", [](const fs::path& p) { std::ofstream(p) << "old"; }, true, is_png, {"shot.png"}},
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, false,
       [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); }, {"shot.png"}},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, false,
       [](const fs::path& p) { return fs::is_directory(fs::symlink_status(p)); }, {"shot.png"}},
      {"a symbolic link", [&](const fs::path& p) { fs::create_symlink(outside, p); }, false,
       [](const fs::path& p) { return fs::is_symlink(fs::symlink_status(p)); }, {"shot.png"}},
      {"a symbolic link at the old temporary name",
       [&](const fs::path& p) { fs::create_symlink(outside, p.string() + ".part"); }, true, is_png,
       {"shot.png", "shot.png.part"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Starting from an empty folder and a rewritten outside.txt keeps one case from passing on
    // what another left behind.
    fs::remove_all(folder);
    fs::create_directories(folder);
    { std::ofstream(outside, std::ios::trunc) << "outside"; }
    const fs::path target = folder / "shot.png";
    c.Prepare(target);
    const json answer = send(json{{"cmd", "screenshot"}, {"path", target.string()}}.dump());
    EXPECT_EQ(answer["ok"], c.Ok) << answer;
    EXPECT_TRUE(c.Target_As_Expected(target));
    EXPECT_EQ(entries(), c.Entries) << "no temporary file is left";
    EXPECT_EQ(read(outside), "outside") << "nothing outside the path is written";
  }

  // A NUL in the path: refused whole, not cut off at the NUL.
  fs::remove_all(folder);
  fs::create_directories(folder);
  // The NUL comes from the count and character constructor, because in a plain literal it would
  // end the text. dump writes it as an escape, so the command line holds no raw NUL.
  const std::string with_nul = (folder / "shot.png").string() + std::string(1, '\0') + ".txt";
  const json answer = send(json{{"cmd", "screenshot"}, {"path", with_nul}}.dump());
  EXPECT_EQ(answer["ok"], false);
  EXPECT_NE(answer.value("error", "").find("NUL"), std::string::npos) << answer;
  // A path cut at the NUL would have left a shot.png here.
  EXPECT_TRUE(entries().empty());
}

// The driver read a whole line before checking its 1 MiB limit: a 512 MiB line cost 1 GB.
// It now stops keeping the line at the limit and skips to the newline; the next line counts.
TEST_F(Driver_Test, OverlongLineIsSkippedWithoutBeingHeld) {
  struct Case {
    std::size_t Length;
    json First_Answer;
  };
  // One byte over the limit, far over it, and exactly at it. The last line is still accepted for
  // reading and fails only because a row of x's isn't JSON.
  const Case cases[] = {
      {platform::max_line_bytes + 1, json{{"ok", false}, {"error", "line too long"}}},
      {64u << 20, json{{"ok", false}, {"error", "line too long"}}},
      {platform::max_line_bytes, json{{"ok", false}, {"error", "malformed JSON"}}},  // read, then refused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Length);
    // The two short commands after the long line show that reading picks up again right after its
    // newline.
    Long_Line_Input input(c.Length, "\n{\"cmd\":\"console\"}\n{\"cmd\":\"quit\"}\n");
    std::istream in(&input);
    std::ostringstream out;
    // The quit at the end of the input finishes a driver, so each case needs a new one.
    platform::Driver fresh(ui.session());
    // Reset before arming and disarmed right after run, so that building the input and parsing the
    // answers don't count.
    Largest_Allocation = 0;
    Probe_Armed = true;
    fresh.run(in, out);
    Probe_Armed = false;
    // This is the largest single request, not the total. With a limit of 1 MiB, a buffer that
    // grows by doubling fits under 4 MiB, while holding the 64 MiB line in one piece would not.
    EXPECT_LE(Largest_Allocation.load(), 4 * platform::max_line_bytes) << "the line was held whole";
    std::istringstream answers(out.str());
    std::string line;
    std::vector<json> got;
    while (std::getline(answers, line)) got.push_back(json::parse(line));
    ASSERT_EQ(got.size(), 3u) << out.str().substr(0, 400);
    EXPECT_EQ(got[0], c.First_Answer);
    EXPECT_EQ(got[1]["ok"], true);
    EXPECT_EQ(got[2], (json{{"ok", true}}));
  }
}

// The window app kept every analytics event for the whole run; now the latest thousand.
TEST_F(Driver_Test, AnalyticsKeepABoundedTailOfEvents) {
  const std::size_t cap = platform::Recording_Analytics::max_events;
  // Events are logged through the harness and read back through the driver, so both must use the
  // same record. The extra 7 makes the count no multiple of the cap, which would expose a list
  // that is simply emptied when full.
  for (std::size_t i = 0; i < 3 * cap + 7; ++i) ui.analytics().log_event("Event " + std::to_string(i));
  const json events = send(R"({"cmd":"analytics"})")["events"];
  ASSERT_EQ(events.size(), cap);
  // With a cap of 1000, 3007 events are logged and the first 2007 dropped, leaving "Event 2007" to
  // "Event 3006".
  EXPECT_EQ(events.front(), "Event " + std::to_string(2 * cap + 7));
  EXPECT_EQ(events.back(), "Event " + std::to_string(3 * cap + 6));
  EXPECT_EQ(ui.analytics().dropped(), 2 * cap + 7);
}

TEST_F(Driver_Test, MalformedCommandsGetOkFalseAndTheDriverGoesOn) {
  // First come lines that aren't JSON or aren't an object, then a cmd that is absent, not a string
  // or unknown. The rest are known commands whose members are absent, of the wrong type, out of
  // range or naming nothing present. The string "10" isn't converted to a number.
  const char* bad[] = {
      "not json",
      "{\"cmd\":",
      "[1,2,3]",
      "42",
      "{}",
      R"({"cmd":7})",
      R"({"cmd":"fly"})",
      R"({"cmd":"advance"})",
      R"({"cmd":"advance","ms":-1})",
      R"({"cmd":"advance","ms":"10"})",
      R"({"cmd":"advance","ms":1e12})",
      R"({"cmd":"touch","phase":"hover","x":1,"y":1})",
      R"({"cmd":"touch","phase":"began","x":"a","y":1})",
      R"({"cmd":"tap"})",
      R"({"cmd":"tap","name":"Nothing_Here"})",
      R"({"cmd":"tap","text":"No such text"})",
      R"({"cmd":"key"})",
      R"({"cmd":"key","name":"back","phase":"sideways"})",
      R"({"cmd":"widget"})",
  };
  for (const char* line : bad) {
    const json answer = send(line);
    EXPECT_EQ(answer["ok"], false) << line;
  }
  // The refused lines went to this same driver, so the good command that follows shows that none
  // of them left it unusable.
  EXPECT_FALSE(driver().finished());
  EXPECT_TRUE(send(R"({"cmd":"advance","ms":10})")["ok"]);
}

TEST_F(Driver_Test, RunAnswersEachLineOnceAndStopsAtQuit) {
  // Six lines give four answers: the blank line gets none, and the line after quit isn't carried
  // out.
  std::istringstream in(
      "{\"cmd\":\"advance\",\"ms\":250}\n"
      "\n"
      "garbage\n"
      "{\"cmd\":\"console\"}\n"
      "{\"cmd\":\"quit\"}\n"
      "{\"cmd\":\"advance\",\"ms\":10}\n");
  std::ostringstream out;
  driver().run(in, out);
  std::istringstream lines(out.str());
  std::vector<json> answers;
  for (std::string line; std::getline(lines, line);) answers.push_back(json::parse(line));
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[0]["ok"], true);
  EXPECT_EQ(answers[1]["ok"], false);
  EXPECT_EQ(answers[2]["ok"], true);
  EXPECT_EQ(answers[3], json({{"ok", true}}));
  EXPECT_TRUE(driver().finished());
  // 250 and not 260, so the advance after quit had no effect.
  EXPECT_NEAR(ui.stage().clock().now_ms(), 250, 1e-6);
}

TEST_F(Driver_Test, AnExitRequestEndsTheDriverAfterItsAnswer) {
  send(R"({"cmd":"advance","ms":250})");
  // The app asks to exit while the tap is being handled. The tap still gets its full answer, with
  // exited added to it.
  const json answer = send(R"({"cmd":"tap","name":"Demo_Exit"})");
  EXPECT_EQ(answer["ok"], true);
  EXPECT_EQ(answer["exited"], true);
  EXPECT_TRUE(driver().finished());
  // A finished driver still answers handle_line, so the recorded request can be read back.
  EXPECT_EQ(send(R"({"cmd":"native"})")["requests"].back()["kind"], "exit");
}

TEST(Ui_Harness, DrivesTheDemoLikeAPerson) {
  // Walks through the scenes with the harness's own calls instead of JSON commands.
  platform::Ui_Harness ui(Build_Demo_App);
  ASSERT_TRUE(ui.ok()) << ui.error();
  ui.advance(250);
  EXPECT_TRUE(ui.tap_text("Next scene"));
  ui.advance(400);
  EXPECT_EQ(ui.scenes().scene_names(), (std::vector<std::string>{"Demo.Second"}));
  EXPECT_TRUE(ui.key("back"));
  ui.advance(400);
  EXPECT_EQ(ui.scenes().current(), "Demo.First");
  EXPECT_EQ(ui.widget("Demo_Button")["props"]["caption"], "Next scene");
  // An unknown name gives null or false rather than an exception, so callers have to check the
  // result.
  EXPECT_TRUE(ui.widget("Nope").is_null());
  EXPECT_FALSE(ui.tap_widget("Nope"));
  EXPECT_EQ(ui.analytics().events(), (std::vector<std::string>{"Demo Button Tapped"}));
  EXPECT_TRUE(ui.native().status_bar_hidden());
}

TEST(Ui_Harness, SettleRunsFramesUntilNothingAnimatesAndGivesUpAtItsCap) {
  platform::Ui_Harness ui(Build_Demo_App);
  ASSERT_TRUE(ui.ok()) << ui.error();
  // Settling ends within a frame or two of the end of what was running.
  const auto expect_settled_after = [&ui](double ms) {
    // The result is the time that settling took, or nothing when the cap was reached first.
    const std::optional<double> took = ui.settle();
    // A failure here returns from the lambda only, but that is enough to keep an empty took from
    // being dereferenced.
    ASSERT_TRUE(took.has_value()) << "still animating";
    EXPECT_GE(*took, ms - platform::frame_ms);
    EXPECT_LE(*took, ms + 2 * platform::frame_ms);
    EXPECT_FALSE(ui.stage().animating());
  };
  // The start-up fade of 250 ms, then the 400 ms slide into the second scene.
  expect_settled_after(250);
  // 0.0 means at rest already, which differs from the empty result of giving up.
  EXPECT_EQ(ui.settle(), 0.0) << "nothing left to run";
  EXPECT_TRUE(ui.tap_text("Next scene"));
  expect_settled_after(400);
  EXPECT_EQ(ui.scenes().scene_names(), (std::vector<std::string>{"Demo.Second"}));

  // A delayed call far ahead is waited for and runs.
  bool ran = false;
  // A pending call counts as something to wait for even though nothing moves on the stage. It
  // writes to ran by reference, so ran has to live until the call has run.
  ui.stage().clock().after(3000, [&ran] { ran = true; });
  expect_settled_after(3000);
  EXPECT_TRUE(ran);

  // Something that wants frames for ever: the cap ends the wait, and says so.
  const double before = ui.stage().clock().now_ms();
  // The listener does nothing; being registered is enough to keep the stage from coming to rest.
  const auto listener = ui.stage().add_frame_listener([](double) {});
  EXPECT_EQ(ui.settle(500), std::nullopt);
  EXPECT_NEAR(ui.stage().clock().now_ms() - before, 500, platform::frame_ms);
  ui.stage().remove_frame_listener(listener);
  // Settling at once after the removal shows that the listener alone had kept it going.
  EXPECT_EQ(ui.settle(500), 0.0);
}

}  // namespace
