// The app under test: a fresh App per test, started headless on a recording session with its
// own temporary documents folder, driven through touches, keys and the frame clock.
//
//   class Terms_Test : public App_Fixture {};
//   TEST_F(Terms_Test, AcceptSaves) {
//     Start();                          // first start: no settings file
//     Advance(250);                     // the main menu's fade
//     ASSERT_TRUE(Tap("Button_Accept"));
//     EXPECT_EQ(Settings_File()["TC_Accepted"], true);
//   }
//
// Start() may be given a settings record (or a raw file text) to find in the documents folder,
// the screen size, the device's UI language, the system name and the simulator switch.
// Restart() ends the app and starts a new one on the same documents folder.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "App.hpp"
#include "Scripts/Functions.hpp"
#include "Start_Up.hpp"
#include "platform/testing/ui_harness.hpp"
#include "widgets/widgets.hpp"

struct App_Start {
  int Width = 640;  // device pixels; 640 × 960 is 2:3, 1080 × 1920 is 9:16
  int Height = 960;
  std::string UI_Language = "en";
  std::string Platform_Name = "Linux";
  bool Simulator = true;
  // Written to User_Settings.json before the app starts (the record wins over the text).
  std::optional<nlohmann::json> Settings;
  std::optional<std::string> Settings_Text;
};

class App_Fixture : public ::testing::Test {
 protected:
  // A valid record with the terms accepted: the main menu opens without the terms window.
  static nlohmann::json Accepted_Settings(int language = 1, const std::string& temperature = "Fahrenheit") {
    return {{"TC_Accepted", true},   {"Toggle_Settings", true}, {"Measurement", "Standard"},
            {"Language", language}, {"Temperature", temperature}};
  }

  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "ampacity-app-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Documents = pattern;
  }

  void TearDown() override {
    UI_.reset();
    std::error_code ec;
    std::filesystem::remove_all(Documents, ec);
  }

  // Starts the app; the scene manager's fade into the main menu is under way afterwards.
  void Start(App_Start options = {}) {
    UI_.reset();
    Options_ = options;
    if (options.Settings) {
      Write_File("User_Settings.json", options.Settings->dump());
    } else if (options.Settings_Text) {
      Write_File("User_Settings.json", *options.Settings_Text);
    }
    platform::Harness_Options harness;
    harness.screen_width = options.Width;
    harness.screen_height = options.Height;
    harness.documents_dir = Documents.string();
    harness.ui_language = options.UI_Language;
    harness.platform_name = options.Platform_Name;
    harness.simulator = options.Simulator;
    UI_ = std::make_unique<platform::Ui_Harness>(Build_App, harness);
    ASSERT_TRUE(UI_->ok()) << UI_->error();
  }

  // Starts the app and lets the start-up fade, and whatever it opens, come to rest.
  void Start_And_Settle(App_Start options = {}) {
    Start(std::move(options));
    Settle();
  }

  // A new app on the same documents folder and options (the settings file as left).
  void Restart() {
    App_Start again = Options_;
    again.Settings.reset();
    again.Settings_Text.reset();
    Start(again);
  }

  platform::Ui_Harness& UI() { return *UI_; }
  App& The_App() { return *dynamic_cast<App*>(UI_->session().app()); }
  Functions& Fn() { return The_App().Functions(); }
  widgets::Toolkit& Toolkit() { return The_App().Toolkit(); }
  platform::Stage& Stage() { return UI_->stage(); }
  const platform::Box& Visible() { return UI_->stage().visible(); }

  void Advance(double ms) { UI_->advance(ms); }
  // Lets every scene change, slide, fade and delayed call run to its end; fails the test when
  // something still animates after the harness's cap (10 s).
  void Settle() {
    EXPECT_TRUE(UI_->settle().has_value())
        << "the app still animates after " << platform::Ui_Harness::settle_cap_ms << " ms";
  }
  // Taps the centre of the visible part of the named widget.
  bool Tap(const std::string& name) {
    bool taken = UI_->tap_widget(name);
    UI_->stage().collect_garbage();
    return taken;
  }
  bool Tap_At(float x, float y) {
    bool taken = UI_->tap(x, y);
    UI_->stage().collect_garbage();
    return taken;
  }
  bool Key(const std::string& name, platform::Key_Phase phase = platform::Key_Phase::down) {
    bool handled = UI_->key(name, phase);
    UI_->stage().collect_garbage();
    return handled;
  }
  // A drag from one point to another in `steps` moves, released at the end.
  void Drag(float x, float y0, float y1, int steps = 8) {
    UI_->touch(platform::Touch_Phase::began, x, y0);
    for (int i = 1; i <= steps; ++i) UI_->touch(platform::Touch_Phase::moved, x, y0 + (y1 - y0) * i / steps);
    UI_->touch(platform::Touch_Phase::ended, x, y1);
    UI_->stage().collect_garbage();
  }

  // The widget as the driver shows it (null when there is none).
  nlohmann::json Widget(const std::string& name) { return UI_->widget(name); }
  bool Exists(const std::string& name) { return Toolkit().find(name) != nullptr; }
  // The widget's box in content units, as drawn.
  platform::Box Bounds(const std::string& name) {
    widgets::Widget* widget = Toolkit().find(name);
    if (!widget) return {};
    return widget->group().content_bounds();
  }
  // The widget's frame in its parent group's units, as placed.
  platform::Box Frame(const std::string& name) {
    widgets::Widget* widget = Toolkit().find(name);
    return widget ? widget->frame() : platform::Box{};
  }

  nlohmann::json Flags() { return UI_->state()["flags"]; }
  bool Common_Window_Active() { return Fn().Common_Window_Active; }

  std::filesystem::path Settings_Path() const { return Documents / "User_Settings.json"; }
  std::string Settings_Text() const { return Read_File(Settings_Path()); }
  nlohmann::json Settings_File() const { return nlohmann::json::parse(Settings_Text(), nullptr, false); }

  // Where screenshots go: $AMPACITY_DOCS_DIR when set (scripts/screenshots.sh points it at the
  // repository's docs/), else docs/ in the test's working folder of the build tree.
  static std::filesystem::path Docs_Folder() {
    if (const char* dir = std::getenv("AMPACITY_DOCS_DIR"); dir != nullptr && *dir != '\0') return dir;
    return std::filesystem::current_path() / "docs";
  }

  // Writes a PNG of the current frame into the screens folder of the docs.
  void Screenshot(const std::string& file_name) {
    const std::filesystem::path folder = Docs_Folder() / "screens";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    EXPECT_TRUE(UI_->screenshot((folder / file_name).string())) << file_name;
  }

  std::filesystem::path Documents;

 private:
  void Write_File(const std::string& name, const std::string& text) {
    std::ofstream out(Documents / name, std::ios::binary | std::ios::trunc);
    out << text;
  }
  static std::string Read_File(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  App_Start Options_;
  std::unique_ptr<platform::Ui_Harness> UI_;
};
