// The numeric input dialog and its keypad on a test selector button: a button on a bare
// scene that replaces the main menu (as the calculator does, so the back key acts as it does
// there), whose release opens Show_Input_Window as the calculator's selectors do. Everything
// after the opening is done by touches, keys and the frame clock.
#pragma once

#include <cmath>
#include <string>

#include "App_Fixture.hpp"
#include "Scripts/Keyboard.hpp"
#include "platform/easing.hpp"
#include "platform/tree_dump.hpp"

class Input_Dialog_Fixture : public App_Fixture {
 protected:
  static constexpr const char* Label = "Current: ";
  static constexpr const char* Selector = "Test_Selector";
  // The help text of the dialogs the selector opens from now on.
  std::string Help_Text = "Type the current in amperes.";

  // The app at that screen size and language with the terms accepted, on the bare scene with
  // the test selector.
  void Open_App(int width = 640, int height = 960, int language = 1) {
    Start_And_Settle({.Width = width, .Height = height, .Settings = Accepted_Settings(language)});
    platform::Scene_Manager& scenes = UI().scenes();
    scenes.register_scene("Tests.Bare", [this] { return std::make_unique<Bare_Scene>(*this); });
    ASSERT_TRUE(scenes.go_to("Tests.Bare"));
    scenes.remove("Scripts.Main_Menu");
    ASSERT_FALSE(scenes.exists("Scripts.Main_Menu"));
    Make_Selector();
  }

  // The selector button, with that caption and (unless null) that Selection.
  void Make_Selector(const nlohmann::json& selection = nullptr, const std::string& caption = "Required Current",
                     const std::string& short_text = Label) {
    if (Exists(Selector)) Toolkit().destroy(Selector);
    ASSERT_FALSE(Selector_Group_Life_.expired()) << "no bare scene";
    widgets::Button_Options options;
    options.name = Selector;
    options.theme = "Torvane_Theme";
    options.parent = *Selector_Group_;
    options.x = 20;
    options.y = 380;
    options.width = 280;
    options.caption = caption;
    if (!selection.is_null()) options.extra["Selection"] = selection;
    options.on_release = [this, short_text](widgets::Button_Event& event) {
      Fn().Show_Input_Window({Selector_Button(event), short_text, "Required Current", Help_Text});
    };
    ASSERT_NE(Toolkit().create<widgets::Button>(options), nullptr);
  }

  nlohmann::json Selector_Props() { return Toolkit().find(Selector)->props(); }
  std::string Selector_Caption() { return Toolkit().find(Selector)->caption(); }

  // Taps the selector and lets the modal shading finish its fade.
  void Open_Dialog() {
    ASSERT_TRUE(Tap(Selector));
    ASSERT_TRUE(Exists("Input_Window"));
    Settle();
  }

  // Touches the dialog's field and lets the keypad finish opening.
  void Open_Keypad() {
    ASSERT_TRUE(Tap("Input_Widget"));
    ASSERT_TRUE(Exists("Input_Box"));
    Settle();
  }

  // A node of the keypad by name ("Keypad_Key_5"), or nullptr.
  const platform::Node* Node(const std::string& name) { return platform::find_named(Stage().root(), name); }
  platform::Point Centre_Of(const std::string& name) {
    const platform::Node* node = Node(name);
    if (node == nullptr) {
      ADD_FAILURE() << "no node " << name;
      return {-1000, -1000};
    }
    const platform::Box b = node->content_bounds();
    return {b.x + b.w / 2, b.y + b.h / 2};
  }

  // Taps a key: "0" to "9", "Point", "Minus", "Delete", "Done".
  void Press(const std::string& key) {
    const platform::Point p = Centre_Of("Keypad_Key_" + key + "_Body");
    Tap_At(p.x, p.y);
  }
  // Types digits and points on the keypad.
  void Type(const std::string& text) {
    for (char c : text) Press(c == '.' ? "Point" : std::string(1, c));
  }
  // Presses Done and lets the keypad close.
  void Done() {
    Press("Done");
    Settle();
  }
  // Types into the dialog's field through the keypad and commits.
  void Enter(const std::string& text) {
    Open_Keypad();
    Type(text);
    Done();
  }

  std::string Preview_Text() {
    widgets::Widget* preview = Toolkit().find("Input_Box");
    return preview ? preview->caption() : "<no Input_Box>";
  }
  std::string Field_Text() {
    widgets::Widget* field = Toolkit().find("Input_Widget");
    return field ? field->caption() : "<no Input_Widget>";
  }

  // Whether a key shows its pressed look (body light grey at the top, caption black at the top).
  bool Looks_Pressed(const std::string& key) {
    const auto* body = dynamic_cast<const platform::Rect*>(Node("Keypad_Key_" + key + "_Body"));
    const auto* caption = dynamic_cast<const platform::Text*>(Node("Keypad_Key_" + key + "_Caption"));
    if (body == nullptr || caption == nullptr) {
      ADD_FAILURE() << "no key " << key;
      return false;
    }
    const bool body_pressed = Near(body->fill.top.r, 200 / 255.0f) && Near(body->fill.bottom.r, 1);
    const bool caption_pressed = Near(caption->style.color.top.r, 0) && Near(caption->style.color.bottom.r, 120 / 255.0f);
    const bool body_released = Near(body->fill.top.r, 1) && Near(body->fill.bottom.r, 200 / 255.0f);
    const bool caption_released =
        Near(caption->style.color.top.r, 120 / 255.0f) && Near(caption->style.color.bottom.r, 0);
    EXPECT_TRUE((body_pressed && caption_pressed) || (body_released && caption_released)) << key << ": mixed look";
    EXPECT_EQ(body->fill.kind, platform::Fill::Kind::gradient);
    EXPECT_EQ(caption->style.color.kind, platform::Fill::Kind::gradient);
    return body_pressed;
  }

  static bool Near(float a, float b) { return std::fabs(a - b) < 1e-4f; }
  static double Expo(double t) { return platform::easing::in_out_expo(t); }

  bool Keypad_Flag() { return Fn().Keyboard_Window_Active; }
  bool Keypad_Gone() {
    return !Exists("Input_Box") && !Exists("Input_Text") && Node("Keypad_Overlay") == nullptr &&
           Node("Keypad_Panel") == nullptr && Node("Keypad_Dim_Layer") == nullptr;
  }

 private:
  // A white scene of nothing but the selector.
  class Bare_Scene : public platform::Scene {
   public:
    explicit Bare_Scene(Input_Dialog_Fixture& fixture) : Fixture_(fixture), Toolkit_(fixture.Toolkit()) {}
    void create(platform::Group& view) override {
      const platform::Box visible = Fixture_.Visible();
      auto& backdrop = view.add<platform::Rect>(visible.w, visible.h);
      backdrop.position = {visible.x, visible.y};
      backdrop.fill = platform::Fill::solid({1, 1, 1, 1});
      Fixture_.Selector_Group_ = &view;
      Fixture_.Selector_Group_Life_ = view.life();
    }
    void destroy() override {
      if (Toolkit_.find(Selector)) Toolkit_.destroy(Selector);
    }

   private:
    Input_Dialog_Fixture& Fixture_;
    widgets::Toolkit& Toolkit_;  // the app's, which outlives its scenes
  };

  platform::Group* Selector_Group_ = nullptr;
  std::weak_ptr<void> Selector_Group_Life_;
};
