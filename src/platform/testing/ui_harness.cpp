/*
 * Starts an app headless inside the test process and turns short test calls into driver input and
 * frame steps. The constructor picks a documents folder, creates the session on it and then puts a
 * driver on the session. Input and queries go through the driver, while time moves only when a
 * test steps the stage. After a failed start the session and driver stay null, and the other
 * methods use them unchecked, so ok() has to be tested first.
 */
#include "platform/testing/ui_harness.hpp"

#include <stdlib.h>

#include <filesystem>

#ifndef AMPACITY_BUILD_RESOURCE_DIR
#define AMPACITY_BUILD_RESOURCE_DIR ""
#endif

namespace platform {

Ui_Harness::Ui_Harness(const App_Builder& build, Harness_Options options) {
  documents_dir_ = options.documents_dir;
  if (documents_dir_.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ampacity-ui-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
      error_ = "could not create a temporary documents folder";
      return;
    }
    documents_dir_ = pattern;
    // Set only once the folder exists, so the destructor never deletes a folder the caller passed
    // in.
    own_documents_ = true;
  }
  Session_Options s;
  s.screen_width = options.screen_width;
  s.screen_height = options.screen_height;
  s.headless = true;
  s.recording = true;
  s.resources_dir = options.resources_dir.empty() ? AMPACITY_BUILD_RESOURCE_DIR : options.resources_dir;
  s.documents_dir = documents_dir_;
  s.ui_language = options.ui_language;
  s.platform_name = options.platform_name;
  s.simulator = options.simulator;
  session_ = App_Session::create(s, build, &error_);
  if (session_) driver_ = std::make_unique<Driver>(*session_);
}

// The driver was built on the session, so it goes first, and both are gone before their documents
// folder is deleted.
Ui_Harness::~Ui_Harness() {
  driver_.reset();
  session_.reset();
  if (own_documents_) {
    std::error_code ec;
    std::filesystem::remove_all(documents_dir_, ec);
  }
}

void Ui_Harness::advance(double ms) {
  stage().advance(ms);
  stage().collect_garbage();
}

// The cap is tested before each frame, so the result can pass it by up to one frame: with a cap of
// 20, frames end at 16.7 and 33.3 ms, and 33.3 is returned if all is still by then.
std::optional<double> Ui_Harness::settle(double cap_ms) {
  double elapsed = 0;
  while (stage().animating()) {
    if (elapsed >= cap_ms) return std::nullopt;
    advance(frame_ms);
    elapsed += frame_ms;
  }
  return elapsed;
}

bool Ui_Harness::tap(float x, float y) { return driver_->tap({x, y}); }

bool Ui_Harness::tap_widget(const std::string& name) {
  return command({{"cmd", "tap"}, {"name", name}}).value("ok", false);
}

bool Ui_Harness::tap_text(const std::string& text) {
  return command({{"cmd", "tap"}, {"text", text}}).value("ok", false);
}

bool Ui_Harness::touch(Touch_Phase phase, float x, float y) { return driver_->touch(phase, {x, y}); }

bool Ui_Harness::key(const std::string& name, Key_Phase phase) {
  const auto answer = command({{"cmd", "key"}, {"name", name}, {"phase", phase == Key_Phase::down ? "down" : "up"}});
  return answer.value("handled", false);
}

nlohmann::json Ui_Harness::widget(const std::string& name) {
  const Node* node = session_->find_widget(name);
  return node ? driver_->widget_json(*node) : nlohmann::json();
}

nlohmann::json Ui_Harness::tree() { return driver_->tree_json(); }

nlohmann::json Ui_Harness::state() { return command({{"cmd", "state"}}); }

nlohmann::json Ui_Harness::command(const nlohmann::json& c) { return driver_->handle(c); }

bool Ui_Harness::screenshot(const std::string& path) {
  std::string error;
  return session_->screenshot(path, error);
}

}  // namespace platform
