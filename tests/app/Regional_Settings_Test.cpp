// The regional settings window, opened from the main menu: its layout, the settings list and
// its sub-lists with their marks, pending choices shown after going back, OK applying a new
// language at once and saving every time, and every way of closing without applying.
#include <string>
#include <utility>
#include <vector>

#include "Menu_Fixture.hpp"
#include "widgets/window.hpp"

namespace {

// Rows are counted from 1, as Tap_Row expects. The Spanish test's caption check lists the menu's
// rows in order, and Menu_Regional_Settings is the fourth, at vector index 3.
constexpr int Regional_Row = 4;
constexpr const char* List_Widget = "Regional_Settings_List_Widget";
constexpr const char* Window_Name = "Regional_Settings_Window";

// One drawn row cut down to what the tests compare. The defaulted equality lets a whole vector of
// rows be checked in one EXPECT_EQ, so a wrong count, order, caption or mark fails alike.
struct Row {
  std::string Caption;
  // The right-hand icon. The expected values are 6 on the rows of the settings list, 28 on the
  // marked option of a sub-list and 20 on the unmarked ones.
  int IconR;
  bool operator==(const Row&) const = default;
};

// GoogleTest finds this through the namespace of Row and prints readable captions and icons when a
// comparison fails. It has to stay in the same namespace as Row for that.
std::ostream& operator<<(std::ostream& out, const Row& row) { return out << "{" << row.Caption << ", " << row.IconR << "}"; }

class Regional_Settings_Test : public Menu_Fixture {
 protected:
  // Builds on Accepted_Settings, so keys not named here keep their accepted values and the result
  // can be compared with the whole saved file.
  static nlohmann::json Record(int language, const std::string& measurement, const std::string& temperature) {
    nlohmann::json record = Accepted_Settings(language, temperature);
    record["Measurement"] = measurement;
    return record;
  }

  // Takes a whole record where Open_Menu takes just a language number, so a test can start the app
  // with damaged values too.
  void Start_With(const nlohmann::json& record, int width = 640, int height = 960) {
    Start_And_Settle({.Width = width, .Height = height, .Settings = record});
  }

  // Returns without settling, so the window's shading may still be fading in. A failed ASSERT here
  // ends this helper, not the test that called it.
  void Open_Window() {
    Tap_Menu_Row(Regional_Row);
    ASSERT_TRUE(Exists(Window_Name));
  }
  // Taps row `index` of the list shown and lets a slide to a sub-list end.
  void Tap_Setting(int index) {
    Tap_Row(List_Widget, index);
    // Tap_Row advances just past the list's select delay, which starts the slide but doesn't
    // finish it. Rows read without settling could come from a list still on the move.
    Settle();
  }
  // Works from a sub-list only: Tap_Back_Button asserts that the button is there, and the settings
  // list itself shows none.
  void Go_Back() {
    Tap_Back_Button(List_Widget);
    Settle();
  }

  // Reads the widget's dumped rows rather than the items of its list, so the result is what is
  // drawn now, be it the settings list or a sub-list.
  std::vector<Row> Rows() {
    std::vector<Row> out;
    const nlohmann::json widget = Widget(List_Widget);  // kept: the loop reads into it
    for (const auto& row : widget["rows"]) out.push_back({row["caption"].get<std::string>(), row["iconR"].get<int>()});
    return out;
  }
  std::vector<std::string> Captions() {
    std::vector<std::string> out;
    for (const Row& row : Rows()) out.push_back(row.Caption);
    return out;
  }
  // Builds the three rows expected on the settings list. Label and value are joined with nothing
  // between them, so any spacing has to be part of the label's entry. The labels' language and the
  // language named in the first row are separate arguments because they differ while a choice is
  // pending.
  std::vector<Row> Settings_Rows(const Language_Table& labels, const std::string& language,
                                 const std::string& measurement, const std::string& temperature) {
    return {{labels.Entry(Language_Entry::Language_Label) + language, 6},
            {labels.Entry(Language_Entry::Units_Label) + measurement, 6},
            {labels.Entry(Language_Entry::Temperature_Label) + temperature, 6}};
  }

  // How often User_Settings.json has been written since the app started.
  int Saves() {
    // Counts console lines that match the message exactly, so a change to its wording makes this
    // return 0. The app may have saved before a test begins its steps, so tests take the count
    // first and compare the difference.
    int n = 0;
    for (const std::string& line : UI().console().lines()) {
      n += line == "*** SAVE ME: File User_Settings.json has been successfully saved!" ? 1 : 0;
    }
    return n;
  }

  // Wraps the menu's Update_Language: counts its calls and notes what it would read.
  struct Language_Calls {
    int Count = 0;
    int Table_Number = 0;
    std::vector<std::string> Apps_Captions;
    // Kept so that a test can check by identity that the menu was given the same list that is in
    // place afterwards.
    widgets::List_Ptr Apps_List;
    // Noted during the call because the menu's own rebuild sets parentList, after which the
    // earlier state can't be seen.
    bool Apps_List_Had_Parent = false;
    // OK applies the language first and saves and closes after: the window is still open and
    // the file not yet written when the menu rebuilds.
    bool Window_Still_Open = false;
    // The save count at the moment of the call. If it equals the count taken before OK, the file
    // was written after the rebuild.
    int Saves_So_Far = 0;
  };
  // The hook holds a reference to calls, so that object must outlive every call of
  // Update_Language. Its values are read before the menu's handler runs and show what the handler
  // finds, not what it leaves.
  void Watch_Update_Language(Language_Calls& calls) {
    // The handler is copied before it is replaced. Calling Fn().Update_Language from inside the
    // new one would call itself without end.
    std::function<void()> menu = Fn().Update_Language;
    Fn().Update_Language = [this, &calls, menu] {
      ++calls.Count;
      calls.Table_Number = Fn().Language->Number;
      calls.Apps_List = Fn().More_Electrical_Applications;
      calls.Apps_List_Had_Parent = calls.Apps_List->parentList != nullptr;
      calls.Window_Still_Open = Exists(Window_Name) && Common_Window_Active();
      calls.Saves_So_Far = Saves();
      // Count adds up over calls, while the other fields describe the latest one. Without the
      // clear, a second call would append its captions to the first call's.
      calls.Apps_Captions.clear();
      for (const auto& item : Fn().More_Electrical_Applications->items) calls.Apps_Captions.push_back(item.caption);
      // Calling an empty std::function throws, so the menu's handler runs only if one was set.
      if (menu) menu();
    };
  }

  // Checks the window, its parts and the active flag separately, since either could outlast the
  // other. EXPECT rather than ASSERT lets one run name everything left behind.
  void Expect_Closed() {
    for (const char* name : {Window_Name, List_Widget, "Button_OK", "Button_Cancel"}) EXPECT_FALSE(Exists(name)) << name;
    EXPECT_FALSE(Common_Window_Active());
  }
};

TEST_F(Regional_Settings_Test, OpensWithTheSettingsListAndItsLayout) {
  for (auto [w, h] : {std::pair{640, 960}, std::pair{1080, 1920}}) {
    Start_With(Accepted_Settings(), w, h);
    Open_Window();
    EXPECT_TRUE(Common_Window_Active());
    const platform::Box visible = Visible();
    const Language_Table& english = Table(1);

    const nlohmann::json window = Widget(Window_Name)["props"];
    EXPECT_EQ(window["caption"], english.Entry(Language_Entry::Menu_Regional_Settings));
    EXPECT_EQ(window["icon"], 9);
    EXPECT_EQ(window["modal"], true);
    const platform::Box frame = Frame(Window_Name);
    // The size follows the visible area. If that is 320 by 480, the frame is 290 by 420, the
    // buttons start at y 333 and the list runs from y 5 to 328 with a width of 270.
    EXPECT_FLOAT_EQ(frame.w, visible.w - 30);
    EXPECT_FLOAT_EQ(frame.h, visible.h - 60);
    // The centre is compared with the same fixed point for both screen shapes: the window may
    // change size but must stay centred on (160, 240).
    EXPECT_NEAR(frame.x + frame.w / 2, 160, 0.01);
    EXPECT_NEAR(frame.y + frame.h / 2, 240, 0.01);

    struct Button_Case {
      const char* Name;
      Language_Entry Entry;
      int Icon;
      float Width;
    };
    for (const Button_Case& b : {Button_Case{"Button_OK", Language_Entry::OK, 15, 100},
                                Button_Case{"Button_Cancel", Language_Entry::Cancel, 16, 105}}) {
      const platform::Box box = Frame(b.Name);
      // A child's Frame is relative to the window here, which is why frame.h is used without
      // adding frame.y.
      EXPECT_FLOAT_EQ(box.y, frame.h - 87) << b.Name;
      EXPECT_FLOAT_EQ(box.w, b.Width) << b.Name;
      const nlohmann::json props = Widget(b.Name)["props"];
      EXPECT_EQ(props["caption"], english.Entry(b.Entry)) << b.Name;
      EXPECT_EQ(props["icon"], b.Icon) << b.Name;
    }
    // The two buttons lie wholly on opposite sides of the window's middle, so they can't overlap
    // whatever its width.
    EXPECT_LT(Frame("Button_OK").right(), frame.w / 2);
    EXPECT_GT(Frame("Button_Cancel").x, frame.w / 2);

    const platform::Box list = Frame(List_Widget);
    EXPECT_FLOAT_EQ(list.w, frame.w - 20);
    EXPECT_FLOAT_EQ(list.x, 10);
    EXPECT_FLOAT_EQ(list.y, 5);
    EXPECT_FLOAT_EQ(list.bottom(), frame.h - 87 - 5);
    const widgets::List* widget = List_Named(List_Widget);
    EXPECT_EQ(widget->item_height(), 50);
    EXPECT_EQ(widget->font_size(), 16);
    EXPECT_EQ(Widget(List_Widget)["props"]["caption"], " ");
    EXPECT_FALSE(widget->back_button_shown());
    EXPECT_EQ(Rows(), Settings_Rows(english, "English", "Standard", "Fahrenheit"));
    const auto& items = widget->list()->items;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(items[i].fields["Type"], "Main");
      // Number counts from 1 like the row index given to Tap_Setting, so the item at index 0
      // carries 1.
      EXPECT_EQ(items[i].fields["Number"], i + 1);
    }
    EXPECT_TRUE(widget->list()->Name.empty());
    // The settings list is the top level. Having no parent goes with the hidden back button
    // checked above.
    EXPECT_EQ(widget->list()->parentList, nullptr);
  }
}

TEST_F(Regional_Settings_Test, SubListsOfferEveryChoiceWithTheSavedOneMarked) {
  // All three saved values are the second option of their sub-list, so a sub-list that just marked
  // its first row would fail.
  Start_With(Record(2, "Metric", "Celsius"));
  Open_Window();
  const Language_Table& spanish = Table(2);
  EXPECT_EQ(Rows(), Settings_Rows(spanish, "Español", "Metric", "Celsius"));

  Tap_Setting(1);
  std::vector<Row> languages;
  // The expected rows come from the translation tables themselves, so this check follows along
  // when a language is added. Table number 2 gets the mark 28, the rest 20.
  for (const Language_Table& table : Language_Translations()) languages.push_back({table.Name, table.Number == 2 ? 28 : 20});
  EXPECT_EQ(Rows(), languages);
  // This pointer is used again after going back and opening other sub-lists. That relies on one
  // List widget staying in the window while the list it shows is exchanged.
  const widgets::List* widget = List_Named(List_Widget);
  EXPECT_TRUE(widget->back_button_shown());
  for (std::size_t i = 0; i < widget->list()->items.size(); ++i) {
    EXPECT_EQ(widget->list()->items[i].fields["Type"], "Language");
    EXPECT_EQ(widget->list()->items[i].fields["Number"], Language_Translations()[i].Number);
  }
  Go_Back();

  Tap_Setting(2);
  EXPECT_EQ(Rows(), (std::vector<Row>{{"Standard", 20}, {"Metric", 28}}));
  EXPECT_EQ(widget->list()->items[0].fields["Type"], "Measurement");
  Go_Back();
  Tap_Setting(3);
  EXPECT_EQ(Rows(), (std::vector<Row>{{"Fahrenheit", 20}, {"Celsius", 28}}));
  EXPECT_EQ(widget->list()->items[0].fields["Type"], "Temperature");
}

TEST_F(Regional_Settings_Test, OkAtOnceSavesTheSameRecordWithoutSwitching) {
  // Celsius is not the default of Accepted_Settings, so an OK that wrote default values instead of
  // the saved ones would show up in the file.
  const nlohmann::json record = Record(1, "Standard", "Celsius");
  Start_With(record);
  Language_Calls calls;
  Watch_Update_Language(calls);
  // Held to compare identity at the end: without a language switch the applications list must be
  // the same object, not an equal copy.
  const widgets::List_Ptr apps = Fn().More_Electrical_Applications;
  const int saves = Saves();
  Open_Window();
  ASSERT_TRUE(Tap("Button_OK"));
  Expect_Closed();
  EXPECT_EQ(Saves(), saves + 1);
  EXPECT_EQ(Settings_File(), record);
  EXPECT_EQ(Fn().User_Settings_Record(), record);
  EXPECT_EQ(calls.Count, 0);
  EXPECT_EQ(Fn().Language->Number, 1);
  EXPECT_EQ(Fn().More_Electrical_Applications, apps);
}

TEST_F(Regional_Settings_Test, ChoosingSpanishAndOkSwitchesAtOnceAndSaves) {
  Start_With(Accepted_Settings());
  Language_Calls calls;
  Watch_Update_Language(calls);
  const widgets::List_Ptr old_apps = Fn().More_Electrical_Applications;
  std::vector<std::pair<std::string, std::string>> ids;
  // The store IDs are copied out in item order before the switch, so the new list can be checked
  // against them position by position.
  for (const auto& item : Fn().More_Electrical_Applications->items) ids.emplace_back(item.fields["Apple_ID"], item.fields["Android_ID"]);

  Open_Window();
  Tap_Setting(1);
  // Tap_Row is enough here: choosing an option moves the mark and leaves the sub-list on display,
  // so there is no slide to wait for.
  Tap_Row(List_Widget, 2);
  // Spells out exactly two languages, unlike the check built from the tables in the sub-list test.
  // Adding a language means extending this row list and the others like it.
  EXPECT_EQ(Rows(), (std::vector<Row>{{"English", 20}, {"Español", 28}}));
  // Nothing outside the window changes before OK.
  EXPECT_EQ(Fn().Language->Number, 1);
  EXPECT_EQ(Menu_List()->list()->items[0].caption, Table(1).Entry(Language_Entry::Menu_Conductor_Ampacity));
  const int saves = Saves();
  ASSERT_TRUE(Tap("Button_OK"));
  Expect_Closed();
  // Switch, save, close: in that order.
  EXPECT_TRUE(calls.Window_Still_Open);
  EXPECT_EQ(calls.Saves_So_Far, saves);
  EXPECT_EQ(Saves(), saves + 1);

  const Language_Table& spanish = Table(2);
  // Compares addresses: Language must point at the entry inside the translation tables, not at a
  // copy of it.
  EXPECT_EQ(Fn().Language, &spanish);
  // The menu's rebuild ran once, with the new table and the new apps list already in place.
  EXPECT_EQ(calls.Count, 1);
  EXPECT_EQ(calls.Table_Number, 2);
  EXPECT_EQ(calls.Apps_Captions, (std::vector<std::string>{spanish.Entry(Language_Entry::First_App_Name),
                                                           spanish.Entry(Language_Entry::Second_App_Name),
                                                           spanish.Entry(Language_Entry::Third_App_Name)}));
  const auto& apps = Fn().More_Electrical_Applications;
  // The switch replaces the list with a new object instead of renaming the items of the old one.
  EXPECT_NE(apps, old_apps);
  EXPECT_EQ(calls.Apps_List, apps);
  // Built without a parentList; the menu's rebuild points it at the new main list.
  EXPECT_FALSE(calls.Apps_List_Had_Parent);
  EXPECT_EQ(apps->parentList, Menu_List()->list());
  EXPECT_EQ(apps->Name, "More_Applications");
  ASSERT_EQ(apps->items.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(apps->items[i].caption, spanish.Entry(App_Name_Entries[static_cast<std::size_t>(i)]));
    EXPECT_EQ(apps->items[i].iconL, 20);
    // Only the captions depend on the language. The IDs must come through unchanged and in the
    // same order.
    EXPECT_EQ(apps->items[i].fields["Apple_ID"], ids[i].first);
    EXPECT_EQ(apps->items[i].fields["Android_ID"], ids[i].second);
  }
  // The menu shows the new language at once.
  EXPECT_EQ(Widget(Main_Menu_List_Widget_Name)["props"]["caption"], spanish.Entry(Language_Entry::Main_List_Caption));
  EXPECT_EQ(Menu_Captions(), (std::vector<std::string>{spanish.Entry(Language_Entry::Menu_Conductor_Ampacity),
                                                       spanish.Entry(Language_Entry::Menu_More_Apps),
                                                       spanish.Entry(Language_Entry::Menu_Contact_Us),
                                                       spanish.Entry(Language_Entry::Menu_Regional_Settings)}));
  // The file and the record in memory are checked separately, because one could be updated without
  // the other.
  EXPECT_EQ(Settings_File()["Language"], 2);
  EXPECT_EQ(Fn().User_Settings_Record()["Language"], 2);
  EXPECT_EQ(Settings_File()["Measurement"], "Standard");
  EXPECT_EQ(Settings_File()["Temperature"], "Fahrenheit");

  // The next opening is in Spanish with Spanish marked.
  Open_Window();
  EXPECT_EQ(Widget(Window_Name)["props"]["caption"], spanish.Entry(Language_Entry::Menu_Regional_Settings));
  EXPECT_EQ(Widget("Button_OK")["props"]["caption"], spanish.Entry(Language_Entry::OK));
  EXPECT_EQ(Widget("Button_Cancel")["props"]["caption"], spanish.Entry(Language_Entry::Cancel));
  EXPECT_EQ(Rows(), Settings_Rows(spanish, "Español", "Standard", "Fahrenheit"));
  Tap_Setting(1);
  EXPECT_EQ(Rows(), (std::vector<Row>{{"English", 20}, {"Español", 28}}));
}

TEST_F(Regional_Settings_Test, UnitsAndTemperatureChoicesAreSavedOnOk) {
  Start_With(Accepted_Settings());
  Language_Calls calls;
  Watch_Update_Language(calls);
  Open_Window();
  Tap_Setting(2);
  Tap_Row(List_Widget, 2);  // Metric
  // The settings list is reached through the back button, so the units choice has to survive its
  // sub-list being left and another being opened.
  Go_Back();
  Tap_Setting(3);
  Tap_Row(List_Widget, 2);  // Celsius
  EXPECT_EQ(Rows(), (std::vector<Row>{{"Fahrenheit", 20}, {"Celsius", 28}}));
  // OK is tapped while the temperature sub-list is still shown. A choice counts as soon as it is
  // marked, without going back first.
  ASSERT_TRUE(Tap("Button_OK"));
  Expect_Closed();
  // Comparing the whole record shows that both choices arrived and that the language was left
  // alone.
  EXPECT_EQ(Settings_File(), Record(1, "Metric", "Celsius"));
  EXPECT_EQ(calls.Count, 0);
}

TEST_F(Regional_Settings_Test, ChoiceShownAfterGoingBackButCancelAppliesNothing) {
  const nlohmann::json record = Accepted_Settings();
  Start_With(record);
  // The raw text is kept as well as the record: comparing it also catches a rewrite that holds the
  // same values in a different layout.
  const std::string file = Settings_Text();
  const int saves = Saves();
  Open_Window();
  Tap_Setting(1);
  Tap_Row(List_Widget, 2);  // Español
  Go_Back();
  // The labels stay in the current language; the value is the pending choice.
  EXPECT_EQ(Rows(), Settings_Rows(Table(1), "Español", "Standard", "Fahrenheit"));
  // Every sub-list leads back to the rebuilt list.
  const widgets::List_Ptr rebuilt = List_Named(List_Widget)->list();
  Tap_Setting(2);
  // If this sub-list led to the list made when the window opened, going back would show "English"
  // again and the pending "Español" would seem lost.
  EXPECT_EQ(List_Named(List_Widget)->list()->parentList, rebuilt);
  Tap_Row(List_Widget, 2);  // Metric
  Go_Back();
  EXPECT_EQ(Rows(), Settings_Rows(Table(1), "Español", "Metric", "Fahrenheit"));

  ASSERT_TRUE(Tap("Button_Cancel"));
  Expect_Closed();
  EXPECT_EQ(Fn().Language->Number, 1);
  EXPECT_EQ(Settings_Text(), file);
  EXPECT_EQ(Saves(), saves);
  // The record in memory has to be untouched too, or a later save could write the cancelled
  // choices.
  EXPECT_EQ(Fn().User_Settings_Record(), record);
  EXPECT_EQ(Menu_List()->list()->items[0].caption, Table(1).Entry(Language_Entry::Menu_Conductor_Ampacity));

  // The next opening starts again from the saved values.
  Open_Window();
  EXPECT_EQ(Rows(), Settings_Rows(Table(1), "English", "Standard", "Fahrenheit"));
  Tap_Setting(1);
  EXPECT_EQ(Rows(), (std::vector<Row>{{"English", 28}, {"Español", 20}}));
}

TEST_F(Regional_Settings_Test, ClosingWithoutApplyingByCloseBoxOrBackKey) {
  // Each way out from a sub-list after a choice: nothing applied, nothing saved.
  for (int way = 0; way < 2; ++way) {
    const nlohmann::json record = Accepted_Settings();
    // The app is started afresh for each way, so the second pass can't depend on what the first
    // one left.
    Start_With(record);
    const int saves = Saves();
    Open_Window();
    Tap_Setting(3);
    Tap_Row(List_Widget, 2);  // Celsius
    if (way == 0) {
      const platform::Box box = Bounds(Window_Name);
      // Aims at the middle of a square in the window's top right corner whose side is the title
      // height. With a height of 30, that is 15 in from the right edge and 15 down from the top.
      ASSERT_TRUE(Tap_At(box.right() - widgets::Window::title_height / 2, box.y + widgets::Window::title_height / 2));
    } else {
      // The back key does not return to the settings list: it closes the whole window.
      EXPECT_TRUE(Key("back"));
    }
    Expect_Closed();
    EXPECT_EQ(Saves(), saves) << way;
    EXPECT_EQ(Settings_File(), record) << way;
    // Opening again shows that the pending Celsius went with the closed window: Fahrenheit, the
    // saved value, is marked.
    Open_Window();
    Tap_Setting(3);
    EXPECT_EQ(Rows(), (std::vector<Row>{{"Fahrenheit", 28}, {"Celsius", 20}})) << way;
  }
}

TEST_F(Regional_Settings_Test, ChoosingTheCurrentLanguageSavesWithoutSwitching) {
  Start_With(Accepted_Settings(2));
  Language_Calls calls;
  Watch_Update_Language(calls);
  // Identity shows whether the menu was rebuilt. An equal list in a new object would mean the
  // language had been applied again.
  const widgets::List_Ptr menu_list = Menu_List()->list();
  const int saves = Saves();
  Open_Window();
  Tap_Setting(1);
  // Tapping the marked item keeps it marked and the choice the same.
  Tap_Row(List_Widget, 2);
  Tap_Row(List_Widget, 2);
  EXPECT_EQ(Rows(), (std::vector<Row>{{"English", 20}, {"Español", 28}}));
  ASSERT_TRUE(Tap("Button_OK"));
  Expect_Closed();
  EXPECT_EQ(calls.Count, 0);
  EXPECT_EQ(Fn().Language->Number, 2);
  EXPECT_EQ(Menu_List()->list(), menu_list);
  EXPECT_EQ(Saves(), saves + 1);
  EXPECT_EQ(Settings_File(), Accepted_Settings(2));
}

TEST_F(Regional_Settings_Test, GoingBackWithoutATapShowsTheSavedValues) {
  Start_With(Record(1, "Metric", "Celsius"));
  Open_Window();
  // Taken before any sub-list is opened, as the reference for all three round trips.
  const std::vector<Row> opening = Rows();
  for (int setting = 1; setting <= 3; ++setting) {
    Tap_Setting(setting);
    Go_Back();
    EXPECT_EQ(Rows(), opening) << setting;
    EXPECT_FALSE(List_Named(List_Widget)->back_button_shown());
  }
  // Checks the reference itself. Without this, rows that were wrong from the start and stayed
  // wrong would pass the loop.
  EXPECT_EQ(opening, Settings_Rows(Table(1), "English", "Metric", "Celsius"));
}

TEST_F(Regional_Settings_Test, OptionWordsAreTheSameInEveryLanguage) {
  for (const Language_Table& table : Language_Translations()) {
    // Starts from the second option of both settings and later picks the first, so the final
    // checks on the file can't pass unless the choices were really saved.
    Start_With(Record(table.Number, "Metric", "Celsius"));
    Open_Window();
    EXPECT_EQ(Rows(), Settings_Rows(table, table.Name, "Metric", "Celsius")) << table.Name;
    Tap_Setting(2);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Standard", "Metric"})) << table.Name;
    Tap_Row(List_Widget, 1);
    Go_Back();
    Tap_Setting(3);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Fahrenheit", "Celsius"})) << table.Name;
    Tap_Row(List_Widget, 1);
    Go_Back();
    EXPECT_EQ(Rows(), Settings_Rows(table, table.Name, "Standard", "Fahrenheit")) << table.Name;
    ASSERT_TRUE(Tap("Button_OK"));
    EXPECT_EQ(Settings_File()["Measurement"], "Standard") << table.Name;
    EXPECT_EQ(Settings_File()["Temperature"], "Fahrenheit") << table.Name;
  }
}

TEST_F(Regional_Settings_Test, DamagedSavedValuesAreNotMarkedAndOkLeavesThem) {
  nlohmann::json record = Accepted_Settings();
  // Three kinds of damage: a number that belongs to no table, a text that is not among the
  // options, and a number where a text is expected.
  record["Language"] = 9;
  record["Measurement"] = "Imperial";
  record["Temperature"] = 451;
  Start_With(record);
  Language_Calls calls;
  Watch_Update_Language(calls);
  Open_Window();
  // The current table (English, since 9 names none) and the saved text; nothing for a number.
  EXPECT_EQ(Rows(), Settings_Rows(Table(1), "English", "Imperial", ""));
  for (int setting = 1; setting <= 3; ++setting) {
    Tap_Setting(setting);
    // No row is marked, not even English, though its table is in use: the mark follows the saved
    // value 9, which matches no language.
    for (const Row& row : Rows()) EXPECT_EQ(row.IconR, 20) << setting << " " << row.Caption;
    Go_Back();
  }
  EXPECT_EQ(Rows(), Settings_Rows(Table(1), "English", "Imperial", ""));
  ASSERT_TRUE(Tap("Button_OK"));
  Expect_Closed();
  // The saved 9 differs from the current table's number 1, yet OK must not treat that as a change
  // of language.
  EXPECT_EQ(calls.Count, 0);
  // The file still holds 9, "Imperial" and 451. What the window displays in their place is not
  // written back.
  EXPECT_EQ(Settings_File(), record);

  // A value picked for one of them replaces only that one.
  Open_Window();
  Tap_Setting(2);
  Tap_Row(List_Widget, 2);  // Metric
  ASSERT_TRUE(Tap("Button_OK"));
  // The expected record changes in this one key, so the comparison also proves that the damaged
  // language and temperature stay as they were.
  record["Measurement"] = "Metric";
  EXPECT_EQ(Settings_File(), record);
  EXPECT_EQ(calls.Count, 0);
}

// Takes four pictures, the settings list and the language sub-list at two screen shapes. The
// suffix keeps the file names apart, so the second size doesn't overwrite the first.
TEST_F(Regional_Settings_Test, Screenshots) {
  struct Case {
    int Width, Height;
    const char* Suffix;
  };
  for (const Case& c : {Case{640, 960, "2x3"}, Case{1080, 1920, "9x16"}}) {
    Start_With(Accepted_Settings(), c.Width, c.Height);
    Open_Window();
    Settle();  // the shading's fade
    Screenshot(std::string("regional-settings-") + c.Suffix + ".png");
    Tap_Setting(1);
    Screenshot(std::string("regional-settings-language-") + c.Suffix + ".png");
  }
}

}  // namespace
