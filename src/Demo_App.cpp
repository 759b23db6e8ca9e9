#include "Demo_App.hpp"

#include <string>

namespace {

using platform::Color;
using platform::Fill;
using platform::Group;
using platform::Rect;
using platform::Text;
using platform::Text_Style;

// A rounded rectangle with a centred caption that fades out and back in when tapped, then
// runs `action`.
Group& Add_Demo_Button(platform::App_Context& context, Group& parent, const std::string& name,
                       const std::string& caption, float x, float y, std::function<void()> action) {
  auto& button = parent.add<Group>();
  button.name = name;
  button.position = {x, y};
  auto& face = button.add<Rect>(200.0f, 44.0f);
  face.fill = Fill::gradient({0.95f, 0.95f, 0.97f, 1}, {0.78f, 0.80f, 0.85f, 1});
  face.stroke = {0.45f, 0.47f, 0.52f, 1};
  face.stroke_width = 1;
  face.corner_radius = 10;
  Text_Style style;
  style.size = 16;
  style.color = Fill::solid({0.19f, 0.19f, 0.19f, 1});
  style.align = platform::Align::center;
  auto& label = button.add<Text>(caption, style);
  label.width = 200;
  label.position = {0, 12};
  platform::Stage* stage = &context.stage;
  button.on_touch = [stage, action](platform::Node& self, const platform::Touch_Event& event) {
    if (event.phase != platform::Touch_Phase::ended) return true;
    platform::Tween out;
    out.alpha = 0.3f;
    out.time_ms = 150;
    platform::Node* node = &self;
    out.on_complete = [stage, node] {
      platform::Tween back;
      back.alpha = 1;
      back.time_ms = 150;
      stage->transitions().to(*node, back);
    };
    stage->transitions().to(self, out);
    if (action) action();
    return true;
  };
  return button;
}

class Demo_Scene : public platform::Scene {
 public:
  Demo_Scene(platform::App_Context& context, bool first) : context_(context), first_(first) {}

  void create(Group& view) override {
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
    square.anchor = {30, 30};
    square.position = {160, 170};
    square.fill = Fill::solid(first_ ? Color{0.90f, 0.45f, 0.10f, 1} : Color{0.20f, 0.65f, 0.35f, 1});

    Group& scene_view = view;
    platform::App_Context& context = context_;
    const bool first = first_;
    Add_Demo_Button(context_, scene_view, "Demo_Button", first_ ? "Next scene" : "Back", 60, 230, [&context, first] {
      context.console.line("Demo button tapped");
      context.analytics.log_event("Demo Button Tapped");
      if (first) {
        context.scenes.go_to("Demo.Second", platform::Scene_Effect::slide_left, 400);
      } else {
        context.scenes.go_to("Demo.First", platform::Scene_Effect::slide_right, 400);
      }
    });
    Add_Demo_Button(context_, scene_view, "Demo_Link", "Web site", 60, 290,
                    [&context] { context.native.open_url("https://www.torvane.example"); });
    Add_Demo_Button(context_, scene_view, "Demo_Store", "Store page", 60, 350, [&context] {
      context.native.store_popup("1480213371", "com.torvane.conductorampacity", {"google"});
    });
    Add_Demo_Button(context_, scene_view, "Demo_Exit", "Quit", 60, 410, [&context] { context.native.request_exit(); });
  }

  void show() override { context_.scenes.remove_hidden(); }

 private:
  platform::App_Context& context_;
  bool first_;
};

class Demo_App : public platform::Hosted_App {
 public:
  explicit Demo_App(platform::App_Context& context) : context_(context) {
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
  ~Demo_App() override { context_.stage.remove_key_listener(back_listener_); }

  nlohmann::json state() override {
    return {{"flags", nlohmann::json::object()}, {"settings", nlohmann::json::object()}, {"language", nullptr}};
  }

  void annotate(const platform::Node& node, nlohmann::json& out) override {
    if (node.name == "Demo_Button" || node.name == "Demo_Link" || node.name == "Demo_Store" ||
        node.name == "Demo_Exit") {
      out["kind"] = "button";
      const auto& group = static_cast<const Group&>(node);
      out["props"] = {{"name", node.name}, {"caption", static_cast<const Text&>(*group.children()[1]).text}};
    }
  }

 private:
  platform::App_Context& context_;
  platform::Listener_Id back_listener_ = 0;
};

}  // namespace

std::unique_ptr<platform::Hosted_App> Build_Demo_App(platform::App_Context& context) {
  const platform::Box visible = context.stage.visible();
  auto& backdrop = context.stage.root().add<Rect>(visible.w, visible.h);
  backdrop.position = {visible.x, visible.y};
  backdrop.fill = Fill::solid({1, 1, 1, 1});
  context.scenes.layer().to_front();
  context.scenes.register_scene("Demo.First", [&context] { return std::make_unique<Demo_Scene>(context, true); });
  context.scenes.register_scene("Demo.Second", [&context] { return std::make_unique<Demo_Scene>(context, false); });
  auto app = std::make_unique<Demo_App>(context);
  context.scenes.go_to("Demo.First", platform::Scene_Effect::fade, 250);
  return app;
}
