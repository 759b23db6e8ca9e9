// The keypad over the numeric input dialog: editing, key looks and the edge rule, every way
// of committing, the timing of its fade and panel, the touch that opened it, long texts,
// its layout on two screen shapes and the back key's double clearing of the flag.
#include "Input_Dialog_Fixture.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/sdl/sdl_backend.hpp"
#include "widgets/input_field.hpp"
#include "widgets/text_box.hpp"

namespace {

class Keyboard_Test : public Input_Dialog_Fixture {
 protected:
  void SetUp() override {
    Input_Dialog_Fixture::SetUp();
    Open_App();
  }

  // Opens the dialog on a selector holding `selection` and the keypad on its field.
  void Open_With(const nlohmann::json& selection) {
    Make_Selector(selection);
    Open_Dialog();
    Open_Keypad();
  }
  void Close_Dialog() {
    ASSERT_TRUE(Tap("Button_Cancel"));
    ASSERT_FALSE(Exists("Input_Window"));
  }

  float Panel_Scale() { return Node("Keypad_Panel")->x_scale; }
  float Panel_Y() { return Node("Keypad_Panel")->position.y; }
  float Overlay_Alpha() { return Node("Keypad_Overlay")->alpha; }
};

TEST_F(Keyboard_Test, KeysEditThePreviewAsTheTableSays) {
  struct Case {
    nlohmann::json Selection;  // what the field starts with
    std::vector<std::string> Keys;
    std::string Expected;
  };
  const Case cases[] = {
      {30, {"5", "Point", "Point", "2"}, "305.2"},   // the second point is ignored
      {nullptr, {"0", "0", "0"}, "000"},             // leading zeros stay
      {nullptr, {"Point", "5"}, ".5"},               // the point may come first
      {nullptr, {"Delete"}, ""},                     // Delete on empty stays empty
      {7, {"Delete"}, ""},                           // Delete on one character empties
      {1.5, {"Point", "2"}, "1.52"},                 // an initial point blocks the point key
      {nullptr, {"1", "2", "Delete", "3", "4", "Delete", "Delete", "9"}, "19"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected);
    Open_With(c.Selection);
    const std::string initial = Field_Text();
    EXPECT_EQ(Preview_Text(), initial);
    for (const std::string& key : c.Keys) Press(key);
    EXPECT_EQ(Preview_Text(), c.Expected);
    // The keypad writes into the dialog's field only when it commits.
    EXPECT_EQ(Field_Text(), initial);
    Done();
    EXPECT_EQ(Field_Text(), c.Expected);
    EXPECT_TRUE(Keypad_Gone());
    Close_Dialog();
  }
}

TEST_F(Keyboard_Test, AKeyActsOnTouchDownAndShowsItsPressedLookUntilLifted) {
  Open_With(nullptr);
  EXPECT_FALSE(Looks_Pressed("5"));
  const platform::Point c = Centre_Of("Keypad_Key_5_Body");
  EXPECT_TRUE(UI().touch(platform::Touch_Phase::began, c.x, c.y));
  EXPECT_EQ(Preview_Text(), "5");
  EXPECT_TRUE(Looks_Pressed("5"));
  EXPECT_TRUE(UI().touch(platform::Touch_Phase::moved, c.x + 3, c.y + 3));
  EXPECT_TRUE(Looks_Pressed("5"));
  EXPECT_TRUE(UI().touch(platform::Touch_Phase::ended, c.x + 3, c.y + 3));
  EXPECT_FALSE(Looks_Pressed("5"));
  EXPECT_EQ(Preview_Text(), "5");
  // Delete, point and Done have the same looks.
  for (const std::string key : {"Delete", "Point"}) {
    const platform::Point k = Centre_Of("Keypad_Key_" + key + "_Body");
    UI().touch(platform::Touch_Phase::began, k.x, k.y);
    EXPECT_TRUE(Looks_Pressed(key)) << key;
    UI().touch(platform::Touch_Phase::ended, k.x, k.y);
    EXPECT_FALSE(Looks_Pressed(key)) << key;
  }
  EXPECT_EQ(Preview_Text(), ".");
}

TEST_F(Keyboard_Test, APressedKeyLooksReleasedWithinTenUnitsOfItsEdgeAndDoesNotPressAgain) {
  Open_With(nullptr);
  const platform::Box b = Node("Keypad_Key_8_Body")->content_bounds();
  const platform::Point centre{b.x + b.w / 2, b.y + b.h / 2};
  struct Case {
    const char* Edge;
    platform::Point Outside_Margin;  // 10.5 units from that edge: still pressed
    platform::Point Inside_Margin;   // 9.5 units from it: released
  };
  const Case cases[] = {
      {"right", {b.right() - 10.5f, centre.y}, {b.right() - 9.5f, centre.y}},
      {"left", {b.x + 10.5f, centre.y}, {b.x + 9.5f, centre.y}},
      {"top", {centre.x, b.y + 10.5f}, {centre.x, b.y + 9.5f}},
      {"bottom", {centre.x, b.bottom() - 10.5f}, {centre.x, b.bottom() - 9.5f}},
  };
  std::string expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Edge);
    UI().touch(platform::Touch_Phase::began, centre.x, centre.y);
    expected += "8";
    UI().touch(platform::Touch_Phase::moved, c.Outside_Margin.x, c.Outside_Margin.y);
    EXPECT_TRUE(Looks_Pressed("8"));
    UI().touch(platform::Touch_Phase::moved, c.Inside_Margin.x, c.Inside_Margin.y);
    EXPECT_FALSE(Looks_Pressed("8"));
    // Back to the middle while the finger stays down: neither pressed again nor typed again.
    UI().touch(platform::Touch_Phase::moved, centre.x, centre.y);
    EXPECT_FALSE(Looks_Pressed("8"));
    UI().touch(platform::Touch_Phase::ended, centre.x, centre.y);
    EXPECT_FALSE(Looks_Pressed("8"));
    EXPECT_EQ(Preview_Text(), expected);
  }
}

TEST_F(Keyboard_Test, AFingerSlidingOffAKeyHasTypedItOnceAndPressesNothingElse) {
  Open_With(nullptr);
  const platform::Point five = Centre_Of("Keypad_Key_5_Body");
  const platform::Point six = Centre_Of("Keypad_Key_6_Body");
  const platform::Point area = Centre_Of("Keypad_Key_Bar");
  UI().touch(platform::Touch_Phase::began, five.x, five.y);
  // Straight onto the next key, with no move inside the edge band of the first.
  UI().touch(platform::Touch_Phase::moved, six.x, six.y);
  EXPECT_FALSE(Looks_Pressed("5"));
  EXPECT_FALSE(Looks_Pressed("6"));
  UI().touch(platform::Touch_Phase::moved, area.x - 30, area.y);
  UI().touch(platform::Touch_Phase::ended, six.x, six.y);
  EXPECT_FALSE(Looks_Pressed("6"));
  EXPECT_EQ(Preview_Text(), "5");
  EXPECT_TRUE(Keypad_Flag());
  EXPECT_TRUE(Exists("Input_Box"));
}

TEST_F(Keyboard_Test, AFingerSlidingUpOntoTheDimLayerCommitsThere) {
  Open_With(nullptr);
  Press("4");
  const platform::Point two = Centre_Of("Keypad_Key_2_Body");
  UI().touch(platform::Touch_Phase::began, two.x, two.y);
  EXPECT_EQ(Preview_Text(), "42");
  // Up over the dim layer, between the prompt and the key bar.
  UI().touch(platform::Touch_Phase::moved, two.x, 200);
  EXPECT_FALSE(Looks_Pressed("2"));
  EXPECT_EQ(Field_Text(), "42");
  UI().touch(platform::Touch_Phase::ended, two.x, 200);
  Settle();
  EXPECT_FALSE(Keypad_Flag());
  EXPECT_TRUE(Keypad_Gone());
  EXPECT_EQ(Field_Text(), "42");
  EXPECT_TRUE(Exists("Input_Window"));
}

TEST_F(Keyboard_Test, EveryWayOutCopiesThePreviewIntoTheField) {
  const std::vector<std::string> ways = {"dim layer", "dim layer strip", "prompt", "Done", "Clear_Keyboard"};
  for (const std::string& way : ways) {
    SCOPED_TRACE(way);
    Open_With(12);
    Type("3.4");
    const platform::Box visible = Visible();
    if (way == "dim layer") {
      EXPECT_TRUE(Tap_At(160, 200));
    } else if (way == "dim layer strip") {
      // The top left corner of the visible area: the dim layer covers the whole of it.
      EXPECT_TRUE(Tap_At(visible.x + 2, visible.y + 2));
    } else if (way == "prompt") {
      EXPECT_TRUE(Tap("Input_Text"));
    } else if (way == "Done") {
      Press("Done");
    } else {
      The_App().Keyboard().Clear_Keyboard();
    }
    EXPECT_EQ(Field_Text(), "123.4");
    EXPECT_TRUE(Keypad_Flag());  // until the closing fade has ended
    Settle();
    EXPECT_FALSE(Keypad_Flag());
    EXPECT_TRUE(Keypad_Gone());
    EXPECT_EQ(Field_Text(), "123.4");
    EXPECT_TRUE(Common_Window_Active());
    Close_Dialog();
  }
}

TEST_F(Keyboard_Test, TouchingThePreviewFieldOrThePanelDoesNothing) {
  Open_With(9);
  Press("1");
  EXPECT_TRUE(Tap("Input_Box"));
  const platform::Point bar = Centre_Of("Keypad_Key_Bar");
  EXPECT_TRUE(Tap_At(bar.x - 60, bar.y));  // the key bar left of Done
  // A drag that starts on the preview and ends on the dim layer stays with the preview.
  const platform::Point preview = Centre_Of("Input_Box");
  UI().touch(platform::Touch_Phase::began, preview.x, preview.y);
  UI().touch(platform::Touch_Phase::ended, preview.x, preview.y);
  Settle();
  EXPECT_TRUE(Keypad_Flag());
  EXPECT_TRUE(Exists("Input_Box"));
  EXPECT_EQ(Preview_Text(), "91");
  EXPECT_EQ(Field_Text(), "9");
  EXPECT_FLOAT_EQ(Node("Keypad_Panel")->x_scale, 1);
}

TEST_F(Keyboard_Test, OpeningAndCommittingWithoutKeysWritesTheInitialTextBack) {
  Make_Selector();
  Open_Dialog();
  struct Case {
    nlohmann::json Initial;
    std::string Expected;
  };
  const Case cases[] = {{"42", "42"}, {0.1 + 0.2, "0.3"}, {1e14, "1e+14"}, {nullptr, ""}, {"abc", "abc"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected);
    Toolkit().set_caption("Input_Widget", "old");
    The_App().Keyboard().Show_User_Input("Input_Widget", c.Initial);
    Settle();
    EXPECT_EQ(Preview_Text(), c.Expected);
    Done();
    EXPECT_EQ(Field_Text(), c.Expected);
    EXPECT_TRUE(Keypad_Gone());
  }
}

TEST_F(Keyboard_Test, OverlayFadesInOver700MsAndThePanelRisesOver400Ms) {
  Make_Selector();
  Open_Dialog();
  const platform::Box visible = Visible();
  ASSERT_TRUE(Tap("Input_Widget"));
  EXPECT_TRUE(Keypad_Flag());
  EXPECT_FLOAT_EQ(Overlay_Alpha(), 0.01f);
  EXPECT_FLOAT_EQ(Panel_Scale(), 0.1f);
  EXPECT_FLOAT_EQ(Panel_Y(), 600);
  EXPECT_FLOAT_EQ(Node("Keypad_Panel")->position.x, 0);
  // The overlay is above the dialog and its modal shading, the panel above the overlay.
  const auto& children = Stage().root().children();
  ASSERT_GE(children.size(), 2u);
  EXPECT_EQ(children[children.size() - 2]->name, "Keypad_Overlay");
  EXPECT_EQ(children.back()->name, "Keypad_Panel");

  double elapsed = 0;
  for (double t : {100.0, 200.0, 300.0, 400.0, 550.0, 700.0}) {
    Advance(t - elapsed);
    elapsed = t;
    SCOPED_TRACE(t);
    const double fade = Expo(std::min(1.0, t / 700));
    EXPECT_NEAR(Overlay_Alpha(), 0.01 + 0.99 * fade, 1e-5);
    const double rise = Expo(std::min(1.0, t / 400));
    EXPECT_NEAR(Panel_Scale(), 0.1 + 0.9 * rise, 1e-5);
    EXPECT_NEAR(Node("Keypad_Panel")->y_scale, 0.1 + 0.9 * rise, 1e-5);
    EXPECT_NEAR(Panel_Y(), 600 + (visible.y - 600) * rise, 1e-3);
  }
  EXPECT_FLOAT_EQ(Overlay_Alpha(), 1);
  EXPECT_FLOAT_EQ(Panel_Scale(), 1);
  EXPECT_FLOAT_EQ(Panel_Y(), visible.y);
  EXPECT_FALSE(Stage().animating());
}

TEST_F(Keyboard_Test, KeysWorkWhileThePanelIsStillRising) {
  Make_Selector();
  Open_Dialog();
  ASSERT_TRUE(Tap("Input_Widget"));
  Advance(200);
  ASSERT_LT(Panel_Scale(), 1);
  Press("7");  // aimed at where the key is drawn now
  EXPECT_EQ(Preview_Text(), "7");
}

TEST_F(Keyboard_Test, CommitShrinksThePanelAndFadesOutOver400MsThenClearsTheFlag) {
  Open_With(nullptr);
  Type("8");
  Press("Done");
  EXPECT_EQ(Field_Text(), "8");
  double elapsed = 0;
  for (double t : {100.0, 200.0, 300.0, 399.0}) {
    Advance(t - elapsed);
    elapsed = t;
    SCOPED_TRACE(t);
    const double eased = Expo(t / 400);
    EXPECT_NEAR(Panel_Scale(), 1 + (0.1 - 1) * eased, 1e-5);
    EXPECT_NEAR(Panel_Y(), Visible().y + (600 - Visible().y) * eased, 1e-3);
    EXPECT_NEAR(Overlay_Alpha(), 1 + (0.01 - 1) * eased, 1e-5);
    EXPECT_TRUE(Keypad_Flag());
    EXPECT_TRUE(Exists("Input_Box"));
    EXPECT_TRUE(Exists("Input_Text"));
  }
  Advance(1);
  EXPECT_FALSE(Keypad_Flag());
  EXPECT_TRUE(Keypad_Gone());
  EXPECT_TRUE(Exists("Input_Window"));
}

TEST_F(Keyboard_Test, ACommitDuringTheOpeningFadeClosesFromWhereTheOverlayIs) {
  Make_Selector();
  Open_Dialog();
  ASSERT_TRUE(Tap("Input_Widget"));
  Advance(200);
  const float alpha = Overlay_Alpha();
  const float scale = Panel_Scale();
  The_App().Keyboard().Clear_Keyboard();
  Advance(200);
  EXPECT_NEAR(Overlay_Alpha(), alpha + (0.01 - alpha) * Expo(0.5), 1e-5);
  EXPECT_NEAR(Panel_Scale(), scale + (0.1 - scale) * Expo(0.5), 1e-5);
  Advance(200);
  EXPECT_FALSE(Keypad_Flag());
  EXPECT_TRUE(Keypad_Gone());
}

TEST_F(Keyboard_Test, ACommitDuringTheFadeOutWritesAgainAndChangesNothingElse) {
  Open_With(nullptr);
  Type("61");
  Press("Done");
  Advance(100);
  // Something else writes the field meanwhile; a second commit writes the text once more.
  Toolkit().set_caption("Input_Widget", "other");
  const float alpha = Overlay_Alpha();
  const float scale = Panel_Scale();
  EXPECT_TRUE(Tap_At(160, 200));
  EXPECT_EQ(Field_Text(), "61");
  Toolkit().set_caption("Input_Widget", "other again");
  The_App().Keyboard().Clear_Keyboard();
  EXPECT_EQ(Field_Text(), "61");
  EXPECT_FLOAT_EQ(Overlay_Alpha(), alpha);
  EXPECT_FLOAT_EQ(Panel_Scale(), scale);
  // The timing is the first commit's.
  Advance(299);
  EXPECT_TRUE(Keypad_Flag());
  EXPECT_NEAR(Overlay_Alpha(), 1 + (0.01 - 1) * Expo(399.0 / 400), 1e-5);
  Advance(1);
  EXPECT_FALSE(Keypad_Flag());
  EXPECT_TRUE(Keypad_Gone());
  EXPECT_EQ(Field_Text(), "61");
}

TEST_F(Keyboard_Test, TheTouchThatOpensTheKeypadStaysWithTheField) {
  Make_Selector(5);
  Open_Dialog();
  const platform::Point field = Centre_Of("Input_Widget");
  ASSERT_TRUE(UI().touch(platform::Touch_Phase::began, field.x, field.y));
  EXPECT_TRUE(Exists("Input_Box"));
  EXPECT_EQ(Preview_Text(), "5");
  // The finger moves over the new dim layer and is lifted there: no commit.
  UI().touch(platform::Touch_Phase::moved, field.x, field.y - 40);
  Advance(100);
  UI().touch(platform::Touch_Phase::ended, field.x, field.y - 40);
  Settle();
  EXPECT_TRUE(Keypad_Flag());
  EXPECT_TRUE(Exists("Input_Box"));
  EXPECT_FLOAT_EQ(Panel_Scale(), 1);
  // The next touch is the keypad's.
  Press("0");
  EXPECT_EQ(Preview_Text(), "50");
  EXPECT_TRUE(Tap_At(160, 200));
  EXPECT_EQ(Field_Text(), "50");
}

TEST_F(Keyboard_Test, AVeryLongTextKeepsGrowingAndThePreviewShowsItsBeginning) {
  Open_With(nullptr);
  const std::string digits = "1234567890123456789012345678901234567890";
  Type(digits);
  EXPECT_EQ(Preview_Text(), digits);
  auto* preview = Toolkit().find_as<widgets::Input_Field>("Input_Box");
  ASSERT_NE(preview, nullptr);
  const std::string shown = preview->shown_text();
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  const std::string beginning = shown.substr(0, shown.size() - 3);
  EXPECT_GT(beginning.size(), 5u);
  EXPECT_EQ(digits.substr(0, beginning.size()), beginning);
  Done();
  EXPECT_EQ(Field_Text(), digits);
}

// The keypad takes no digit that would spell a number too large for a double (about 1.8e308):
// OK then writes what was typed instead of keeping the old value without a word. The limit is
// on the size of the number, not on the length of the text.
TEST_F(Keyboard_Test, TakesNoDigitPastTheLargestNumber) {
  struct Case {
    std::string name;
    std::string typed;
    std::string kept;  // the preview afterwards
    std::string caption;  // the selector's after OK
  };
  const std::string zeros_308(308, '0'), nines_308(308, '9');
  const Case cases[] = {
      {"one and 400 zeros", "1" + std::string(400, '0'), "1" + zeros_308, "Current: 1e+308"},
      {"400 nines", std::string(400, '9'), nines_308, "Current: 1e+308"},
      {"the point stays open", "1" + std::string(320, '0') + ".5", "1" + zeros_308 + ".5", "Current: 1e+308"},
      {"leading zeros", std::string(400, '0') + "42", std::string(400, '0') + "42", "Current: 42"},
      {"decimals", "0." + std::string(400, '3'), "0." + std::string(400, '3'), "Current: 0.33333333333333"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open_With(30);
    Press("Delete");
    Press("Delete");
    Type(c.typed);
    EXPECT_EQ(Preview_Text(), c.kept);
    // After a refused digit the keypad edits on as before.
    Press("Delete");
    Type(c.kept.substr(c.kept.size() - 1));
    EXPECT_EQ(Preview_Text(), c.kept);
    Done();
    ASSERT_TRUE(Tap("Button_OK"));
    EXPECT_EQ(Selector_Caption(), c.caption);
    ASSERT_TRUE(Selector_Props()["Selection"].is_number());
    EXPECT_NE(Selector_Props()["Selection"], 30);
  }
}

// The captions of the keys sit in the middle of their keys as drawn: the middle of a
// caption's ink (its darkest pixels) lies within a unit and a half of its key's middle, the
// point's and the minus's as the digits'. On both screen shapes and in both layouts.
TEST_F(Keyboard_Test, KeyCaptionsAreCentredInTheirKeysAsDrawn) {
  struct Case {
    int width, height;
    bool negative;
  };
  for (const Case& c : {Case{640, 960, false}, Case{1080, 1920, false}, Case{640, 960, true}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.negative ? " negative" : ""));
    Open_App(c.width, c.height);
    Make_Selector();
    Open_Dialog();
    if (c.negative) {
      The_App().Keyboard().Show_User_Input("Input_Widget", nullptr, true);
      Advance(700);
    } else {
      Open_Keypad();
    }
    platform::sdl::Sdl_Backend& backend = UI().session().backend();
    backend.render(Stage());
    const float scale = static_cast<float>(c.width) / Visible().w;
    // The middle of the caption's ink, in units below the middle of its key's body.
    const auto ink_offset = [&](const std::string& key) -> std::optional<platform::Point> {
      const platform::Node* body = Node("Keypad_Key_" + key + "_Body");
      if (body == nullptr) return std::nullopt;
      const platform::Box b = body->content_bounds();
      const float inset = 4;  // clear of the outline
      const int x0 = static_cast<int>((b.x + inset - Visible().x) * scale);
      const int x1 = static_cast<int>((b.x + b.w - inset - Visible().x) * scale);
      const int y0 = static_cast<int>((b.y + inset - Visible().y) * scale);
      const int y1 = static_cast<int>((b.y + b.h - inset - Visible().y) * scale);
      int ink = 0;
      int top = y1, bottom = y0, left = x1, right = x0;
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          const std::uint32_t rgba = backend.frame_pixel(x, y);
          if ((rgba >> 24) >= 150) continue;  // the body is 200 to 255, the caption 120 to 0
          ++ink;
          top = std::min(top, y), bottom = std::max(bottom, y);
          left = std::min(left, x), right = std::max(right, x);
        }
      }
      if (ink == 0) return platform::Point{1000, 1000};
      // The middle of the ink's box, as an eye takes it.
      return platform::Point{((left + right) / 2.0f) / scale + Visible().x - (b.x + b.w / 2),
                             ((top + bottom) / 2.0f) / scale + Visible().y - (b.y + b.h / 2)};
    };
    std::vector<std::string> keys = {"1", "5", "0", "Point"};
    if (c.negative) keys.push_back("Minus");
    for (const std::string& key : keys) {
      const auto offset = ink_offset(key);
      ASSERT_TRUE(offset.has_value()) << key;
      EXPECT_LE(std::abs(offset->x), 1.5f) << key;
      EXPECT_LE(std::abs(offset->y), 1.5f) << key << " is " << offset->y << " units below its key's middle";
    }
    Done();
    ASSERT_TRUE(Tap("Button_Cancel"));
  }
}

TEST_F(Keyboard_Test, ClearKeyboardWithNoKeypadChangesNothing) {
  Make_Selector(3);
  Open_Dialog();
  The_App().Keyboard().Clear_Keyboard();
  EXPECT_FALSE(Keypad_Flag());
  EXPECT_TRUE(Keypad_Gone());
  EXPECT_EQ(Field_Text(), "3");
  // Nor after a keypad has fully closed.
  Open_Keypad();
  Press("4");
  Done();
  Toolkit().set_caption("Input_Widget", "7");
  The_App().Keyboard().Clear_Keyboard();
  Settle();
  EXPECT_EQ(Field_Text(), "7");
  EXPECT_FALSE(Keypad_Flag());
  EXPECT_TRUE(Keypad_Gone());
}

TEST_F(Keyboard_Test, AMissingTargetDropsTheTextAndTheKeypadClosesAsUsual) {
  The_App().Keyboard().Show_User_Input("No_Such_Field", "5");
  Settle();
  Press("1");
  Done();
  EXPECT_FALSE(Keypad_Flag());
  EXPECT_TRUE(Keypad_Gone());
  EXPECT_FALSE(Exists("No_Such_Field"));
}

TEST_F(Keyboard_Test, TheNegativeLayoutSplitsThePointCellWithAMinusKey) {
  Make_Selector();
  Open_Dialog();
  The_App().Keyboard().Show_User_Input("Input_Widget", nullptr, true);
  Settle();
  const platform::Box minus = Node("Keypad_Key_Minus_Body")->content_bounds();
  const platform::Box point = Node("Keypad_Key_Point_Body")->content_bounds();
  const platform::Box zero = Node("Keypad_Key_0_Body")->content_bounds();
  EXPECT_NEAR(minus.w, zero.w / 2, 1e-3);
  EXPECT_NEAR(point.w, zero.w / 2, 1e-3);
  EXPECT_NEAR(minus.x, Visible().x, 1e-3);
  EXPECT_NEAR(point.x, minus.right(), 1e-3);
  EXPECT_NEAR(point.right(), zero.x, 1e-3);
  EXPECT_EQ(dynamic_cast<const platform::Text*>(Node("Keypad_Key_Minus_Caption"))->style.size, 36);
  for (const std::string key : {"Minus", "5", "Minus", "Point", "2", "Point"}) Press(key);
  EXPECT_EQ(Preview_Text(), "-5.2");
  Done();
  EXPECT_EQ(Field_Text(), "-5.2");
  // The normal layout has no minus key.
  Open_Keypad();
  EXPECT_EQ(Node("Keypad_Key_Minus_Body"), nullptr);
}

// The overlay and panel laid out on a screen of the content's proportions and on a taller one.
TEST_F(Keyboard_Test, LaysOutTheOverlayAndPanelOnTheVisibleArea) {
  struct Screen {
    int Width, Height;
  };
  for (const Screen s : {Screen{640, 960}, Screen{1080, 1920}}) {
    SCOPED_TRACE(std::to_string(s.Width) + "x" + std::to_string(s.Height));
    Open_App(s.Width, s.Height);
    Open_Dialog();
    Open_Keypad();
    const platform::Box v = Visible();
    const float strip = -v.y;
    const float h = (480 + strip) / 2.5f;
    if (s.Width == 640) {
      EXPECT_FLOAT_EQ(h, 192);
    }

    const platform::Box dim = Node("Keypad_Dim_Layer")->content_bounds();
    EXPECT_NEAR(dim.x, v.x, 1e-3);
    EXPECT_NEAR(dim.y, v.y, 1e-3);
    EXPECT_NEAR(dim.w, v.w, 1e-3);
    EXPECT_NEAR(dim.h, v.h, 1e-3);
    EXPECT_FLOAT_EQ(Node("Keypad_Dim_Layer")->alpha, 0.65f);

    const platform::Box preview = Frame("Input_Box");
    EXPECT_FLOAT_EQ(preview.x, (320 - 225) / 2.0f);
    EXPECT_FLOAT_EQ(preview.y, 20);
    EXPECT_FLOAT_EQ(preview.w, 225);
    EXPECT_FLOAT_EQ(preview.h, 40);
    const platform::Box prompt = Frame("Input_Text");
    EXPECT_FLOAT_EQ(prompt.x, 0);
    EXPECT_FLOAT_EQ(prompt.y, 70);
    EXPECT_FLOAT_EQ(prompt.w, 320);
    auto* prompt_box = Toolkit().find_as<widgets::Text_Box>("Input_Text");
    EXPECT_EQ(prompt_box->caption(), "Touch to Continue...");
    EXPECT_EQ(prompt_box->text_node().style.size, 20);
    EXPECT_EQ(prompt_box->text_node().style.align, platform::Align::center);
    EXPECT_FLOAT_EQ(prompt_box->text_node().style.color.top.r, 1);

    const platform::Box area = Node("Keypad_Key_Area")->content_bounds();
    EXPECT_NEAR(area.x, v.x, 1e-3);
    EXPECT_NEAR(area.w, v.w, 1e-3);
    EXPECT_NEAR(area.h, h, 1e-3);
    EXPECT_NEAR(area.bottom(), v.bottom(), 1e-3);
    const platform::Box bar = Node("Keypad_Key_Bar")->content_bounds();
    EXPECT_NEAR(bar.h, 40, 1e-3);
    EXPECT_NEAR(bar.bottom(), area.y, 1e-3);
    EXPECT_NEAR(bar.w, v.w, 1e-3);

    // The grid: 4 rows of 3, every cell a third of the width and a quarter of H.
    const char* grid[4][3] = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"Point", "0", "Delete"}};
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 3; ++column) {
        const platform::Box key = Node(std::string("Keypad_Key_") + grid[row][column] + "_Body")->content_bounds();
        EXPECT_NEAR(key.x, v.x + column * v.w / 3, 1e-3) << grid[row][column];
        EXPECT_NEAR(key.y, area.y + row * h / 4, 1e-3) << grid[row][column];
        EXPECT_NEAR(key.w, v.w / 3, 1e-3);
        EXPECT_NEAR(key.h, h / 4, 1e-3);
      }
    }
    const platform::Box done = Node("Keypad_Key_Done_Body")->content_bounds();
    EXPECT_NEAR(done.w, 80, 1e-3);
    EXPECT_NEAR(done.h, 30, 1e-3);
    EXPECT_NEAR(done.x + done.w / 2, v.right() - 55, 1e-3);
    EXPECT_NEAR(done.y + done.h / 2, bar.y + 20, 1e-3);

    // Captions: the bold system font, at their sizes, from the language table.
    struct Caption {
      const char* Key;
      const char* Text;
      float Size;
    };
    for (const Caption c : {Caption{"5", "5", 26}, Caption{"0", "0", 26}, Caption{"Point", ".", 36},
                            Caption{"Delete", "Delete", 20}, Caption{"Done", "Done", 16}}) {
      const auto* text = dynamic_cast<const platform::Text*>(Node(std::string("Keypad_Key_") + c.Key + "_Caption"));
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text->text, c.Text);
      EXPECT_EQ(text->style.font, "");
      EXPECT_EQ(text->style.size, c.Size);
    }
    const auto* area_rect = dynamic_cast<const platform::Rect*>(Node("Keypad_Key_Area"));
    EXPECT_FLOAT_EQ(area_rect->stroke_width, 2);
    EXPECT_FLOAT_EQ(area_rect->fill.top.r, 1);
    EXPECT_FLOAT_EQ(area_rect->fill.bottom.r, 200 / 255.0f);

    Screenshot(s.Width == 640 ? "keypad-2x3.png" : "keypad-9x16.png");
    Type("305.2");
    Screenshot(s.Width == 640 ? "keypad-typed-2x3.png" : "keypad-typed-9x16.png");
  }
}

TEST_F(Keyboard_Test, TheSpanishTableGivesThePromptAndKeyCaptions) {
  Open_App(640, 960, 2);
  Open_Dialog();
  Open_Keypad();
  const Language_Table& spanish = *Fn().Language;
  ASSERT_EQ(spanish.Number, 2);
  EXPECT_EQ(Toolkit().find("Input_Text")->caption(), spanish.Entry(Language_Entry::Keypad_Prompt));
  EXPECT_EQ(dynamic_cast<const platform::Text*>(Node("Keypad_Key_Done_Caption"))->text,
            spanish.Entry(Language_Entry::Keypad_Done));
  EXPECT_EQ(dynamic_cast<const platform::Text*>(Node("Keypad_Key_Delete_Caption"))->text,
            spanish.Entry(Language_Entry::Keypad_Delete));
}

// The back key commits the keypad and clears the flag at once; the keypad clears it again
// when its fade ends, and a press in between acts on the dialog beneath.
TEST_F(Keyboard_Test, TheBackKeyCommitsTheKeypadAndClearsTheFlagTwice) {
  Open_With(nullptr);
  Type("25");
  ASSERT_TRUE(Key("back"));
  EXPECT_FALSE(Keypad_Flag());
  EXPECT_EQ(Field_Text(), "25");
  EXPECT_TRUE(Exists("Input_Window"));
  EXPECT_TRUE(Exists("Input_Box"));  // still fading out
  Advance(200);
  // A second press finds the flag false and closes the dialog without applying the number.
  EXPECT_TRUE(Key("back"));
  EXPECT_FALSE(Exists("Input_Window"));
  EXPECT_FALSE(Common_Window_Active());
  EXPECT_EQ(Selector_Caption(), "Required Current");
  EXPECT_FALSE(Selector_Props().contains("Selection"));
  Settle();
  EXPECT_FALSE(Keypad_Flag());
  EXPECT_TRUE(Keypad_Gone());
}

// What the back-key handler does for the keypad, done the same way by hand: commit, clear the
// flag at once; the end of the fade clears it again and leaves the dialog open.
TEST_F(Keyboard_Test, ClearingTheFlagAtOnceAfterClearKeyboardIsSafe) {
  Open_With(nullptr);
  Type("25");
  The_App().Keyboard().Clear_Keyboard();
  Fn().Keyboard_Window_Active = false;
  EXPECT_EQ(Field_Text(), "25");
  Advance(200);
  EXPECT_FALSE(Keypad_Flag());
  EXPECT_TRUE(Exists("Input_Box"));
  Settle();
  EXPECT_FALSE(Keypad_Flag());
  EXPECT_TRUE(Keypad_Gone());
  EXPECT_TRUE(Exists("Input_Window"));
  EXPECT_TRUE(Common_Window_Active());
  // The dialog takes touches again: its field opens a new keypad.
  Open_Keypad();
  EXPECT_TRUE(Keypad_Flag());
  EXPECT_EQ(Preview_Text(), "25");
}

}  // namespace
