/*
 * Builds a two-scene app whose buttons exercise scene changes, the console, analytics and the
 * native requests. Build_Demo_App lays a backdrop, constructs the app, which registers both scenes
 * and a back-key listener, and then fades into the first scene. One scene class serves for both:
 * its first_ flag picks the texts, colours and widget names and decides where the first button
 * leads. The app owns the single toolkit, and the scenes create their buttons through a reference
 * to it.
 */
#include "Demo_App.hpp"

#include <functional>
#include <string>
#include <utility>

#include "widgets/toolkit.hpp"

namespace {

using platform::Color;
using platform::Fill;
using platform::Group;
using platform::Rect;
using platform::Text;
using platform::Text_Style;

// The demo's one widget: a rounded rectangle 200 × 44 with a centred caption that fades out
// and back in when tapped, then runs `action`.
struct Demo_Button_Options : widgets::Widget_Options {
  // May be left empty; a tap then only plays the fade.
  std::function<void()> action;
};

class Demo_Button : public widgets::Widget {
 public:
  using Options = Demo_Button_Options;
  static constexpr std::string_view kind_name = "button";

  // The base receives the options before the body moves action out of them, so it sees them
  // complete.
  Demo_Button(const widgets::Creation& creation, Demo_Button_Options options) : Widget(creation, options) {
    place(200, 44);
    Group& button = group();
    auto& face = button.add<Rect>(200.0f, 44.0f);
    face.fill = Fill::gradient({0.95f, 0.95f, 0.97f, 1}, {0.78f, 0.80f, 0.85f, 1});
    face.stroke = {0.45f, 0.47f, 0.52f, 1};
    face.stroke_width = 1;
    face.corner_radius = 10;
    Text_Style style;
    style.size = 16;
    style.color = Fill::solid({0.19f, 0.19f, 0.19f, 1});
    style.align = platform::Align::center;
    auto& label = button.add<Text>(caption(), style);
    label.width = 200;
    label.position = {0, 12};
    // this-> is required, because the local variable being declared already hides the member
    // function stage.
    platform::Stage* stage = &this->stage();
    std::function<void()> action = std::move(options.action);
    // Captures the stage pointer and its own copy of the action, since the constructor's options
    // are gone by the time of a touch.
    button.on_touch = [stage, action](platform::Node& self, const platform::Touch_Event& event) {
      // The other phases return true without effect, so one press and release starts one fade and
      // one action.
      if (event.phase != platform::Touch_Phase::ended) return true;
      platform::Tween out;
      out.alpha = 0.3f;
      out.time_ms = 150;
      platform::Node* node = &self;
      // The way back is started from the end of the way out, so the two run one after the other:
      // 150 ms down to 0.3, then 150 ms up to 1.
      out.on_complete = [stage, node] {
        platform::Tween back;
        back.alpha = 1;
        back.time_ms = 150;
        stage->transitions().to(*node, back);
      };
      stage->transitions().to(self, out);
      // Runs as soon as the first fade has been started, without waiting for the 300 ms of both.
      if (action) action();
      return true;
    };
  }
  std::string_view kind() const override { return kind_name; }
};

constexpr const char* demo_theme = "Demo";

class Demo_Scene : public platform::Scene {
 public:
  Demo_Scene(platform::App_Context& context, widgets::Toolkit& toolkit, bool first)
      : context_(context), toolkit_(toolkit), first_(first) {}

  void create(Group& view) override {
    // The visible area need not start at the origin, so the background takes its position from it
    // as well as its size. The other items use fixed coordinates.
    const platform::Box visible = context_.stage.visible();
    auto& background = view.add<Rect>(visible.w, visible.h);
    background.position = {visible.x, visible.y};
    background.fill = first_ ? Fill::solid({1, 1, 1, 1}) : Fill::solid({0.93f, 0.96f, 1, 1});

    auto& band = view.add<Rect>(320.0f, 90.0f);
    band.position = {0, 20};
    band.fill = Fill::gradient({0.16f, 0.33f, 0.60f, 1}, {0.09f, 0.20f, 0.40f, 1});
    band.corner_radius = 12;

    Text_Style title_style;
    title_style.size = 24;
    title_style.color = Fill::solid({1, 1, 1, 1});
    title_style.align = platform::Align::center;
    auto& title = view.add<Text>(first_ ? "Demo scene" : "Second scene", title_style);
    title.width = 320;
    title.position = {0, 50};

    auto& square = view.add<Rect>(60.0f, 60.0f);
    square.name = "Demo_Square";
    // Half of each 60-unit side, the middle of the square; x 160 is likewise the middle of the
    // 320-wide band.
    square.anchor = {30, 30};
    square.position = {160, 170};
    square.fill = Fill::solid(first_ ? Color{0.90f, 0.45f, 0.10f, 1} : Color{0.20f, 0.65f, 0.35f, 1});

    // Both scenes exist during a change, and widget names are unique: the second scene's
    // buttons carry its name.
    const std::string prefix = first_ ? "Demo_" : "Demo_Second_";
    // With x at 60 a button 200 wide spans 60 to 260, centred in the 320 of the band. The rows are
    // 60 apart and a button is 44 high, which leaves gaps of 16.
    const auto add_button = [&](const std::string& role, const std::string& caption, float y,
                                std::function<void()> action) {
      Demo_Button_Options options;
      options.name = prefix + role;
      options.theme = demo_theme;
      options.parent = view;
      options.x = 60;
      options.y = y;
      options.caption = caption;
      options.action = std::move(action);
      toolkit_.create<Demo_Button>(std::move(options));
    };
    // Local names let the handlers capture the context and the flag without the scene. Capturing
    // this reference by reference binds to the App_Context itself, so it stays valid after create
    // returns.
    platform::App_Context& context = context_;
    const bool first = first_;
    add_button("Button", first_ ? "Next scene" : "Back", 230, [&context, first] {
      context.console.line("Demo button tapped");
      context.analytics.log_event("Demo Button Tapped");
      if (first) {
        context.scenes.go_to("Demo.Second", platform::Scene_Effect::slide_left, 400);
      } else {
        context.scenes.go_to("Demo.First", platform::Scene_Effect::slide_right, 400);
      }
    });
    add_button("Link", "Web site", 290, [&context] { context.native.open_url("https://www.torvane.example"); });
    add_button("Store", "Store page", 350, [&context] {
      context.native.store_popup("1480213371", "com.torvane.conductorampacity", {"google"});
    });
    add_button("Exit", "Quit", 410, [&context] { context.native.request_exit(); });
  }

  // Runs when this scene is shown and asks the manager to drop the hidden ones, so the scene just
  // left does not linger with its widgets.
  void show() override { context_.scenes.remove_hidden(); }

 private:
  platform::App_Context& context_;
  widgets::Toolkit& toolkit_;
  bool first_;
};

class Demo_App : public platform::Hosted_App {
 public:
  explicit Demo_App(platform::App_Context& context) : context_(context), toolkit_(context.stage, context.console) {
    widgets::Theme theme;
    theme.name = demo_theme;
    // The record must be added before load_theme asks for it by name. It carries only the name, as
    // Demo_Button draws its own face and the buttons merely refer to the theme.
    toolkit_.add_theme_record(theme);
    toolkit_.load_theme(demo_theme, "");
    // Both factories capture this and lend out the app's toolkit, so they may be called only while
    // the app exists.
    context.scenes.register_scene("Demo.First",
                                  [this] { return std::make_unique<Demo_Scene>(context_, toolkit_, true); });
    context.scenes.register_scene("Demo.Second",
                                  [this] { return std::make_unique<Demo_Scene>(context_, toolkit_, false); });
    context.native.hide_status_bar();
    context.analytics.start("DEMOKEY0000000000000");
    // The back key leaves the second scene; on the first it is not handled.
    back_listener_ = context.stage.add_key_listener([&context](const platform::Key_Event& key) {
      if (key.name != "back" || key.phase != platform::Key_Phase::down) return false;
      if (context.scenes.current() != "Demo.Second") return false;
      context.scenes.go_to("Demo.First", platform::Scene_Effect::slide_right, 400);
      return true;
    });
  }
  // The stage belongs to the session, so the listener would otherwise stay registered after the
  // app is gone.
  ~Demo_App() override { context_.stage.remove_key_listener(back_listener_); }

  // Gives the keys flags, settings and language that App::state also gives, but empty, as there
  // are no modules to report on.
  nlohmann::json state() override {
    return {{"flags", nlohmann::json::object()}, {"settings", nlohmann::json::object()}, {"language", nullptr}};
  }

  platform::Widget_Directory* widgets() override { return &toolkit_; }

 private:
  platform::App_Context& context_;
  widgets::Toolkit toolkit_;
  platform::Listener_Id back_listener_ = 0;
};

}  // namespace

std::unique_ptr<platform::Hosted_App> Build_Demo_App(platform::App_Context& context) {
  const platform::Box visible = context.stage.visible();
  auto& backdrop = context.stage.root().add<Rect>(visible.w, visible.h);
  backdrop.position = {visible.x, visible.y};
  backdrop.fill = Fill::solid({1, 1, 1, 1});
  // The scene layer existed before the backdrop was added to the root, so it is raised to keep the
  // scenes above the backdrop.
  context.scenes.layer().to_front();
  auto app = std::make_unique<Demo_App>(context);
  // Has to follow the construction of the app, which registers the scene under this name.
  context.scenes.go_to("Demo.First", platform::Scene_Effect::fade, 250);
  return app;
}
