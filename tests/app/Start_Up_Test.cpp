// Start-up: the order of its steps, the state it leaves, the analytics key by system, the
// theme, the backdrop and the fade into the main menu.
#include "App_Fixture.hpp"

#include "Build_Settings.hpp"
#include "Scripts/Language_Translations.hpp"
#include "platform/tree_dump.hpp"

namespace {

class Start_Up_Test : public App_Fixture {};

TEST_F(Start_Up_Test, RunsItsStepsInOrderAndLeavesEveryFlagFalse) {
  Start({.Settings = Accepted_Settings()});
  // The app's own state record (the driver's answer carries only its flags, settings and language).
  const nlohmann::json state = UI().session().state();
  EXPECT_EQ(state["start_up"],
            nlohmann::json::array({"backdrop", "status_bar", "analytics", "scene_manager", "Save_Me", "toolkit",
                                   "Functions", "Keyboard", "analytics_start", "theme", "main_menu"}));
  EXPECT_EQ(state["flags"], nlohmann::json({{"Common_Window_Active", false},
                                            {"Exit_Window_Active", false},
                                            {"Keyboard_Window_Active", false},
                                            {"Alert_Window_Active", false}}));
  EXPECT_TRUE(UI().native().status_bar_hidden());
  // No event is logged at start.
  EXPECT_TRUE(UI().analytics().started());
  EXPECT_TRUE(UI().analytics().events().empty());
}

// The identity that start-up hands to the platform names what the build makes: the folder
// that installs the resources and the web view helper beside the executable.
TEST(Start_Up_Identity, NamesTheShareFolderAndTheHelperThatTheBuildInstalls) {
  const platform::App_Identity& identity = Ampacity_Identity();
  EXPECT_EQ(identity.share_folder, AMPACITY_SHARE_FOLDER);
#ifdef AMPACITY_WEB_VIEW_HELPER
  EXPECT_EQ(identity.web_view_helper, AMPACITY_WEB_VIEW_HELPER);
#endif
  // The preference folder README names, where the settings of every earlier run are.
  EXPECT_EQ(identity.maker, "Torvane");
  EXPECT_EQ(identity.name, "Conductor Ampacity");
  EXPECT_EQ(identity.window_title, "Conductor Ampacity");
}

TEST_F(Start_Up_Test, ChoosesTheAnalyticsKeyByTheSystemName) {
  struct Case {
    std::string Platform;
    std::string Key;
  };
  const Case cases[] = {
      {"Android", Build_Settings::Analytics_Key_Android},
      {"iPhone OS", Build_Settings::Analytics_Key_Other},
      {"Linux", Build_Settings::Analytics_Key_Other},
      {"android", Build_Settings::Analytics_Key_Other},
  };
  for (const Case& c : cases) {
    Start({.Platform_Name = c.Platform, .Settings = Accepted_Settings()});
    EXPECT_EQ(UI().analytics().key(), c.Key) << c.Platform;
    EXPECT_EQ(UI().analytics().key().size(), 20u);
  }
  EXPECT_NE(std::string(Build_Settings::Analytics_Key_Android), Build_Settings::Analytics_Key_Other);
}

TEST_F(Start_Up_Test, LoadsTheThemeWithoutMakingItADefault) {
  Start({.Settings = Accepted_Settings()});
  const widgets::Theme* theme = Toolkit().theme("Torvane_Theme");
  ASSERT_NE(theme, nullptr);
  EXPECT_EQ(theme->folder, "Torvane_Theme/");
  // A widget that names no theme is refused.
  widgets::Button_Options options;
  options.name = "Button_Without_Theme";
  EXPECT_EQ(Toolkit().create<widgets::Button>(options), nullptr);
}

TEST_F(Start_Up_Test, FadesIntoTheMainMenuOver250Ms) {
  Start({.Settings = Accepted_Settings()});
  // The main menu exists from the start of the change and fades in over 250 ms.
  EXPECT_EQ(UI().scenes().current(), "Scripts.Main_Menu");
  EXPECT_TRUE(UI().scenes().exists("Scripts.Main_Menu"));
  const std::string view = "Scripts.Main_Menu";
  Advance(125);
  ASSERT_FALSE(Widget(view).is_null());
  const double half = Widget(view)["alpha"].get<double>();
  EXPECT_GT(half, 0.3);
  EXPECT_LT(half, 0.7);
  Advance(115);
  EXPECT_TRUE(UI().scenes().changing());
  Advance(15);
  EXPECT_FALSE(UI().scenes().changing());
  EXPECT_EQ(Widget(view)["alpha"], 1);
}

TEST_F(Start_Up_Test, BackdropCoversTheVisibleAreaBeneathTheScenes) {
  for (auto [w, h] : {std::pair{640, 960}, std::pair{1080, 1920}, std::pair{768, 1024}}) {
    Start({.Width = w, .Height = h, .Settings = Accepted_Settings()});
    const platform::Group& root = Stage().root();
    ASSERT_GE(root.children().size(), 2u);
    const auto* backdrop = dynamic_cast<const platform::Rect*>(root.children()[0].get());
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->fill.kind, platform::Fill::Kind::solid);
    EXPECT_EQ(backdrop->fill.top.r + backdrop->fill.top.g + backdrop->fill.top.b + backdrop->fill.top.a, 4.0f);
    const platform::Box visible = Visible();
    EXPECT_EQ(backdrop->position.x, visible.x);
    EXPECT_EQ(backdrop->position.y, visible.y);
    EXPECT_EQ(backdrop->width, visible.w);
    EXPECT_EQ(backdrop->height, visible.h);
    // The scenes lie above it.
    EXPECT_EQ(root.children()[1].get(), &UI().scenes().layer());
  }
}

// The content area fitted to each screen shape: no strips at 2:3, equal strips above and below
// on a taller screen, left and right on a wider one; the menu's white view and the backdrop
// cover them.
TEST_F(Start_Up_Test, LetterboxesTheContentAreaByScreenShape) {
  struct Case {
    int Width, Height;
    platform::Box Visible;
  };
  const Case cases[] = {
      {640, 960, {0, 0, 320, 480}},
      {320, 480, {0, 0, 320, 480}},
      {1080, 1920, {0, -(1920 / 3.375f - 480) / 2, 320, 1920 / 3.375f}},  // 9:16
      {1536, 2048, {-20, 0, 360, 480}},                                     // 3:4
  };
  for (const Case& c : cases) {
    Start_And_Settle({.Width = c.Width, .Height = c.Height, .Settings = Accepted_Settings()});
    const std::string screen = std::to_string(c.Width) + "x" + std::to_string(c.Height);
    const platform::Box visible = Visible();
    EXPECT_NEAR(visible.x, c.Visible.x, 0.01) << screen;
    EXPECT_NEAR(visible.y, c.Visible.y, 0.01) << screen;
    EXPECT_NEAR(visible.w, c.Visible.w, 0.01) << screen;
    EXPECT_NEAR(visible.h, c.Visible.h, 0.01) << screen;
    // The strips are equal: the content area's centre is the screen's.
    EXPECT_NEAR(visible.x + visible.w / 2, 160, 0.01) << screen;
    EXPECT_NEAR(visible.y + visible.h / 2, 240, 0.01) << screen;
    // The menu's background, white, covers the strips too.
    const auto* background =
        dynamic_cast<const platform::Rect*>(platform::find_named(Stage().root(), "Main_Menu_Background"));
    ASSERT_NE(background, nullptr) << screen;
    const platform::Box drawn = background->content_bounds();
    EXPECT_NEAR(drawn.x, visible.x, 0.01) << screen;
    EXPECT_NEAR(drawn.y, visible.y, 0.01) << screen;
    EXPECT_NEAR(drawn.w, visible.w, 0.01) << screen;
    EXPECT_NEAR(drawn.h, visible.h, 0.01) << screen;
    EXPECT_EQ(background->fill.top.r + background->fill.top.g + background->fill.top.b, 3.0f) << screen;
  }
}

TEST_F(Start_Up_Test, FirstStartWritesTheDefaultsInTheDeviceLanguage) {
  struct Case {
    std::string UI_Language;
    int Language;
  };
  for (const Case& c : {Case{"en", 1}, Case{"es", 2}, Case{"Spanish", 2}, Case{"es-MX", 1}, Case{"ES", 1}}) {
    std::filesystem::remove(Settings_Path());
    Start({.UI_Language = c.UI_Language});
    const nlohmann::json expected = {{"TC_Accepted", false},        {"Toggle_Settings", true},
                                     {"Measurement", "Standard"},   {"Language", c.Language},
                                     {"Temperature", "Fahrenheit"}};
    EXPECT_EQ(Settings_File(), expected) << c.UI_Language;
    EXPECT_EQ(UI().state()["settings"], expected);
    EXPECT_EQ(UI().state()["language"], c.Language);
    EXPECT_EQ(Fn().Language, &Language_Translations()[static_cast<size_t>(c.Language - 1)]);
  }
}

TEST_F(Start_Up_Test, AValidRecordKeepsItsLanguageAndAnUnknownOneLeavesEnglish) {
  Start({.UI_Language = "es", .Settings = Accepted_Settings(1)});
  EXPECT_EQ(Fn().Language->Number, 1);
  Start({.Settings = Accepted_Settings(2)});
  EXPECT_EQ(Fn().Language->Number, 2);
  nlohmann::json unknown = Accepted_Settings(7);
  Start({.Settings = unknown});
  EXPECT_EQ(Fn().Language->Number, 1);
  EXPECT_EQ(Settings_File(), unknown);
}

TEST_F(Start_Up_Test, BuildsTheAppsListInTheCurrentLanguage) {
  for (int language : {1, 2}) {
    Start({.Settings = Accepted_Settings(language)});
    const Language_Table& table = Language_Translations()[static_cast<size_t>(language - 1)];
    // As loaded (the main menu has given it its parentList since), and as built again.
    for (int building = 0; building < 2; ++building) {
      if (building == 1) Fn().Build_More_Electrical_Applications();
      const widgets::List_Ptr apps = Fn().More_Electrical_Applications;
      ASSERT_NE(apps, nullptr);
      EXPECT_EQ(apps->Name, "More_Applications");
      if (building == 1) {
        EXPECT_EQ(apps->parentList, nullptr);
      }
      ASSERT_EQ(apps->items.size(), 3u);
      for (int i = 0; i < 3; ++i) {
        const widgets::List_Item& item = apps->items[static_cast<size_t>(i)];
        EXPECT_EQ(item.caption, table.Entry(App_Name_Entries[static_cast<std::size_t>(i)]));
        EXPECT_EQ(item.iconL, 20);
        EXPECT_EQ(item.fields["Apple_ID"], Build_Settings::App_Store_Ids[i].Apple_ID);
        EXPECT_EQ(item.fields["Android_ID"], Build_Settings::App_Store_Ids[i].Android_ID);
      }
    }
    EXPECT_EQ(Fn().Version, "1.6.5");
  }
}

}  // namespace
