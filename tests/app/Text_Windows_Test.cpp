// The help, Results and terms windows: when they open, their layout, every way of closing
// them, their flags, analytics events, the text's line markup, its 62-line cut and scrolling.
#include "App_Fixture.hpp"

#include <algorithm>

#include "Scripts/Language_Translations.hpp"

namespace {

using nlohmann::json;

// Tables are stored in language-number order starting from 1, so index 0 holds language 1,
// English, and index 1 holds language 2.
const Language_Table& English() { return Language_Translations()[0]; }

// "Line 1|Line 2|...|Line n".
std::string Numbered_Lines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) {
    if (i > 1) text += "|";
    text += "Line " + std::to_string(i);
  }
  return text;
}

// Starts the app through the fixture, opens the windows by a direct call or by an unaccepted
// record, and compares what the driver reports with what the toolkit and the stage hold.
class Text_Windows_Test : public App_Fixture {
 protected:
  // Lines drawn by a text box widget, as the driver reports them.
  std::vector<std::string> Lines(const std::string& name) {
    // The conversion throws if the widget reports no array of lines, so call this while the text
    // box exists.
    return Widget(name)["lines"].get<std::vector<std::string>>();
  }
  // The scroll view's group is above the window in the dialog's group.
  bool Scroll_View_Above_Window(const std::string& scroll_view, const std::string& window) {
    // Both widgets must exist, because the results of find are dereferenced at once.
    const platform::Group& scroll_group = Toolkit().find(scroll_view)->group();
    const platform::Group& window_group = Toolkit().find(window)->group();
    const platform::Group* parent = scroll_group.parent();
    // Child order says what lies above what only among siblings, so different parents already mean
    // false.
    if (parent != window_group.parent()) return false;
    int scroll_at = -1, window_at = -1, i = 0;
    for (const auto& child : parent->children()) {
      if (child.get() == &scroll_group) scroll_at = i;
      if (child.get() == &window_group) window_at = i;
      ++i;
    }
    // Being above the window is not enough: the scroll view must be the last child, so that no
    // sibling covers it. With the window at 1 and the scroll view at 2, three children give true
    // and four give false.
    return scroll_at > window_at && scroll_at == static_cast<int>(parent->children().size()) - 1;
  }
  // Compared before and after a window's life, this count shows whether a dialog's group was left
  // on the stage.
  size_t Root_Children() { return Stage().root().children().size(); }
};

// ---------------------------------------------------------------------------------------------
// Terms and conditions

TEST_F(Text_Windows_Test, TermsOpenWhileNotAcceptedAndNotOnceAccepted) {
  // An empty File means that the app starts with no settings file; otherwise the string is the
  // file's exact text.
  struct Case {
    std::string Name;
    std::optional<std::string> File;
    bool Shown;
  };
  json not_accepted = Accepted_Settings();
  not_accepted["TC_Accepted"] = false;
  // An erased member and a member set to false are separate cases: both must open the window.
  json missing = Accepted_Settings();
  missing.erase("TC_Accepted");
  const Case cases[] = {
      {"no file", std::nullopt, true},
      {"TC_Accepted false", not_accepted.dump(), true},
      {"TC_Accepted absent", missing.dump(), true},
      {"TC_Accepted true", Accepted_Settings().dump(), false},
  };
  for (const Case& c : cases) {
    // Removed first so that a record left by the case before cannot stand in for the one under
    // test. Removing a file that is not there is no error.
    std::filesystem::remove(Settings_Path());
    Start({.Settings_Text = c.File});
    EXPECT_EQ(Exists("Terms_And_Conditions_Window"), c.Shown) << c.Name;
    EXPECT_EQ(Flags()["Common_Window_Active"], c.Shown) << c.Name;
    // With the terms accepted there is no window, so the widget checks below would have nothing to
    // read.
    if (!c.Shown) continue;
    const json window = Widget("Terms_And_Conditions_Window");
    EXPECT_EQ(window["props"]["caption"], English().Entry(Language_Entry::Terms_Caption));
    EXPECT_EQ(window["props"]["icon"], 9);
    EXPECT_EQ(window["props"]["modal"], true);
    // No close box.
    EXPECT_TRUE(Widget("Terms_And_Conditions_Window_Close").is_null());
    EXPECT_EQ(Widget("Button_Accept")["props"]["caption"], English().Entry(Language_Entry::Terms_Accept));
    EXPECT_EQ(Widget("Button_Decline")["props"]["caption"], English().Entry(Language_Entry::Terms_Decline));
    EXPECT_TRUE(Exists("Terms_And_Conditions_Scroll_View_Border"));
    // Opening the terms logs nothing, unlike Help and Results, which log one event per opening.
    EXPECT_TRUE(UI().analytics().events().empty());
  }
}

TEST_F(Text_Windows_Test, TermsShowTheTermsTextOfTheCurrentLanguage) {
  // Language 2 is the table at index 1. Acceptance is withdrawn so that the window opens by itself
  // at start.
  json spanish = Accepted_Settings(2);
  spanish["TC_Accepted"] = false;
  Start({.Settings = spanish});
  const Language_Table& table = Language_Translations()[1];
  EXPECT_EQ(Widget("Terms_And_Conditions_Window")["props"]["caption"], table.Entry(Language_Entry::Terms_Caption));
  EXPECT_EQ(Widget("Terms_And_Conditions_Text_Box")["props"]["caption"], table.Entry(Language_Entry::Terms_Text));
  EXPECT_EQ(Widget("Button_Accept")["props"]["caption"], table.Entry(Language_Entry::Terms_Accept));
}

TEST_F(Text_Windows_Test, AcceptSavesTheWholeRecordWithTheTermsAccepted) {
  // Metric and Celsius differ from the first-use defaults, and Kept_As_Read is no member of them.
  // A save that wrote defaults, or just the members it knows, would therefore fail the comparison
  // below.
  const json before = {{"TC_Accepted", false},     {"Toggle_Settings", true}, {"Measurement", "Metric"},
                       {"Language", 1},            {"Temperature", "Celsius"}, {"Kept_As_Read", "yes"}};
  Start_And_Settle({.Settings = before});
  // Counted while the window is open, so a clean close must leave exactly one child fewer.
  const size_t children_before_close = Root_Children();
  ASSERT_TRUE(Tap("Button_Accept"));
  Settle();

  json after = before;
  // The expected record is the old one with a single member changed, which also proves that the
  // other members survive the save.
  after["TC_Accepted"] = true;
  EXPECT_EQ(Settings_File(), after);
  EXPECT_EQ(UI().state()["settings"], after);
  EXPECT_EQ(Flags()["Common_Window_Active"], false);
  for (const char* name : {"Terms_And_Conditions_Window", "Terms_And_Conditions_Scroll_View_Border",
                           "Terms_And_Conditions_Scroll_View", "Terms_And_Conditions_Text_Box", "Button_Accept",
                           "Button_Decline"}) {
    EXPECT_FALSE(Exists(name)) << name;
    EXPECT_TRUE(Widget(name).is_null()) << name;
  }
  // The dialog's group is gone with the modal shading.
  EXPECT_EQ(Root_Children(), children_before_close - 1);
  EXPECT_FALSE(UI().native().exit_requested());

  // The next start does not ask again.
  Restart();
  // The restarted app reads the record that the tap saved, so this checks the file and not what
  // the first run held in memory.
  Settle();
  EXPECT_FALSE(Exists("Terms_And_Conditions_Window"));
  EXPECT_EQ(Flags()["Common_Window_Active"], false);
}

// Accepting has two effects, one in memory and one on file. With the file blocked, the window must
// still close and the record in memory must still say accepted, or the user could not get past the
// terms.
TEST_F(Text_Windows_Test, AcceptClosesEvenWhenTheRecordCannotBeSaved) {
  Start_And_Settle();
  // A folder in the file's place: every save of the record fails.
  std::filesystem::remove(Settings_Path());
  std::filesystem::create_directory(Settings_Path());
  // Cleared so that the last console line read below was written after this point and not during
  // start-up.
  UI().console().clear();
  ASSERT_TRUE(Tap("Button_Accept"));
  EXPECT_FALSE(Exists("Terms_And_Conditions_Window"));
  EXPECT_EQ(Flags()["Common_Window_Active"], false);
  EXPECT_EQ(UI().state()["settings"]["TC_Accepted"], true);
  const auto& lines = UI().console().lines();
  ASSERT_FALSE(lines.empty());
  // rfind with position 0 can match at index 0 alone, so this is a test for the prefix; the rest
  // of the message is left open.
  EXPECT_EQ(lines.back().rfind("*** SAVE ME: ", 0), 0u) << lines.back();
  // For the rest of the run the terms count as accepted.
  Fn().Show_Terms_And_Conditions_Window();
  EXPECT_FALSE(Exists("Terms_And_Conditions_Window"));
}

TEST_F(Text_Windows_Test, DeclineEndsTheAppAndSavesNothing) {
  Start_And_Settle();
  // The raw text is kept, not the parsed record, so a save of equal values in another layout would
  // show as well.
  const std::string file_before = Settings_Text();
  // Without this check a missing record would compare equal to itself below and prove nothing.
  ASSERT_FALSE(file_before.empty());
  ASSERT_TRUE(Tap("Button_Decline"));
  // The fixture's native side records the request to exit while the app object lives on, which is
  // why the window and its flag can still be inspected.
  EXPECT_TRUE(UI().native().exit_requested());
  EXPECT_EQ(Settings_Text(), file_before);
  // The window stays until the app has ended.
  EXPECT_TRUE(Exists("Terms_And_Conditions_Window"));
  EXPECT_EQ(Flags()["Common_Window_Active"], true);
  EXPECT_EQ(UI().state()["settings"]["TC_Accepted"], false);
}

TEST_F(Text_Windows_Test, BackKeyLeavesTheTermsWindowOpen) {
  Start_And_Settle();
  // A copy of the scene state from before the key, to show that the key does not change the screen
  // behind the window either.
  const json scenes_before = UI().state()["scenes"];
  Key("back");
  Settle();
  EXPECT_TRUE(Exists("Terms_And_Conditions_Window"));
  EXPECT_EQ(Flags()["Common_Window_Active"], true);
  // The key must neither dismiss the terms nor open the exit dialog over them: the two buttons
  // remain the way out.
  EXPECT_EQ(Flags()["Exit_Window_Active"], false);
  EXPECT_FALSE(UI().native().exit_requested());
  EXPECT_EQ(UI().state()["scenes"], scenes_before);
  EXPECT_EQ(Settings_File()["TC_Accepted"], false);
}

TEST_F(Text_Windows_Test, ModalShadingTakesTouchesMeantForTheScreenBelow) {
  Start_And_Settle();
  // A button of the screen below, outside the window's box.
  bool released = false;
  // This button fills the whole content area, so a touch that got through the shading would be
  // sure to release it.
  widgets::Button_Options below;
  below.name = "Button_Below";
  // The toolkit refuses a button without a theme and returns null, which the assertion below would
  // catch.
  below.theme = "Torvane_Theme";
  below.parent = UI().scenes().layer();
  below.x = 0;
  below.y = 0;
  below.width = 320;
  below.height = 480;
  below.on_release = [&released](widgets::Button_Event&) { released = true; };
  ASSERT_NE(Toolkit().create<widgets::Button>(below), nullptr);
  const platform::Box visible = Visible();
  // The window starts 15 units in from the visible edges, so a point 5 units in misses it and
  // meets just the shading.
  Tap_At(visible.x + 5, visible.y + 5);
  EXPECT_FALSE(released);
}

// ---------------------------------------------------------------------------------------------
// Layout, on a 2:3 and a 9:16 screen

TEST_F(Text_Windows_Test, WindowsArePlacedInTheVisibleArea) {
  // Prefix begins the names of the box, scroll view and text box inside the window; Side is the
  // gap left and right of the window.
  struct Window_Case {
    std::string Window;
    std::string Prefix;
    float Side;
  };
  const Window_Case windows[] = {
      {"Help_Window", "Help", 15}, {"Results_Window", "Results", 6}, {"Terms_And_Conditions_Window", "Terms_And_Conditions", 15}};
  for (auto [w, h] : {std::pair{640, 960}, std::pair{1080, 1920}}) {
    for (const Window_Case& c : windows) {
      json settings = Accepted_Settings();
      // The terms window opens at start from an unaccepted record. The other two cases keep the
      // accepted one, so that no terms window is open when they show their own.
      if (c.Window == "Terms_And_Conditions_Window") settings["TC_Accepted"] = false;
      Start_And_Settle({.Width = w, .Height = h, .Settings = settings});
      if (c.Window == "Help_Window") Fn().Show_Help_Window({"Help text"});
      if (c.Window == "Results_Window") Fn().Show_Results_Window({"Results text"});
      const platform::Box v = Visible();
      const std::string at = c.Window + " at " + std::to_string(w) + "x" + std::to_string(h);

      // On the 2:3 screen the visible area is 320 × 480 from (0, 0), so Help is 290 × 450 at (15,
      // 15) and Results is 308 wide at x = 6. At 9:16 the area starts near y = -44.4 and is about
      // 568.9 high, so the window's top is near -29.4.
      const platform::Box window = Frame(c.Window);
      EXPECT_FLOAT_EQ(window.x, v.x + c.Side) << at;
      EXPECT_FLOAT_EQ(window.y, v.y + 15) << at;
      EXPECT_FLOAT_EQ(window.w, v.w - 2 * c.Side) << at;
      EXPECT_FLOAT_EQ(window.h, v.h - 30) << at;

      // The bordered box: centred in the body at its top, 93 % × 80 % of the window.
      const platform::Box box = Bounds(c.Prefix + "_Scroll_View_Border");
      // Frame is relative to the parent: the box is measured from the window's body, the window
      // itself from the content area. For Help at 2:3 that gives 269.7 × 360 at x = 10.15.
      const platform::Box box_frame = Frame(c.Prefix + "_Scroll_View_Border");
      EXPECT_NEAR(box_frame.w, window.w * 0.93f, 0.01) << at;
      EXPECT_NEAR(box_frame.h, window.h * 0.8f, 0.01) << at;
      EXPECT_NEAR(box_frame.x, (window.w - box_frame.w) / 2, 0.01) << at;
      EXPECT_NEAR(box_frame.y, 0, 0.01) << at;
      EXPECT_GT(box.w, 0) << at;

      // The scroll view: 41 below the window's top, 26 right of the visible left, 320 wide,
      // 2 less tall than the box, extent 1000 × 500; above the window.
      const platform::Box scroll = Frame(c.Prefix + "_Scroll_View");
      // The scroll view is the window's sibling and not its child, so its frame is in content
      // coordinates and has to include the visible area's offset. For Help at 2:3 it starts at
      // (26, 56).
      EXPECT_FLOAT_EQ(scroll.x, v.x + 26) << at;
      EXPECT_FLOAT_EQ(scroll.y, window.y + 41) << at;
      EXPECT_FLOAT_EQ(scroll.w, 320) << at;
      EXPECT_NEAR(scroll.h, box_frame.h - 2, 0.01) << at;
      const json scroll_props = Widget(c.Prefix + "_Scroll_View")["props"];
      EXPECT_EQ(scroll_props["scroll_width"], 1000) << at;
      EXPECT_EQ(scroll_props["scroll_height"], 500) << at;
      EXPECT_TRUE(Scroll_View_Above_Window(c.Prefix + "_Scroll_View", c.Window)) << at;

      // The text box at the scroll view's top-left.
      const platform::Box text = Frame(c.Prefix + "_Text_Box");
      EXPECT_FLOAT_EQ(text.x, 0) << at;
      EXPECT_FLOAT_EQ(text.y, 0) << at;
      // 275 units at 2:3. The scroll view is 320 wide whatever the screen, so the text's wrapping
      // width comes from this box.
      EXPECT_FLOAT_EQ(text.w, v.w - 45) << at;
      EXPECT_FLOAT_EQ(text.h, 1000) << at;

      // Buttons 40 high, their top at window height − 87 in the body.
      if (c.Window == "Results_Window") {
        const platform::Box done = Frame("Button_Results_Done");
        // For a window 450 high the button starts at 363, just under the bordered box, which ends
        // at 360, and it ends at 403.
        EXPECT_FLOAT_EQ(done.y, window.h - 87) << at;
        // The centre is compared, so the button's width does not matter here.
        EXPECT_NEAR(done.x + done.w / 2, window.w / 2, 0.01) << at;
        EXPECT_FLOAT_EQ(done.h, 40) << at;
        EXPECT_EQ(Widget("Button_Results_Done")["props"]["caption"], "OK");
      }
      if (c.Window == "Terms_And_Conditions_Window") {
        const platform::Box accept = Frame("Button_Accept");
        const platform::Box decline = Frame("Button_Decline");
        EXPECT_FLOAT_EQ(accept.x, 10) << at;
        EXPECT_FLOAT_EQ(accept.w, 110) << at;
        EXPECT_FLOAT_EQ(accept.y, window.h - 87) << at;
        // Decline is held by its right edge. In a window 290 wide it spans 170 to 280 and Accept
        // 10 to 120, which leaves 50 between them.
        EXPECT_FLOAT_EQ(decline.x + decline.w, window.w - 10) << at;
        EXPECT_FLOAT_EQ(decline.w, 110) << at;
        EXPECT_FLOAT_EQ(decline.y, window.h - 87) << at;
      }
    }
  }
}

// Window and scroll view are siblings, so a touch that brought the window to the front would hide
// the text behind it. Each tap below lands on a different part that could do so.
TEST_F(Text_Windows_Test, TouchesOnTheTextOrTheFrameKeepTheTextOnTop) {
  Start_And_Settle({.Settings = Accepted_Settings()});
  Fn().Show_Help_Window({"Some help"});
  const platform::Box window = Bounds("Help_Window");
  Tap_At(window.x + window.w / 2, window.y + 20);   // title bar
  Tap_At(window.x + 4, window.y + window.h / 2);    // left frame edge
  Tap_At(window.x + 60, window.y + 60);             // on the text
  EXPECT_TRUE(Scroll_View_Above_Window("Help_Scroll_View", "Help_Window"));
  EXPECT_TRUE(Exists("Help_Window"));
}

// ---------------------------------------------------------------------------------------------
// Help and Results: opening and closing

TEST_F(Text_Windows_Test, HelpOpensWithFlagAndEventAndClosesByItsCloseBox) {
  Start_And_Settle({.Settings = Accepted_Settings()});
  // Taken before the first opening, so equality after each close means that the dialog's group and
  // its shading are both gone.
  const size_t children = Root_Children();
  // The second round shows that closing frees the widget names and the flag for another opening.
  for (int opening = 1; opening <= 2; ++opening) {
    Fn().Show_Help_Window({English().Entry(Language_Entry::Calculator_Help_Text)});
    EXPECT_EQ(Flags()["Common_Window_Active"], true);
    const json window = Widget("Help_Window");
    EXPECT_EQ(window["props"]["caption"], English().Entry(Language_Entry::Help_Caption));
    EXPECT_EQ(window["props"]["icon"], 43);
    EXPECT_EQ(window["props"]["modal"], true);
    // The parentheses build a vector of `opening` equal strings. Comparing the whole list also
    // fails on a doubled event or one of another name.
    EXPECT_EQ(UI().analytics().events(), std::vector<std::string>(static_cast<size_t>(opening), "Help Window Opened"));
    ASSERT_TRUE(Tap("Help_Window_Close"));
    EXPECT_EQ(Flags()["Common_Window_Active"], false);
    for (const char* name : {"Help_Window", "Help_Scroll_View_Border", "Help_Scroll_View", "Help_Text_Box"}) {
      EXPECT_FALSE(Exists(name)) << name;
    }
    EXPECT_EQ(Root_Children(), children);
  }
}

TEST_F(Text_Windows_Test, ResultsCloseByTheirCloseBoxAndByOk) {
  Start_And_Settle({.Settings = Accepted_Settings()});
  const size_t children = Root_Children();
  const char* ways[] = {"Results_Window_Close", "Button_Results_Done"};
  // The app is not restarted between the two ways, so its events add up and the expected number
  // grows with each round.
  int opening = 0;
  for (const char* way : ways) {
    Fn().Show_Results_Window({"Conductor: 8 AWG"});
    ++opening;
    EXPECT_EQ(Flags()["Common_Window_Active"], true) << way;
    EXPECT_EQ(Widget("Results_Window")["props"]["caption"], English().Entry(Language_Entry::Results_Caption));
    EXPECT_EQ(Widget("Results_Window")["props"]["icon"], 14);
    EXPECT_EQ(UI().analytics().events(),
              std::vector<std::string>(static_cast<size_t>(opening), "Calculation Complete"));
    ASSERT_TRUE(Tap(way)) << way;
    EXPECT_EQ(Flags()["Common_Window_Active"], false) << way;
    for (const char* name : {"Results_Window", "Results_Scroll_View_Border", "Results_Scroll_View",
                             "Results_Text_Box", "Button_Results_Done"}) {
      EXPECT_FALSE(Exists(name)) << way << " " << name;
    }
    EXPECT_EQ(Root_Children(), children) << way;
  }
}

TEST_F(Text_Windows_Test, ReleasingOutsideTheCloseBoxKeepsTheWindow) {
  Start_And_Settle({.Settings = Accepted_Settings()});
  Fn().Show_Help_Window({"Help"});
  // Bounds reported as null become an empty box, which the width check below turns into a plain
  // failure before any touch is sent.
  const platform::Box close = Widget("Help_Window_Close")["bounds"].is_null()
                                  ? platform::Box{}
                                  : platform::Box{Widget("Help_Window_Close")["bounds"]["x"].get<float>(),
                                                  Widget("Help_Window_Close")["bounds"]["y"].get<float>(),
                                                  Widget("Help_Window_Close")["bounds"]["w"].get<float>(),
                                                  Widget("Help_Window_Close")["bounds"]["h"].get<float>()};
  ASSERT_GT(close.w, 0);
  // The finger goes down in the middle of the close box and is lifted 60 units left of it and 100
  // below its top. The press alone must not close the window.
  UI().touch(platform::Touch_Phase::began, close.x + close.w / 2, close.y + close.h / 2);
  UI().touch(platform::Touch_Phase::moved, close.x - 60, close.y + 100);
  UI().touch(platform::Touch_Phase::ended, close.x - 60, close.y + 100);
  EXPECT_TRUE(Exists("Help_Window"));
  EXPECT_EQ(Flags()["Common_Window_Active"], true);
}

// With one of these windows open the key closes it and goes no further: the exit flag stays false,
// so one press does not also ask to end the app.
TEST_F(Text_Windows_Test, BackKeyClosesHelpAndResults) {
  Start_And_Settle({.Settings = Accepted_Settings()});
  Fn().Show_Help_Window({"Help"});
  EXPECT_TRUE(Key("back"));
  EXPECT_FALSE(Exists("Help_Window"));
  EXPECT_EQ(Flags()["Common_Window_Active"], false);
  EXPECT_EQ(Flags()["Exit_Window_Active"], false);
  Fn().Show_Results_Window({"Results"});
  EXPECT_TRUE(Key("back"));
  EXPECT_FALSE(Exists("Results_Window"));
  EXPECT_EQ(Flags()["Common_Window_Active"], false);
  EXPECT_EQ(Flags()["Exit_Window_Active"], false);
}

// ---------------------------------------------------------------------------------------------
// The text: markup, cut and scrolling

TEST_F(Text_Windows_Test, TextKeepsEmptyLinesAndWrapsWithinTheBox) {
  Start_And_Settle({.Settings = Accepted_Settings()});
  // The double bar makes an empty line. The 40 x's are one word with no place to break, and the
  // single letters after them offer a break at every space.
  Fn().Show_Help_Window({"First||Third|" + std::string(40, 'x') + " " + "a b c d e f g h i j k l m n o p q r s t u v w"});
  const std::vector<std::string> lines = Lines("Help_Text_Box");
  // Three lines come from the bars; the last paragraph must wrap into at least two more.
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "First");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "Third");
  // Long lines wrap at word boundaries within the box's width less 16.
  widgets::Text_Box* box = Toolkit().find_as<widgets::Text_Box>("Help_Text_Box");
  ASSERT_NE(box, nullptr);
  const platform::Text& text = box->text_node();
  EXPECT_EQ(text.padding_left, 8);
  EXPECT_EQ(text.padding_right, 8);
  EXPECT_EQ(text.padding_top, 2);
  EXPECT_EQ(text.line_height, 16);
  EXPECT_EQ(text.style.size, 16);
  EXPECT_EQ(text.style.align, platform::Align::left);
  for (const std::string& line : lines) {
    if (line.find(' ') == std::string::npos) continue;  // an unbreakable word may overhang
    // The 16 is the padding of 8 on both sides: a box 275 wide leaves 259 for the text. The width
    // is measured in the node's own font, at the size checked above.
    EXPECT_LE(Stage().metrics().text_width(text.style.font, 16, line), text.width - 16) << line;
  }
}

TEST_F(Text_Windows_Test, TextIsCutAfterItsSixtySecondLine) {
  Start_And_Settle({.Settings = Accepted_Settings()});
  for (int n : {61, 62, 63, 80}) {
    Fn().Show_Results_Window({Numbered_Lines(n)});
    const std::vector<std::string> lines = Lines("Results_Text_Box");
    const int shown = std::min(n, 62);
    ASSERT_EQ(lines.size(), static_cast<size_t>(shown)) << n;
    EXPECT_EQ(lines.back(), "Line " + std::to_string(shown)) << n;
    ASSERT_TRUE(Tap("Button_Results_Done"));
  }
}

TEST_F(Text_Windows_Test, ScrollingShowsEveryDrawnLine) {
  for (auto [w, h] : {std::pair{640, 960}, std::pair{1080, 1920}}) {
    Start_And_Settle({.Width = w, .Height = h, .Settings = Accepted_Settings()});
    // Seventy lines are more than are drawn. Uncut, they would end at 2 + 70 × 16 = 1122, so the
    // range checked below also shows that the cut lines leave no empty space to scroll into.
    Fn().Show_Help_Window({Numbered_Lines(70)});
    const platform::Box view = Bounds("Help_Scroll_View");
    const platform::Box frame = Frame("Help_Scroll_View");
    // The last drawn line ends at 2 + 62 × 16 = 994 units; the view scrolls that far.
    EXPECT_NEAR(Widget("Help_Scroll_View")["max_scroll"].get<float>(), 994 - frame.h, 0.5);

    // Drag the text up until it stops.
    for (int i = 0; i < 8; ++i) Drag(view.x + 100, view.y + frame.h - 10, view.y + 10);
    // At 2:3 the view is 358 high, so the range is 636 and each drag covers 338. The later drags
    // push against the end and must not move the text past it.
    EXPECT_NEAR(Widget("Help_Scroll_View")["scroll_y"].get<float>(), 994 - frame.h, 0.5);
    // Line 62 now ends at the bottom of the view, inside it.
    widgets::Text_Box* box = Toolkit().find_as<widgets::Text_Box>("Help_Text_Box");
    // The text node's origin moves up as the view scrolls, so converting it to content coordinates
    // shows where the lines really are, apart from the reported scroll_y.
    const platform::Point top_of_text = box->text_node().local_to_content({0, 0});
    const float last_line_bottom = top_of_text.y + 2 + 62 * 16;
    EXPECT_LE(last_line_bottom, frame.y + frame.h + 0.5);
    EXPECT_GE(last_line_bottom, frame.y + frame.h - 16);

    // And back down to the first line.
    for (int i = 0; i < 8; ++i) Drag(view.x + 100, view.y + 10, view.y + frame.h - 10);
    // Exactly 0: the same surplus of drags the other way must stop at the first line.
    EXPECT_EQ(Widget("Help_Scroll_View")["scroll_y"], 0);
    // Dragging does not close or move the window.
    EXPECT_TRUE(Exists("Help_Window"));
  }
}

TEST_F(Text_Windows_Test, ShortTextsScrollOnlyWithinTheExtent) {
  Start_And_Settle({.Settings = Accepted_Settings()});
  Fn().Show_Help_Window({"One line"});
  const platform::Box frame = Frame("Help_Scroll_View");
  // One line ends at 18, far short of the extent of 500, so here the extent sets the range: 500 -
  // 358 = 142 at 2:3. A view taller than the extent would give 0, not a negative range.
  EXPECT_NEAR(Widget("Help_Scroll_View")["max_scroll"].get<float>(), std::max(0.0f, 500 - frame.h), 0.5);
}

// ---------------------------------------------------------------------------------------------
// Screenshots of the three windows

TEST_F(Text_Windows_Test, Screenshots) {
  for (auto [w, h, tag] : {std::tuple{640, 960, "2x3"}, std::tuple{1080, 1920, "9x16"}}) {
    // The first round saves its acceptance, so without this the second round would start with no
    // terms window to draw.
    std::filesystem::remove(Settings_Path());
    Start_And_Settle({.Width = w, .Height = h});
    Settle();  // the modal shading's fade
    Screenshot(std::string("terms-window-") + tag + ".png");
    // Closes the terms before Help opens, so that each picture holds one window.
    ASSERT_TRUE(Tap("Button_Accept"));
    Fn().Show_Help_Window({English().Entry(Language_Entry::Calculator_Help_Text)});
    Settle();
    Screenshot(std::string("help-window-") + tag + ".png");
    ASSERT_TRUE(Tap("Help_Window_Close"));
    // The double bar puts a blank line between the results and the inputs.
    Fn().Show_Results_Window({"Conductor Size: 8 AWG|Conductor Ampacity: 50 A|Corrected Ampacity: 50 A||Inputs:|"
                              "Material: Copper|Rating: 167° F|Current: 45 A|Ambient: 86° F|Factor: 1"});
    Settle();
    Screenshot(std::string("results-window-") + tag + ".png");
  }
}

}  // namespace
