// In-process UI testing: the app headless on a recording session, driven like a person would,
// with the clock moved by hand.
//
//   platform::Ui_Harness ui(Build_App);
//   ui.advance(250);
//   ui.tap_text("Conductor Ampacity");
//   EXPECT_EQ(ui.widget("Button_Submit")["props"]["caption"], "Submit");
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/driver.hpp"
#include "platform/host/app_session.hpp"

namespace platform {

struct Harness_Options {
  int screen_width = 640;
  int screen_height = 960;
  std::string resources_dir;  // "" = the build tree's resource folder
  std::string documents_dir;  // "" = a fresh temporary folder, removed afterwards
  std::string ui_language = "en";
  std::string platform_name = "Linux";
  bool simulator = true;
};

class Ui_Harness {
 public:
  explicit Ui_Harness(const App_Builder& build, Harness_Options options = {});
  ~Ui_Harness();
  Ui_Harness(const Ui_Harness&) = delete;
  Ui_Harness& operator=(const Ui_Harness&) = delete;

  // False when the backend could not start (error() says why).
  bool ok() const { return session_ != nullptr; }
  const std::string& error() const { return error_; }

  // Runs `ms` of frames at 60 fps.
  void advance(double ms);
  // Runs frames at 60 fps until nothing animates any more (no transition, delayed call or
  // frame listener wants frames), for at most `cap_ms`. Returns the time that took, or
  // nothing when something still animates at the cap.
  static constexpr double settle_cap_ms = 10000;
  std::optional<double> settle(double cap_ms = settle_cap_ms);
  // A touch began and ended at one point (content units); true when something took it.
  bool tap(float x, float y);
  // Taps the centre of the visible part of the named widget / of the topmost visible text
  // equal to `text`; false when there is none.
  bool tap_widget(const std::string& name);
  bool tap_text(const std::string& text);
  bool touch(Touch_Phase phase, float x, float y);
  // Offers a key to the app; true when it handled it.
  bool key(const std::string& name, Key_Phase phase = Key_Phase::down);
  // The widget's node as the driver shows it, or null when there is no such widget.
  nlohmann::json widget(const std::string& name);
  nlohmann::json tree();
  nlohmann::json state();
  // Any driver command ({"cmd":...}); the driver's answer.
  nlohmann::json command(const nlohmann::json& command);
  bool screenshot(const std::string& path);

  App_Session& session() { return *session_; }
  Stage& stage() { return session_->stage(); }
  Scene_Manager& scenes() { return session_->scene_manager(); }
  Recording_Native_Services& native() { return *session_->recorded_native(); }
  Recording_Analytics& analytics() { return session_->analytics(); }
  Capturing_Console& console() { return *session_->captured_console(); }
  const std::string& documents_dir() const { return documents_dir_; }

 private:
  std::string error_;
  std::string documents_dir_;
  bool own_documents_ = false;
  std::unique_ptr<App_Session> session_;
  std::unique_ptr<Driver> driver_;
};

}  // namespace platform
