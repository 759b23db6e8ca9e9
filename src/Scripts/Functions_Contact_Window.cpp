// The contact window and, over it, the contact form window with its native web view.
//
// The contact window lives in a display group of its own on top of the stage; the contact
// form window is created in the same group, above it. The close-current-window hook points at
// the contact window's close function while only the contact window is open, and at the form's
// close function while the form is open; closing the form points it back at the contact
// window's close function, so the back key closes the form first and the contact window next.
#include <memory>
#include <string>

#include "App.hpp"
#include "Build_Settings.hpp"
#include "Scripts/Functions.hpp"
#include "Scripts/Functions_Dialog_Parts.hpp"
#include "widgets/widgets.hpp"

namespace {

const std::string Contact_Window_Name = "Contact_Window";
const std::string Contact_Text_Name = "Contact_Window_Text";
const std::string Contact_Form_Window_Name = "Contact_Form_Window";

}  // namespace

// What the open contact window holds: its display group, and whether the contact form with its
// web view is open over it.
struct Functions::Contact_Window_State {
  Dialog_Group Dialog;
  bool Form_Open = false;

  // Opens the contact form over the contact window: the hook first, then the form window in
  // the contact window's group, the web view with the current language's page, the form's OK.
  static void Open_Form(Functions& fn);
  // Destroys the form window with its OK button, removes the web view and gives the hook back
  // to the contact window. Does nothing while the form is closed.
  static void Close_Form(Functions& fn);
  // Closes the form if it is open, destroys the contact window with its text and buttons,
  // removes the group and clears Common_Window_Active. A second call only clears the flag.
  static void Close(Functions& fn);
};

void Functions::Show_Contact_Window() {
  // One contact window at a time: a second opening while one is open does nothing.
  if (Contact_Window_ && App_.Toolkit().find(Contact_Window_Name) != nullptr) return;

  auto state = std::make_shared<Contact_Window_State>();
  const auto close = [this] { Contact_Window_State::Close(*this); };
  state->Dialog = Open_Dialog("Contact_Window_Group", close);
  Contact_Window_ = state;

  widgets::Toolkit& toolkit = App_.Toolkit();
  const Language_Table& language = *Language;

  widgets::Window_Options window = Dialog_Window_Options(Contact_Window_Name, *state->Dialog.Group,
                                                         language.Entry(Language_Entry::Contact_Caption), 9, close);
  window.x = "center";
  window.y = "center";
  window.width = "85%";
  window.height = "90%";
  if (toolkit.create<widgets::Window>(std::move(window)) == nullptr) {
    Contact_Window_State::Close(*this);
    return;
  }

  widgets::Text_Box_Options text;
  text.name = Contact_Text_Name;
  text.theme = Dialog_Theme_Name;
  text.parent = Contact_Window_Name;
  text.x = "center";
  text.y = 0;
  text.width = "90%";
  text.caption = language.Entry(Language_Entry::Contact_Text) + Version;
  text.align = platform::Align::left;
  text.border = widgets::Border_Options{};
  // A little room between the border and the text; the box grows by the same margin below.
  text.padding_left = 6;
  text.padding_right = 6;
  text.padding_top = 4;
  toolkit.create<widgets::Text_Box>(std::move(text));

  widgets::Button_Options form = Dialog_Button_Options("Button_Contact_Form", Contact_Window_Name, "center", 220,
                                                       language.Entry(Language_Entry::Contact_Form_Button), 37,
                                                       [this] { Contact_Window_State::Open_Form(*this); });
  form.width = "90%";
  form.font_size = 18;
  toolkit.create<widgets::Button>(std::move(form));

  widgets::Button_Options website = Dialog_Button_Options(
      "Button_Show_Website", Contact_Window_Name, "center", 265, language.Entry(Language_Entry::Website_Button), 18,
      [this] { App_.Native().open_url(Build_Settings::Maker_Web_Address); });
  website.width = "90%";
  website.font_size = 18;
  toolkit.create<widgets::Button>(std::move(website));

  toolkit.create<widgets::Button>(Dialog_Button_Options("Button_Contact_Done", Contact_Window_Name, "center", 335,
                                                        language.Entry(Language_Entry::OK), 15, close));

  App_.Analytics().log_event("Contact Window Opened");
}

void Functions::Contact_Window_State::Open_Form(Functions& fn) {
  const std::shared_ptr<Contact_Window_State> state = fn.Contact_Window_;
  if (!state || state->Form_Open || state->Dialog.Life.expired()) return;

  fn.Set_Close_Current_Window_Hook([&fn] { Close_Form(fn); });
  state->Form_Open = true;

  widgets::Toolkit& toolkit = fn.App_.Toolkit();
  const Language_Table& language = *fn.Language;
  const platform::Box visible = fn.App_.Stage().visible();
  const float form_width = visible.w - 40;
  const float form_height = visible.h - 40;

  widgets::Window_Options window =
      Dialog_Window_Options(Contact_Form_Window_Name, *state->Dialog.Group,
                            language.Entry(Language_Entry::Contact_Form_Caption), 9, [&fn] { Close_Form(fn); });
  window.x = "center";
  window.y = visible.y + 20;
  window.width = form_width;
  window.height = form_height;
  toolkit.create<widgets::Window>(std::move(window));

  // The web view sits centred on the content area's centre, inside the form window.
  const platform::Content_Geometry& geometry = fn.App_.Stage().geometry();
  const float view_width = form_width - 20;
  const float view_height = form_height - 100;
  const platform::Box area{geometry.content_width / 2 - view_width / 2, geometry.content_height / 2 - view_height / 2,
                           view_width, view_height};
  fn.App_.Native().show_web_view(language.Contact_Form_Location, area);

  toolkit.create<widgets::Button>(Dialog_Button_Options("Button_Contact_Form_Done", Contact_Form_Window_Name, "center",
                                                        form_height - 85, language.Entry(Language_Entry::OK), 15,
                                                        [&fn] { Close_Form(fn); }));
}

void Functions::Contact_Window_State::Close_Form(Functions& fn) {
  const std::shared_ptr<Contact_Window_State> state = fn.Contact_Window_;
  if (!state || !state->Form_Open) return;
  state->Form_Open = false;
  fn.App_.Toolkit().destroy(Contact_Form_Window_Name);
  fn.App_.Native().remove_web_view();
  fn.Set_Close_Current_Window_Hook([&fn] { Close(fn); });
}

void Functions::Contact_Window_State::Close(Functions& fn) {
  const std::shared_ptr<Contact_Window_State> state = fn.Contact_Window_;
  if (state) {
    if (state->Form_Open) {
      // Only reached when something closes the contact window while the form is open: the
      // web view must not stay behind. The hook stays the contact window's.
      state->Form_Open = false;
      fn.App_.Toolkit().destroy(Contact_Form_Window_Name);
      fn.App_.Native().remove_web_view();
    }
    fn.App_.Toolkit().destroy(Contact_Window_Name);
    Remove_Dialog_Group(state->Dialog);
    fn.Contact_Window_.reset();
  }
  fn.Common_Window_Active = false;
}
