// Touches while the screens change: during a slide between the main menu and the calculator
// neither screen takes a touch (what lies above them, the exit dialog, still does), a second
// row tapped before the first acts is ignored, a finger held on a button when the slide
// begins does not press it, and one opening of the apps list logs one event.
#include <algorithm>
#include <string>
#include <vector>

#include "Menu_Fixture.hpp"
#include "Scripts/Conductor_Ampacity.hpp"

namespace {

class Scene_Change_Test : public Menu_Fixture {
 protected:
  // The centre of the part of menu row `index` that is on screen now.
  platform::Point Row_Centre(int index) {
    const auto bounds = Menu_List()->row_bounds(index);
    EXPECT_TRUE(bounds.has_value());
    const platform::Box v = Visible();
    const float x0 = std::max(bounds->x, v.x + 1), x1 = std::min(bounds->x + bounds->w, v.x + v.w - 1);
    return {(x0 + x1) / 2, bounds->y + bounds->h / 2};
  }

  // Taps every menu row and every calculator button drawn now; returns how many took the tap.
  int Tap_Everything_On_Screen() {
    int taken = 0;
    if (Menu_List() != nullptr) {
      for (int row = 1; row <= static_cast<int>(Menu_List()->list()->items.size()); ++row) {
        const platform::Point p = Row_Centre(row);
        if (p.x > Visible().x && p.x < Visible().x + Visible().w) taken += Tap_At(p.x, p.y) ? 1 : 0;
      }
    }
    for (const char* name : {"Button_Submit", "Button_Help", "Button_Back", "Button_Selection_Conductor_Material",
                             "Button_Selection_Required_Current"}) {
      if (Exists(name)) taken += UI().command({{"cmd", "tap"}, {"name", name}}).value("taken", false) ? 1 : 0;
    }
    return taken;
  }

  void Expect_Nothing_Opened(const std::string& when) {
    EXPECT_FALSE(Fn().Common_Window_Active) << when;
    EXPECT_FALSE(Fn().Alert_Window_Active) << when;
    EXPECT_FALSE(Fn().Keyboard_Window_Active) << when;
    for (const char* window : {"Contact_Window", "Regional_Settings_Window", "List_Window", "Input_Window",
                               "Help_Window", Calculator_Alert_Name}) {
      EXPECT_FALSE(Exists(window)) << when << ": " << window;
    }
    EXPECT_EQ(Events_Named("More Electrical Applications Viewed"), 0) << when;
    EXPECT_TRUE(UI().native().requests().empty()) << when;
  }
};

TEST_F(Scene_Change_Test, NeitherScreenTakesTouchesWhileTheySlide) {
  struct Case {
    const char* name;
    bool into_calculator;  // else back from it through its Back button (450 ms)
    double at_ms;          // into the slide
  };
  const Case cases[] = {
      {"into the calculator, at once", true, 1},
      {"into the calculator, halfway", true, 200},
      {"into the calculator, near the end", true, 380},
      {"back to the menu, at once", false, 1},
      {"back to the menu, halfway", false, 225},
      {"back to the menu, near the end", false, 430},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open_Menu();
    if (c.into_calculator) {
      Tap_Menu_Row(1);  // the slide begins with the row's handler
      Advance(c.at_ms - 10);
    } else {
      Go_To_Calculator();
      ASSERT_TRUE(Tap("Button_Back"));
      Advance(c.at_ms);
    }
    ASSERT_TRUE(UI().scenes().changing());
    EXPECT_EQ(Tap_Everything_On_Screen(), 0);
    Advance(widgets::List::select_delay_ms + 10);
    Expect_Nothing_Opened(c.name);

    // Once the slide has ended the screen that came in takes touches again.
    Advance(500);
    ASSERT_FALSE(UI().scenes().changing());
    if (c.into_calculator) {
      EXPECT_EQ(UI().scenes().current(), Calculator_Scene);
      ASSERT_TRUE(Tap("Button_Submit"));
      EXPECT_TRUE(Fn().Alert_Window_Active);
      EXPECT_TRUE(Exists(Calculator_Alert_Name));
    } else {
      EXPECT_EQ(UI().scenes().current(), Menu_Scene);
      Tap_Menu_Row(3);
      EXPECT_TRUE(Exists("Contact_Window"));
      // And the back key acts on what is in front: the contact window closes.
      EXPECT_TRUE(Key("back"));
      EXPECT_FALSE(Exists("Contact_Window"));
    }
  }
}

// The back key keeps its own rules during a slide: it asks to end the app, and the dialog,
// which lies above the screens, takes its touches while they still slide.
TEST_F(Scene_Change_Test, TheExitDialogOpenedDuringTheSlideTakesTouches) {
  Open_Menu();
  Tap_Menu_Row(1);
  Advance(40);
  ASSERT_TRUE(UI().scenes().changing());
  ASSERT_TRUE(Key("back"));
  ASSERT_TRUE(Exists(Exit_Dialog));
  ASSERT_TRUE(UI().scenes().changing());
  EXPECT_TRUE(Tap(std::string(Exit_Dialog) + "_Button_2"));
  EXPECT_FALSE(Exists(Exit_Dialog));
  EXPECT_FALSE(Fn().Exit_Window_Active);
  EXPECT_TRUE(UI().scenes().changing());
}

// A row acts a moment after its release. A second row tapped before the first one's handler
// has started the slide would act in the slide: the list ignores it, as it does a tap in the
// slide.
TEST_F(Scene_Change_Test, ASecondRowTappedBeforeTheFirstActsIsIgnored) {
  for (int second_row : {2, 3, 4}) {
    SCOPED_TRACE(second_row);
    Open_Menu();
    const platform::Point first = Row_Centre(1), second = Row_Centre(second_row);
    ASSERT_TRUE(Tap_At(first.x, first.y));
    Advance(30);
    ASSERT_TRUE(Tap_At(second.x, second.y));
    Advance(40);  // the first handler has started the slide, the second is due in it
    ASSERT_TRUE(UI().scenes().changing());
    Advance(widgets::List::select_delay_ms);
    Expect_Nothing_Opened("row " + std::to_string(second_row));
    Advance(500);
    EXPECT_EQ(UI().scenes().current(), Calculator_Scene);
    EXPECT_EQ(Menu_List(), nullptr);
  }
}

// A finger already down on Submit when the back key starts the slide back does not press it
// when lifted, and the button does not stay pressed.
TEST_F(Scene_Change_Test, AFingerHeldWhenTheSlideBeginsIsCancelled) {
  Open_Menu();
  Go_To_Calculator();
  const platform::Box submit = Bounds("Button_Submit");
  const float x = submit.x + submit.w / 2, y = submit.y + submit.h / 2;
  ASSERT_TRUE(UI().touch(platform::Touch_Phase::began, x, y));
  const auto pressed = [this] { return Toolkit().find_as<widgets::Button>("Button_Submit")->pressed(); };
  EXPECT_TRUE(pressed());
  ASSERT_TRUE(Key("back"));
  ASSERT_TRUE(UI().scenes().changing());
  EXPECT_FALSE(pressed());
  EXPECT_FALSE(UI().touch(platform::Touch_Phase::ended, x, y));
  Advance(100);
  Expect_Nothing_Opened("after the release");
  Advance(500);
  EXPECT_EQ(UI().scenes().current(), Menu_Scene);
  // The back key was not left stuck behind an alert.
  EXPECT_TRUE(Key("back"));
  EXPECT_TRUE(Exists(Exit_Dialog));
}

// "More Electrical Apps" tapped twice, the second tap at any moment after the first: one
// opening, one event; a later opening logs once more. An app of the list tapped twice at
// once opens its store pop-up once.
TEST_F(Scene_Change_Test, OneOpeningOneEvent) {
  for (double gap_ms : {0.0, 20.0, 45.0, 60.0, 300.0}) {
    SCOPED_TRACE(gap_ms);
    Open_Menu();
    const platform::Point row = Row_Centre(2);
    ASSERT_TRUE(Tap_At(row.x, row.y));
    Advance(gap_ms);
    Tap_At(row.x, row.y);
    Advance(600);
    EXPECT_EQ(Menu_Shows(), "More_Applications");
    EXPECT_EQ(Events_Named("More Electrical Applications Viewed"), 1);
    EXPECT_TRUE(UI().native().requests().empty()) << "no app of the list was tapped";

    Tap_Back_Button(Main_Menu_List_Widget_Name);
    Advance(600);
    ASSERT_EQ(Menu_Shows(), "Main");
    Tap_Menu_Row(2);
    Advance(600);
    EXPECT_EQ(Events_Named("More Electrical Applications Viewed"), 2);

    const platform::Point app = Row_Centre(3);
    ASSERT_TRUE(Tap_At(app.x, app.y));
    Advance(gap_ms);
    Tap_At(app.x, app.y);
    Advance(100);
    EXPECT_EQ(UI().native().requests().size(), gap_ms < widgets::List::select_delay_ms ? 1u : 2u);
  }
}

}  // namespace
