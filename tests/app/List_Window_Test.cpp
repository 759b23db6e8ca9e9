// The selection list dialog, opened from a selector button's release: layout, marks, what OK
// writes, what Cancel, the close box and the back key leave.
#include "App_Fixture.hpp"

#include "Scripts/Language_Translations.hpp"

namespace {

using nlohmann::json;

// Right icon 20 is the unmarked state in these tests, and a chosen row changes to 28. The expected
// vectors below list these numbers row by row.
widgets::List_Item Item(const std::string& caption, json fields = json::object(), int icon_left = 0) {
  widgets::List_Item item;
  item.caption = caption;
  item.iconL = icon_left;
  item.iconR = 20;
  item.fields = std::move(fields);
  return item;
}

// Each test adds a selector button, opens the dialog by tapping it, and then checks two places:
// the list record, which the tests keep hold of, and the button's properties, which OK writes.
class List_Window_Test : public App_Fixture {
 protected:
  void SetUp() override {
    App_Fixture::SetUp();
    // Settings with the terms already accepted keep the modal terms window of a first start from
    // opening and taking the taps.
    Start_And_Settle({.Settings = Accepted_Settings()});
    // A fresh record for each test matters because the dialog writes its marks into the record
    // itself, so a shared one would carry marks from test to test.
    Materials = std::make_shared<widgets::List_Record>();
    Materials->items = {Item("Copper"), Item("Aluminum")};
  }

  // A selector button at the bottom of the screen that opens the dialog on `list` when released.
  void Make_Selector(const widgets::List_Ptr& list, json extra = {{"Selection", ""}}) {
    widgets::Button_Options options;
    options.name = "Button_Selector";
    options.theme = "Torvane_Theme";
    options.parent = Stage().root();
    options.x = 20;
    options.y = 420;
    options.width = 280;
    options.caption = "Select Material";
    options.extra = std::move(extra);
    // The lambda keeps its own pointer to the record, so the list outlives this call and every
    // opening works on the same items. The event tells the dialog which button it serves.
    options.on_release = [this, list](widgets::Button_Event& event) {
      Fn().Show_List_Window({list, event, "Material: ", "Conductor Material", "Choose the conductor's material."});
    };
    // A failed assertion returns only from this helper, not from the test that called it.
    ASSERT_NE(Toolkit().create<widgets::Button>(std::move(options)), nullptr);
  }

  void Open() { ASSERT_TRUE(Tap("Button_Selector")); }

  // Call this only while the dialog is open, since the result of the search is dereferenced
  // directly.
  widgets::List& List_Widget() { return *Toolkit().find_as<widgets::List>("List_Widget"); }

  // Taps a part of row `index` (from 1) and lets the list's 50 ms delay pass.
  void Tap_Row(int index, widgets::List::Part part = widgets::List::Part::row) {
    const std::optional<platform::Box> box = List_Widget().row_bounds(index, part);
    ASSERT_TRUE(box.has_value()) << index;
    Tap_At(box->x + box->w / 2, box->y + box->h / 2);
    Settle();
  }

  // Reads the record, so it also works after the dialog has closed; Shown_Marks reads the widget
  // and needs it open.
  std::vector<int> Marks(const widgets::List_Ptr& list) {
    std::vector<int> marks;
    for (const auto& item : list->items) marks.push_back(item.iconR);
    return marks;
  }
  std::vector<int> Shown_Marks() {
    std::vector<int> marks;
    const json list = Widget("List_Widget");
    for (const auto& row : list["rows"]) marks.push_back(row["iconR"].get<int>());
    return marks;
  }
  // Returns a copy taken at the time of the call, so fetch it again after each action.
  json Selector() { return Widget("Button_Selector")["props"]; }

  widgets::List_Ptr Materials;
};

TEST_F(List_Window_Test, OpensWithFlagHookAndLayout) {
  for (auto [w, h] : {std::pair{640, 960}, std::pair{1080, 1920}}) {
    // Each pass starts the app anew, so the selector has to be made again afterwards, while
    // Materials carries over from the first pass.
    Start_And_Settle({.Width = w, .Height = h, .Settings = Accepted_Settings()});
    Make_Selector(Materials);
    Open();
    const std::string at = std::to_string(w) + "x" + std::to_string(h);
    EXPECT_EQ(Flags()["Common_Window_Active"], true);
    const platform::Box v = Visible();
    const json window = Widget("List_Window");
    EXPECT_EQ(window["props"]["caption"], "Conductor Material");
    EXPECT_EQ(window["props"]["icon"], 9);
    EXPECT_EQ(window["props"]["modal"], true);
    EXPECT_FALSE(Widget("List_Window_Close").is_null());
    const platform::Box frame = Frame("List_Window");
    // An inset of 15 on each side: a visible area of 320 by 480 gives a window of 290 by 450.
    EXPECT_FLOAT_EQ(frame.x, v.x + 15) << at;
    EXPECT_FLOAT_EQ(frame.y, v.y + 15) << at;
    EXPECT_FLOAT_EQ(frame.w, v.w - 30) << at;
    EXPECT_FLOAT_EQ(frame.h, v.h - 30) << at;

    // Frames of widgets in the window are in the units of its body.
    const platform::Box list = Frame("List_Widget");
    EXPECT_NEAR(list.x, 15, 0.01) << at;
    // With a visible height of 480 the window is 450 high, so the list starts at 450 - 288 - 50 =
    // 112 and, being 240 high, ends at 352.
    EXPECT_NEAR(list.y, frame.h - v.h * 0.6f - 50, 0.01) << at;
    EXPECT_NEAR(list.w, v.w - 60, 0.01) << at;
    EXPECT_NEAR(list.h, v.h * 0.5f, 0.01) << at;
    EXPECT_EQ(List_Widget().item_height(), 50);
    EXPECT_EQ(List_Widget().font_size(), 12);
    EXPECT_EQ(Widget("List_Widget")["props"]["caption"], "Conductor Material");

    // The help text fills the space from the body's top down to the list, at its left and width.
    const platform::Box help = Frame("List_Help_Text");
    EXPECT_NEAR(help.x, list.x, 0.01) << at;
    EXPECT_NEAR(help.y, 0, 0.01) << at;
    EXPECT_NEAR(help.w, list.w, 0.01) << at;
    EXPECT_NEAR(help.y + help.h, list.y, 0.01) << at;
    EXPECT_EQ(Widget("List_Help_Text")["props"]["caption"], "Choose the conductor's material.");

    const platform::Box ok = Frame("Button_OK");
    const platform::Box cancel = Frame("Button_Cancel");
    // At a window height of 450 the buttons start at 363, which is 11 units below the end of the
    // list.
    EXPECT_FLOAT_EQ(ok.y, frame.h - 87) << at;
    EXPECT_FLOAT_EQ(cancel.y, frame.h - 87) << at;
    EXPECT_FLOAT_EQ(ok.w, 100) << at;
    EXPECT_FLOAT_EQ(cancel.w, 105) << at;
    EXPECT_LT(ok.x + ok.w, cancel.x) << at;
    EXPECT_EQ(Widget("Button_OK")["props"]["caption"], Language_Translations()[0].Entry(Language_Entry::OK));
    EXPECT_EQ(Widget("Button_Cancel")["props"]["caption"], Language_Translations()[0].Entry(Language_Entry::Cancel));
    // No mark is set on opening.
    EXPECT_EQ(Shown_Marks(), (std::vector<int>{20, 20}));
    ASSERT_TRUE(Tap("Button_Cancel"));
  }
}

TEST_F(List_Window_Test, ATapMarksByCaptionAndOkWritesTheChoice) {
  Make_Selector(Materials);
  Open();
  Tap_Row(2);
  // The mark is in the record as soon as the row is tapped, before OK, which is why closing by
  // another way does not take it back.
  EXPECT_EQ(Marks(Materials), (std::vector<int>{20, 28}));
  EXPECT_EQ(Shown_Marks(), (std::vector<int>{20, 28}));
  // The last tap counts; the right-hand mark chooses like the row.
  Tap_Row(1, widgets::List::Part::right_icon);
  EXPECT_EQ(Shown_Marks(), (std::vector<int>{28, 20}));
  ASSERT_TRUE(Tap("Button_OK"));
  EXPECT_FALSE(Exists("List_Window"));
  EXPECT_EQ(Flags()["Common_Window_Active"], false);
  EXPECT_EQ(Selector()["caption"], "Material: Copper");
  EXPECT_EQ(Selector()["Selection"], "Copper");
  // Neither the item nor the button had data, so OK must not add the key.
  EXPECT_FALSE(Selector().contains("Selection_Data"));
}

TEST_F(List_Window_Test, OkWithoutATap) {
  // On a button holding a choice: the caption is written again, Selection and data stay.
  Make_Selector(Materials, {{"Selection", "Aluminum"}, {"Selection_Data", 7}});
  // This text matches neither the label nor the choice, so the caption expected below can only
  // come from OK joining the label to the stored Selection.
  Toolkit().set_caption("Button_Selector", "changed elsewhere");
  Open();
  ASSERT_TRUE(Tap("Button_OK"));
  EXPECT_EQ(Selector()["caption"], "Material: Aluminum");
  EXPECT_EQ(Selector()["Selection"], "Aluminum");
  EXPECT_EQ(Selector()["Selection_Data"], 7);

  // On a button without a choice: the short label alone, and Selection "".
  Toolkit().destroy("Button_Selector");
  // The empty object replaces the default extra, so the button has no Selection key at all until
  // OK writes one.
  Make_Selector(Materials, json::object());
  Open();
  ASSERT_TRUE(Tap("Button_OK"));
  EXPECT_EQ(Selector()["caption"], "Material: ");
  EXPECT_EQ(Selector()["Selection"], "");
}

TEST_F(List_Window_Test, CancelAndTheCloseBoxLeaveTheButtonButKeepTheMarks) {
  Make_Selector(Materials);
  // Counted with the selector in place and the dialog not yet opened, so anything a closed dialog
  // leaves on the root shows up as a difference.
  const size_t children = Stage().root().children().size();
  for (const char* way : {"Button_Cancel", "List_Window_Close"}) {
    Open();
    // A different row in each pass: Cancel leaves the marks at 20, 28 and the close box then turns
    // them to 28, 20, the state checked at the end.
    Tap_Row(way == std::string("Button_Cancel") ? 2 : 1);
    ASSERT_TRUE(Tap(way)) << way;
    EXPECT_FALSE(Exists("List_Window")) << way;
    for (const char* name : {"List_Widget", "List_Help_Text", "Button_OK", "Button_Cancel"}) {
      EXPECT_FALSE(Exists(name)) << way << " " << name;
    }
    EXPECT_EQ(Stage().root().children().size(), children) << way;
    EXPECT_EQ(Flags()["Common_Window_Active"], false) << way;
    EXPECT_EQ(Selector()["caption"], "Select Material") << way;
    EXPECT_EQ(Selector()["Selection"], "") << way;
  }
  // The next opening shows the last tap's mark.
  Open();
  EXPECT_EQ(Shown_Marks(), (std::vector<int>{28, 20}));
}

TEST_F(List_Window_Test, EqualCaptionsAreMarkedTogether) {
  auto list = std::make_shared<widgets::List_Record>();
  list->items = {Item("Copper"), Item("Aluminum"), Item("Copper")};
  Make_Selector(list);
  Open();
  Tap_Row(3);
  // Row 3 was tapped, yet row 1 is marked too because the caption is what is compared.
  EXPECT_EQ(Shown_Marks(), (std::vector<int>{28, 20, 28}));
  Tap_Row(2);
  EXPECT_EQ(Shown_Marks(), (std::vector<int>{20, 28, 20}));
}

TEST_F(List_Window_Test, TheLeftIconChoosesNothing) {
  auto list = std::make_shared<widgets::List_Record>();
  list->items = {Item("Copper", json::object(), 6), Item("Aluminum", json::object(), 6)};
  Make_Selector(list);
  Open();
  Tap_Row(1, widgets::List::Part::left_icon);
  EXPECT_EQ(Shown_Marks(), (std::vector<int>{20, 20}));
  ASSERT_TRUE(Tap("Button_OK"));
  // The label stands alone because Selection was still empty; a choice made unseen by the icon tap
  // would appear here.
  EXPECT_EQ(Selector()["caption"], "Material: ");
  EXPECT_EQ(Selector()["Selection"], "");
}

TEST_F(List_Window_Test, AbbreviationAndItemData) {
  auto list = std::make_shared<widgets::List_Record>();
  list->items = {Item("Copper", {{"Abbreviation", "Cu"}, {"Item_Data", {{"table", 1}}}}),
                 Item("Aluminum", {{"Abbreviation", ""}}), Item("Silver", {{"Item_Data", 0}})};
  Make_Selector(list);

  struct Step {
    int Row;
    std::string Caption;
    std::string Selection;
    // What the button should hold after the step, not what the item carries: row 2 has no data and
    // is expected to show that of the step before.
    json Data;
  };
  // "" counts as no abbreviation; an item without data leaves the last data in place.
  const Step steps[] = {
      {1, "Material: Cu", "Cu", {{"table", 1}}},
      {2, "Material: Aluminum", "Aluminum", {{"table", 1}}},
      {3, "Material: Silver", "Silver", 0},
      {2, "Material: Aluminum", "Aluminum", 0},
  };
  // The order of the steps matters, as they share one button. Row 2 comes twice, after {"table":
  // 1} and after 0, and the 0 shows that data counts by being present, not by being nonzero.
  for (const Step& step : steps) {
    Open();
    Tap_Row(step.Row);
    ASSERT_TRUE(Tap("Button_OK"));
    EXPECT_EQ(Selector()["caption"], step.Caption) << step.Row;
    EXPECT_EQ(Selector()["Selection"], step.Selection) << step.Row;
    EXPECT_EQ(Selector()["Selection_Data"], step.Data) << step.Row;
  }
  // The marks go by caption, not by the abbreviation.
  EXPECT_EQ(Marks(list), (std::vector<int>{20, 28, 20}));
}

TEST_F(List_Window_Test, TheModalWindowKeepsTouchesFromTheButtonBelow) {
  Make_Selector(Materials);
  Open();
  // The selector lies under the dialog: a tap there reaches only the window or its shading.
  const platform::Box button = Bounds("Button_Selector");
  // If this tap got through, the selector's release would call Show_List_Window a second time.
  Tap_At(button.x + 5, button.y + 5);
  EXPECT_TRUE(Exists("List_Window"));
  EXPECT_EQ(Selector()["caption"], "Select Material");
}

TEST_F(List_Window_Test, BackKeyClosesLikeCancel) {
  Make_Selector(Materials, {{"Selection", "Aluminum"}});
  // Make_Selector starts with "Select Material", so this sets the caption that an earlier OK would
  // have left with Aluminum chosen.
  Toolkit().set_caption("Button_Selector", "Material: Aluminum");
  Open();
  Tap_Row(1);
  EXPECT_TRUE(Key("back"));
  EXPECT_FALSE(Exists("List_Window"));
  EXPECT_EQ(Flags()["Common_Window_Active"], false);
  // One press closes the dialog only; it must not go on to open the exit window as well.
  EXPECT_EQ(Flags()["Exit_Window_Active"], false);
  EXPECT_EQ(Selector()["caption"], "Material: Aluminum");
  EXPECT_EQ(Selector()["Selection"], "Aluminum");
  EXPECT_EQ(Marks(Materials), (std::vector<int>{28, 20}));
}

TEST_F(List_Window_Test, Screenshots) {
  // The tag goes into the file name, giving list-window-2x3.png and list-window-9x16.png, so the
  // second screen does not overwrite the first.
  for (auto [w, h, tag] : {std::tuple{640, 960, "2x3"}, std::tuple{1080, 1920, "9x16"}}) {
    Start_And_Settle({.Width = w, .Height = h, .Settings = Accepted_Settings()});
    Make_Selector(Materials);
    Open();
    Tap_Row(1);
    Settle();
    Screenshot(std::string("list-window-") + tag + ".png");
  }
}

}  // namespace
