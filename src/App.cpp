/*
 * Creates the app's modules on request, takes them down in a fixed order and reports on them to
 * the session. Each Load_ method does nothing when its module already exists. Functions and
 * Keyboard are built with the App itself and reach the other modules through its accessors, which
 * dereference without a test, so the loading order matters. state, find_widget and annotate do
 * test the pointers and can therefore be called at any point of the start-up.
 */
#include "App.hpp"

#include "Scripts/Functions.hpp"
#include "Scripts/Save_Me.hpp"
#include "Torvane_Theme.hpp"
#include "widgets/widgets.hpp"
#include "Scripts/Keyboard.hpp"

namespace {

// Save_Me's report lines, written to the session's console.
class Console_Log final : public Save_Me_Log {
 public:
  explicit Console_Log(platform::Console& console) : Console_(console) {}
  void line(const std::string& text) override { Console_.line(text); }

 private:
  platform::Console& Console_;
};

}  // namespace

App::App(platform::App_Context& context) : Context_(context) {}

App::~App() {
  // The modules go in reverse order of loading, while the stage still exists.
  Keyboard_.reset();
  Functions_.reset();
  // An App can be destroyed before its toolkit was loaded, and this call, unlike reset, needs an
  // object.
  if (Toolkit_) Toolkit_->destroy_all();
  Toolkit_.reset();
  // Save_Me_Log_ is left to the member destructors, which run after this body, because the store
  // was built on a reference to it.
  Save_Me_.reset();
}

void App::Load_Save_Me() {
  if (Save_Me_) return;
  Save_Me_Log_ = std::make_unique<Console_Log>(Context_.console);
  Save_Me_ = std::make_unique<::Save_Me>(Context_.documents_dir, *Save_Me_Log_);
}

void App::Load_Toolkit() {
  if (Toolkit_) return;
  Toolkit_ = std::make_unique<widgets::Toolkit>(Context_.stage, Context_.console);
  Register_Torvane_Theme(*Toolkit_);
}

void App::Load_Functions() {
  // The leading :: names the class; inside App, plain Functions is the accessor.
  if (!Functions_) Functions_ = std::make_unique<::Functions>(*this);
}

void App::Load_Keyboard() {
  if (!Keyboard_) Keyboard_ = std::make_unique<::Keyboard>(*this);
}

nlohmann::json App::state() {
  nlohmann::json out = nlohmann::json::object();
  nlohmann::json flags = nlohmann::json::object();
  nlohmann::json settings = nlohmann::json::object();
  // Stays null until Functions is loaded and has a Language.
  nlohmann::json language = nullptr;
  if (Functions_) {
    flags["Common_Window_Active"] = Functions_->Common_Window_Active;
    flags["Exit_Window_Active"] = Functions_->Exit_Window_Active;
    flags["Keyboard_Window_Active"] = Functions_->Keyboard_Window_Active;
    flags["Alert_Window_Active"] = Functions_->Alert_Window_Active;
    settings = Functions_->User_Settings_Record();
    if (Functions_->Language) language = Functions_->Language->Number;
  }
  out["flags"] = flags;
  out["settings"] = settings;
  out["language"] = language;
  out["scenes"] = Context_.scenes.scene_names();
  out["current_scene"] = Context_.scenes.current();
  out["start_up"] = Start_Up_Steps_;
  return out;
}

const platform::Node* App::find_widget(const platform::Stage& stage, const std::string& name) {
  if (Toolkit_) {
    if (widgets::Widget* widget = Toolkit_->find(name)) return &widget->group();
  }
  return platform::Hosted_App::find_widget(stage, name);
}

void App::annotate(const platform::Node& node, nlohmann::json& out) {
  if (!Toolkit_) return;
  widgets::Widget* widget = Toolkit_->widget_of(node);
  // Only a widget's root node is annotated; a node inside it is left alone.
  if (!widget || &widget->group() != &node) return;
  if (auto* list = dynamic_cast<widgets::List*>(widget)) {
    const nlohmann::json described = list->describe();
    out.update(described);
  }
  if (auto* text_box = dynamic_cast<widgets::Text_Box*>(widget)) out["lines"] = text_box->shown_lines();
  if (auto* scroll_view = dynamic_cast<widgets::Scroll_View*>(widget)) {
    out["scroll_y"] = scroll_view->scroll_y();
    out["max_scroll"] = scroll_view->max_scroll();
  }
  // Set after the merge of the list's description, so these two keys win over any of the same
  // name.
  out["kind"] = std::string(widget->kind());
  out["props"] = widget->props();
}
