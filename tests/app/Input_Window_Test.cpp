// The numeric input dialog: its opening, flags and layout, what OK writes into the selector
// for each kind of entry, what Cancel, the close box and the back key leave, and screenshots.
#include "Input_Dialog_Fixture.hpp"

#include <vector>

#include "widgets/input_field.hpp"
#include "widgets/text_box.hpp"
#include "widgets/window.hpp"

namespace {

// Runs the numeric dialog the way a user does. SetUp opens the app with a fresh selector; a test
// then opens the dialog by tapping the selector, fills the field through the keypad and leaves by
// OK, Cancel, the close box or the back key. Text moves in two steps: the keypad copies its
// preview into the field when it commits, and only OK carries the field's text on to the
// selector's Selection and caption. The checks therefore look at the field and the selector
// separately. A dialog has to be closed before the next can open, so loops end each round with it
// closed.
class Input_Window_Test : public Input_Dialog_Fixture {
 protected:
  void SetUp() override {
    Input_Dialog_Fixture::SetUp();
    Open_App();
  }

  // Leaves the dialog through OK and checks that the window and the common-window flag go at once,
  // with no Settle. A failed ASSERT here returns from this helper only, so the calling test runs
  // on to its own checks.
  void Tap_OK() {
    ASSERT_TRUE(Tap("Button_OK"));
    EXPECT_FALSE(Exists("Input_Window"));
    EXPECT_FALSE(Common_Window_Active());
  }
};

TEST_F(Input_Window_Test, OpeningSetsTheFlagAndBuildsTheWindowOnTheVisibleArea) {
  struct Screen {
    int Width, Height;
  };
  for (const Screen s : {Screen{640, 960}, Screen{1080, 1920}}) {
    SCOPED_TRACE(std::to_string(s.Width) + "x" + std::to_string(s.Height));
    // Starts the app anew at this size, replacing the one SetUp opened, so the second screen
    // inherits nothing from the first.
    Open_App(s.Width, s.Height);
    Make_Selector(30, "Current: 30");
    EXPECT_FALSE(Common_Window_Active());
    Open_Dialog();
    EXPECT_TRUE(Common_Window_Active());
    EXPECT_FALSE(Keypad_Flag());

    const platform::Box v = Visible();
    const platform::Box window = Frame("Input_Window");
    EXPECT_FLOAT_EQ(window.x, v.x + 15);
    EXPECT_FLOAT_EQ(window.y, v.y + 15);
    EXPECT_FLOAT_EQ(window.w, v.w - 30);
    EXPECT_FLOAT_EQ(window.h, v.h - 200);
    const nlohmann::json props = Widget("Input_Window")["props"];
    EXPECT_EQ(props["caption"], "Required Current");
    EXPECT_EQ(props["icon"], 9);
    EXPECT_EQ(props["modal"], true);
    auto* window_widget = Toolkit().find_as<widgets::Window>("Input_Window");
    ASSERT_NE(window_widget->shading(), nullptr);
    EXPECT_NE(Node("Input_Window_Close"), nullptr);

    // The layout below hangs on the window's own width and height. In a window of 290 by 280, for
    // example, the field is 232 wide at x 29, y 140, and the help text above it is 261 wide and
    // 128 high, ending 12 units short of the field.
    const float w = window.w;
    const float h = window.h;
    // Frames of the widgets in the window are in its body's units.
    const platform::Box field = Frame("Input_Widget");
    EXPECT_FLOAT_EQ(field.x, (w - 0.8f * w) / 2);
    EXPECT_FLOAT_EQ(field.y, h - 140);
    EXPECT_FLOAT_EQ(field.w, 0.8f * w);
    EXPECT_FLOAT_EQ(field.h, 40);
    const nlohmann::json field_props = Widget("Input_Widget")["props"];
    EXPECT_EQ(field_props["caption"], "30");
    EXPECT_EQ(field_props["display_only"], true);
    EXPECT_EQ(field_props["allowed_characters"], "1234567890.");
    EXPECT_EQ(field_props["hint"], "Touch to Continue...");

    const platform::Box help = Frame("Input_Help_Text");
    EXPECT_FLOAT_EQ(help.x, (w - 0.9f * w) / 2);
    EXPECT_FLOAT_EQ(help.y, 0);
    EXPECT_FLOAT_EQ(help.w, 0.9f * w);
    EXPECT_FLOAT_EQ(help.h, h - 140 - 12);
    EXPECT_FLOAT_EQ(help.bottom() + 12, field.y);
    EXPECT_EQ(Toolkit().find("Input_Help_Text")->caption(), "Type the current in amperes.");

    const platform::Box ok = Frame("Button_OK");
    EXPECT_FLOAT_EQ(ok.x, 20);
    // This y is in body units, while the drawn position checked further down is 47 above the
    // window's bottom. The two agree because the body starts 40 units below the window's top: 87 -
    // 47 = 40.
    EXPECT_FLOAT_EQ(ok.y, h - 87);
    EXPECT_FLOAT_EQ(ok.w, 100);
    const platform::Box cancel = Frame("Button_Cancel");
    EXPECT_FLOAT_EQ(cancel.x, w - 120);
    EXPECT_FLOAT_EQ(cancel.y, h - 87);
    EXPECT_FLOAT_EQ(cancel.w, 105);
    // 47 units above the window's bottom edge, in content units as drawn.
    EXPECT_NEAR(Bounds("Button_OK").y, window.bottom() - 47, 1e-3);
    EXPECT_EQ(Widget("Button_OK")["props"]["caption"], "OK");
    EXPECT_EQ(Widget("Button_OK")["props"]["icon"], 15);
    EXPECT_EQ(Widget("Button_Cancel")["props"]["caption"], "Cancel");
    EXPECT_EQ(Widget("Button_Cancel")["props"]["icon"], 16);

    Screenshot(s.Width == 640 ? "input-window-2x3.png" : "input-window-9x16.png");
    Open_Keypad();
    // The keypad starts from the field's "30", so this digit makes "305", which the last
    // screenshot shows in the field.
    Type("5");
    Screenshot(s.Width == 640 ? "input-window-keypad-2x3.png" : "input-window-keypad-9x16.png");
    Done();
    Screenshot(s.Width == 640 ? "input-window-entered-2x3.png" : "input-window-entered-9x16.png");
  }
}

TEST_F(Input_Window_Test, OkWritesTheNumberAndAReopenedDialogShowsIt) {
  Open_Dialog();
  EXPECT_EQ(Field_Text(), "");
  Enter("30");
  // The keypad writes into the field only.
  EXPECT_EQ(Field_Text(), "30");
  EXPECT_EQ(Selector_Caption(), "Required Current");
  EXPECT_FALSE(Selector_Props().contains("Selection"));
  Tap_OK();
  // JSON numbers compare by value, so this holds for a stored integer 30 or a double 30.0, but not
  // for the string "30".
  EXPECT_EQ(Selector_Props()["Selection"], 30);
  EXPECT_TRUE(Selector_Props()["Selection"].is_number());
  EXPECT_EQ(Selector_Caption(), "Current: 30");
  // The button's own caption is drawn anew.
  EXPECT_EQ(Toolkit().find_as<widgets::Button>(Selector)->shown_caption(), "Current: 30");

  Open_Dialog();
  EXPECT_EQ(Field_Text(), "30");
  // OK without a change writes 30 again, over whatever the caption shows.
  Toolkit().set_caption(Selector, "Current: stale");
  Tap_OK();
  EXPECT_EQ(Selector_Props()["Selection"], 30);
  EXPECT_EQ(Selector_Caption(), "Current: 30");
}

TEST_F(Input_Window_Test, OkReadsTheFieldAsANumber) {
  struct Case {
    std::string Typed;
    nlohmann::json Selection;  // null: the button keeps its caption and has no Selection
    std::string Caption;
  };
  // The captions show the number form: 14 significant digits, trailing zeros dropped, and an
  // exponent once the number needs more than 14 digits before the point or is below 0.0001. So
  // 99999999999999 stays plain while 1e14, with 15 digits, becomes 1e+14, and 12345678901234567 is
  // rounded to 1.2345678901235e+16.
  const Case cases[] = {
      {"", "", "Current: "},  // nothing entered on a fresh button
      {"5.", 5, "Current: 5"},
      {".5", 0.5, "Current: 0.5"},
      {"007", 7, "Current: 7"},
      {"0", 0, "Current: 0"},
      {"13.65", 13.65, "Current: 13.65"},
      {"100000000000000", 1e14, "Current: 1e+14"},
      {"99999999999999", 99999999999999.0, "Current: 99999999999999"},
      {"0.0001", 0.0001, "Current: 0.0001"},
      {"0.00001", 0.00001, "Current: 1e-05"},
      {"12345678901234567", 12345678901234567.0, "Current: 1.2345678901235e+16"},
      {".", nullptr, "Required Current"},  // a lone point does not read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("typed \"" + c.Typed + "\"");
    // A new button without a Selection for each case; otherwise the previous number would prefill
    // the field and the typed digits would be appended to it.
    Make_Selector();
    Open_Dialog();
    if (!c.Typed.empty()) Enter(c.Typed);
    EXPECT_EQ(Field_Text(), c.Typed);
    Tap_OK();
    EXPECT_EQ(Selector_Caption(), c.Caption);
    if (c.Selection.is_null()) {
      EXPECT_FALSE(Selector_Props().contains("Selection"));
    } else if (c.Selection.is_number()) {
      // Must come before the get below, which throws when the value is a string, such as the ""
      // stored for an empty entry.
      ASSERT_TRUE(Selector_Props()["Selection"].is_number());
      EXPECT_DOUBLE_EQ(Selector_Props()["Selection"].get<double>(), c.Selection.get<double>());
    } else {
      EXPECT_EQ(Selector_Props()["Selection"], c.Selection);
    }
  }
}

TEST_F(Input_Window_Test, ALonePointLeavesAChosenValueAsItWas) {
  Make_Selector(30, "Current: 30");
  Open_Dialog();
  Open_Keypad();
  // Takes "30" down to "3", then to nothing, then to ".". Unlike an empty field, which clears the
  // value, text that does not read as a number makes OK close the dialog and write nothing.
  for (const std::string key : {"Delete", "Delete", "Point"}) Press(key);
  Done();
  EXPECT_EQ(Field_Text(), ".");
  Tap_OK();
  EXPECT_EQ(Selector_Props()["Selection"], 30);
  EXPECT_EQ(Selector_Caption(), "Current: 30");
}

TEST_F(Input_Window_Test, AnEmptiedPrefilledFieldClearsTheValue) {
  Make_Selector(30, "Current: 30");
  Open_Dialog();
  EXPECT_EQ(Field_Text(), "30");
  Open_Keypad();
  Press("Delete");
  Press("Delete");
  Done();
  EXPECT_EQ(Field_Text(), "");
  Tap_OK();
  // An emptied field is stored as an empty string, not removed, so the key is still there and the
  // caption shrinks to the label alone.
  EXPECT_EQ(Selector_Props()["Selection"], "");
  EXPECT_EQ(Selector_Caption(), "Current: ");
  // The next opening starts empty.
  Open_Dialog();
  EXPECT_EQ(Field_Text(), "");
}

TEST_F(Input_Window_Test, AnEmptyFieldTakesTheCaptionWhenItReadsAsANumber) {
  struct Case {
    std::string Caption;
    std::string Short_Text;
    nlohmann::json Selection;
    std::string After;
  };
  const Case cases[] = {
      {"25", "", 25, "25"},                            // no label: the caption is the number
      {"Current: 30", "Current: ", "", "Current: "},   // a label never reads as a number
      {"Required Current", "Current: ", "", "Current: "},
  };
  // With the field left empty, OK tries the button's caption. "25" reads as 25 and is written back
  // behind an empty label, giving "25" again; the other two do not read, so the Selection becomes
  // "" and the caption the bare label.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Caption);
    Make_Selector(nullptr, c.Caption, c.Short_Text);
    Open_Dialog();
    Tap_OK();
    EXPECT_EQ(Selector_Props()["Selection"], c.Selection);
    EXPECT_EQ(Selector_Caption(), c.After);
  }
}

TEST_F(Input_Window_Test, ANumberSelectionPrefillsTheFieldInItsTextForm) {
  struct Case {
    nlohmann::json Selection;
    std::string Field;
  };
  // The sum 0.1 + 0.2 is slightly above 0.3 as a double, and rounding to 14 digits hides the
  // difference. A Selection that is a string goes into the field as it stands.
  const Case cases[] = {{30, "30"}, {0.1 + 0.2, "0.3"}, {1e14, "1e+14"}, {"42", "42"}, {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Selection.dump());
    // The caption holds no number, so the field's text can only come from the Selection.
    Make_Selector(c.Selection, "Current: x");
    Open_Dialog();
    EXPECT_EQ(Field_Text(), c.Field);
    // The keypad starts from the field's text.
    Open_Keypad();
    EXPECT_EQ(Preview_Text(), c.Field);
    Done();
    // The dialog must be closed before the next case: an opening while one is up leaves the old
    // one, with its old text, in place.
    ASSERT_TRUE(Tap("Button_Cancel"));
  }
}

TEST_F(Input_Window_Test, CancelTheCloseBoxAndTheBackKeyLeaveTheButton) {
  for (const std::string way : {"Cancel", "close box", "back key"}) {
    SCOPED_TRACE(way);
    Make_Selector(12, "Current: 12");
    Open_Dialog();
    // Typing appends to the prefilled "12", which gives "1299". The field now differs from the
    // selector, so a way out that applied the entry would show in the checks below.
    Enter("99");
    EXPECT_EQ(Field_Text(), "1299");
    if (way == "Cancel") {
      ASSERT_TRUE(Tap("Button_Cancel"));
    } else if (way == "close box") {
      const platform::Point box = Centre_Of("Input_Window_Close");
      ASSERT_TRUE(Tap_At(box.x, box.y));
    } else {
      // The keypad has already closed and its flag is down, so this press goes to the dialog and
      // not to the keypad.
      ASSERT_TRUE(Key("back"));
    }
    EXPECT_FALSE(Exists("Input_Window"));
    EXPECT_FALSE(Exists("Input_Widget"));
    EXPECT_FALSE(Exists("Input_Help_Text"));
    EXPECT_FALSE(Exists("Button_OK"));
    EXPECT_FALSE(Exists("Button_Cancel"));
    EXPECT_EQ(Node("Input_Window_Group"), nullptr);
    EXPECT_FALSE(Common_Window_Active());
    EXPECT_EQ(Selector_Props()["Selection"], 12);
    EXPECT_EQ(Selector_Caption(), "Current: 12");
    // The shading has gone with the window: the selector takes touches again.
    Settle();
    EXPECT_TRUE(Tap(Selector));
    EXPECT_TRUE(Exists("Input_Window"));
    // Closes the dialog opened just above, so that the next way starts with none open.
    ASSERT_TRUE(Tap("Button_Cancel"));
  }
}

TEST_F(Input_Window_Test, TheBackKeyFirstClosesTheKeypadThenTheDialog) {
  Make_Selector(12, "Current: 12");
  Open_Dialog();
  Open_Keypad();
  Type("7");
  ASSERT_TRUE(Key("back"));
  // The first press commits the preview, "12" plus "7", into the field and leaves the dialog open.
  // The second press discards it, so the selector keeps 12.
  EXPECT_EQ(Field_Text(), "127");
  EXPECT_TRUE(Exists("Input_Window"));
  Settle();
  EXPECT_TRUE(Keypad_Gone());
  EXPECT_TRUE(Exists("Input_Window"));
  ASSERT_TRUE(Key("back"));
  EXPECT_FALSE(Exists("Input_Window"));
  EXPECT_EQ(Selector_Props()["Selection"], 12);
  EXPECT_EQ(Selector_Caption(), "Current: 12");
}

// A second opening while the dialog is open (its widget names are taken) leaves the open one
// as it is: its field, flag, hook and Cancel still work, and Cancel removes all of it.
TEST_F(Input_Window_Test, ASecondOpeningLeavesTheOpenDialogWorking) {
  Make_Selector(12, "Current: 12");
  Open_Dialog();
  const size_t children = Stage().root().children().size();
  // Called directly because the open dialog's modal shading keeps touches from the selector. The
  // texts "Again" would show in the window's caption if the second call had replaced anything.
  Fn().Show_Input_Window({Selector_Button(*Toolkit().find(Selector)), Label, "Again", "Again"});
  EXPECT_EQ(Stage().root().children().size(), children);
  EXPECT_TRUE(Common_Window_Active());
  EXPECT_EQ(Widget("Input_Window")["props"]["caption"], "Required Current");
  Enter("3");
  EXPECT_EQ(Field_Text(), "123");
  ASSERT_TRUE(Tap("Button_OK"));
  EXPECT_FALSE(Exists("Input_Window"));
  EXPECT_EQ(Node("Input_Window_Group"), nullptr);
  EXPECT_FALSE(Common_Window_Active());
  EXPECT_EQ(Selector_Props()["Selection"], 123);
  EXPECT_EQ(Selector_Caption(), "Current: 123");
  // The hook left behind finds nothing more to close, and the dialog opens again.
  Settle();
  ASSERT_TRUE(Tap(Selector));
  EXPECT_TRUE(Exists("Input_Window"));
  EXPECT_EQ(Field_Text(), "123");
}

TEST_F(Input_Window_Test, TheHelpTextShowsOnlyTheLinesThatFitItsBox) {
  std::string text;
  for (int i = 1; i <= 40; ++i) {
    // The bar separates lines in a help text, so this makes 40 short lines, more than the box can
    // hold.
    if (i > 1) text.push_back('|');
    text.append("Line ").append(std::to_string(i));
  }
  // The selector's release handler reads Help_Text when it runs, so it has to be set before the
  // dialog is opened.
  Help_Text = text;
  Make_Selector();
  Open_Dialog();
  auto* help = Toolkit().find_as<widgets::Text_Box>("Input_Help_Text");
  ASSERT_NE(help, nullptr);
  const std::vector<std::string> lines = help->shown_lines();
  ASSERT_GT(lines.size(), 3u);
  EXPECT_LT(lines.size(), 40u);
  EXPECT_EQ(lines.front(), "Line 1");
  EXPECT_EQ(lines.back(), "Line " + std::to_string(lines.size()));
  // Every line that fits entirely is shown, and no more.
  const platform::Text& node = help->text_node();
  // A node without a line height of its own is measured by its font's metrics.
  const float line = node.line_height > 0 ? node.line_height : Stage().metrics().line_height(node.style.font, node.style.size);
  const float height = Frame("Input_Help_Text").h;
  EXPECT_LE(node.padding_top + line * static_cast<float>(lines.size()), height);
  // One more line would overflow. With a height of 128, padding of 4 and lines of 15, eight lines
  // end at 124 and fit, while a ninth would end at 139.
  EXPECT_GT(node.padding_top + line * static_cast<float>(lines.size() + 1), height);
  EXPECT_EQ(node.style.align, platform::Align::left);
}

TEST_F(Input_Window_Test, TheWindowTakesItsTextsFromTheCurrentLanguage) {
  Open_App(640, 960, 2);
  Open_Dialog();
  const Language_Table& spanish = *Fn().Language;
  // The expected texts come from the table in use, so without this check the comparisons below
  // could pass in the wrong language.
  ASSERT_EQ(spanish.Number, 2);
  EXPECT_EQ(Toolkit().find("Button_OK")->caption(), spanish.Entry(Language_Entry::OK));
  EXPECT_EQ(Toolkit().find("Button_Cancel")->caption(), spanish.Entry(Language_Entry::Cancel));
  EXPECT_EQ(Widget("Input_Widget")["props"]["hint"], spanish.Entry(Language_Entry::Keypad_Prompt));
}

}  // namespace
