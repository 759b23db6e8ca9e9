// Confirm dialogs: modal, centred, equal buttons, handler with the position and then closed.
#include "widget_fixture.hpp"

using namespace widgets_test;
using platform::Point;

// Opens one fixed "Exit_Dialog" per call and drives it with taps on its generated buttons, named
// after the dialog plus a position counted from 1. The tests look widgets up by name in the
// toolkit, so a failed lookup is how they see that a dialog has closed.
class Dialog_Test : public Widget_Test {
 protected:
  widgets::Confirm_Dialog* open(std::function<void(int, widgets::Confirm_Dialog&)> handler, int buttons = 2) {
    widgets::Confirm_Dialog_Options o;
    o.name = "Exit_Dialog";
    o.theme = "Torvane_Theme";
    o.caption = "Exit";
    o.icon = 16;
    o.text = "Exit The Application?";
    o.width = "75%";
    o.buttons = {{"Yes", 15}, {"No", 16}, {"Maybe", 0}};
    // Keeps the first `buttons` entries: 2 leaves Yes and No, 3 adds Maybe, which has icon 0.
    // Above 3, resize would append default-constructed entries.
    o.buttons.resize(static_cast<std::size_t>(buttons));
    o.on_release = std::move(handler);
    return toolkit->create<widgets::Confirm_Dialog>(o);
  }
};

TEST_F(Dialog_Test, ReleaseCallsTheHandlerWithThePositionThenClosesTheDialog) {
  std::vector<std::string> log;
  open([&](int position, widgets::Confirm_Dialog&) {
    // While the handler runs the dialog is still there.
    log.push_back("handler " + std::to_string(position) + (toolkit->find("Exit_Dialog") ? " open" : " closed"));
  });
  ASSERT_NE(toolkit->find("Exit_Dialog_Button_2"), nullptr);
  tap(centre_of("Exit_Dialog_Button_2"));
  log.push_back(toolkit->find("Exit_Dialog") ? "open" : "closed");
  EXPECT_EQ(log, (std::vector<std::string>{"handler 2 open", "closed"}));
  EXPECT_EQ(toolkit->find("Exit_Dialog_Button_1"), nullptr);
  EXPECT_EQ(toolkit->find("Exit_Dialog_Button_2"), nullptr);
  // The names are gone as soon as the tap returns; the stage's children are checked only after its
  // clock has run on.
  stage.advance(20);
  EXPECT_TRUE(stage.root().children().empty());  // the shading went with it

  // First button, on a dialog opened again under the same name.
  int got = 0;
  open([&](int position, widgets::Confirm_Dialog&) { got = position; });
  tap(centre_of("Exit_Dialog_Button_1"));
  EXPECT_EQ(got, 1);
}

TEST_F(Dialog_Test, HandlerThatDestroysTheDialogItselfIsSafe) {
  int calls = 0;
  open([&](int, widgets::Confirm_Dialog& d) {
    ++calls;
    // The dialog also closes after its handler returns, so that step has to cope with a dialog
    // already destroyed here.
    d.destroy();
  });
  tap(centre_of("Exit_Dialog_Button_1"));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(toolkit->find("Exit_Dialog"), nullptr);
}

TEST_F(Dialog_Test, IsModalCentredWithEqualButtonsInOneRow) {
  int below = 0;
  auto b = button("Button_Below");
  b.on_release = [&](widgets::Button_Event&) { ++below; };
  // Created before the dialog, so that it lies underneath and the later tap on its centre has to
  // be stopped by the dialog.
  toolkit->create<widgets::Button>(b);
  widgets::Confirm_Dialog* d = open(nullptr, 3);
  const platform::Box f = d->frame();
  // 75% of the 320-unit content width is 240, which leaves (320 - 240) / 2 = 40 on each side.
  EXPECT_FLOAT_EQ(f.w, 240);
  EXPECT_FLOAT_EQ(f.x, 40);
  EXPECT_FLOAT_EQ(f.y, (480 - f.h) / 2);
  EXPECT_NE(d->shading(), nullptr);
  tap(centre_of("Button_Below"));
  EXPECT_EQ(below, 0);

  const platform::Box b1 = toolkit->find("Exit_Dialog_Button_1")->frame();
  const platform::Box b2 = toolkit->find("Exit_Dialog_Button_2")->frame();
  const platform::Box b3 = toolkit->find("Exit_Dialog_Button_3")->frame();
  EXPECT_FLOAT_EQ(b1.w, b2.w);
  EXPECT_FLOAT_EQ(b2.w, b3.w);
  EXPECT_FLOAT_EQ(b1.y, b3.y);
  EXPECT_LT(b1.x + b1.w, b2.x);
  // Compared with f.w without adding f.x, because button frames are measured from inside the
  // dialog.
  EXPECT_LE(b3.x + b3.w, f.w);
  // The text is centred and lies between the title bar and the buttons.
  const platform::Text* text = platform::find_topmost_text(stage.root(), "Exit The Application?");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->style.align, platform::Align::center);
  // Both sides use content bounds, since frames with different parents can't be compared directly;
  // y grows downwards.
  EXPECT_LT(text->content_bounds().bottom(), toolkit->find("Exit_Dialog_Button_1")->group().content_bounds().y);
  EXPECT_NE(platform::find_topmost_text(stage.root(), "Exit"), nullptr);
}
