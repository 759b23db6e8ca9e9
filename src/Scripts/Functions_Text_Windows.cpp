// The three scrolling text windows: help, Results, and terms and conditions.
//
// Each opens a modal window in its own display group with a bordered box in the window's body
// and, over the box, a scroll view (in the group, not in the window) holding one tall text box.
// The scroll view is given an extent of 1000 × 500 units; its range covers the larger of that
// extent and the text as drawn, so a text taller than 500 units scrolls down to its last drawn
// line (at most 62 lines fit the 1000-unit text box).
#include <algorithm>

#include "App.hpp"
#include "Scripts/Functions.hpp"
#include "Scripts/Functions_Dialog_Parts.hpp"
#include "Scripts/User_Settings.hpp"
#include "widgets/widgets.hpp"

namespace {

// The text box's layout: lines 8 units in from either side, from 2 units below its top, 16
// units apart, in a box 1000 units tall.
constexpr float Text_Padding_Side = 8;
constexpr float Text_Padding_Top = 2;
constexpr float Text_Line_Height = 16;
constexpr float Text_Font_Size = 16;
constexpr float Text_Box_Height = 1000;
constexpr float Scroll_Extent_Width = 1000;
constexpr float Scroll_Extent_Height = 500;

void Destroy_Widget(widgets::Toolkit& toolkit, widgets::Widget*& widget, std::weak_ptr<void>& life) {
  if (widget && !life.expired()) toolkit.destroy(*widget);
  widget = nullptr;
  life.reset();
}

}  // namespace

// The parts of one open text window, dropped by its close function.
struct Functions::Text_Window_State {
  Dialog_Group Dialog;
  widgets::Widget* Window = nullptr;
  std::weak_ptr<void> Window_Life;
  widgets::Widget* Text_Box = nullptr;
  std::weak_ptr<void> Text_Box_Life;
  widgets::Widget* Scroll_View = nullptr;
  std::weak_ptr<void> Scroll_View_Life;
};

// What tells the three windows apart. Their widget names share one stem ("Help" gives
// Help_Window, Help_Scroll_View_Border, Help_Scroll_View and Help_Text_Box).
struct Functions::Text_Window_Kind {
  explicit Text_Window_Kind(const std::string& stem)
      : Window_Name(stem + "_Window"),
        Border_Name(stem + "_Scroll_View_Border"),
        Scroll_View_Name(stem + "_Scroll_View"),
        Text_Box_Name(stem + "_Text_Box") {}

  std::string Window_Name;
  std::string Border_Name;
  std::string Scroll_View_Name;
  std::string Text_Box_Name;
  std::string Caption;
  int Icon = 0;
  std::string Text;
  float Side_Distance = 15;
  // The close function (help, Results): the close box's handler and the hook; empty for the
  // terms window, which has no close box and leaves the hook alone.
  std::function<void()> Close;
};

void Functions::Open_Text_Window(std::shared_ptr<Text_Window_State>& slot, const Text_Window_Kind& kind) {
  // The same window twice would clash over its widget names.
  if (slot) return;
  widgets::Toolkit& toolkit = App_.Toolkit();
  const platform::Box visible = App_.Stage().visible();

  auto state = std::make_shared<Text_Window_State>();
  state->Dialog = Open_Dialog("", kind.Close);
  platform::Group& group = *state->Dialog.Group;
  slot = state;

  const float window_left = visible.x + kind.Side_Distance;
  const float window_top = visible.y + 15;
  const float window_width = visible.w - 2 * kind.Side_Distance;
  const float window_height = visible.h - 30;

  widgets::Window_Options window = Dialog_Window_Options(kind.Window_Name, group, kind.Caption, kind.Icon, kind.Close);
  window.x = window_left;
  window.y = window_top;
  window.width = window_width;
  window.height = window_height;
  window.tap_to_front = false;
  widgets::Window* made_window = toolkit.create<widgets::Window>(std::move(window));
  if (!made_window) {
    // Nothing to show: undo the opening.
    Remove_Dialog_Group(state->Dialog);
    slot.reset();
    Common_Window_Active = false;
    return;
  }
  state->Window = made_window;
  state->Window_Life = made_window->life();

  // The bordered box at the top of the body.
  const float box_height = window_height * 0.8f;
  widgets::Text_Box_Options border;
  border.name = kind.Border_Name;
  border.theme = Dialog_Theme_Name;
  border.parent = kind.Window_Name;
  border.x = "center";
  border.y = 0;
  border.width = window_width * 0.93f;
  border.height = box_height;
  border.border = widgets::Border_Options{3, 1, {0.97f, 0.97f, 0.97f, 1}};
  toolkit.create<widgets::Text_Box>(std::move(border));

  // The scroll view over the box, in the group.
  widgets::Scroll_View_Options scroll;
  scroll.name = kind.Scroll_View_Name;
  scroll.theme = Dialog_Theme_Name;
  scroll.parent = group;
  scroll.x = visible.x + 26;
  scroll.y = window_top + 41;
  scroll.width = 320;
  scroll.height = box_height - 2;
  scroll.scroll_width = Scroll_Extent_Width;
  scroll.scroll_height = Scroll_Extent_Height;
  widgets::Scroll_View* scroll_view = toolkit.create<widgets::Scroll_View>(std::move(scroll));
  if (scroll_view) {
    state->Scroll_View = scroll_view;
    state->Scroll_View_Life = scroll_view->life();

    widgets::Text_Box_Options text;
    text.name = kind.Text_Box_Name;
    text.theme = Dialog_Theme_Name;
    text.parent = scroll_view->content();
    text.x = 0;
    text.y = 0;
    text.width = visible.w - 45;
    text.height = Text_Box_Height;
    text.caption = kind.Text;
    text.font_size = Text_Font_Size;
    text.align = platform::Align::left;
    text.padding_left = Text_Padding_Side;
    text.padding_right = Text_Padding_Side;
    text.padding_top = Text_Padding_Top;
    text.line_height = Text_Line_Height;
    if (widgets::Text_Box* text_box = toolkit.create<widgets::Text_Box>(std::move(text))) {
      state->Text_Box = text_box;
      state->Text_Box_Life = text_box->life();
    }
    // Above the window, so that the window never covers its text.
    scroll_view->group().to_front();
  }
}

void Functions::Close_Text_Window(std::shared_ptr<Text_Window_State>& slot) {
  if (slot) {
    std::shared_ptr<Text_Window_State> state = std::move(slot);
    slot.reset();
    widgets::Toolkit& toolkit = App_.Toolkit();
    Destroy_Widget(toolkit, state->Window, state->Window_Life);
    Destroy_Widget(toolkit, state->Text_Box, state->Text_Box_Life);
    Destroy_Widget(toolkit, state->Scroll_View, state->Scroll_View_Life);
    Remove_Dialog_Group(state->Dialog);
  }
  Common_Window_Active = false;
}

void Functions::Show_Help_Window(const Text_Window_Options& options) {
  if (Help_Window_) return;
  Text_Window_Kind kind("Help");
  kind.Caption = Language->Entry(Language_Entry::Help_Caption);
  kind.Icon = 43;
  kind.Text = options.Text;
  kind.Side_Distance = 15;
  kind.Close = [this] { Close_Text_Window(Help_Window_); };
  Open_Text_Window(Help_Window_, kind);
  if (!Help_Window_) return;
  App_.Analytics().log_event("Help Window Opened");
}

void Functions::Show_Results_Window(const Text_Window_Options& options) {
  if (Results_Window_) return;
  Text_Window_Kind kind("Results");
  kind.Caption = Language->Entry(Language_Entry::Results_Caption);
  kind.Icon = 14;
  kind.Text = options.Text;
  kind.Side_Distance = 6;
  kind.Close = [this] { Close_Text_Window(Results_Window_); };
  Open_Text_Window(Results_Window_, kind);
  if (!Results_Window_) return;

  widgets::Toolkit& toolkit = App_.Toolkit();
  const platform::Box visible = App_.Stage().visible();
  const float window_height = visible.h - 30;
  const std::string caption = Language->Entry(Language_Entry::OK);
  const widgets::Theme* theme = toolkit.theme(Dialog_Theme_Name);
  widgets::Button_Options done = Dialog_Button_Options("Button_Results_Done", "Results_Window", "center",
                                                       window_height - 87, caption, 15,
                                                       [this] { Close_Text_Window(Results_Window_); });
  if (theme) done.width = widgets::Button::fitted_width(App_.Stage().metrics(), *theme, caption, 15, 0);
  toolkit.create<widgets::Button>(std::move(done));

  App_.Analytics().log_event("Calculation Complete");
}

void Functions::Show_Terms_And_Conditions_Window() {
  const auto accepted = Settings_.find(User_Settings::TC_Accepted);
  if (accepted != Settings_.end() && accepted->is_boolean() && accepted->get<bool>()) return;
  if (Terms_Window_) return;

  Text_Window_Kind kind("Terms_And_Conditions");
  kind.Caption = Language->Entry(Language_Entry::Terms_Caption);
  kind.Icon = 9;
  kind.Text = Language->Entry(Language_Entry::Terms_Text);
  kind.Side_Distance = 15;
  Open_Text_Window(Terms_Window_, kind);
  if (!Terms_Window_) return;

  widgets::Toolkit& toolkit = App_.Toolkit();
  const platform::Box visible = App_.Stage().visible();
  const float window_width = visible.w - 30;
  const float window_height = visible.h - 30;

  widgets::Button_Options accept =
      Dialog_Button_Options("Button_Accept", "Terms_And_Conditions_Window", 10, window_height - 87,
                            Language->Entry(Language_Entry::Terms_Accept), 15, [this] { Accept_Terms(); });
  accept.width = 110;
  toolkit.create<widgets::Button>(std::move(accept));

  widgets::Button_Options decline = Dialog_Button_Options(
      "Button_Decline", "Terms_And_Conditions_Window", window_width - 10 - 110, window_height - 87,
      Language->Entry(Language_Entry::Terms_Decline), 16, [this] { Decline_Terms(); });
  decline.width = 110;
  toolkit.create<widgets::Button>(std::move(decline));
}

void Functions::Accept_Terms() {
  // Closing clears the flag; the record is then changed and saved whole. A failed save is
  // reported by Save_Me and changes nothing here: the terms count as accepted for this run.
  Close_Text_Window(Terms_Window_);
  Settings_[User_Settings::TC_Accepted] = true;
  Save_Settings();
  Common_Window_Active = false;
}

void Functions::Decline_Terms() {
  // The window stays until the app has ended; nothing is saved.
  App_.Native().request_exit();
}
