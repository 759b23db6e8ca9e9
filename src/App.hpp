// App: one run of Conductor Ampacity on a hosting session.
//
// The session (platform::App_Session) owns the stage, the scene manager and the services; the
// App owns the app's own modules, which the start-up sequence (Start_Up.cpp) loads one by one
// in their fixed order: Save_Me, the widget toolkit, Functions, Keyboard. Every module and
// scene reaches the others through the App it is given; there are no globals, so each test
// builds a fresh App.
//
// Module constructors take the App: `Functions(App&)`, `Keyboard(App&)`. A module may call
// another only from its operations, never from its constructor (Functions and Keyboard call
// each other).
//
// Scenes: each scene file offers a registration function taking the App, which registers the
// scene's factory under its name with Scenes(), e.g. `void Register_Main_Menu(App&)` in
// Scripts/Main_Menu.hpp for "Scripts.Main_Menu" and `void Register_Conductor_Ampacity(App&)` in
// Scripts/Conductor_Ampacity.hpp for "Scripts.Conductor_Ampacity". The start-up sequence calls
// them before it goes to the main menu.
//
// For the driver and the tree dumps the App answers the session's questions: state() gives
// {"flags":{the four flags},"settings":{the in-memory record},"language":Number,
//  "scenes":[names],"current_scene":name,"start_up":[the steps in the order they ran]};
// find_widget finds a widget by its toolkit name; annotate adds "kind", "props" (and for lists
// their rows, for text boxes their drawn "lines", for scroll views "scroll_y" and "max_scroll")
// to a widget's root node.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene_manager.hpp"
#include "platform/services.hpp"
#include "platform/stage.hpp"
#include "platform/host/app_session.hpp"

class Functions;
class Keyboard;
class Save_Me;
class Save_Me_Log;
namespace widgets {
class Toolkit;
}

class App : public platform::Hosted_App {
 public:
  // Keeps the session's context; loads nothing (the start-up sequence does).
  explicit App(platform::App_Context& context);
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The session's parts.
  platform::Stage& Stage() const { return Context_.stage; }
  platform::Scene_Manager& Scenes() const { return Context_.scenes; }
  platform::Console& Console() const { return Context_.console; }
  platform::Analytics& Analytics() const { return Context_.analytics; }
  platform::Native_Services& Native() const { return Context_.native; }
  const std::string& Resources_Folder() const { return Context_.resources_dir; }
  const std::string& Documents_Folder() const { return Context_.documents_dir; }

  // The app's modules; each exists once the start-up sequence has loaded it.
  ::Save_Me& Store() const { return *Save_Me_; }
  widgets::Toolkit& Toolkit() const { return *Toolkit_; }
  ::Functions& Functions() const { return *Functions_; }
  ::Keyboard& Keyboard() const { return *Keyboard_; }
  bool Has_Keyboard() const { return Keyboard_ != nullptr; }

  // The loading steps of the start-up sequence, each run once, in this order.
  void Load_Save_Me();
  void Load_Toolkit();
  void Load_Functions();
  void Load_Keyboard();

  // What the start-up sequence did, step by step ("backdrop", "status_bar", "analytics",
  // "scene_manager", "Save_Me", "toolkit", "Functions", "Keyboard", "analytics_start",
  // "theme", "main_menu"); read back through state().
  void Note_Start_Up_Step(const std::string& step) { Start_Up_Steps_.push_back(step); }
  const std::vector<std::string>& Start_Up_Steps() const { return Start_Up_Steps_; }

  // platform::Hosted_App
  nlohmann::json state() override;
  const platform::Node* find_widget(const platform::Stage& stage, const std::string& name) override;
  void annotate(const platform::Node& node, nlohmann::json& out) override;

 private:
  platform::App_Context& Context_;
  // Destroyed in reverse order: Keyboard, Functions, then the toolkit, then Save_Me.
  std::unique_ptr<Save_Me_Log> Save_Me_Log_;  // Save_Me's lines to the session's console
  std::unique_ptr<::Save_Me> Save_Me_;
  std::unique_ptr<widgets::Toolkit> Toolkit_;
  std::unique_ptr<::Functions> Functions_;
  std::unique_ptr<::Keyboard> Keyboard_;
  std::vector<std::string> Start_Up_Steps_;
};
