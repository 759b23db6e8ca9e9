// The driver's protocol on the demo app, in-process: every command, malformed lines, the end.
#include "platform/driver.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "Demo_App.hpp"
#include "platform/testing/ui_harness.hpp"

namespace {

using nlohmann::json;

class Driver_Test : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ui.ok()) << ui.error(); }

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
    if (!driver_) driver_ = std::make_unique<platform::Driver>(ui.session());
    return *driver_;
  }
  std::vector<std::string> scenes() { return send(R"({"cmd":"state"})")["scenes"].get<std::vector<std::string>>(); }

  platform::Ui_Harness ui{Build_Demo_App};
  std::unique_ptr<platform::Driver> driver_;
};

TEST_F(Driver_Test, AdvanceMovesTheClockAndTheStartFade) {
  EXPECT_EQ(send(R"({"cmd":"advance","ms":125})")["now_ms"], 125);
  const json view = ui.widget("Demo.First");
  EXPECT_NEAR(view["alpha"].get<double>(), 0.5, 1e-3);
  send(R"({"cmd":"advance","ms":125})");
  EXPECT_EQ(ui.widget("Demo.First")["alpha"], 1);
}

TEST_F(Driver_Test, TreeAndWidgetShowNodesWithAnnotations) {
  send(R"({"cmd":"advance","ms":250})");
  const json tree = send(R"({"cmd":"tree"})")["tree"];
  EXPECT_EQ(tree["type"], "group");
  EXPECT_EQ(tree["bounds"]["w"], 320);
  const std::string dump = tree.dump();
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
  EXPECT_EQ(tap["x"], 160);
  EXPECT_EQ(tap["y"], 252);
  EXPECT_EQ(scenes(), (std::vector<std::string>{"Demo.First", "Demo.Second"}));
  send(R"({"cmd":"advance","ms":200})");
  EXPECT_EQ(scenes(), (std::vector<std::string>{"Demo.First", "Demo.Second"}));
  EXPECT_NEAR(ui.widget("Demo.Second")["bounds"]["x"].get<double>(), 160, 1e-3);
  send(R"({"cmd":"advance","ms":200})");
  EXPECT_EQ(scenes(), (std::vector<std::string>{"Demo.Second"}));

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
  EXPECT_NEAR(ui.widget("Demo_Link")["alpha"].get<double>(), 0.3, 1e-3);
  send(R"({"cmd":"advance","ms":150})");
  EXPECT_EQ(ui.widget("Demo_Link")["alpha"], 1);
}

TEST_F(Driver_Test, TouchesAndKeysReportWhetherTheyWereTaken) {
  send(R"({"cmd":"advance","ms":250})");
  EXPECT_EQ(send(R"({"cmd":"touch","phase":"began","x":5,"y":470})")["taken"], false);
  EXPECT_EQ(send(R"({"cmd":"touch","phase":"began","x":100,"y":300})")["taken"], true);
  EXPECT_EQ(send(R"({"cmd":"touch","phase":"moved","x":110,"y":305})")["taken"], true);
  EXPECT_EQ(send(R"({"cmd":"touch","phase":"ended","x":110,"y":305})")["taken"], true);
  EXPECT_EQ(send(R"({"cmd":"tap","x":5,"y":470})")["taken"], false);

  EXPECT_EQ(send(R"({"cmd":"key","name":"back","phase":"down"})")["handled"], false);  // first scene
  send(R"({"cmd":"tap","text":"Next scene"})");
  send(R"({"cmd":"advance","ms":400})");
  EXPECT_EQ(send(R"({"cmd":"key","name":"back","phase":"down"})")["handled"], true);
  EXPECT_EQ(send(R"({"cmd":"key","name":"back","phase":"up"})")["handled"], false);
  send(R"({"cmd":"advance","ms":400})");
  EXPECT_EQ(send(R"({"cmd":"state"})")["current_scene"], "Demo.First");
}

TEST_F(Driver_Test, NativeRequestsAreRecordedInOrder) {
  send(R"({"cmd":"advance","ms":250})");
  send(R"({"cmd":"tap","name":"Demo_Link"})");
  send(R"({"cmd":"tap","name":"Demo_Store"})");
  const json requests = send(R"({"cmd":"native"})")["requests"];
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
  EXPECT_EQ(state["scenes"], json::array({"Demo.First"}));
}

TEST_F(Driver_Test, ScreenshotWritesAPngOrSaysWhyNot) {
  send(R"({"cmd":"advance","ms":250})");
  const auto path = std::filesystem::path(ui.documents_dir()) / "frame.png";
  const json shot = send(json{{"cmd", "screenshot"}, {"path", path.string()}}.dump());
  ASSERT_TRUE(shot["ok"]) << shot;
  std::ifstream in(path, std::ios::binary);
  char signature[8] = {};
  in.read(signature, 8);
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
  EXPECT_FALSE(send(R"({"cmd":"screenshot","path":"/nonexistent-folder/x/frame.png"})")["ok"]);
  EXPECT_FALSE(send(R"({"cmd":"screenshot"})")["ok"]);
}

TEST_F(Driver_Test, MalformedCommandsGetOkFalseAndTheDriverGoesOn) {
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
  EXPECT_FALSE(driver().finished());
  EXPECT_TRUE(send(R"({"cmd":"advance","ms":10})")["ok"]);
}

TEST_F(Driver_Test, RunAnswersEachLineOnceAndStopsAtQuit) {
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
  EXPECT_NEAR(ui.stage().clock().now_ms(), 250, 1e-6);
}

TEST_F(Driver_Test, AnExitRequestEndsTheDriverAfterItsAnswer) {
  send(R"({"cmd":"advance","ms":250})");
  const json answer = send(R"({"cmd":"tap","name":"Demo_Exit"})");
  EXPECT_EQ(answer["ok"], true);
  EXPECT_EQ(answer["exited"], true);
  EXPECT_TRUE(driver().finished());
  EXPECT_EQ(send(R"({"cmd":"native"})")["requests"].back()["kind"], "exit");
}

TEST(Ui_Harness, DrivesTheDemoLikeAPerson) {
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
    const std::optional<double> took = ui.settle();
    ASSERT_TRUE(took.has_value()) << "still animating";
    EXPECT_GE(*took, ms - platform::frame_ms);
    EXPECT_LE(*took, ms + 2 * platform::frame_ms);
    EXPECT_FALSE(ui.stage().animating());
  };
  // The start-up fade of 250 ms, then the 400 ms slide into the second scene.
  expect_settled_after(250);
  EXPECT_EQ(ui.settle(), 0.0) << "nothing left to run";
  EXPECT_TRUE(ui.tap_text("Next scene"));
  expect_settled_after(400);
  EXPECT_EQ(ui.scenes().scene_names(), (std::vector<std::string>{"Demo.Second"}));

  // A delayed call far ahead is waited for and runs.
  bool ran = false;
  ui.stage().clock().after(3000, [&ran] { ran = true; });
  expect_settled_after(3000);
  EXPECT_TRUE(ran);

  // Something that wants frames for ever: the cap ends the wait, and says so.
  const double before = ui.stage().clock().now_ms();
  const auto listener = ui.stage().add_frame_listener([](double) {});
  EXPECT_EQ(ui.settle(500), std::nullopt);
  EXPECT_NEAR(ui.stage().clock().now_ms() - before, 500, platform::frame_ms);
  ui.stage().remove_frame_listener(listener);
  EXPECT_EQ(ui.settle(500), 0.0);
}

}  // namespace
