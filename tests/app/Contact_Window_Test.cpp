// The contact window and the contact form window over it, opened from the main menu: their
// widgets and places, the web view requests, the web site button, the hook handing the back
// key from the form to the contact window, the analytics event and the language of both.
#include <algorithm>
#include <string>
#include <vector>

#include "Build_Settings.hpp"
#include "Menu_Fixture.hpp"
#include "platform/tree_dump.hpp"
#include "widgets/window.hpp"

namespace {

constexpr int Contact_Row = 3;
constexpr int Regional_Row = 4;

class Contact_Window_Test : public Menu_Fixture {
 protected:
  void Open_Contact_Window() {
    Tap_Menu_Row(Contact_Row);
    ASSERT_TRUE(Exists("Contact_Window"));
  }
  void Open_Contact_Form() {
    ASSERT_TRUE(Tap("Button_Contact_Form"));
    ASSERT_TRUE(Exists("Contact_Form_Window"));
  }
  // Taps the close box at the right of a window's title bar.
  void Tap_Close_Box(const std::string& window) {
    const platform::Box box = Bounds(window);
    ASSERT_GT(box.w, 0) << window;
    ASSERT_TRUE(Tap_At(box.right() - widgets::Window::title_height / 2, box.y + widgets::Window::title_height / 2));
  }
  std::vector<platform::Native_Request> Requests(const std::string& kind) {
    std::vector<platform::Native_Request> out;
    for (const auto& request : UI().native().requests()) {
      if (request.kind == kind) out.push_back(request);
    }
    return out;
  }
  // No widget of either window is left and their group is gone.
  void Expect_Nothing_Left() {
    for (const char* name : {"Contact_Window", "Contact_Window_Text", "Button_Contact_Form", "Button_Show_Website",
                             "Button_Contact_Done", "Contact_Form_Window", "Button_Contact_Form_Done"}) {
      EXPECT_FALSE(Exists(name)) << name;
    }
    EXPECT_EQ(platform::find_named(Stage().root(), "Contact_Window_Group"), nullptr);
  }
};

TEST_F(Contact_Window_Test, OpensFromTheMenuWithItsWidgetsInPlace) {
  for (auto [w, h] : {std::pair{640, 960}, std::pair{1080, 1920}}) {
    Open_Menu(1, w, h);
    Open_Contact_Window();
    EXPECT_TRUE(Common_Window_Active());
    const Language_Table& english = Table(1);

    // 85 % × 90 % of the content area, centred on it, whatever the screen.
    const nlohmann::json window = Widget("Contact_Window")["props"];
    EXPECT_EQ(window["caption"], english.Entry(Language_Entry::Contact_Caption));
    EXPECT_EQ(window["icon"], 9);
    EXPECT_EQ(window["modal"], true);
    const platform::Box frame = Frame("Contact_Window");
    EXPECT_FLOAT_EQ(frame.w, 272);
    EXPECT_FLOAT_EQ(frame.h, 432);
    EXPECT_FLOAT_EQ(frame.x, 24);
    EXPECT_FLOAT_EQ(frame.y, 24);

    // The text box: centred at the body's top, 90 % of the window wide, the text ending in the version.
    const platform::Box text = Frame("Contact_Window_Text");
    EXPECT_FLOAT_EQ(text.w, 272 * 0.9f);
    EXPECT_FLOAT_EQ(text.x, (272 - text.w) / 2);
    EXPECT_FLOAT_EQ(text.y, 0);
    const nlohmann::json text_widget = Widget("Contact_Window_Text");
    const std::string caption = text_widget["props"]["caption"];
    EXPECT_EQ(caption, english.Entry(Language_Entry::Contact_Text) + "1.6.5");
    ASSERT_FALSE(text_widget["lines"].empty());
    EXPECT_EQ(text_widget["lines"].back(), "Version: 1.6.5");
    // As tall as its text: it ends above the first button.
    EXPECT_GT(text.h, 100);
    EXPECT_LT(text.bottom(), 220);

    struct Expected {
      const char* Name;
      float Y;
      Language_Entry Entry;
      int Icon;
    };
    for (const Expected& e : {Expected{"Button_Contact_Form", 220, Language_Entry::Contact_Form_Button, 37},
                              Expected{"Button_Show_Website", 265, Language_Entry::Website_Button, 18},
                              Expected{"Button_Contact_Done", 335, Language_Entry::OK, 15}}) {
      const platform::Box box = Frame(e.Name);
      EXPECT_FLOAT_EQ(box.y, e.Y) << e.Name;
      EXPECT_NEAR(box.x + box.w / 2, 136, 0.01) << e.Name;
      const nlohmann::json props = Widget(e.Name)["props"];
      EXPECT_EQ(props["caption"], english.Entry(e.Entry)) << e.Name;
      EXPECT_EQ(props["icon"], e.Icon) << e.Name;
    }
    EXPECT_FLOAT_EQ(Frame("Button_Contact_Form").w, 272 * 0.9f);
    EXPECT_FLOAT_EQ(Frame("Button_Show_Website").w, 272 * 0.9f);
    // The OK button fits its caption.
    EXPECT_LT(Frame("Button_Contact_Done").w, 120);
  }
}

TEST_F(Contact_Window_Test, BackKeyClosesTheFormFirstAndTheContactWindowNext) {
  Open_Menu();
  Open_Contact_Window();
  Open_Contact_Form();
  EXPECT_TRUE(Common_Window_Active());
  EXPECT_TRUE(Exists("Contact_Window"));
  ASSERT_EQ(Requests("web_view_load").size(), 1u);
  EXPECT_TRUE(UI().native().web_view_open());

  EXPECT_TRUE(Key("back"));
  EXPECT_FALSE(Exists("Contact_Form_Window"));
  EXPECT_FALSE(Exists("Button_Contact_Form_Done"));
  EXPECT_EQ(Requests("web_view_remove").size(), 1u);
  EXPECT_FALSE(UI().native().web_view_open());
  EXPECT_TRUE(Exists("Contact_Window"));
  EXPECT_TRUE(Common_Window_Active());

  EXPECT_TRUE(Key("back"));
  Expect_Nothing_Left();
  EXPECT_FALSE(Common_Window_Active());
  EXPECT_EQ(Requests("web_view_remove").size(), 1u);

  // Back on the bare menu: the third back key asks whether to exit.
  EXPECT_TRUE(Key("back"));
  EXPECT_TRUE(Exists(Exit_Dialog));
}

TEST_F(Contact_Window_Test, FormCloseBoxAndFormOkActLikeTheFirstBackKey) {
  for (bool close_box : {true, false}) {
    Open_Menu();
    Open_Contact_Window();
    Open_Contact_Form();
    if (close_box) {
      Tap_Close_Box("Contact_Form_Window");
    } else {
      ASSERT_TRUE(Tap("Button_Contact_Form_Done"));
    }
    EXPECT_FALSE(Exists("Contact_Form_Window")) << close_box;
    EXPECT_EQ(Requests("web_view_remove").size(), 1u) << close_box;
    EXPECT_TRUE(Exists("Contact_Window")) << close_box;
    EXPECT_TRUE(Common_Window_Active()) << close_box;
    // The hook is the contact window's again, and the form can be opened anew.
    Open_Contact_Form();
    EXPECT_EQ(Requests("web_view_load").size(), 2u) << close_box;
    EXPECT_TRUE(Key("back"));
    EXPECT_TRUE(Key("back"));
    Expect_Nothing_Left();
    EXPECT_FALSE(Common_Window_Active()) << close_box;
  }
}

TEST_F(Contact_Window_Test, ContactWindowClosesByItsOkAndItsCloseBoxAndLogsEachOpening) {
  Open_Menu();
  Open_Contact_Window();
  ASSERT_TRUE(Tap("Button_Contact_Done"));
  Expect_Nothing_Left();
  EXPECT_FALSE(Common_Window_Active());

  Open_Contact_Window();
  // The form logs nothing.
  Open_Contact_Form();
  ASSERT_TRUE(Tap("Button_Contact_Form_Done"));
  Tap_Close_Box("Contact_Window");
  Expect_Nothing_Left();
  EXPECT_FALSE(Common_Window_Active());
  // The menu takes touches again once the shading is gone.
  Open_Contact_Window();
  EXPECT_EQ(Events_Named("Contact Window Opened"), 3);
  EXPECT_EQ(UI().analytics().events().size(), 3u);
}

TEST_F(Contact_Window_Test, WebViewLoadsTheLanguagesPageCentredInTheForm) {
  struct Case {
    int Width, Height;
  };
  for (const Case& c : {Case{640, 960}, Case{1080, 1920}}) {
    Open_Menu(1, c.Width, c.Height);
    Open_Contact_Window();
    Open_Contact_Form();
    const platform::Box visible = Visible();
    const platform::Box form = Frame("Contact_Form_Window");
    EXPECT_FLOAT_EQ(form.w, visible.w - 40);
    EXPECT_FLOAT_EQ(form.h, visible.h - 40);
    EXPECT_FLOAT_EQ(form.x, 20);
    EXPECT_FLOAT_EQ(form.y, visible.y + 20);
    const nlohmann::json props = Widget("Contact_Form_Window")["props"];
    EXPECT_EQ(props["caption"], Table(1).Entry(Language_Entry::Contact_Form_Caption));
    EXPECT_EQ(props["icon"], 9);
    EXPECT_EQ(props["modal"], true);

    const auto loads = Requests("web_view_load");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].file, "Contact_Forms/Contact_Form_English.html");
    const platform::Box area = loads[0].area;
    EXPECT_FLOAT_EQ(area.w, form.w - 20);
    EXPECT_FLOAT_EQ(area.h, form.h - 100);
    EXPECT_FLOAT_EQ(area.x + area.w / 2, 160);
    EXPECT_FLOAT_EQ(area.y + area.h / 2, 240);
    // Inside the form window, below its title bar and above its OK button.
    EXPECT_GE(area.y, form.y + 40);

    const platform::Box done = Frame("Button_Contact_Form_Done");
    EXPECT_FLOAT_EQ(done.y, form.h - 85);
    EXPECT_NEAR(done.x + done.w / 2, form.w / 2, 0.01);
    EXPECT_EQ(Widget("Button_Contact_Form_Done")["props"]["caption"], Table(1).Entry(Language_Entry::OK));
    EXPECT_EQ(Widget("Button_Contact_Form_Done")["props"]["icon"], 15);
    const platform::Box done_on_screen = Bounds("Button_Contact_Form_Done");
    EXPECT_GE(done_on_screen.y, area.bottom());
    EXPECT_LE(done_on_screen.bottom(), form.bottom());
  }
}

TEST_F(Contact_Window_Test, WebsiteButtonAsksTheBrowserEachTimeAndLeavesTheWindowOpen) {
  Open_Menu();
  Open_Contact_Window();
  ASSERT_TRUE(Tap("Button_Show_Website"));
  ASSERT_TRUE(Tap("Button_Show_Website"));
  const auto opened = Requests("open_url");
  ASSERT_EQ(opened.size(), 2u);
  for (const auto& request : opened) EXPECT_EQ(request.url, Build_Settings::Maker_Web_Address);
  EXPECT_TRUE(Exists("Contact_Window"));
  EXPECT_TRUE(Common_Window_Active());
  EXPECT_EQ(UI().native().requests().size(), 2u);
}

TEST_F(Contact_Window_Test, BothWindowsKeepTheMenuBehindThemFromTouches) {
  Open_Menu();
  Open_Contact_Window();
  // A tap at the screen's top-left corner lands on the shading, which swallows it.
  const platform::Box visible = Visible();
  EXPECT_TRUE(Tap_At(visible.x + 4, visible.y + 4));
  Settle();
  Open_Contact_Form();
  ASSERT_TRUE(Tap("Button_Contact_Form_Done"));
  // With the form closed again the menu is still shaded: a tap on the left end of the menu's
  // regional settings row, beside the contact window, opens nothing.
  const auto row = Menu_List()->row_bounds(Regional_Row);
  ASSERT_TRUE(row.has_value());
  EXPECT_TRUE(Tap_At(row->x + 2, row->y + row->h / 2));
  Settle();
  EXPECT_FALSE(Exists("Regional_Settings_Window"));
  EXPECT_TRUE(Exists("Contact_Window"));
}

TEST_F(Contact_Window_Test, AfterSwitchingToSpanishShowsSpanishTextsAndPage) {
  Open_Menu();
  Tap_Menu_Row(Regional_Row);
  ASSERT_TRUE(Exists("Regional_Settings_List_Widget"));
  Tap_Row("Regional_Settings_List_Widget", 1);
  Settle();
  Tap_Row("Regional_Settings_List_Widget", 2);  // the second table, Spanish
  ASSERT_TRUE(Tap("Button_OK"));
  ASSERT_EQ(Fn().Language->Number, 2);

  Open_Contact_Window();
  const Language_Table& spanish = Table(2);
  EXPECT_EQ(Widget("Contact_Window")["props"]["caption"], spanish.Entry(Language_Entry::Contact_Caption));
  EXPECT_EQ(Widget("Contact_Window_Text")["props"]["caption"], spanish.Entry(Language_Entry::Contact_Text) + "1.6.5");
  EXPECT_EQ(Widget("Button_Contact_Form")["props"]["caption"], spanish.Entry(Language_Entry::Contact_Form_Button));
  EXPECT_EQ(Widget("Button_Show_Website")["props"]["caption"], spanish.Entry(Language_Entry::Website_Button));
  Open_Contact_Form();
  EXPECT_EQ(Widget("Contact_Form_Window")["props"]["caption"], spanish.Entry(Language_Entry::Contact_Form_Caption));
  const auto loads = Requests("web_view_load");
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads[0].file, "Contact_Forms/Contact_Form_Spanish.html");
  EXPECT_EQ(loads[0].file, spanish.Contact_Form_Location);
}

TEST_F(Contact_Window_Test, Screenshots) {
  struct Case {
    int Width, Height;
    const char* Suffix;
  };
  for (const Case& c : {Case{640, 960, "2x3"}, Case{1080, 1920, "9x16"}}) {
    Open_Menu(1, c.Width, c.Height);
    Open_Contact_Window();
    Settle();  // the shading's fade
    Screenshot(std::string("contact-window-") + c.Suffix + ".png");
    Open_Contact_Form();
    Settle();
    Screenshot(std::string("contact-form-window-") + c.Suffix + ".png");
  }
}

}  // namespace
