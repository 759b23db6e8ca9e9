// The back key end to end: which key events count, and what a press does on the main list, the
// apps list, the calculator, over the dialogs, the keypad, an alert and the terms window, and
// during the slides between the screens.
#include "Menu_Fixture.hpp"
#include "Scripts/Conductor_Ampacity.hpp"

namespace {

class Back_Key_Test : public Menu_Fixture {
 protected:
  std::string Exit_Button(int position) { return std::string(Exit_Dialog) + "_Button_" + std::to_string(position); }

  // Taps a keypad key ("0" to "9", "Point") where it is drawn.
  void Press_Key(const std::string& key) {
    const platform::Node* body = platform::find_named(Stage().root(), "Keypad_Key_" + key + "_Body");
    ASSERT_NE(body, nullptr) << key;
    const platform::Box b = body->content_bounds();
    Tap_At(b.x + b.w / 2, b.y + b.h / 2);
  }

  // The calculator with the current's input window open and the keypad showing `typed`.
  void Open_Keypad_On_The_Calculator(const std::string& typed) {
    Open_Menu();
    Go_To_Calculator();
    ASSERT_TRUE(Tap("flaIn"));
    ASSERT_TRUE(Exists("Input_Window"));
    Settle();
    ASSERT_TRUE(Tap("Input_Widget"));
    ASSERT_TRUE(Fn().Keyboard_Window_Active);
    Settle();
    for (char c : typed) Press_Key(std::string(1, c));
    ASSERT_EQ(Toolkit().find("Input_Box")->caption(), typed);
  }

  std::string Caption_Of(const std::string& name) {
    widgets::Widget* widget = Toolkit().find(name);
    return widget ? widget->caption() : "<no " + name + ">";
  }
};

TEST_F(Back_Key_Test, OnTheMainListItAsksWhetherToEndTheApp) {
  Open_Menu();
  EXPECT_TRUE(Key("back"));
  ASSERT_TRUE(Exists(Exit_Dialog));
  EXPECT_TRUE(Fn().Exit_Window_Active);
  const nlohmann::json dialog = Widget(Exit_Dialog);
  EXPECT_EQ(dialog["kind"], "dialog");
  EXPECT_EQ(dialog["props"]["caption"], "Exit");
  EXPECT_EQ(dialog["props"]["text"], "Exit The Application?");
  EXPECT_EQ(Caption_Of(Exit_Button(1)), "Yes");
  EXPECT_EQ(Caption_Of(Exit_Button(2)), "No");
  EXPECT_EQ(Toolkit().find(Exit_Dialog)->theme().name, "Torvane_Theme");
  // Title icon 16, Yes with icon 15, No with icon 16; modal.
  EXPECT_EQ(dialog["props"]["icon"], 16);
  EXPECT_EQ(dialog["props"]["modal"], true);
  EXPECT_EQ(Widget(Exit_Button(1))["props"]["icon"], 15);
  EXPECT_EQ(Widget(Exit_Button(2))["props"]["icon"], 16);

  // A second press while it is open does nothing.
  EXPECT_TRUE(Key("back"));
  Settle();
  EXPECT_TRUE(Exists(Exit_Dialog));
  EXPECT_TRUE(Fn().Exit_Window_Active);
  EXPECT_FALSE(UI().native().exit_requested());

  // No closes it; the next press opens it again.
  ASSERT_TRUE(Tap(Exit_Button(2)));
  EXPECT_FALSE(Exists(Exit_Dialog));
  EXPECT_FALSE(Fn().Exit_Window_Active);
  EXPECT_FALSE(UI().native().exit_requested());
  EXPECT_TRUE(Key("back"));
  EXPECT_TRUE(Exists(Exit_Dialog));
  EXPECT_TRUE(Fn().Exit_Window_Active);
  EXPECT_EQ(UI().scenes().current(), Menu_Scene);
}

TEST_F(Back_Key_Test, YesAsksTheSystemToEndTheApp) {
  Open_Menu();
  ASSERT_TRUE(Key("back"));
  Settle();
  ASSERT_TRUE(Tap(Exit_Button(1)));
  EXPECT_TRUE(UI().native().exit_requested());
  ASSERT_EQ(UI().native().requests().size(), 1u);
  EXPECT_EQ(UI().native().requests()[0].kind, "exit");
  EXPECT_FALSE(Exists(Exit_Dialog));
}

TEST_F(Back_Key_Test, TheExitDialogIsModalAndThreeQuartersOfTheScreenWide) {
  for (auto [w, h] : {std::pair{640, 960}, std::pair{1080, 1920}, std::pair{768, 1024}}) {
    Open_Menu(2, w, h);
    ASSERT_TRUE(Key("back"));
    EXPECT_NEAR(Frame(Exit_Dialog).w, Visible().w * 0.75f, 0.01) << w << "x" << h;
    EXPECT_NEAR(Frame(Exit_Dialog).x + Frame(Exit_Dialog).w / 2, 160, 0.01);
    // In the current language.
    EXPECT_EQ(Widget(Exit_Dialog)["props"]["caption"], Table(2).Entry(Language_Entry::Exit_Title));
    EXPECT_EQ(Caption_Of(Exit_Button(1)), Table(2).Entry(Language_Entry::Exit_Yes));
    EXPECT_EQ(Caption_Of(Exit_Button(2)), Table(2).Entry(Language_Entry::Exit_No));
    // A tap on the menu below reaches nothing.
    Settle();
    Tap_Menu_Row(1);
    Settle();
    EXPECT_EQ(UI().scenes().current(), Menu_Scene);
    EXPECT_TRUE(Exists(Exit_Dialog));
  }
}

TEST_F(Back_Key_Test, OnTheAppsListItSlidesBackToTheMainList) {
  Open_Menu();
  Tap_Menu_Row(2);
  Settle();
  ASSERT_EQ(Menu_Shows(), "More_Applications");
  EXPECT_TRUE(Key("back"));
  EXPECT_FALSE(Exists(Exit_Dialog));
  widgets::List* menu = Menu_List();
  EXPECT_EQ(menu->list(), Fn().Saved_Lists[1]);
  // The apps leave to the right, as with the list's own back button.
  Advance(125);
  EXPECT_GT(menu->row_bounds(1)->x, 8 + 50);
  Settle();
  EXPECT_EQ(Menu_Shows(), "Main");
  EXPECT_FALSE(menu->sliding());
  // From the main list the next press asks to end the app.
  EXPECT_TRUE(Key("back"));
  EXPECT_TRUE(Exists(Exit_Dialog));
}

TEST_F(Back_Key_Test, OnTheCalculatorItSlidesToTheMenuOver500Ms) {
  Open_Menu();
  Go_To_Calculator();
  EXPECT_TRUE(Key("back"));
  EXPECT_EQ(UI().scenes().current(), Menu_Scene);
  ASSERT_TRUE(Exists(Main_Menu_List_Widget_Name));
  // The menu comes in from the left: half-way at 250 ms, in place at 500 ms.
  Advance(250);
  EXPECT_NEAR(Widget(Menu_Scene)["bounds"]["x"].get<double>(), -160, 12);
  EXPECT_TRUE(UI().scenes().changing());
  Advance(240);
  EXPECT_TRUE(UI().scenes().changing());
  Advance(20);
  EXPECT_FALSE(UI().scenes().changing());
  EXPECT_EQ(Widget(Menu_Scene)["bounds"]["x"], 0);
  EXPECT_FALSE(UI().scenes().exists(Calculator_Scene));
  EXPECT_EQ(Menu_Shows(), "Main");
}

TEST_F(Back_Key_Test, DuringTheSlidesTheMenuDecides) {
  // Into the calculator: the menu still exists, so the press asks to end the app.
  Open_Menu();
  Tap_Menu_Row(1);
  Advance(100);
  ASSERT_TRUE(UI().scenes().changing());
  EXPECT_TRUE(Key("back"));
  EXPECT_TRUE(Exists(Exit_Dialog));
  EXPECT_EQ(UI().scenes().current(), Calculator_Scene);
  Settle();
  ASSERT_TRUE(Tap(Exit_Button(2)));
  EXPECT_FALSE(Fn().Exit_Window_Active);

  // Back to the menu: the new menu exists from the start of the slide.
  ASSERT_TRUE(Tap("Button_Back"));
  Advance(100);
  ASSERT_TRUE(UI().scenes().changing());
  EXPECT_TRUE(Key("back"));
  EXPECT_TRUE(Exists(Exit_Dialog));
  EXPECT_EQ(UI().scenes().current(), Menu_Scene);
}

// The exit dialog opened during the slide into the calculator stays up once the calculator is
// on screen and the menu gone. It stays modal, a further press finds no menu and slides to a
// new menu behind it, and its buttons still work there: nothing is left stuck.
TEST_F(Back_Key_Test, AnExitDialogOpenedDuringTheSlideOutlivesTheMenu) {
  for (int button : {1, 2}) {
    Open_Menu();
    Tap_Menu_Row(1);
    Advance(100);
    ASSERT_TRUE(Key("back"));
    ASSERT_TRUE(Exists(Exit_Dialog));
    Settle();
    ASSERT_FALSE(UI().scenes().changing());
    ASSERT_FALSE(UI().scenes().exists(Menu_Scene));
    EXPECT_EQ(UI().scenes().current(), Calculator_Scene);
    EXPECT_TRUE(Exists(Exit_Dialog));
    EXPECT_TRUE(Fn().Exit_Window_Active);

    // The calculator below takes no tap.
    Settle();
    Tap("Button_Back");
    Tap("Button_Submit");
    Settle();
    EXPECT_EQ(UI().scenes().current(), Calculator_Scene);
    EXPECT_FALSE(Fn().Alert_Window_Active);

    if (button == 1) {
      // Yes on the calculator screen ends the app.
      ASSERT_TRUE(Tap(Exit_Button(1)));
      EXPECT_TRUE(UI().native().exit_requested());
      EXPECT_FALSE(Exists(Exit_Dialog));
      continue;
    }

    // A press on the calculator screen: no menu, nothing open of Functions, no keypad, so it
    // returns to a new menu; the dialog stays in front.
    EXPECT_TRUE(Key("back"));
    EXPECT_EQ(UI().scenes().current(), Menu_Scene);
    Settle();
    EXPECT_FALSE(UI().scenes().exists(Calculator_Scene));
    EXPECT_TRUE(Exists(Exit_Dialog));
    EXPECT_TRUE(Fn().Exit_Window_Active);
    // With the menu back, a press while the dialog is open does nothing.
    EXPECT_TRUE(Key("back"));
    Settle();
    EXPECT_TRUE(Exists(Exit_Dialog));
    EXPECT_EQ(UI().scenes().current(), Menu_Scene);

    // No closes it and clears the flag; the menu and the back key work as before.
    ASSERT_TRUE(Tap(Exit_Button(2)));
    EXPECT_FALSE(Exists(Exit_Dialog));
    EXPECT_FALSE(Fn().Exit_Window_Active);
    EXPECT_FALSE(UI().native().exit_requested());
    Tap_Menu_Row(3);
    EXPECT_TRUE(Exists("Contact_Window"));
    EXPECT_TRUE(Key("back"));
    EXPECT_FALSE(Exists("Contact_Window"));
    EXPECT_TRUE(Key("back"));
    EXPECT_TRUE(Exists(Exit_Dialog));
  }
}

TEST_F(Back_Key_Test, OnlyKeyDownsOfBackAndInTheSimulatorBCount) {
  struct Case {
    bool Simulator;
    std::string Key;
    platform::Key_Phase Phase;
    bool Handled;
  };
  const Case cases[] = {
      {true, "back", platform::Key_Phase::down, true},   {false, "back", platform::Key_Phase::down, true},
      {true, "b", platform::Key_Phase::down, true},      {false, "b", platform::Key_Phase::down, false},
      {true, "back", platform::Key_Phase::up, false},    {false, "back", platform::Key_Phase::up, false},
      {true, "b", platform::Key_Phase::up, false},       {true, "B", platform::Key_Phase::down, false},
      {true, "escape", platform::Key_Phase::down, false}, {true, "a", platform::Key_Phase::down, false},
  };
  for (const Case& c : cases) {
    Start_And_Settle({.Simulator = c.Simulator, .Settings = Accepted_Settings()});
    const std::string what = c.Key + (c.Phase == platform::Key_Phase::up ? " up" : " down") +
                             (c.Simulator ? " in the simulator" : " on a phone");
    EXPECT_EQ(Key(c.Key, c.Phase), c.Handled) << what;
    EXPECT_EQ(Exists(Exit_Dialog), c.Handled) << what;
  }
}

TEST_F(Back_Key_Test, TheKeyUpIsNeverHandled) {
  Open_Menu();
  // Over the exit dialog, the apps list and the calculator alike.
  EXPECT_TRUE(Key("back"));
  EXPECT_FALSE(Key("back", platform::Key_Phase::up));
  ASSERT_TRUE(Tap(Exit_Button(2)));
  Tap_Menu_Row(2);
  EXPECT_FALSE(Key("back", platform::Key_Phase::up));
  Settle();
  EXPECT_EQ(Menu_Shows(), "More_Applications");
  Tap_Back_Button(Main_Menu_List_Widget_Name);
  Settle();
  Go_To_Calculator();
  EXPECT_FALSE(Key("back", platform::Key_Phase::up));
  EXPECT_FALSE(Key("b", platform::Key_Phase::up));
  Settle();
  EXPECT_EQ(UI().scenes().current(), Calculator_Scene);
}

TEST_F(Back_Key_Test, WithTheKeypadOpenTheFirstPressCommitsItAndTheSecondClosesTheInputWindow) {
  Open_Keypad_On_The_Calculator("42");
  EXPECT_TRUE(Key("back"));
  // The flag is cleared at once; the keypad fades out and writes the number into the field.
  EXPECT_FALSE(Fn().Keyboard_Window_Active);
  EXPECT_TRUE(Exists("Input_Window"));
  Settle();
  EXPECT_FALSE(Fn().Keyboard_Window_Active);
  EXPECT_FALSE(Exists("Input_Box"));
  EXPECT_EQ(Caption_Of("Input_Widget"), "42");
  EXPECT_TRUE(Common_Window_Active());
  const std::string before = Caption_Of("flaIn");

  // The second press closes the input window like Cancel: the selector keeps what it had.
  EXPECT_TRUE(Key("back"));
  EXPECT_FALSE(Exists("Input_Window"));
  EXPECT_FALSE(Common_Window_Active());
  EXPECT_EQ(Caption_Of("flaIn"), before);
  EXPECT_FALSE(Toolkit().find("flaIn")->props().contains("Selection") &&
               Toolkit().find("flaIn")->props()["Selection"] == "42");
  // A third press leaves the calculator.
  EXPECT_TRUE(Key("back"));
  EXPECT_EQ(UI().scenes().current(), Menu_Scene);
}

TEST_F(Back_Key_Test, ASecondPressWhileTheKeypadFadesOutClosesTheInputWindow) {
  Open_Keypad_On_The_Calculator("7");
  EXPECT_TRUE(Key("back"));
  Advance(100);
  // The keypad is still fading, but its flag is already false: the press acts on the input window.
  EXPECT_TRUE(platform::find_named(Stage().root(), "Keypad_Overlay") != nullptr);
  EXPECT_TRUE(Key("back"));
  EXPECT_FALSE(Exists("Input_Window"));
  EXPECT_FALSE(Common_Window_Active());
  EXPECT_EQ(UI().scenes().current(), Calculator_Scene);
  Settle();
  EXPECT_FALSE(Fn().Keyboard_Window_Active);
  EXPECT_EQ(platform::find_named(Stage().root(), "Keypad_Overlay"), nullptr);
  EXPECT_EQ(UI().scenes().current(), Calculator_Scene);
  EXPECT_FALSE(Toolkit().find("flaIn")->props().contains("Selection") &&
               Toolkit().find("flaIn")->props()["Selection"] == "7");
}

TEST_F(Back_Key_Test, OverTheCalculatorsDialogsItClosesThemWithoutApplying) {
  Open_Menu();
  Go_To_Calculator();
  const std::string material = Caption_Of("Button_Selection_Conductor_Material");
  // The list window: a tap marks an item, the back key closes like Cancel.
  ASSERT_TRUE(Tap("Button_Selection_Conductor_Material"));
  ASSERT_TRUE(Exists("List_Window"));
  Settle();
  Tap_Row("List_Widget", 1);
  EXPECT_TRUE(Key("back"));
  EXPECT_FALSE(Exists("List_Window"));
  EXPECT_FALSE(Common_Window_Active());
  EXPECT_EQ(Caption_Of("Button_Selection_Conductor_Material"), material);
  // The help window.
  ASSERT_TRUE(Tap("Button_Help"));
  ASSERT_TRUE(Exists("Help_Window"));
  EXPECT_TRUE(Key("back"));
  EXPECT_FALSE(Exists("Help_Window"));
  EXPECT_FALSE(Common_Window_Active());
  EXPECT_EQ(UI().scenes().current(), Calculator_Scene);
  Settle();
  EXPECT_EQ(UI().scenes().current(), Calculator_Scene);
}

TEST_F(Back_Key_Test, WithAnAlertOpenNothingHappens) {
  Open_Menu();
  Go_To_Calculator();
  ASSERT_TRUE(Tap("Button_Submit"));  // nothing chosen: the missing-input alert
  ASSERT_TRUE(Exists(Calculator_Alert_Name));
  ASSERT_TRUE(Fn().Alert_Window_Active);
  EXPECT_TRUE(Key("back"));
  EXPECT_TRUE(Key("b"));
  Settle();
  EXPECT_TRUE(Exists(Calculator_Alert_Name));
  EXPECT_EQ(UI().scenes().current(), Calculator_Scene);
  EXPECT_FALSE(UI().scenes().exists(Menu_Scene));
  // Its button closes it, and the back key works again.
  ASSERT_TRUE(Tap(std::string(Calculator_Alert_Name) + "_Button_1"));
  EXPECT_FALSE(Fn().Alert_Window_Active);
  EXPECT_TRUE(Key("back"));
  EXPECT_EQ(UI().scenes().current(), Menu_Scene);
}

TEST_F(Back_Key_Test, WithTheTermsOpenNothingHappens) {
  Start_And_Settle();
  ASSERT_TRUE(Exists("Terms_And_Conditions_Window"));
  for (int press = 0; press < 3; ++press) EXPECT_TRUE(Key("back"));
  Settle();
  EXPECT_TRUE(Exists("Terms_And_Conditions_Window"));
  EXPECT_TRUE(Common_Window_Active());
  EXPECT_FALSE(Exists(Exit_Dialog));
  EXPECT_FALSE(UI().native().exit_requested());
  EXPECT_EQ(Settings_File()["TC_Accepted"], false);
  // Once accepted, the back key is the menu's again.
  ASSERT_TRUE(Tap("Button_Accept"));
  EXPECT_TRUE(Key("back"));
  EXPECT_TRUE(Exists(Exit_Dialog));
}

TEST_F(Back_Key_Test, WithTheContactFormOpenTheFirstPressClosesTheFormAndTheSecondTheWindow) {
  Open_Menu();
  Tap_Menu_Row(3);
  ASSERT_TRUE(Exists("Contact_Window"));
  Settle();
  ASSERT_TRUE(Tap("Button_Contact_Form"));
  ASSERT_TRUE(Exists("Contact_Form_Window"));
  EXPECT_TRUE(UI().native().web_view_open());

  EXPECT_TRUE(Key("back"));
  EXPECT_FALSE(Exists("Contact_Form_Window"));
  EXPECT_FALSE(UI().native().web_view_open());
  EXPECT_TRUE(Exists("Contact_Window"));
  EXPECT_TRUE(Common_Window_Active());

  EXPECT_TRUE(Key("back"));
  EXPECT_FALSE(Exists("Contact_Window"));
  EXPECT_FALSE(Common_Window_Active());
  EXPECT_FALSE(Exists(Exit_Dialog));

  // With every window closed the main list asks to end the app.
  EXPECT_TRUE(Key("back"));
  EXPECT_TRUE(Exists(Exit_Dialog));
}

TEST_F(Back_Key_Test, TheRegionalSettingsCloseWithoutSavingAlsoFromASubList) {
  Open_Menu();
  const std::string saved = Settings_Text();
  // From the settings list.
  Tap_Menu_Row(4);
  ASSERT_TRUE(Exists("Regional_Settings_Window"));
  EXPECT_TRUE(Key("back"));
  EXPECT_FALSE(Exists("Regional_Settings_Window"));
  EXPECT_FALSE(Common_Window_Active());
  Settle();

  // From the language sub-list, with Spanish chosen but not applied.
  Tap_Menu_Row(4);
  Settle();
  Tap_Row("Regional_Settings_List_Widget", 1);
  Settle();
  ASSERT_TRUE(UI().tap_text(Table(2).Name));
  Settle();
  EXPECT_TRUE(Key("back"));
  EXPECT_FALSE(Exists("Regional_Settings_Window"));
  EXPECT_FALSE(Exists("Regional_Settings_List_Widget"));
  EXPECT_FALSE(Common_Window_Active());
  EXPECT_EQ(Settings_Text(), saved);
  EXPECT_EQ(Fn().Language->Number, 1);
  EXPECT_EQ(Menu_Captions()[0], Table(1).Entry(Language_Entry::Menu_Conductor_Ampacity));
  EXPECT_FALSE(Exists(Exit_Dialog));
}

}  // namespace
