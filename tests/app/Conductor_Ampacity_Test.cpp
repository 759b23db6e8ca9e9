// The calculator screen end to end: from a fresh start into the calculator, choices made in the
// list dialogs, numbers typed on the keypad, Submit with its alerts and Results window, the
// default ambient temperature, the Fahrenheit scale, the selector geometry on three screen
// shapes, Back, and the names freed when the scene goes.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "App_Fixture.hpp"
#include "Scripts/Ampacity_Tables.hpp"
#include "Scripts/Conductor_Ampacity.hpp"
#include "Scripts/Keyboard.hpp"
#include "platform/text_layout.hpp"
#include "platform/tree_dump.hpp"

namespace {

const char* const Calculator = "Scripts.Conductor_Ampacity";
const char* const Menu = "Scripts.Main_Menu";
const std::string Alert = Calculator_Alert_Name;
const std::string Alert_Button = Alert + "_Button_1";

const std::vector<std::string> Selector_Names = {"Button_Selection_Conductor_Material",
                                                 "Button_Selection_Temperature", "flaIn",
                                                 "Button_Input_Ambient_Correction"};
const std::vector<std::string> Button_Names = {"Button_Back", "Button_Submit", "Button_Help",
                                               "Button_Selection_Conductor_Material",
                                               "Button_Selection_Temperature", "flaIn",
                                               "Button_Input_Ambient_Correction"};

// Every drawn text node below `node`, in drawing order.
void Collect_Texts(const platform::Node& node, std::vector<const platform::Text*>& out) {
  if (!node.visible) return;
  if (const auto* text = dynamic_cast<const platform::Text*>(&node)) out.push_back(text);
  if (const auto* group = dynamic_cast<const platform::Group*>(&node)) {
    for (const auto& child : group->children()) Collect_Texts(*child, out);
  }
}

class Calculator_Test : public App_Fixture {
 protected:
  const Language_Table& Language() { return *Fn().Language; }
  const std::string& Entry(Language_Entry n) { return Language().Entry(n); }

  // A fresh start: the terms are accepted when they show, then the calculator is reached
  // through the main menu's first item when the menu has its list, else by going there
  // directly with the menu's slide. Ends with the calculator fully shown.
  void Open_Calculator(App_Start options = {}) {
    Start_And_Settle(std::move(options));
    if (Exists("Button_Accept")) {
      ASSERT_TRUE(Tap("Button_Accept"));
      Settle();
    }
    Enter_Calculator();
  }

  // Starts the slide from the main menu into the calculator; both scenes exist afterwards.
  void Start_Slide_To_Calculator() {
    if (Exists("Main_Menu_List_Widget")) {
      const nlohmann::json rows = Widget("Main_Menu_List_Widget")["rows"];
      ASSERT_FALSE(rows.empty());
      ASSERT_TRUE(UI().tap_text(rows[0]["caption"].get<std::string>()));
      Advance(60);  // the list's tap delay
    } else {
      ASSERT_TRUE(UI().scenes().go_to(Calculator, platform::Scene_Effect::slide_left, 400));
    }
    ASSERT_EQ(UI().scenes().current(), Calculator);
  }

  void Enter_Calculator() {
    Start_Slide_To_Calculator();
    Settle();
    ASSERT_FALSE(UI().scenes().exists(Menu)) << "the calculator removes the menu once shown";
  }

  nlohmann::json Props(const std::string& name) {
    widgets::Widget* widget = Toolkit().find(name);
    return widget ? widget->props() : nlohmann::json();
  }
  std::string Caption(const std::string& name) { return Props(name).value("caption", std::string("<none>")); }
  nlohmann::json Selection(const std::string& name) { return Props(name).value("Selection", nlohmann::json()); }

  // The rows of the open list dialog as (caption, right icon).
  std::vector<std::pair<std::string, int>> Dialog_Rows() {
    Settle();  // the list draws its rows on a later frame
    std::vector<std::pair<std::string, int>> out;
    const nlohmann::json list = Widget("List_Widget");
    for (const auto& row : list.value("rows", nlohmann::json::array())) {
      out.emplace_back(row["caption"].get<std::string>(), row["iconR"].get<int>());
    }
    return out;
  }

  // Opens a list selector's dialog, taps the row captioned `row` and confirms with OK.
  void Choose(const std::string& selector, const std::string& row) {
    ASSERT_TRUE(Tap(selector));
    ASSERT_TRUE(Exists("List_Window")) << selector;
    ASSERT_TRUE(UI().tap_text(row)) << row;
    Settle();
    ASSERT_TRUE(Tap("Button_OK"));
    Settle();
    ASSERT_FALSE(Exists("List_Window"));
  }

  // With the input dialog open: touches its field, types `keys` ("Delete" for the delete
  // key, else one character each) and presses Done.
  void Type_In_Field(const std::vector<std::string>& keys) {
    ASSERT_TRUE(Tap("Input_Widget"));
    ASSERT_TRUE(Fn().Keyboard_Window_Active);
    Settle();  // the panel has risen
    for (const std::string& key : keys) {
      const std::string name = key == "." ? "Keypad_Key_Point" : "Keypad_Key_" + key;
      ASSERT_TRUE(Tap(name)) << name;
    }
    ASSERT_TRUE(Tap("Keypad_Key_Done"));
    Settle();
    ASSERT_FALSE(Fn().Keyboard_Window_Active);
    ASSERT_FALSE(Exists("Input_Box"));
  }

  static std::vector<std::string> Keys_Of(const std::string& text) {
    std::vector<std::string> keys;
    for (char c : text) keys.emplace_back(1, c);
    return keys;
  }

  // Opens an input selector's dialog, deletes what its field holds, types `text` on the
  // keypad and confirms with OK.
  void Enter(const std::string& selector, const std::string& text) {
    ASSERT_TRUE(Tap(selector));
    ASSERT_TRUE(Exists("Input_Window")) << selector;
    std::vector<std::string> keys(Field_Text().size(), "Delete");
    for (const std::string& key : Keys_Of(text)) keys.push_back(key);
    Type_In_Field(keys);
    ASSERT_TRUE(Tap("Button_OK"));
    Settle();
    ASSERT_FALSE(Exists("Input_Window"));
  }

  std::string Field_Text() {
    auto* field = Toolkit().find_as<widgets::Input_Field>("Input_Widget");
    return field ? field->text() : "<no field>";
  }

  // The lines of a widget's drawn text, as laid out on screen (wrapped lines apart).
  std::vector<std::string> Drawn_Lines(const std::string& name) {
    std::vector<std::string> lines;
    widgets::Widget* widget = Toolkit().find(name);
    if (!widget) return lines;
    std::vector<const platform::Text*> texts;
    Collect_Texts(widget->group(), texts);
    for (const platform::Text* text : texts) {
      if (text->text.empty()) continue;
      for (const auto& line : platform::layout_text(Stage().metrics(), *text)) lines.push_back(line.text);
      break;
    }
    return lines;
  }

  // Submit; expects the alert with message `entry`, checks it and closes it with its button.
  void Expect_Alert(Language_Entry entry) {
    ASSERT_TRUE(Tap("Button_Submit"));
    ASSERT_TRUE(Exists(Alert)) << "alert " << static_cast<int>(entry);
    EXPECT_TRUE(Fn().Alert_Window_Active);
    EXPECT_EQ(Caption(Alert), Entry(Language_Entry::Alert_Title));
    EXPECT_EQ(Props(Alert)["text"], Entry(entry));
    EXPECT_FALSE(Exists("Results_Window"));
    ASSERT_TRUE(Tap(Alert_Button));
    Settle();
    EXPECT_FALSE(Exists(Alert));
    EXPECT_FALSE(Fn().Alert_Window_Active);
  }
};

TEST_F(Calculator_Test, FreshStartFahrenheitCalculationReadsResultsLineByLine) {
  Open_Calculator();  // first start: no settings file, Fahrenheit by default
  for (const std::string& name : Button_Names) ASSERT_TRUE(Exists(name)) << name;
  EXPECT_EQ(Caption("Button_Selection_Conductor_Material"), Entry(Language_Entry::Material_Prompt));
  EXPECT_EQ(Caption("Button_Selection_Temperature"), Entry(Language_Entry::Rating_Prompt));
  EXPECT_EQ(Caption("flaIn"), Entry(Language_Entry::Current_Prompt));
  EXPECT_EQ(Caption("Button_Input_Ambient_Correction"), Entry(Language_Entry::Ambient_Prompt));
  for (const std::string& name : Selector_Names) EXPECT_EQ(Selection(name), "") << name;

  Choose("Button_Selection_Conductor_Material", Entry(Language_Entry::Aluminum));
  EXPECT_EQ(Caption("Button_Selection_Conductor_Material"),
            Entry(Language_Entry::Material_Label) + Entry(Language_Entry::Aluminum));
  EXPECT_EQ(Selection("Button_Selection_Conductor_Material"), Entry(Language_Entry::Aluminum));
  Choose("Button_Selection_Temperature", "167° F");
  EXPECT_EQ(Caption("Button_Selection_Temperature"), Entry(Language_Entry::Rating_Label) + "167° F");
  Enter("flaIn", "100");
  EXPECT_EQ(Caption("flaIn"), Entry(Language_Entry::Current_Label) + "100");
  EXPECT_EQ(Selection("flaIn"), 100);
  Enter("Button_Input_Ambient_Correction", "134");
  EXPECT_EQ(Caption("Button_Input_Ambient_Correction"), Entry(Language_Entry::Ambient_Label) + "134");

  const auto before = UI().analytics().events();
  ASSERT_TRUE(Tap("Button_Submit"));
  ASSERT_TRUE(Exists("Results_Window"));
  EXPECT_FALSE(Exists(Alert));
  // Aluminum 167 °F at 134 °F: band 11, factor 0.58; 100 A needs 4/0 (180 A, 104.4 A).
  const std::vector<std::string> expected = {
      "Conductor Sizing Results",
      "",
      "Conductor Size: 4/0",
      "Table Ampacity (A): 180",
      "Corrected Ampacity (A): 104.4",
      "",
      "Inputs",
      "Conductor Material: Aluminum",
      "Temperature Rating: 167° F",
      "Required Current (A): 100",
      "Ambient Temperature: 134° F",
      "Correction Factor: 0.58",
  };
  EXPECT_EQ(platform::split_markup_lines(Caption("Results_Text_Box")), expected);
  EXPECT_EQ(Drawn_Lines("Results_Text_Box"), expected);
  const auto events = UI().analytics().events();
  EXPECT_EQ(std::count(events.begin(), events.end(), "Calculation Complete") -
                std::count(before.begin(), before.end(), "Calculation Complete"),
            1);

  ASSERT_TRUE(Tap("Button_Results_Done"));
  Settle();
  EXPECT_FALSE(Exists("Results_Window"));
  EXPECT_FALSE(Common_Window_Active());
  // The selections live on: a second Submit gives the same Results.
  ASSERT_TRUE(Tap("Button_Submit"));
  ASSERT_TRUE(Exists("Results_Window"));
  EXPECT_EQ(Drawn_Lines("Results_Text_Box"), expected);
}

TEST_F(Calculator_Test, CelsiusCalculationComparesTheUnroundedProduct) {
  Open_Calculator({.Settings = Accepted_Settings(1, "Celsius")});
  Choose("Button_Selection_Conductor_Material", Entry(Language_Entry::Copper));
  Choose("Button_Selection_Temperature", "60° C");
  Enter("flaIn", "45.1");
  Enter("Button_Input_Ambient_Correction", "38");
  ASSERT_TRUE(Tap("Button_Submit"));
  ASSERT_TRUE(Exists("Results_Window"));
  // 36 to 40 °C: factor 0.82 for 60 °C; 55 × 0.82 lies just below 45.1, so 6 AWG does not fit.
  const std::vector<std::string> lines = platform::split_markup_lines(Caption("Results_Text_Box"));
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[2], "Conductor Size: 4 AWG");
  EXPECT_EQ(lines[3], "Table Ampacity (A): 70");
  EXPECT_EQ(lines[4], "Corrected Ampacity (A): 57.4");
  EXPECT_EQ(lines[7], "Conductor Material: Copper");
  EXPECT_EQ(lines[8], "Temperature Rating: 60° C");
  EXPECT_EQ(lines[9], "Required Current (A): 45.1");
  EXPECT_EQ(lines[10], "Ambient Temperature: 38° C");
  EXPECT_EQ(lines[11], "Correction Factor: 0.82");
}

TEST_F(Calculator_Test, MissingInputAlertUntilMaterialRatingAndCurrentAreChosen) {
  Open_Calculator({.Settings = Accepted_Settings(1, "Celsius")});
  Expect_Alert(Language_Entry::Alert_Missing_Input);  // nothing chosen
  Enter("Button_Input_Ambient_Correction", "25");
  Expect_Alert(Language_Entry::Alert_Missing_Input);  // only the ambient temperature
  Choose("Button_Selection_Conductor_Material", Entry(Language_Entry::Copper));
  Expect_Alert(Language_Entry::Alert_Missing_Input);
  Enter("flaIn", "20");
  Expect_Alert(Language_Entry::Alert_Missing_Input);  // no rating yet
  EXPECT_EQ(Selection("Button_Input_Ambient_Correction"), 25) << "a missing input changes nothing";
  Choose("Button_Selection_Temperature", "90° C");
  ASSERT_TRUE(Tap("Button_Submit"));
  EXPECT_TRUE(Exists("Results_Window"));
  EXPECT_FALSE(Exists(Alert));
}

TEST_F(Calculator_Test, AlertIsModalAndTheBackKeyLeavesItOpen) {
  Open_Calculator({.Settings = Accepted_Settings()});
  ASSERT_TRUE(Tap("Button_Submit"));
  ASSERT_TRUE(Exists(Alert));
  ASSERT_TRUE(Fn().Alert_Window_Active);
  const platform::Box alert = Frame(Alert);
  EXPECT_NEAR(alert.w, 240, 0.5);
  EXPECT_NEAR(alert.x + alert.w / 2, 160, 0.5) << "centred on the content area";
  EXPECT_NEAR(alert.y + alert.h / 2, 240, 0.5);
  EXPECT_EQ(Props(Alert_Button)["caption"], Entry(Language_Entry::OK));
  EXPECT_EQ(Props(Alert_Button)["icon"], 15);
  EXPECT_EQ(Props(Alert)["icon"], 16);

  // The screen behind takes no touches, and the back key does nothing.
  Tap("Button_Selection_Conductor_Material");
  Tap("Button_Back");
  Key("back");
  Key("b");
  Settle();
  EXPECT_FALSE(Exists("List_Window"));
  EXPECT_TRUE(Exists(Alert));
  EXPECT_TRUE(Fn().Alert_Window_Active);
  EXPECT_EQ(UI().scenes().current(), Calculator);

  ASSERT_TRUE(Tap(Alert_Button));
  Settle();
  EXPECT_FALSE(Exists(Alert));
  EXPECT_FALSE(Fn().Alert_Window_Active);
  // The same alert can open again: its names were freed.
  Expect_Alert(Language_Entry::Alert_Missing_Input);
}

// Ambient temperatures that leave no factor or no conductor, on both scales.
struct Failure_Case {
  const char* Temperature;
  const char* Rating;
  const char* Current;
  const char* Ambient;  // "" leaves the ambient temperature empty
  Language_Entry Alert_Entry;
};

class Calculator_Failures : public Calculator_Test, public ::testing::WithParamInterface<Failure_Case> {};

TEST_P(Calculator_Failures, ShowTheirAlert) {
  const Failure_Case& c = GetParam();
  Open_Calculator({.Settings = Accepted_Settings(1, c.Temperature)});
  Choose("Button_Selection_Conductor_Material", Entry(Language_Entry::Copper));
  Choose("Button_Selection_Temperature", c.Rating);
  Enter("flaIn", c.Current);
  if (*c.Ambient) Enter("Button_Input_Ambient_Correction", c.Ambient);
  const nlohmann::json material = Selection("Button_Selection_Conductor_Material");
  const std::string ambient_caption = Caption("Button_Input_Ambient_Correction");
  Expect_Alert(c.Alert_Entry);
  EXPECT_EQ(Selection("Button_Selection_Conductor_Material"), material);
  EXPECT_EQ(Caption("Button_Input_Ambient_Correction"), ambient_caption);
  if (!*c.Ambient) {
    // The default was written back all the same.
    EXPECT_EQ(Selection("Button_Input_Ambient_Correction"), std::string(c.Temperature) == "Celsius" ? 30 : 86);
  }
  EXPECT_FALSE(Exists("Results_Window"));
}

INSTANTIATE_TEST_SUITE_P(
    Alerts, Calculator_Failures,
    ::testing::Values(
        Failure_Case{"Celsius", "60° C", "10", "56", Language_Entry::Alert_No_Factor},    // empty cell
        Failure_Case{"Celsius", "90° C", "10", "86", Language_Entry::Alert_No_Factor},    // above every band
        Failure_Case{"Celsius", "75° C", "10", "10.5", Language_Entry::Alert_No_Factor},  // between two bands
        Failure_Case{"Fahrenheit", "167° F", "10", "159", Language_Entry::Alert_No_Factor},
        Failure_Case{"Celsius", "60° C", "556", "", Language_Entry::Alert_No_Conductor},  // above 2000 KCMIL
        Failure_Case{"Fahrenheit", "194° F", "300", "180", Language_Entry::Alert_No_Conductor}),
    [](const ::testing::TestParamInfo<Failure_Case>& info) {
      return std::string(info.param.Temperature) + "_" + std::to_string(info.index);
    });

TEST_F(Calculator_Test, DefaultAmbientIsWrittenBackShownInItsDialogAndClearedByAnEmptyEntry) {
  Open_Calculator({.Settings = Accepted_Settings(1, "Celsius")});
  Choose("Button_Selection_Conductor_Material", Entry(Language_Entry::Copper));
  Choose("Button_Selection_Temperature", "75° C");
  Enter("flaIn", "20");
  ASSERT_TRUE(Tap("Button_Submit"));
  ASSERT_TRUE(Exists("Results_Window"));
  const std::vector<std::string> lines = platform::split_markup_lines(Caption("Results_Text_Box"));
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[2], "Conductor Size: 14 AWG");
  EXPECT_EQ(lines[4], "Corrected Ampacity (A): 20") << "factor 1 at the default";
  EXPECT_EQ(lines[10], "Ambient Temperature: 30° C");
  EXPECT_EQ(lines[11], "Correction Factor: 1");
  ASSERT_TRUE(Tap("Button_Results_Done"));
  Settle();

  // The caption stays, the Selection holds the default, and the dialog opens with it.
  EXPECT_EQ(Caption("Button_Input_Ambient_Correction"), Entry(Language_Entry::Ambient_Prompt));
  EXPECT_EQ(Selection("Button_Input_Ambient_Correction"), 30);
  ASSERT_TRUE(Tap("Button_Input_Ambient_Correction"));
  ASSERT_TRUE(Exists("Input_Window"));
  EXPECT_EQ(Field_Text(), "30");
  EXPECT_EQ(Props("Input_Help_Text")["caption"], Entry(Language_Entry::Ambient_Help_Celsius));

  // Emptied on the keypad and confirmed: the label alone, no Selection.
  Type_In_Field({"Delete", "Delete"});
  EXPECT_EQ(Field_Text(), "");
  ASSERT_TRUE(Tap("Button_OK"));
  Settle();
  EXPECT_EQ(Caption("Button_Input_Ambient_Correction"), Entry(Language_Entry::Ambient_Label));
  EXPECT_EQ(Selection("Button_Input_Ambient_Correction"), "");

  // The next Submit writes the default anew.
  ASSERT_TRUE(Tap("Button_Submit"));
  ASSERT_TRUE(Exists("Results_Window"));
  EXPECT_EQ(platform::split_markup_lines(Caption("Results_Text_Box"))[10], "Ambient Temperature: 30° C");
  EXPECT_EQ(Selection("Button_Input_Ambient_Correction"), 30);
  EXPECT_EQ(Caption("Button_Input_Ambient_Correction"), Entry(Language_Entry::Ambient_Label));
}

TEST_F(Calculator_Test, FahrenheitScaleCaptionsHelpTextAndDefault) {
  Open_Calculator({.Settings = Accepted_Settings(1, "Fahrenheit")});
  ASSERT_TRUE(Tap("Button_Selection_Temperature"));
  const std::vector<std::pair<std::string, int>> rows = {{"140° F", 20}, {"167° F", 20}, {"194° F", 20}};
  EXPECT_EQ(Dialog_Rows(), rows);
  EXPECT_EQ(Caption("List_Window"), Entry(Language_Entry::Rating_Window_Caption));
  ASSERT_TRUE(Tap("Button_Cancel"));
  Settle();

  ASSERT_TRUE(Tap("Button_Input_Ambient_Correction"));
  EXPECT_EQ(Props("Input_Help_Text")["caption"], Entry(Language_Entry::Ambient_Help_Fahrenheit));
  EXPECT_EQ(Caption("Input_Window"), Entry(Language_Entry::Ambient_Window_Caption));
  ASSERT_TRUE(Tap("Button_Cancel"));
  Settle();

  Choose("Button_Selection_Conductor_Material", Entry(Language_Entry::Copper));
  Choose("Button_Selection_Temperature", "194° F");
  Enter("flaIn", "30");
  ASSERT_TRUE(Tap("Button_Submit"));
  ASSERT_TRUE(Exists("Results_Window"));
  const std::vector<std::string> lines = platform::split_markup_lines(Caption("Results_Text_Box"));
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[2], "Conductor Size: 12 AWG");  // 14 AWG carries 25 A at 90 °C
  EXPECT_EQ(lines[8], "Temperature Rating: 194° F");
  EXPECT_EQ(lines[10], "Ambient Temperature: 86° F");
  EXPECT_EQ(Selection("Button_Input_Ambient_Correction"), 86);
}

TEST_F(Calculator_Test, CelsiusRatingListAndAmbientHelpText) {
  Open_Calculator({.Settings = Accepted_Settings(1, "Celsius")});
  ASSERT_TRUE(Tap("Button_Selection_Temperature"));
  const std::vector<std::pair<std::string, int>> rows = {{"60° C", 20}, {"75° C", 20}, {"90° C", 20}};
  EXPECT_EQ(Dialog_Rows(), rows);
  ASSERT_TRUE(Tap("Button_Cancel"));
  Settle();
  ASSERT_TRUE(Tap("Button_Selection_Conductor_Material"));
  const std::vector<std::pair<std::string, int>> materials = {{Entry(Language_Entry::Copper), 20},
                                                              {Entry(Language_Entry::Aluminum), 20}};
  EXPECT_EQ(Dialog_Rows(), materials);
  EXPECT_EQ(Caption("List_Window"), Entry(Language_Entry::Material_Window_Caption));
}

TEST_F(Calculator_Test, MarksLastAcrossReopeningsWhileTheSceneLives) {
  Open_Calculator({.Settings = Accepted_Settings()});
  Choose("Button_Selection_Conductor_Material", Entry(Language_Entry::Aluminum));
  ASSERT_TRUE(Tap("Button_Selection_Conductor_Material"));
  std::vector<std::pair<std::string, int>> rows = {{Entry(Language_Entry::Copper), 20},
                                                   {Entry(Language_Entry::Aluminum), 28}};
  EXPECT_EQ(Dialog_Rows(), rows);

  // A tap then Cancel: the button keeps its choice, the mark moves.
  ASSERT_TRUE(UI().tap_text(Entry(Language_Entry::Copper)));
  Settle();
  ASSERT_TRUE(Tap("Button_Cancel"));
  Settle();
  EXPECT_EQ(Selection("Button_Selection_Conductor_Material"), Entry(Language_Entry::Aluminum));
  ASSERT_TRUE(Tap("Button_Selection_Conductor_Material"));
  rows = {{Entry(Language_Entry::Copper), 28}, {Entry(Language_Entry::Aluminum), 20}};
  EXPECT_EQ(Dialog_Rows(), rows);
  ASSERT_TRUE(Tap("Button_Cancel"));
  Settle();

  // The rating list keeps its own marks.
  Choose("Button_Selection_Temperature", "194° F");
  ASSERT_TRUE(Tap("Button_Selection_Temperature"));
  rows = {{"140° F", 20}, {"167° F", 20}, {"194° F", 28}};
  EXPECT_EQ(Dialog_Rows(), rows);
  ASSERT_TRUE(Tap("Button_Cancel"));
  Settle();

  // A new creation of the scene starts unmarked.
  UI().scenes().go_to(Menu, platform::Scene_Effect::none);
  UI().scenes().remove(Calculator);
  Settle();
  Enter_Calculator();
  ASSERT_TRUE(Tap("Button_Selection_Temperature"));
  rows = {{"140° F", 20}, {"167° F", 20}, {"194° F", 20}};
  EXPECT_EQ(Dialog_Rows(), rows);
}

TEST_F(Calculator_Test, BackDoesNothingWhileTheMenuStillExists) {
  Start_And_Settle({.Settings = Accepted_Settings()});
  Start_Slide_To_Calculator();
  Advance(200);  // half way in: both scenes exist
  ASSERT_TRUE(UI().scenes().exists(Menu));
  ASSERT_TRUE(Tap("Button_Back"));
  Settle();
  EXPECT_EQ(UI().scenes().current(), Calculator);
  EXPECT_FALSE(UI().scenes().exists(Menu)) << "removed once the calculator was shown";

  // Now Back slides to a new main menu over 450 ms.
  ASSERT_TRUE(Tap("Button_Back"));
  EXPECT_EQ(UI().scenes().current(), Menu);
  EXPECT_TRUE(UI().scenes().changing());
  Advance(430);
  EXPECT_TRUE(UI().scenes().changing()) << "still sliding before 450 ms";
  Advance(40);
  EXPECT_FALSE(UI().scenes().changing());
  EXPECT_EQ(UI().scenes().current(), Menu);
}

TEST_F(Calculator_Test, HelpOpensTheCalculatorsHelpText) {
  Open_Calculator({.Settings = Accepted_Settings()});
  ASSERT_TRUE(Tap("Button_Help"));
  ASSERT_TRUE(Exists("Help_Window"));
  EXPECT_EQ(Caption("Help_Text_Box"), Entry(Language_Entry::Calculator_Help_Text));
  EXPECT_TRUE(Common_Window_Active());
}

// Every language: each button caption on the calculator and in the dialogs it opens is drawn
// whole (none cut short with "..."), before and after the longest choices on either scale, and
// the copper text of the table selects the copper column, so the Results come from its entries.
class Calculator_Languages : public Calculator_Test, public ::testing::WithParamInterface<int> {
 protected:
  // Every button now in the toolkit, the calculator's seven and those of an open dialog.
  void Expect_Whole_Captions(const std::string& when) {
    int buttons = 0;
    for (const std::string& name : Toolkit().names()) {
      auto* button = Toolkit().find_as<widgets::Button>(name);
      if (button == nullptr) continue;
      ++buttons;
      EXPECT_EQ(button->shown_caption(), Caption(name)) << name << " " << when;
    }
    EXPECT_GE(buttons, 7) << when;
  }

  // Opens a dialog by its selector, checks its buttons and leaves it with Cancel.
  void Expect_Whole_Captions_In_Dialog(const std::string& selector) {
    ASSERT_TRUE(Tap(selector));
    ASSERT_TRUE(Exists("Button_Cancel")) << selector;
    Settle();
    Expect_Whole_Captions("in the dialog of " + selector);
    ASSERT_TRUE(Tap("Button_Cancel"));
    Settle();
  }
};

TEST_P(Calculator_Languages, CaptionsFitTheirButtonsAndCopperIsSizedAsCopper) {
  const int number = GetParam();
  for (const char* scale : {"Fahrenheit", "Celsius"}) {
    SCOPED_TRACE(scale);
    Open_Calculator({.Settings = Accepted_Settings(number, scale)});
    ASSERT_EQ(Fn().Language->Number, number);
    Expect_Whole_Captions("before a choice");
    for (const std::string& selector : Selector_Names) Expect_Whole_Captions_In_Dialog(selector);
    for (Language_Entry material : {Language_Entry::Copper, Language_Entry::Aluminum}) {
      Choose("Button_Selection_Conductor_Material", Entry(material));
      Expect_Whole_Captions("after " + Entry(material));
    }
    Choose("Button_Selection_Temperature", Rating_Captions(Scale_Of_Setting(scale))[2]);
    Enter("flaIn", "1234.5");
    Enter("Button_Input_Ambient_Correction", "104.5");
    Expect_Whole_Captions("after the longest choices");
    ASSERT_TRUE(Tap("Button_Submit"));
    ASSERT_TRUE(Exists(Alert));
    Expect_Whole_Captions("with an alert open");
    ASSERT_TRUE(Tap(Alert_Button));
    Settle();

    Choose("Button_Selection_Conductor_Material", Entry(Language_Entry::Copper));
    Enter("flaIn", "20");
    Enter("Button_Input_Ambient_Correction", "");
    ASSERT_TRUE(Tap("Button_Submit"));
    ASSERT_TRUE(Exists("Results_Window"));
    Expect_Whole_Captions("with the Results open");
    // Copper at 90 °C (194 °F) with the default ambient: 14 AWG, 25 A, factor 1.
    const std::vector<std::string> lines = platform::split_markup_lines(Caption("Results_Text_Box"));
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[2], Entry(Language_Entry::Results_Size_Label) + "14 AWG");
    EXPECT_EQ(lines[3], Entry(Language_Entry::Results_Table_Ampacity_Label) + "25");
    EXPECT_EQ(lines[7], Entry(Language_Entry::Results_Material_Label) + Entry(Language_Entry::Copper));
    EXPECT_EQ(lines[10],
              Entry(Language_Entry::Results_Ambient_Label) + (std::string(scale) == "Fahrenheit" ? "86° F" : "30° C"));
    ASSERT_TRUE(Tap("Button_Results_Done"));
    Settle();
    ASSERT_TRUE(Tap("Button_Help"));
    ASSERT_TRUE(Exists("Help_Window"));
    Expect_Whole_Captions("with the Help open");
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, Calculator_Languages, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 1 ? std::string("English") : std::string("Spanish");
                         });

// Screen shapes: the selector tops follow from the visible top and bottom; the logo grows only
// on a screen wider than the content.
struct Screen_Case {
  int Width;
  int Height;
  bool Wide;
};

class Calculator_Geometry : public Calculator_Test, public ::testing::WithParamInterface<Screen_Case> {};

TEST_P(Calculator_Geometry, SelectorsFillTheSpaceBetweenLogoAndBottomRow) {
  const Screen_Case& c = GetParam();
  Open_Calculator({.Width = c.Width, .Height = c.Height, .Settings = Accepted_Settings()});
  const platform::Box v = Visible();
  EXPECT_EQ(v.w > 320.5f, c.Wide);

  // The bottom row: 45 units above the visible bottom.
  const float row_top = v.y + v.h - 45;
  for (const char* name : {"Button_Back", "Button_Submit", "Button_Help"}) {
    EXPECT_NEAR(Frame(name).y, row_top, 0.01) << name;
    EXPECT_NEAR(Frame(name).h, 40, 0.01) << name;
  }
  EXPECT_NEAR(Frame("Button_Back").x, 0, 0.01);
  EXPECT_NEAR(Frame("Button_Submit").w, 120, 0.01);
  EXPECT_NEAR(Frame("Button_Submit").x, 100, 0.01);
  EXPECT_NEAR(Frame("Button_Help").w, 93, 0.01);
  EXPECT_NEAR(Frame("Button_Help").x + 93, 320, 0.01);
  EXPECT_GT(Frame("Button_Back").w, 40);
  EXPECT_LT(Frame("Button_Back").x + Frame("Button_Back").w, Frame("Button_Submit").x);

  // B from the unscaled logo height, G a fifth of the way down to the bottom row.
  const double b = v.y + 125.0;
  const double g = (row_top - b) / 5.0;
  const double first = std::floor(b + g / 2 + 0.5);
  for (std::size_t i = 0; i < Selector_Names.size(); ++i) {
    const platform::Box f = Frame(Selector_Names[i]);
    EXPECT_NEAR(f.y, first + g * static_cast<double>(i), 0.01) << Selector_Names[i];
    EXPECT_NEAR(f.x, 35, 0.01) << Selector_Names[i];
    EXPECT_NEAR(f.w, 250, 0.01);
    EXPECT_NEAR(f.h, 40, 0.01);
  }
  EXPECT_EQ(Props("Button_Submit")["icon"], 7);
  EXPECT_EQ(Props("Button_Back")["icon"], 10);
  EXPECT_EQ(Props("Button_Help")["icon"], 43);
  for (const std::string& name : Selector_Names) EXPECT_EQ(Props(name)["icon"], 0) << name;

  // The logo: its top on the visible top, centred, 1.13 larger only on a wider screen.
  const platform::Node* logo = platform::find_named(Stage().root(), "Conductor_Ampacity_Logo");
  ASSERT_NE(logo, nullptr);
  const platform::Box lb = logo->content_bounds();
  const double scale = c.Wide ? 1.13 : 1.0;
  EXPECT_NEAR(lb.y, v.y, 0.01);
  EXPECT_NEAR(lb.w, 320 * scale, 0.01);
  EXPECT_NEAR(lb.h, 125 * scale, 0.01);
  EXPECT_NEAR(lb.x + lb.w / 2, 160, 0.01);
  // The white backdrop covers the visible area.
  const platform::Node* backdrop = platform::find_named(Stage().root(), "Conductor_Ampacity_Backdrop");
  ASSERT_NE(backdrop, nullptr);
  const platform::Box bb = backdrop->content_bounds();
  EXPECT_NEAR(bb.x, v.x, 0.01);
  EXPECT_NEAR(bb.y, v.y, 0.01);
  EXPECT_NEAR(bb.w, v.w, 0.01);
  EXPECT_NEAR(bb.h, v.h, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Screens, Calculator_Geometry,
                         ::testing::Values(Screen_Case{640, 960, false}, Screen_Case{1080, 1920, false},
                                           Screen_Case{1536, 2048, true}),
                         [](const ::testing::TestParamInfo<Screen_Case>& info) {
                           return std::to_string(info.param.Width) + "x" + std::to_string(info.param.Height);
                         });

TEST_F(Calculator_Test, DestroyFreesEveryNameSoTheCalculatorCanBeBuiltAgain) {
  Open_Calculator({.Settings = Accepted_Settings()});
  Choose("Button_Selection_Conductor_Material", Entry(Language_Entry::Copper));
  ASSERT_TRUE(Tap("Button_Back"));
  Settle();
  ASSERT_EQ(UI().scenes().current(), Menu);
  UI().scenes().remove_hidden();  // what the main menu does once shown
  Settle();
  ASSERT_FALSE(UI().scenes().exists(Calculator));
  for (const std::string& name : Button_Names) EXPECT_FALSE(Exists(name)) << name;

  // A second visit builds everything anew, with empty selections.
  Enter_Calculator();
  for (const std::string& name : Button_Names) EXPECT_TRUE(Exists(name)) << name;
  EXPECT_EQ(Selection("Button_Selection_Conductor_Material"), "");
  EXPECT_EQ(Caption("Button_Selection_Conductor_Material"), Entry(Language_Entry::Material_Prompt));
}

TEST_F(Calculator_Test, DestroyCommitsAnOpenKeypad) {
  Open_Calculator({.Settings = Accepted_Settings()});
  ASSERT_TRUE(Tap("flaIn"));
  ASSERT_TRUE(Tap("Input_Widget"));
  Settle();
  ASSERT_TRUE(Tap("Keypad_Key_7"));
  ASSERT_TRUE(Fn().Keyboard_Window_Active);
  // The scene goes while the keypad is up (as when the app is ended).
  UI().scenes().go_to(Menu, platform::Scene_Effect::none);
  UI().scenes().remove(Calculator);
  Settle();
  EXPECT_FALSE(Exists("Input_Box"));
  EXPECT_FALSE(Fn().Keyboard_Window_Active);
  EXPECT_EQ(Field_Text(), "7") << "the keypad committed into the input field";
  for (const std::string& name : Button_Names) EXPECT_FALSE(Exists(name)) << name;
}

TEST_F(Calculator_Test, ScaleIsReadFromTheSettingsFileAtEveryCreation) {
  Open_Calculator({.Settings = Accepted_Settings(1, "Fahrenheit")});
  ASSERT_TRUE(Tap("Button_Selection_Temperature"));
  EXPECT_EQ(Dialog_Rows()[0].first, "140° F");
  ASSERT_TRUE(Tap("Button_Cancel"));

  // The file now says Celsius: the next creation follows it.
  UI().scenes().go_to(Menu, platform::Scene_Effect::none);
  UI().scenes().remove(Calculator);
  {
    std::ofstream out(Settings_Path(), std::ios::trunc);
    out << Accepted_Settings(1, "Celsius").dump();
  }
  Settle();
  Enter_Calculator();
  ASSERT_TRUE(Tap("Button_Selection_Temperature"));
  EXPECT_EQ(Dialog_Rows()[0].first, "60° C");
  ASSERT_TRUE(Tap("Button_Cancel"));

  // An unreadable file: the in-memory record (Fahrenheit) serves.
  UI().scenes().go_to(Menu, platform::Scene_Effect::none);
  UI().scenes().remove(Calculator);
  {
    std::ofstream out(Settings_Path(), std::ios::trunc);
    out << "{not json";
  }
  Settle();
  Enter_Calculator();
  ASSERT_TRUE(Tap("Button_Selection_Temperature"));
  EXPECT_EQ(Dialog_Rows()[0].first, "140° F");
}

// Screenshots of the calculator with all four selections made, of each alert and of a Results
// window, on three screen shapes, into docs/screens.
class Calculator_Screens : public Calculator_Test, public ::testing::WithParamInterface<Screen_Case> {};

TEST_P(Calculator_Screens, Screenshots) {
  const Screen_Case& c = GetParam();
  const std::string size = std::to_string(c.Width) + "x" + std::to_string(c.Height);
  Open_Calculator({.Width = c.Width, .Height = c.Height, .Settings = Accepted_Settings(1, "Celsius")});

  Expect_Alert(Language_Entry::Alert_Missing_Input);
  ASSERT_TRUE(Tap("Button_Submit"));
  Settle();  // the modal shading has faded in
  Screenshot("calculator-alert-missing-input-" + size + ".png");
  ASSERT_TRUE(Tap(Alert_Button));
  Settle();

  Choose("Button_Selection_Conductor_Material", Entry(Language_Entry::Copper));
  Choose("Button_Selection_Temperature", "75° C");
  Enter("flaIn", "700");
  Enter("Button_Input_Ambient_Correction", "35");
  Settle();
  Screenshot("calculator-selections-" + size + ".png");

  ASSERT_TRUE(Tap("Button_Submit"));
  ASSERT_TRUE(Exists(Alert));
  EXPECT_EQ(Props(Alert)["text"], Entry(Language_Entry::Alert_No_Conductor));
  Settle();
  Screenshot("calculator-alert-no-conductor-" + size + ".png");
  ASSERT_TRUE(Tap(Alert_Button));
  Settle();

  Enter("Button_Input_Ambient_Correction", "72");
  ASSERT_TRUE(Tap("Button_Submit"));
  ASSERT_TRUE(Exists(Alert));
  EXPECT_EQ(Props(Alert)["text"], Entry(Language_Entry::Alert_No_Factor));
  Settle();
  Screenshot("calculator-alert-no-factor-" + size + ".png");
  ASSERT_TRUE(Tap(Alert_Button));
  Settle();

  Enter("Button_Input_Ambient_Correction", "35");
  Enter("flaIn", "200");
  ASSERT_TRUE(Tap("Button_Submit"));
  ASSERT_TRUE(Exists("Results_Window"));
  Settle();
  Screenshot("calculator-results-" + size + ".png");
}

INSTANTIATE_TEST_SUITE_P(Screens, Calculator_Screens,
                         ::testing::Values(Screen_Case{640, 960, false}, Screen_Case{1080, 1920, false},
                                           Screen_Case{1536, 2048, true}),
                         [](const ::testing::TestParamInfo<Screen_Case>& info) {
                           return std::to_string(info.param.Width) + "x" + std::to_string(info.param.Height);
                         });

}  // namespace
