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
#include "widgets/widgets.hpp"

namespace {

const std::string Theme_Name = "Torvane_Theme";
const std::string Contact_Window_Name = "Contact_Window";
const std::string Contact_Text_Name = "Contact_Window_Text";
const std::string Contact_Form_Window_Name = "Contact_Form_Window";

}  // namespace

// What the open contact window holds: its display group, and whether the contact form with its
// web view is open over it.
struct Functions::Contact_Window_State {
  platform::Group* Group = nullptr;
  std::weak_ptr<void> Group_Life;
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
  platform::Group& group = New_Dialog_Group();
  group.name = "Contact_Window_Group";
  state->Group = &group;
  state->Group_Life = group.life();
  Contact_Window_ = state;

  Common_Window_Active = true;
  Set_Close_Current_Window_Hook([this] { Contact_Window_State::Close(*this); });

  widgets::Toolkit& toolkit = App_.Toolkit();
  const Language_Table& language = *Language;

  widgets::Window_Options window;
  window.name = Contact_Window_Name;
  window.theme = Theme_Name;
  window.parent = group;
  window.x = "center";
  window.y = "center";
  window.width = "85%";
  window.height = "90%";
  window.caption = language.Entry(29);
  window.icon = 9;
  window.close_button = true;
  window.modal = true;
  window.shadow = true;
  window.on_close = [this](widgets::Window&) { Contact_Window_State::Close(*this); };
  if (toolkit.create<widgets::Window>(std::move(window)) == nullptr) {
    Contact_Window_State::Close(*this);
    return;
  }

  widgets::Text_Box_Options text;
  text.name = Contact_Text_Name;
  text.theme = Theme_Name;
  text.parent = Contact_Window_Name;
  text.x = "center";
  text.y = 0;
  text.width = "90%";
  text.caption = language.Entry(30) + Version;
  text.align = platform::Align::left;
  text.border = widgets::Border_Options{};
  toolkit.create<widgets::Text_Box>(std::move(text));

  widgets::Button_Options form;
  form.name = "Button_Contact_Form";
  form.theme = Theme_Name;
  form.parent = Contact_Window_Name;
  form.x = "center";
  form.y = 220;
  form.width = "90%";
  form.caption = language.Entry(31);
  form.icon = 37;
  form.font_size = 18;
  form.text_align = platform::Align::center;
  form.on_release = [this](widgets::Button_Event&) { Contact_Window_State::Open_Form(*this); };
  toolkit.create<widgets::Button>(std::move(form));

  widgets::Button_Options website;
  website.name = "Button_Show_Website";
  website.theme = Theme_Name;
  website.parent = Contact_Window_Name;
  website.x = "center";
  website.y = 265;
  website.width = "90%";
  website.caption = language.Entry(32);
  website.icon = 18;
  website.font_size = 18;
  website.text_align = platform::Align::center;
  website.on_release = [this](widgets::Button_Event&) { App_.Native().open_url(Build_Settings::Maker_Web_Address); };
  toolkit.create<widgets::Button>(std::move(website));

  widgets::Button_Options done;
  done.name = "Button_Contact_Done";
  done.theme = Theme_Name;
  done.parent = Contact_Window_Name;
  done.x = "center";
  done.y = 335;
  done.caption = language.Entry(45);
  done.icon = 15;
  done.text_align = platform::Align::center;
  done.on_release = [this](widgets::Button_Event&) { Contact_Window_State::Close(*this); };
  toolkit.create<widgets::Button>(std::move(done));

  App_.Analytics().log_event("Contact Window Opened");
}

void Functions::Contact_Window_State::Open_Form(Functions& fn) {
  const std::shared_ptr<Contact_Window_State> state = fn.Contact_Window_;
  if (!state || state->Form_Open || state->Group_Life.expired()) return;

  fn.Set_Close_Current_Window_Hook([&fn] { Close_Form(fn); });
  state->Form_Open = true;

  widgets::Toolkit& toolkit = fn.App_.Toolkit();
  const Language_Table& language = *fn.Language;
  const platform::Box visible = fn.App_.Stage().visible();
  const float form_width = visible.w - 40;
  const float form_height = visible.h - 40;

  widgets::Window_Options window;
  window.name = Contact_Form_Window_Name;
  window.theme = Theme_Name;
  window.parent = *state->Group;
  window.x = "center";
  window.y = visible.y + 20;
  window.width = form_width;
  window.height = form_height;
  window.caption = language.Entry(33);
  window.icon = 9;
  window.close_button = true;
  window.modal = true;
  window.shadow = true;
  window.on_close = [&fn](widgets::Window&) { Close_Form(fn); };
  toolkit.create<widgets::Window>(std::move(window));

  // The web view sits centred on the content area's centre, inside the form window.
  const platform::Content_Geometry& geometry = fn.App_.Stage().geometry();
  const float view_width = form_width - 20;
  const float view_height = form_height - 100;
  const platform::Box area{geometry.content_width / 2 - view_width / 2, geometry.content_height / 2 - view_height / 2,
                           view_width, view_height};
  fn.App_.Native().show_web_view(language.Contact_Form_Location, area);

  widgets::Button_Options done;
  done.name = "Button_Contact_Form_Done";
  done.theme = Theme_Name;
  done.parent = Contact_Form_Window_Name;
  done.x = "center";
  done.y = form_height - 85;
  done.caption = language.Entry(45);
  done.icon = 15;
  done.text_align = platform::Align::center;
  done.on_release = [&fn](widgets::Button_Event&) { Close_Form(fn); };
  toolkit.create<widgets::Button>(std::move(done));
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
    Remove_Dialog_Group(state->Group, state->Group_Life);
    fn.Contact_Window_.reset();
  }
  fn.Common_Window_Active = false;
}
