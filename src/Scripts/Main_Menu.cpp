// The main menu scene: a white backdrop over the visible area, and the terms window each time
// the scene is built.
#include "Scripts/Main_Menu.hpp"

#include <memory>

#include "App.hpp"
#include "Scripts/Functions.hpp"

namespace {

class Main_Menu : public platform::Scene {
 public:
  explicit Main_Menu(App& app) : App_(app) {}

  void create(platform::Group& view) override {
    const platform::Box visible = App_.Stage().visible();
    auto& background = view.add<platform::Rect>(visible.w, visible.h);
    background.position = {visible.x, visible.y};
    background.fill = platform::Fill::solid({1, 1, 1, 1});
    App_.Functions().Show_Terms_And_Conditions_Window();
  }

 private:
  App& App_;
};

}  // namespace

void Register_Main_Menu(App& app) {
  app.Scenes().register_scene("Scripts.Main_Menu", [&app] { return std::make_unique<Main_Menu>(app); });
}
