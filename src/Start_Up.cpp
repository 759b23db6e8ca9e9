#include "Start_Up.hpp"

#include "Build_Settings.hpp"
#include "Scripts/Main_Menu.hpp"
#include "widgets/toolkit.hpp"
#include "Scripts/Conductor_Ampacity.hpp"

const platform::App_Identity& Ampacity_Identity() {
  static const platform::App_Identity identity{
      .maker = "Torvane",
      .name = "Conductor Ampacity",
      .share_folder = "conductor-ampacity",
      .window_title = "Conductor Ampacity",
      .web_view_helper = "ampacity-webview",
  };
  return identity;
}

const char* Analytics_Key_For(const std::string& platform_name) {
  return platform_name == "Android" ? Build_Settings::Analytics_Key_Android : Build_Settings::Analytics_Key_Other;
}

std::unique_ptr<platform::Hosted_App> Build_App(platform::App_Context& context) {
  auto app = std::make_unique<App>(context);

  // 1. The backdrop: first on the root, beneath the scenes layer for the whole run.
  const platform::Box visible = context.stage.visible();
  auto& backdrop = context.stage.root().add<platform::Rect>(visible.w, visible.h);
  backdrop.name = "Backdrop";
  backdrop.position = {visible.x, visible.y};
  backdrop.fill = platform::Fill::solid({1, 1, 1, 1});
  context.scenes.layer().to_front();
  app->Note_Start_Up_Step("backdrop");

  // 2. The whole screen for the app.
  context.native.hide_status_bar();
  app->Note_Start_Up_Step("status_bar");

  // 3. The services, in order. The analytics client and the scene manager come with the
  //    session; the app's own modules are loaded here.
  app->Note_Start_Up_Step("analytics");
  app->Note_Start_Up_Step("scene_manager");
  app->Load_Save_Me();
  app->Note_Start_Up_Step("Save_Me");
  app->Load_Toolkit();
  app->Note_Start_Up_Step("toolkit");
  app->Load_Functions();
  app->Note_Start_Up_Step("Functions");
  app->Load_Keyboard();
  app->Note_Start_Up_Step("Keyboard");

  // 4. The analytics key of this system; no event is logged at start.
  context.analytics.start(Analytics_Key_For(context.native.platform_name()));
  app->Note_Start_Up_Step("analytics_start");

  // 5. The theme; not a default theme, every widget names it.
  app->Toolkit().load_theme("Torvane_Theme", "Torvane_Theme/");
  app->Note_Start_Up_Step("theme");

  // 6. The main menu.
  Register_Main_Menu(*app);
  Register_Conductor_Ampacity(*app);
  context.scenes.go_to("Scripts.Main_Menu", platform::Scene_Effect::fade, 250);
  app->Note_Start_Up_Step("main_menu");
  return app;
}
