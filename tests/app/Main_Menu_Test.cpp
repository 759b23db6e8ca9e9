// The main menu end to end: what it builds per language and screen, the terms window at first
// start, every item, the apps list there and back, the store pop-ups, the language rebuild,
// the scenes it removes and the screenshots of the README.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Build_Settings.hpp"
#include "Menu_Fixture.hpp"
#include "platform/device_presets.hpp"

namespace {

class Main_Menu_Test : public Menu_Fixture {};

using Part = widgets::List::Part;

TEST_F(Main_Menu_Test, BuildsTheMainListFromTheCurrentLanguage) {
  for (int language : {1, 2}) {
    Open_Menu(language);
    const Language_Table& table = Table(language);
    const nlohmann::json menu = Widget(Main_Menu_List_Widget_Name);
    ASSERT_FALSE(menu.is_null());
    EXPECT_EQ(menu["caption"], table.Entry(Language_Entry::Main_List_Caption));
    EXPECT_EQ(menu["list"], "Main");
    EXPECT_EQ(menu["back_button"], false);
    const nlohmann::json expected = nlohmann::json::array({
        {{"caption", table.Entry(Language_Entry::Menu_Conductor_Ampacity)}, {"iconL", 20}, {"iconR", 0}},
        {{"caption", table.Entry(Language_Entry::Menu_More_Apps)}, {"iconL", 20}, {"iconR", 0}},
        {{"caption", table.Entry(Language_Entry::Menu_Contact_Us)}, {"iconL", 37}, {"iconR", 0}},
        {{"caption", table.Entry(Language_Entry::Menu_Regional_Settings)},
         {"iconL", 11},
         {"iconR", table.Regional_Flag_Icon}},
    });
    EXPECT_EQ(menu["rows"], expected) << language;
    EXPECT_EQ(table.Regional_Flag_Icon, language == 1 ? 61 : 62);

    // The list shown is the one in slot 1, and the apps list leads back to it.
    widgets::List* list = Menu_List();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(Fn().Saved_Lists.size(), 1u);
    EXPECT_EQ(Fn().Saved_Lists[1], list->list());
    EXPECT_EQ(list->list()->parentList, nullptr);
    EXPECT_EQ(Fn().More_Electrical_Applications->parentList, list->list());
    EXPECT_EQ(list->item_height(), 50);
    EXPECT_EQ(list->font_size(), 16);

    ASSERT_NE(Logo(), nullptr);
    EXPECT_EQ(Logo()->file, table.Main_Logo_Location);
    EXPECT_EQ(Logo()->file, language == 1 ? "Images/Main_Logo_English.png" : "Images/Main_Logo_Spanish.png");
  }
}

TEST_F(Main_Menu_Test, PlacesTheLogoAtTheTopAndTheListAtTheBottomOfEveryScreen) {
  struct Case {
    int Width, Height;
    float Logo_Scale;
  };
  // 2:3 and 9:16 are 320 units wide; 3:4 and 3:5 letterbox at the sides and scale the logo.
  for (const Case& c : {Case{640, 960, 1.0f}, Case{1080, 1920, 1.0f}, Case{768, 1024, 1.13f}, Case{1080, 1440, 1.13f}}) {
    Open_Menu(1, c.Width, c.Height);
    const platform::Box visible = Visible();
    EXPECT_EQ(visible.w > 320, c.Logo_Scale > 1) << c.Width << "x" << c.Height;

    const platform::Box list = Frame(Main_Menu_List_Widget_Name);
    EXPECT_FLOAT_EQ(list.w, 304);
    EXPECT_FLOAT_EQ(list.h, 240);
    EXPECT_FLOAT_EQ(list.x, 8);
    EXPECT_NEAR(list.y + list.h, visible.y + visible.h, 0.01) << c.Width << "x" << c.Height;
    // The title row and the four rows fill the list exactly.
    widgets::List* menu = Menu_List();
    EXPECT_EQ(menu->rows_top(), 40);
    EXPECT_NEAR(menu->row_bounds(4)->y + menu->row_bounds(4)->h, visible.y + visible.h, 0.01);
    EXPECT_EQ(menu->max_scroll(), 0);

    ASSERT_NE(Logo(), nullptr);
    const platform::Box logo = Logo()->content_bounds();
    EXPECT_NEAR(logo.w, 320 * c.Logo_Scale, 0.01) << c.Width << "x" << c.Height;
    EXPECT_NEAR(logo.h, 125 * c.Logo_Scale, 0.01);
    EXPECT_NEAR(logo.x + logo.w / 2, 160, 0.01);
    EXPECT_NEAR(logo.y, visible.y, 0.01);
    // Logo and list never overlap.
    EXPECT_LE(logo.y + logo.h, list.y);
  }
}

TEST_F(Main_Menu_Test, FirstStartShowsTheTermsUntilTheyAreAccepted) {
  Start_And_Settle();
  ASSERT_TRUE(Exists("Terms_And_Conditions_Window"));
  EXPECT_TRUE(Common_Window_Active());
  EXPECT_EQ(Settings_File()["TC_Accepted"], false);
  // The back key is taken and does nothing while the terms are open.
  EXPECT_TRUE(Key("back"));
  Settle();
  EXPECT_TRUE(Exists("Terms_And_Conditions_Window"));
  EXPECT_FALSE(Exists(Exit_Dialog));
  EXPECT_FALSE(UI().native().exit_requested());
  // The modal shading keeps the menu from taking a tap.
  Tap_At(160, Visible().y + Visible().h - 120);
  Settle();
  EXPECT_EQ(UI().scenes().current(), Menu_Scene);

  ASSERT_TRUE(Tap("Button_Accept"));
  EXPECT_FALSE(Exists("Terms_And_Conditions_Window"));
  EXPECT_FALSE(Common_Window_Active());
  EXPECT_EQ(Settings_File()["TC_Accepted"], true);

  // Accepted once, the menu opens without them from then on.
  Restart();
  Settle();
  EXPECT_FALSE(Exists("Terms_And_Conditions_Window"));
  EXPECT_FALSE(Common_Window_Active());
  EXPECT_TRUE(Exists(Main_Menu_List_Widget_Name));
}

TEST_F(Main_Menu_Test, DecliningTheTermsEndsTheAppWithoutSavingThem) {
  Start_And_Settle();
  ASSERT_TRUE(Tap("Button_Decline"));
  EXPECT_TRUE(UI().native().exit_requested());
  EXPECT_EQ(Settings_File()["TC_Accepted"], false);
  Restart();
  Settle();
  EXPECT_TRUE(Exists("Terms_And_Conditions_Window"));
}

TEST_F(Main_Menu_Test, TheCalculatorItemSlidesToTheCalculatorAndTheMenuGoes) {
  Open_Menu();
  Tap_Menu_Row(1);
  EXPECT_EQ(UI().scenes().current(), Calculator_Scene);
  EXPECT_TRUE(UI().scenes().changing());
  // The menu moves out to the left over 400 ms.
  Advance(200);
  const double x = Widget(Menu_Scene)["bounds"]["x"].get<double>();
  EXPECT_LT(x, -100);
  EXPECT_GT(x, -220);
  EXPECT_TRUE(UI().scenes().exists(Menu_Scene));
  Advance(210);
  EXPECT_FALSE(UI().scenes().changing());
  EXPECT_FALSE(UI().scenes().exists(Menu_Scene));
  // Its list widget went with it, and its language rebuild does nothing now.
  EXPECT_FALSE(Exists(Main_Menu_List_Widget_Name));
  Fn().Update_Language();
  EXPECT_FALSE(Exists(Main_Menu_List_Widget_Name));
  EXPECT_TRUE(Exists("Button_Back"));
}

TEST_F(Main_Menu_Test, ReturningFromTheCalculatorBuildsTheMenuAnewAndRemovesTheCalculator) {
  Open_Menu();
  const widgets::List_Ptr first = Fn().Saved_Lists[1];
  Go_To_Calculator();
  ASSERT_TRUE(Tap("Button_Back"));
  EXPECT_EQ(UI().scenes().current(), Menu_Scene);
  ASSERT_TRUE(Exists(Main_Menu_List_Widget_Name));
  EXPECT_NE(Fn().Saved_Lists[1], first);
  EXPECT_EQ(Menu_List()->list(), Fn().Saved_Lists[1]);
  EXPECT_EQ(Fn().More_Electrical_Applications->parentList, Fn().Saved_Lists[1]);
  EXPECT_TRUE(UI().scenes().exists(Calculator_Scene));
  Settle();
  EXPECT_FALSE(UI().scenes().exists(Calculator_Scene));
  EXPECT_FALSE(Exists("Button_Back"));
  // The new menu installed its own language rebuild.
  Fn().Language = &Table(2);
  Fn().Build_More_Electrical_Applications();
  Fn().Update_Language();
  EXPECT_EQ(Menu_Captions()[0], Table(2).Entry(Language_Entry::Menu_Conductor_Ampacity));
  EXPECT_EQ(Fn().Saved_Lists[1], Menu_List()->list());
  EXPECT_EQ(Fn().More_Electrical_Applications->parentList, Menu_List()->list());
  // And the calculator can be built again.
  Go_To_Calculator();
  EXPECT_TRUE(Exists("Button_Back"));
}

TEST_F(Main_Menu_Test, TheAppsListSlidesInAndTheBackButtonReturns) {
  Open_Menu();
  Tap_Menu_Row(2);
  EXPECT_EQ(Events_Named("More Electrical Applications Viewed"), 1);
  widgets::List* menu = Menu_List();
  EXPECT_TRUE(menu->sliding());
  // The main list's rows leave to the left.
  Advance(125);
  EXPECT_LT(menu->row_bounds(1)->x, 8 - 50);
  Settle();
  EXPECT_FALSE(menu->sliding());
  EXPECT_EQ(Menu_Shows(), "More_Applications");
  EXPECT_EQ(menu->list(), Fn().More_Electrical_Applications);
  EXPECT_EQ(Widget(Main_Menu_List_Widget_Name)["back_button"], true);
  const nlohmann::json rows = Widget(Main_Menu_List_Widget_Name)["rows"];
  ASSERT_EQ(rows.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rows[static_cast<std::size_t>(i)]["caption"], Table(1).Entry(App_Name_Entries[static_cast<std::size_t>(i)]));
    EXPECT_EQ(rows[static_cast<std::size_t>(i)]["iconL"], 20);
  }
  // The title stays the menu's.
  EXPECT_EQ(Widget(Main_Menu_List_Widget_Name)["caption"], Table(1).Entry(Language_Entry::Main_List_Caption));

  Tap_Back_Button(Main_Menu_List_Widget_Name);
  Advance(125);
  EXPECT_GT(menu->row_bounds(1)->x, 8 + 50);  // the apps leave to the right
  Settle();
  EXPECT_EQ(Menu_Shows(), "Main");
  EXPECT_EQ(menu->list(), Fn().Saved_Lists[1]);
  EXPECT_EQ(Widget(Main_Menu_List_Widget_Name)["back_button"], false);
  EXPECT_EQ(Events_Named("More Electrical Applications Viewed"), 1);

  // Every opening logs the event once more.
  Tap_Menu_Row(2);
  Settle();
  EXPECT_EQ(Events_Named("More Electrical Applications Viewed"), 2);
  EXPECT_TRUE(UI().native().requests().empty());
}

TEST_F(Main_Menu_Test, EachAppOpensTheStorePopUpWithItsIdentifiers) {
  Open_Menu();
  Tap_Menu_Row(2);
  Settle();
  for (int i = 1; i <= 3; ++i) {
    UI().native().clear();
    // Its caption and either icon's place act alike.
    for (Part part : {Part::row, Part::left_icon}) {
      Tap_Menu_Row(i, part);
    }
    const auto& requests = UI().native().requests();
    ASSERT_EQ(requests.size(), 2u) << i;
    for (const platform::Native_Request& request : requests) {
      EXPECT_EQ(request.kind, "store_popup");
      EXPECT_EQ(request.ios, Build_Settings::App_Store_Ids[i - 1].Apple_ID);
      EXPECT_EQ(request.android, Build_Settings::App_Store_Ids[i - 1].Android_ID);
      EXPECT_EQ(request.stores, std::vector<std::string>{"google"});
    }
  }
  // The pop-up leaves the app where it was.
  EXPECT_EQ(Menu_Shows(), "More_Applications");
  EXPECT_FALSE(Common_Window_Active());
}

TEST_F(Main_Menu_Test, TheContactItemOpensTheContactWindow) {
  Open_Menu();
  for (Part part : {Part::row, Part::left_icon}) {
    Tap_Menu_Row(3, part);
    ASSERT_TRUE(Exists("Contact_Window"));
    EXPECT_TRUE(Common_Window_Active());
    ASSERT_TRUE(Tap("Button_Contact_Done"));
    EXPECT_FALSE(Exists("Contact_Window"));
    EXPECT_FALSE(Common_Window_Active());
    Settle();
  }
  EXPECT_EQ(UI().scenes().current(), Menu_Scene);
}

TEST_F(Main_Menu_Test, TheRegionalItemOpensTheRegionalSettingsAlsoFromItsIcons) {
  Open_Menu();
  // The caption, the settings icon and the flag icon open the same window.
  for (Part part : {Part::row, Part::left_icon, Part::right_icon}) {
    Tap_Menu_Row(4, part);
    ASSERT_TRUE(Exists("Regional_Settings_Window")) << static_cast<int>(part);
    EXPECT_TRUE(Common_Window_Active());
    ASSERT_TRUE(Tap("Button_Cancel"));
    EXPECT_FALSE(Exists("Regional_Settings_Window"));
    Settle();
  }
  EXPECT_EQ(Fn().Language->Number, 1);
}

TEST_F(Main_Menu_Test, UpdateLanguageRebuildsTheMenuAtOnce) {
  Open_Menu(1);
  const widgets::List_Ptr english = Fn().Saved_Lists[1];
  Fn().Language = &Table(2);
  Fn().Build_More_Electrical_Applications();
  Fn().Update_Language();

  const Language_Table& spanish = Table(2);
  widgets::List* menu = Menu_List();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->sliding());
  EXPECT_EQ(Widget(Main_Menu_List_Widget_Name)["caption"], spanish.Entry(Language_Entry::Main_List_Caption));
  EXPECT_EQ(Menu_Captions(), (std::vector<std::string>{spanish.Entry(Language_Entry::Menu_Conductor_Ampacity),
                                                       spanish.Entry(Language_Entry::Menu_More_Apps),
                                                       spanish.Entry(Language_Entry::Menu_Contact_Us),
                                                       spanish.Entry(Language_Entry::Menu_Regional_Settings)}));
  EXPECT_EQ(Widget(Main_Menu_List_Widget_Name)["rows"][3]["iconR"], 62);
  EXPECT_NE(Fn().Saved_Lists[1], english);
  EXPECT_EQ(Fn().Saved_Lists[1], menu->list());
  EXPECT_EQ(Fn().More_Electrical_Applications->parentList, menu->list());
  ASSERT_NE(Logo(), nullptr);
  EXPECT_EQ(Logo()->file, "Images/Main_Logo_Spanish.png");
  // One logo, in the same place.
  int logos = 0;
  for (const auto& child : dynamic_cast<const platform::Group*>(platform::find_named(Stage().root(), "Main_Menu_Logo"))
                               ->children()) {
    logos += child->alive() ? 1 : 0;
  }
  EXPECT_EQ(logos, 1);
  EXPECT_NEAR(Logo()->content_bounds().y, Visible().y, 0.01);

  // The Spanish captions now act: the apps list opens from entry 3 and leads back to the new list.
  Tap_Menu_Row(2);
  Settle();
  EXPECT_EQ(Menu_Shows(), "More_Applications");
  Tap_Back_Button(Main_Menu_List_Widget_Name);
  Settle();
  EXPECT_EQ(menu->list(), Fn().Saved_Lists[1]);
  EXPECT_EQ(Menu_Captions()[0], spanish.Entry(Language_Entry::Menu_Conductor_Ampacity));
}

TEST_F(Main_Menu_Test, ALanguageChosenInTheRegionalSettingsRedrawsTheMenu) {
  Open_Menu(1);
  Tap_Menu_Row(4);
  ASSERT_TRUE(Exists("Regional_Settings_Window"));
  Settle();
  // The language sub-list, then Spanish in it, then OK.
  Tap_Row("Regional_Settings_List_Widget", 1);
  Settle();
  ASSERT_TRUE(UI().tap_text(Table(2).Name));
  Settle();
  ASSERT_TRUE(Tap("Button_OK"));
  EXPECT_FALSE(Exists("Regional_Settings_Window"));

  const Language_Table& spanish = Table(2);
  EXPECT_EQ(Fn().Language->Number, 2);
  EXPECT_EQ(Settings_File()["Language"], 2);
  EXPECT_EQ(Widget(Main_Menu_List_Widget_Name)["caption"], spanish.Entry(Language_Entry::Main_List_Caption));
  EXPECT_EQ(Menu_Captions(), (std::vector<std::string>{spanish.Entry(Language_Entry::Menu_Conductor_Ampacity),
                                                       spanish.Entry(Language_Entry::Menu_More_Apps),
                                                       spanish.Entry(Language_Entry::Menu_Contact_Us),
                                                       spanish.Entry(Language_Entry::Menu_Regional_Settings)}));
  EXPECT_EQ(Widget(Main_Menu_List_Widget_Name)["rows"][3]["iconR"], 62);
  EXPECT_EQ(Logo()->file, "Images/Main_Logo_Spanish.png");
  EXPECT_EQ(Fn().Saved_Lists[1], Menu_List()->list());

  // The apps list is the new one, in Spanish, with its identifiers, leading back to the new list.
  Tap_Menu_Row(2);
  Settle();
  EXPECT_EQ(Menu_List()->list(), Fn().More_Electrical_Applications);
  EXPECT_EQ(Menu_Captions(), (std::vector<std::string>{spanish.Entry(Language_Entry::First_App_Name),
                                                        spanish.Entry(Language_Entry::Second_App_Name),
                                                        spanish.Entry(Language_Entry::Third_App_Name)}));
  EXPECT_EQ(Fn().More_Electrical_Applications->parentList, Fn().Saved_Lists[1]);
  Tap_Menu_Row(2);
  ASSERT_EQ(UI().native().requests().size(), 1u);
  EXPECT_EQ(UI().native().requests()[0].ios, Build_Settings::App_Store_Ids[1].Apple_ID);

  // The calculator, built after the change, speaks Spanish too.
  Tap_Back_Button(Main_Menu_List_Widget_Name);
  Settle();
  Go_To_Calculator();
  EXPECT_EQ(Toolkit().find("Button_Back")->caption(), spanish.Entry(Language_Entry::Back_Button));
  ASSERT_TRUE(Tap("Button_Back"));
  Settle();
  EXPECT_EQ(Menu_Captions()[0], spanish.Entry(Language_Entry::Menu_Conductor_Ampacity));
  EXPECT_EQ(Logo()->file, "Images/Main_Logo_Spanish.png");
}

// Each language has its own logo at every density, and the menu draws it without trouble.
TEST_F(Main_Menu_Test, EachLanguagesLogoIsDrawnAtEveryDensity) {
  auto read = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::filesystem::path shot = Documents / "frame.png";
  for (auto [w, h] : {std::pair{320, 480}, std::pair{640, 960}, std::pair{1280, 1920}}) {
    for (int language : {1, 2}) {
      Open_Menu(language, w, h);
      ASSERT_TRUE(UI().screenshot(shot.string()));
      for (const std::string& line : UI().console().lines()) {
        EXPECT_EQ(line.find("Image"), std::string::npos) << w << "x" << h << ": " << line;
      }
    }
    // The two languages' files differ at this density ("" at 1x, "@2x", "@4x").
    const std::string density = w == 320 ? "" : w == 640 ? "@2x" : "@4x";
    const std::filesystem::path images = std::filesystem::path(The_App().Resources_Folder()) / "Images";
    const std::string english = read(images / ("Main_Logo_English" + density + ".png"));
    const std::string spanish = read(images / ("Main_Logo_Spanish" + density + ".png"));
    EXPECT_GT(english.size(), 1000u) << density;
    EXPECT_GT(spanish.size(), 1000u) << density;
    EXPECT_NE(english, spanish) << density;
  }
  // A rebuild for a new language draws the new logo without trouble too.
  Open_Menu(1);
  Fn().Language = &Table(2);
  Fn().Build_More_Electrical_Applications();
  Fn().Update_Language();
  ASSERT_TRUE(UI().screenshot(shot.string()));
  for (const std::string& line : UI().console().lines()) EXPECT_EQ(line.find("Image"), std::string::npos) << line;
}

// The README's pictures: the main menu in English and Spanish at 2:3 and 9:16, on the screens
// of the executable's --device.
struct Readme_Shot {
  int Language;
  const char* Device;
  const char* File;
};
constexpr Readme_Shot Readme_Shots[] = {{1, "2x3", "main-menu-en.png"},
                                        {2, "2x3", "main-menu-es.png"},
                                        {1, "9x16", "main-menu-en-9x16.png"},
                                        {2, "9x16", "main-menu-es-9x16.png"}};

std::string Read_Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(Main_Menu_Test, ScreenshotsInEnglishAndSpanish) {
  const std::filesystem::path docs = Docs_Folder();
  std::error_code ec;
  std::filesystem::create_directories(docs, ec);
  for (const Readme_Shot& shot : Readme_Shots) {
    const platform::Device_Preset* device = platform::find_device_preset(shot.Device);
    ASSERT_NE(device, nullptr) << shot.Device;
    Open_Menu(shot.Language, device->width, device->height);
    EXPECT_TRUE(UI().screenshot((docs / shot.File).string())) << shot.File;
    EXPECT_GT(std::filesystem::file_size(docs / shot.File), 1000u);
  }
}

// The options README documents reproduce its pictures: `ampacity --device NAME --documents DIR
// --screenshot FILE`, DIR holding the settings of a user who has accepted the terms, writes
// the very file that the test above writes for README.
TEST_F(Main_Menu_Test, TheDocumentedOptionsDrawTheReadmePictures) {
  const std::filesystem::path shots = Documents / "shots";
  std::filesystem::create_directories(shots);
  for (const Readme_Shot& shot : Readme_Shots) {
    const platform::Device_Preset* device = platform::find_device_preset(shot.Device);
    ASSERT_NE(device, nullptr) << shot.Device;
    Open_Menu(shot.Language, device->width, device->height);
    const std::filesystem::path drawn = shots / ("harness-" + std::string(shot.File));
    ASSERT_TRUE(UI().screenshot(drawn.string())) << shot.File;
    const std::filesystem::path written = shots / ("executable-" + std::string(shot.File));
    const std::string command = std::string("'") + AMPACITY_EXECUTABLE + "' --device " + shot.Device +
                                " --documents '" + Documents.string() + "' --screenshot '" + written.string() +
                                "' > '" + (shots / "out.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command << "\n" << Read_Bytes(shots / "out.txt");
    const std::string want = Read_Bytes(drawn);
    ASSERT_GT(want.size(), 1000u) << shot.File;
    EXPECT_TRUE(Read_Bytes(written) == want) << shot.File << " differs from what --device " << shot.Device
                                             << " draws";
  }
}

}  // namespace
